// A live set just read from a file is discovered at once when the user has events forwarded:
// forwarding watches the agents, so what the file remembers is brought up to date before it is
// watched. GUI thread.

#include <QLabel>
#include <QScrollArea>

#include "app/appwin.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

void AppWindow::discoverOpenedSet() {
  startOpenedSetDiscovery();
  updateEmptySetHint();
}

void AppWindow::startOpenedSetDiscovery() {
  if (iPlanMode || iSettings->iDefaultForwardEvents == 0 || iDiscoveryRunning) return;
  // What waited for the start's box finds no set to discover when the box ended because the
  // program is closing (a stop signal closes the set first).
  if (iExiting || !managementSet().isOpened()) return;
  // The start's box about the agent first: the discovery's window opens once it is answered.
  if (iAgentBoxPending) {
    iDiscoverAfterAgentBox = true;
    return;
  }
  ITrace::write(" AppWindow - discovering the set just opened");
  updateDiscoverMenu();
  discoverCommand(410);  // full attributes, no event poll first
}

QLabel* AppWindow::emptySetHint() const { return iEmptySetHint.data(); }

void AppWindow::updateEmptySetHint() {
  NetworkImages& set = managementSet();
  const bool due = !iPlanMode && set.isOpened() && !set.hosts().empty() && set.networks().empty();
  if (!due) {
    if (iEmptySetHint) iEmptySetHint->hide();
    return;
  }
  if (!iEmptySetHint) {
    // Over the drawing's visible part, letting the mouse through to the drawing.
    QWidget* view = canvasView()->viewport();
    auto* hint = new QLabel(QString::fromStdString(resourceText(16672)), view);
    hint->setObjectName("emptySetHint");
    hint->setWordWrap(true);
    hint->setMargin(8);
    hint->setFrameShape(QFrame::StyledPanel);
    hint->setAutoFillBackground(true);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint->setFixedWidth(520);
    hint->move(16, 16);
    iEmptySetHint = hint;
  }
  iEmptySetHint->adjustSize();
  iEmptySetHint->raise();
  iEmptySetHint->show();
}

}  // namespace kovra
