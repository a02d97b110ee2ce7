#include "app/workgauge.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace kovra {
namespace {

int clamped(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, INT_MAX)); }

}  // namespace

WorkGauge::WorkGauge(QStatusBar& bar) : iGauge(new QProgressBar) {
  iGauge->setObjectName("workGauge");
  iGauge->setTextVisible(false);
  // Wide enough that a step of a few thousand parts moves it visibly as it goes.
  iGauge->setFixedWidth(200);
  bar.addPermanentWidget(iGauge);
  iGauge->hide();
}

void WorkGauge::step(std::size_t done, std::size_t total) {
  if (done >= total) {
    iStepStart.invalidate();
    iLastShown.invalidate();
    if (iGauge->isVisible()) {
      iGauge->hide();
      paintPending();
    }
    return;
  }
  // The step's first word starts its clock; nothing is shown before the step has begun.
  if (!iStepStart.isValid()) {
    iStepStart.start();
    return;
  }
  if (iStepStart.elapsed() < iDelay.count()) return;
  if (iLastShown.isValid() && iLastShown.elapsed() < iFrame.count()) return;
  iLastShown.start();
  iGauge->setRange(0, clamped(total));
  iGauge->setValue(clamped(done));
  // The bar repaints itself only for a whole chunk of its style's; a pixel is progress enough.
  if (!iGauge->isVisible() ||
      std::abs(qint64(clamped(done)) - iPainted) * iGauge->width() >= clamped(total)) {
    iPainted = clamped(done);
    iGauge->update();
  }
  iGauge->show();
  paintPending();
}

void WorkGauge::paintPending() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

}  // namespace kovra
