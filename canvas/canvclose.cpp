// Closing a management set and starting a new one.
#include <QMessageBox>

#include "canvas/canvas.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

void Canvas::tearDownViews(const VNetwork::Progress& progress) {
  iSelection.deselect(false);
  // Device and cable views leave their model objects to the set's close (or its destruction),
  // which follows and deletes the whole model at once.
  iTearingDown = true;
  // Drawer views go first, while the flag tells them to leave their slot views to the teardown.
  canvasClosing = 1;
  VNetwork::deleteDrawerViews({&iRolledUpStore, &iVisibleStore, &iHiddenStore});
  canvasClosing = 0;
  // These layers hold only the device and cable views' graphics, and every one of those views
  // goes now: the layers are emptied at once, not a graphic at a time from their front.
  iBitmapGraphic.removeAll();
  iConnectionGraphic.removeAll();
  VNetwork::deleteParts({&iVisibleStore, &iHiddenStore, &iRolledUpStore}, progress);
  iTearingDown = false;
}

void Canvas::close(bool ask) {
  if (!iManagementSet.isOpened()) return;
  if (ask) {
    const bool confirmed =
        iQuestionHandler ? iQuestionHandler(14176, 14177)
                         : QMessageBox::question(iViewPort ? iViewPort->window() : nullptr,
                                                 QString::fromStdString(resourceText(14176)),
                                                 QString::fromStdString(resourceText(14177))) ==
                               QMessageBox::Yes;
    if (!confirmed) throw IException("cancel on network close", 0);
  }
  // A large set's views and model take seconds to go: the window shows how far.
  WorkSteps steps(*this, 2);
  tearDownViews([this](std::size_t done, std::size_t total) { reportProgress(done, total); });
  steps.next();
  iManagementSet.close(
      [this](std::size_t done, std::size_t total) { reportProgress(done, total); });
  setSize({0, 0});
}

void Canvas::newManagementSet() {
  close(true);
  loadPreferences();
  iManagementSet.open();
  resetSize();
}

}  // namespace kovra
