// A live set just read from a file is discovered at once when the user has events forwarded:
// forwarding watches the agents, so what the file remembers is brought up to date before it is
// watched. GUI thread.

#include "app/appwin.h"
#include "mset/netimage.h"
#include "platform/trace.h"

namespace kovra {

void AppWindow::discoverOpenedSet() {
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

}  // namespace kovra
