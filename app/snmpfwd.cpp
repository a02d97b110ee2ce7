// The event forwarding switch: the main window's state, the forwarder's and the profile's kept
// equal, and what switching on brings with it (polling on, the question of a discovery with all
// attributes). GUI thread.

#include <utility>

#include "app/appwin.h"
#include "app/message.h"
#include "canvas/canvas.h"
#include "core/eventlog.h"
#include "events/forward/snmpprox.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

}  // namespace

void AppWindow::setForwardEvents(int on) {
  const bool state = on != 0;
  if (state == iForwardEvents) {
    if ((iSettings->iDefaultForwardEvents != 0) != iForwardEvents) {
      iSettings->iDefaultForwardEvents = iForwardEvents ? 1 : 0;
      iSettings->save();
    }
    return;
  }
  SNMPproxy& proxy = SNMPproxy::instance();
  proxy.setEnabled(state ? 1 : 0);
  if (state) {
    try {
      proxy.checkForwarding();
    } catch (const SNMPException& e) {
      if (e.iReason == 0) tellNoAgent(e.iRingError);
    }
  }
  // Also without an agent: forwarding is on, and the forwarder reports the service as not
  // responding.
  iForwardEvents = state;
  if ((iSettings->iDefaultForwardEvents != 0) != iForwardEvents) {
    iSettings->iDefaultForwardEvents = iForwardEvents ? 1 : 0;
    iSettings->save();
  }
  if (iSettings->iDefaultForwardEvents == 0) {
    // A topology discovery is offered again, and marked when the last one was one.
    enable(404, true);
    if (!iLastDiscoverFull) check(404, true);
    return;
  }
  NetworkImages& set = managementSet();
  if (set.isOpened() && set.pollingTime() == resourceText(12535)) {
    set.setPollingTime(resourceText(12530));
    if (EventServicesHook* services = set.eventServices())
      services->setPollingInterval(set.pollingInterval());
    eventLog::instance().add(LoggedEvent(42, "Event Polling Time Interval set to 15 seconds", ""));
  }
  enable(404, false);
  check(404, false);
  if (!iLastDiscoverFull && set.isOpened() && askYesNo(this, text(14201), text(14202)))
    discoverCommand(410);
}

// At start-up the window is not up yet: the box waits for it, so that it shows over the window
// instead of alone on the screen, and for the file given on the command line to be open.
void AppWindow::tellNoAgent(const std::string& ringError) {
  const QString title =
      ringError.empty() ? QStringLiteral("SNMP Service is NOT enabled") : text(14205);
  const QString message =
      ringError.empty() ? text(14203) : QString::fromStdString(formatText(14204, {ringError}));
  if (!iStartingUp && isVisible()) {
    showMessage(this, title, message);
    return;
  }
  iAgentBoxPending = true;
  showWhenUp([this, title, message] {
    showMessage(this, title, message);
    iAgentBoxPending = false;
    if (std::exchange(iDiscoverAfterAgentBox, false)) discoverOpenedSet();
  });
}

// Command 510 and tool button 8212.
void AppWindow::toggleForwarding() {
  const bool was = iForwardEvents;
  setForwardEvents(was ? 0 : 1);
  check(510, iForwardEvents);
  check(8212, iForwardEvents);
  if (was && !iForwardEvents) showMessage(this, text(14193), text(14194));
}

void AppWindow::nameForwardedSet(const std::string& fileName) {
  SNMPproxy::instance().setManagementSetName(fileName);
}

}  // namespace kovra
