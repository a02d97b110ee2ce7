#pragma once
// The numeric id a control carries, by which the windows' code and the tests find it: kept as a
// property of the Qt object. GUI thread.

#include <QObject>
#include <QWidget>

namespace kovra {

// The numeric id a control carries (0 when it has none).
void setControlId(QObject* control, int id);
int controlId(const QObject* control);

// The descendant of root with that id, of type T; nullptr when none is.
template <class T = QWidget>
T* findControl(const QObject* root, int id) {
  for (QObject* child : root->findChildren<QObject*>()) {
    if (controlId(child) == id) return qobject_cast<T*>(child);
  }
  return nullptr;
}

}  // namespace kovra
