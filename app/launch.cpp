#include "app/launch.h"

#include "app/appwin.h"
#include "app/message.h"
#include "app/prefwins.h"
#include "app/setwins.h"
#include "dialogs/facades/hostsmed.h"
#include "dialogs/props/hostprop.h"
#include "dialogs/hostswin.h"
#include "dialogs/base/modal.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

// OK in a live set with hosts added: a discovery, as the window and the question say.
void discoverAddedHosts(HostInfoOwner& owner, const StringColl& added, bool full, bool ask) {
  const auto start = [&] { owner.set.discover(added, false, full, false); };
  if (ask) {
    if (!owner.confirmDiscovery || !owner.confirmDiscovery()) return;
    if (owner.endAutoRefresh) owner.endAutoRefresh();
    if (owner.discoveryRunning) return;
    owner.discoveryRunning = true;
    start();
    return;
  }
  if (full && owner.forwardEventsSetting) owner.discoveryRunning = true;
  start();
}

}  // namespace

void showHostInfo(HostInfoOwner& owner, bool ask) {
  ITrace::write("AppWindow::showHostInfo(IBase::Boolean)");
  ITrace::write(" Creating/initing MSHostWn");
  SetHostsOwner hostsOwner(owner.set);
  MSHostsWin window(hostsOwner, owner.mainWindow);
  window.setHostOpener([&owner](const std::string& name, QWidget* over) {
    showHostProperties(owner.set, name, over);
  });
  ITrace::write(" Set other references for the window mediator");
  window.mediator().setHosts(owner.set.hostNames());
  const StringColl orphans = owner.set.orphans();
  window.mediator().setOrphans(orphans);
  ITrace::write(" Initialize MSHostWin ");
  window.initializePart();
  ITrace::write(" Show MSHostWin ");
  runModal(window, owner.mainWindow, 0);
  ITrace::write(" Return from MSHostWn");
  const StringColl added = window.mediator().addedHosts();
  if (window.oKPressed.state()) {
    ITrace::write(" MSHostWn OK was pressed");
    window.mediator().applyDeletions();
    if (!added.empty() && !owner.planMode)
      discoverAddedHosts(owner, added, window.fullDiscoverSelected(), ask);
  } else {
    ITrace::write(" MSHostWn CANCEL was pressed");
    rollBackHosts(owner.set, added);
  }
  ITrace::write(" Deleting MSHostWn");
}

void installLaunchers(AppWindow& window) {
  const auto launch = [&window](bool ask) {
    // The window's flag is read by other threads; the launcher works on a copy.
    bool running = window.iDiscoveryRunning;
    HostInfoOwner owner{window.managementSet(),
                        &window,
                        window.planMode(),
                        running,
                        window.settings().iDefaultForwardEvents != 0,
                        [&window] { return askYesNo(&window, qtext(16604), qtext(16605)); },
                        {}};
    showHostInfo(owner, ask);
    window.iDiscoveryRunning = running;
  };
  window.setCommandAction(415, [launch] { launch(false); });
  window.setCommandAction(420, [launch] { launch(true); });
  window.setCommandAction(160, [&window] { showMSProperties(window, false); });
  window.setCommandAction(162, [&window] { showMSProperties(window, true); });
  window.setCommandAction(430, [&window] { showNetworkNavigator(window); });
  window.setCommandAction(431, [&window] { showViewPreferences(window); });
  window.setCommandAction(432, [&window] { showViewNetworks(window); });
}

}  // namespace kovra
