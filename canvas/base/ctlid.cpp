#include "canvas/base/ctlid.h"

#include <QVariant>

namespace kovra {

namespace {
const char* const kIdProperty = "kovraControlId";
}

void setControlId(QObject* control, int id) { control->setProperty(kIdProperty, id); }

int controlId(const QObject* control) {
  QVariant v = control->property(kIdProperty);
  return v.isValid() ? v.toInt() : 0;
}

}  // namespace kovra
