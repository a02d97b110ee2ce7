// What the adapter, disk and cable views answer to their property windows: over a live set
// discovered from the simulated agent (also once the agent has gone), and over planned devices;
// and the views' properties command opening the windows.
// The agent's wire types name a member "slots": they come before Qt's keyword macros.
#include "agent/agentcall.h"
#include "agent/llaccess.h"
#include "core/resattrs.h"
// (kept apart so that the include order stays)
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <map>
#include <memory>

#include "canvas/cable/vconnview.h"
#include "canvas/canvas.h"
#include "canvas/device/vadapter.h"
#include "canvas/device/vdisk.h"
#include "canvas/device/vpdtext.h"
#include "canvas/select/vgroups.h"
#include "canvas/tests/canvastest.h"
#include "core/attrtypes.h"
#include "core/attrvocab.h"
#include "core/eventlog.h"
#include "dialogs/base/builder.h"
#include "dialogs/props/adprop.h"
#include "dialogs/props/dkprop.h"
#include "dialogs/props/infoconn.h"
#include "dialogs/testing/modaldriver.h"
#include "discover/discover.h"
#include "model/disk/physdisk.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "rules/ruleset.h"
#include "tools/agentsim/server.h"

namespace kovra::test {
namespace {

const RuleSet& shippedRules() {
  static RuleSet rules(std::string(KOVRA_SOURCE_DIR) + "/resources/kovra.rul");
  return rules;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool holds(const StringColl& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// A canvas over the shipped rules, in live mode over the simulated agent or in plan mode, with
// one view for every device and cable of the set.
class ViewProperties : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(agentsim::ensureRpcbind()) << "rpcbind is needed";
    installDiscovery();
  }

  void SetUp() override {
    qtApp();
    iPreviousRules = NetworkImages::rules();
    setRpcTimeoutBase(5);
    setRpcTimeout(0);
    eventLog::instance().clear();
    canvas = std::make_unique<Canvas>(14, nullptr, nullptr, nullptr, &shippedRules());
    canvas->setQuestionHandler([](int, int) { return true; });
  }
  void TearDown() override {
    canvas->managementSet().waitForDiscovery();
    canvas.reset();
    server.reset();
    setRpcTimeoutBase(30);
    eventLog::instance().clear();
    NetworkImages::setRules(iPreviousRules);
  }

  NetworkImages& set() { return canvas->managementSet(); }

  void openCanvas(CanvasMode mode) {
    canvas->setMode(mode);
    canvas->viewPort().resize(800, 600);
    canvas->viewPort().show();
    canvas->newManagementSet();
  }

  // Discovers the two hosts of the shared loop (fully or topology only) and views the result.
  void discoverSharedLoop(bool full = true) {
    server = std::make_unique<agentsim::Server>(
        agentsim::Scenario::load(std::string(KOVRA_SOURCE_DIR) +
                                 "/resources/scenarios/shared-loop.scn"),
        agentsim::ServerOptions{0, true});
    server->start();
    openCanvas(CM_Live);
    for (const char* host : {"127.0.0.2", "127.0.0.3"}) ASSERT_NE(set().addHost(host), nullptr);
    set().discover(full, false);
    set().waitForDiscovery();
    ASSERT_NE(set().firstPendingResults(), nullptr);
    set().processDiscoverResults();
    viewEverything();
  }

  void viewEverything() {
    int x = 60;
    for (Network* network : set().allNetworks()) {
      std::vector<PhysicalDevice*> devices;
      for (Controller* c : network->controllers()) devices.push_back(c);
      for (PhysicalDisk* d : network->physicalDisks()) devices.push_back(d);
      for (PhysicalDevice* d : devices) {
        VModelDevice* view = newDeviceView(*d, {x, 100}, *canvas, false);
        ASSERT_NE(view, nullptr);
        canvas->visibleStore().addBitmapShown(*view);
        views[d] = view;
        x += 60;
      }
      for (Connection* c : network->connections()) cableView(c);
    }
  }

  VConnectionView* cableView(Connection* c) {
    auto* view =
        new VConnectionView(c, views.at(c->leftDevice()), views.at(c->rightDevice()), *canvas);
    canvas->visibleStore().addConnectionShown(*view);
    cables.push_back(view);
    return view;
  }

  // The view of the adapter or disk that the host names so.
  VModelDevice* viewNamed(const std::string& host, const std::string& name) {
    for (auto& [device, view] : views) {
      // A device the host does not see has no name there.
      const auto known = [&, device = device] { return static_cast<Device*>(device)->name(host); };
      if (blankOnFailure(known) == name) return view;
    }
    ADD_FAILURE() << name << " not viewed";
    return nullptr;
  }
  VAdapter* adapterView(const std::string& host, const std::string& name) {
    VModelDevice* view = viewNamed(host, name);
    EXPECT_TRUE(view && view->partType() == PT_VAdapter);
    return static_cast<VAdapter*>(view);
  }
  VDisk* diskView(const std::string& host, const std::string& name) {
    VModelDevice* view = viewNamed(host, name);
    EXPECT_TRUE(view && view->partType() == PT_VDisk);
    return static_cast<VDisk*>(view);
  }
  VConnectionView* cableBetween(part* a, part* b) {
    for (VConnectionView* c : cables)
      if ((c->start() == a && c->end() == b) || (c->start() == b && c->end() == a)) return c;
    ADD_FAILURE() << "no cable view";
    return nullptr;
  }
  std::string agentAttribute(PhysicalDevice& device, const char* name) {
    LLAccess agent("127.0.0.2", true, nullptr);
    std::unique_ptr<ResourceAttrs> now = agent.getBaseAttributes(device.resourceId(), true);
    return now ? now->attributes().elementWithKey(name).valueString() : "?";
  }

  // Planned views: an adapter and a disk cabled port 1 to port 1.
  void planAdapterAndDisk() {
    openCanvas(CM_Plan);
    auto* adapter = new IntController(set());
    auto* disk = new PhysicalDisk(set());
    for (PhysicalDevice* d : std::vector<PhysicalDevice*>{adapter, disk}) {
      VModelDevice* view = newDeviceView(*d, {100 + 200 * int(views.size()), 100}, *canvas, false);
      canvas->visibleStore().addBitmapShown(*view);
      views[d] = view;
    }
    plannedAdapter = static_cast<VAdapter*>(views.at(adapter));
    plannedDisk = static_cast<VDisk*>(views.at(disk));
    cableView(adapter->makeConnection(1, disk, 1));
  }

  std::unique_ptr<agentsim::Server> server;
  std::unique_ptr<Canvas> canvas;
  std::map<PhysicalDevice*, VModelDevice*> views;
  std::vector<VConnectionView*> cables;
  VAdapter* plannedAdapter = nullptr;
  VDisk* plannedDisk = nullptr;

 private:
  const RuleSet* iPreviousRules = nullptr;
};

TEST_F(ViewProperties, AdapterAndDiskViewsAnswerWhatTheAgentsReport) {
  discoverSharedLoop();
  VAdapter* ssa0 = adapterView("127.0.0.2", "ssa0");
  VDisk* d1 = diskView("127.0.0.2", "hdisk2");
  ASSERT_TRUE(ssa0 && d1);

  VAdapterPropertiesInterface& adapter = *ssa0;
  EXPECT_EQ(adapter.host(), "127.0.0.2");
  EXPECT_EQ(adapter.name("127.0.0.2"), "ssa0");
  EXPECT_FALSE(adapter.slot("127.0.0.2").empty());
  EXPECT_EQ(adapter.slot("127.0.0.3"), "");  // not the adapter's host
  EXPECT_FALSE(adapter.type().empty());
  EXPECT_TRUE(holds(adapter.supportedAdapterTypes(), adapter.type())) << adapter.type();
  EXPECT_FALSE(adapter.typeDescription(adapter.type()).empty());
  EXPECT_FALSE(adapter.state().empty());
  EXPECT_EQ(adapter.vpd(), "VPD not implemented");
  EXPECT_EQ(adapter.hostNames(), (StringColl{"127.0.0.2", "127.0.0.3"}));
  const std::string listing = adapter.vpdText();
  EXPECT_EQ(listing.rfind(resourceText(15560), 0), 0u) << listing;
  EXPECT_TRUE(contains(listing, "SKERRY-RA4 SN100001")) << listing;
  EXPECT_TRUE(contains(listing, resourceText(15562) + "127.0.0.2:")) << listing;

  VDiskInterfaceProxy& disk = *d1;
  EXPECT_EQ(disk.name("127.0.0.2"), "hdisk2");
  EXPECT_EQ(disk.name("127.0.0.3"), "hdisk10");
  EXPECT_EQ(disk.logicalDiskName("127.0.0.2"), "hdisk1");
  EXPECT_EQ(diskView("127.0.0.2", "hdisk3")->logicalDiskName("127.0.0.2"), "hdisk1");
  EXPECT_EQ(diskView("127.0.0.3", "hdisk11")->name("127.0.0.2"), "hdisk3");
  EXPECT_TRUE(holds(disk.hosts(), "127.0.0.2"));
  EXPECT_TRUE(holds(disk.hosts(), "127.0.0.3"));
  EXPECT_TRUE(contains(disk.vpd(), "FJELL-D9100 SN200001")) << disk.vpd();
  EXPECT_TRUE(contains(disk.vpdText(), "FJELL-D9100 SN200001"));
  EXPECT_FALSE(disk.type().empty());
  EXPECT_FALSE(disk.state().empty());
  EXPECT_EQ(disk.uniqueId(), d1->physicalDevice()->uniqueId());
  const std::string size = disk.capacity();
  EXPECT_TRUE(size.empty() || contains(size, resourceText(15570))) << size;
}

// The adapter window over a discovered adapter shows each value as the disk window does: the
// database state by its name, and every RAID level the adapter's rules give, by name.
TEST_F(ViewProperties, TheLiveAdapterWindowShowsStatesByNameAndEveryRaidLevel) {
  discoverSharedLoop();
  VAdapter* ssa0 = adapterView("127.0.0.2", "ssa0");
  ASSERT_NE(ssa0, nullptr);
  ModalDriver driver;
  bool checked = false;
  driver.then([&](QDialog& d) {
    const QString status = findControl<QLabel>(&d, AdapterPropWin::kStatus)->text();
    EXPECT_EQ(status.toStdString(), resourceText(12047));
    StringColl levels;
    auto* raid = findControl<QListWidget>(&d, AdapterPropWin::kRaid);
    for (int row = 0; row < raid->count(); ++row)
      levels.push_back(raid->item(row)->text().toStdString());
    EXPECT_EQ(levels, (StringColl{resourceText(12190), resourceText(12191), resourceText(12195)}));
    checked = true;
    findControl<QPushButton>(&d, AdapterPropWin::kCancelButton)->click();
  });
  ssa0->showProperties({0, 0}, false);
  EXPECT_TRUE(checked);
}

// The planned adapter window: the cache sizes read alike, with their unit, and the slot stays
// the adapter's while a host is only being chosen.
TEST_F(ViewProperties, ThePlannedAdapterWindowKeepsItsSlotAndShowsCacheSizesAlike) {
  planAdapterAndDisk();
  set().addHost("alpha.example");
  plannedAdapter->setType("Skerry RA4 RAID Adapter");
  plannedAdapter->physicalDevice()->setAttribute(
      std::make_unique<StringAttribute>(RDE_CacheSize, "0"));
  ModalDriver driver;
  bool checked = false;
  driver.then([&](QDialog& d) {
    auto* cache = findControl<QComboBox>(&d, AdapterPropWin::kCache);
    StringColl sizes;
    for (int k = 0; k < cache->count(); ++k) sizes.push_back(cache->itemText(k).toStdString());
    const std::string mb = resourceText(12154);
    EXPECT_EQ(sizes, (StringColl{"0" + mb, "4" + mb}));
    EXPECT_EQ(cache->currentText().toStdString(), "0" + mb);
    auto* slot = findControl<QLabel>(&d, AdapterPropWin::kSlot);
    EXPECT_EQ(slot->text(), "0");
    auto* host = findControl<QComboBox>(&d, AdapterPropWin::kHost);
    const int alpha = host->findText("alpha.example");
    ASSERT_GE(alpha, 0);
    host->setCurrentIndex(alpha);
    host->activated(alpha);  // what the user's choice sends
    EXPECT_EQ(slot->text(), "0");
    // Another type chosen: its description, port speed and RAID levels show at once.
    auto* type = findControl<QComboBox>(&d, AdapterPropWin::kType);
    auto* raid = findControl<QListWidget>(&d, AdapterPropWin::kRaid);
    const auto levels = [raid] {
      StringColl shown;
      for (int row = 0; row < raid->count(); ++row)
        shown.push_back(raid->item(row)->text().toStdString());
      return shown;
    };
    EXPECT_EQ(levels(),
              (StringColl{resourceText(12190), resourceText(12191), resourceText(12195)}));
    const int cached = type->findText("Skerry RC8 Cached RAID Adapter");
    ASSERT_GE(cached, 0);
    type->setCurrentIndex(cached);
    type->activated(cached);
    EXPECT_EQ(levels(), (StringColl{resourceText(12190), resourceText(12191), resourceText(12195),
                                    resourceText(12200)}));
    EXPECT_EQ(findControl<QPlainTextEdit>(&d, AdapterPropWin::kDescription)->toPlainText(),
              "Skerry RC8 four-port RAID adapter with large read and fast-write cache");
    type->setCurrentIndex(type->findText("Skerry RA4 RAID Adapter"));
    type->activated(type->currentIndex());
    cache->setCurrentIndex(1);
    checked = true;
    findControl<QPushButton>(&d, AdapterPropWin::kOkButton)->click();
  });
  plannedAdapter->showProperties({0, 0}, true);
  EXPECT_TRUE(checked);
  VAdapterPropertiesInterface& adapter = *plannedAdapter;
  EXPECT_EQ(adapter.cacheSize(), "4" + resourceText(12154));
  EXPECT_EQ(adapter.host(), "alpha.example");
}

TEST_F(ViewProperties, ACableViewNamesItsEndsByDeviceAndPortLabel) {
  discoverSharedLoop();
  VAdapter* ssa0 = adapterView("127.0.0.2", "ssa0");
  VDisk* d1 = diskView("127.0.0.2", "hdisk2");
  VConnectionView* cable = cableBetween(ssa0, d1);
  ASSERT_NE(cable, nullptr);
  VConnectionPropertiesInterface& props = *cable;
  const auto endText = [](VModelDevice* v, int port) {
    return v->physicalDevice()->uniqueId() + " : " + v->portLabel(port);
  };
  const bool adapterFirst = cable->start() == ssa0;
  EXPECT_EQ(adapterFirst ? props.startText() : props.endText(), endText(ssa0, 1));
  EXPECT_EQ(adapterFirst ? props.endText() : props.startText(), endText(d1, 1));
  EXPECT_EQ(props.type(), cable->connection()->typeText());
  EXPECT_FALSE(props.validTypes().empty());
  EXPECT_EQ(props.typeDescription(props.validTypes().back()),
            NetworkImages::cableDescription(props.validTypes().back()));
  EXPECT_EQ(props.state(), cable->connection()->stateText());

  // Name and notes are the view's own; an empty name empties it.
  props.setName("loop A").setNotes("first line\r\nsecond line");
  EXPECT_EQ(props.name(), "loop A");
  EXPECT_EQ(props.notes(), "first line\r\nsecond line");
  props.setName("");
  EXPECT_EQ(props.name(), "");
}

TEST_F(ViewProperties, TheDiskViewsLocationReachesTheAgent) {
  discoverSharedLoop();
  VDisk* d1 = diskView("127.0.0.2", "hdisk2");
  ASSERT_NE(d1, nullptr);
  d1->setLocation("rack 3, shelf 2");
  EXPECT_EQ(d1->location(), "rack 3, shelf 2");
  EXPECT_EQ(agentAttribute(*d1->physicalDevice(), "RDE_LocationString"), "rack 3, shelf 2");
  d1->setIdentify(true);
  EXPECT_EQ(agentAttribute(*d1->physicalDevice(), "RDE_Identify"), "1");
  d1->setIdentify(false);
  EXPECT_EQ(agentAttribute(*d1->physicalDevice(), "RDE_Identify"), "0");
}

TEST_F(ViewProperties, WithTheAgentGoneGettersKeepAnsweringAndOnlyTheActionsRaise) {
  discoverSharedLoop();
  VAdapter* ssa0 = adapterView("127.0.0.2", "ssa0");
  VDisk* d1 = diskView("127.0.0.2", "hdisk2");
  ASSERT_TRUE(ssa0 && d1);
  server->stop();
  // No other test program's simulated agent may take the port mapper's registration while this
  // checks that nobody answers at 127.0.0.2.
  agentsim::RegistrationLock hold;

  EXPECT_EQ(d1->name("127.0.0.2"), "hdisk2");
  EXPECT_EQ(ssa0->host(), "127.0.0.2");
  EXPECT_NO_THROW(d1->setLocation("nowhere"));  // swallowed, as the window expects
  EXPECT_THROW(ssa0->runDiagnostics(), IException);
  EXPECT_THROW(d1->setIdentify(true), IException);
  EXPECT_FALSE(d1->vpdText().empty());
}

TEST_F(ViewProperties, AMissingDeviceHasNoRealStateOrStatusButKeepsItsState) {
  discoverSharedLoop();
  VAdapter* ssa0 = adapterView("127.0.0.2", "ssa0");
  VDisk* d1 = diskView("127.0.0.2", "hdisk2");
  ASSERT_TRUE(ssa0 && d1);
  for (PhysicalDevice* device : {ssa0->physicalDevice(), d1->physicalDevice()}) {
    DeviceState state = device->deviceState();
    state.iMissing = 1;
    device->setDeviceState(state);
  }
  EXPECT_EQ(d1->realState(), "");
  EXPECT_EQ(d1->status("127.0.0.2"), "");
  EXPECT_EQ(ssa0->realState(), "");
  EXPECT_EQ(ssa0->status("127.0.0.2"), "");
  EXPECT_FALSE(d1->state().empty());
  EXPECT_FALSE(ssa0->state().empty());
}

TEST_F(ViewProperties, ATopologyOnlyDiskIsRefreshedBeforeItsWindowAndAFailureIsShownOnce) {
  discoverSharedLoop(false);
  VDisk* d1 = diskView("127.0.0.2", "hdisk2");
  ASSERT_NE(d1, nullptr);
  ASSERT_FALSE(d1->gatheredFullAttrs());
  PhysicalDevice& model = *d1->physicalDevice();
  const auto setMissing = [&](bool missing) {
    DeviceState state = model.deviceState();
    state.iMissing = missing ? 1 : 0;
    model.setDeviceState(state);
  };

  // A missing disk cannot be refreshed: the box says so once, then the window opens anyway.
  setMissing(true);
  {
    ModalDriver driver;
    driver.then([](QDialog&) {});                 // the gather window: its worker closes it
    driver.then([](QDialog& d) { d.reject(); });  // the failure box
    d1->showProperties({0, 0}, false);
    ASSERT_EQ(driver.opened().size(), 3u);
    EXPECT_EQ(driver.opened()[1].text, resourceText(15595));
    EXPECT_EQ(driver.opened()[2].className, "kovra::DiskPropWin");
    EXPECT_EQ(driver.depth(), 0);
  }
  EXPECT_FALSE(d1->gatheredFullAttrs());

  // Found again: refreshed from the agent, then the window.
  setMissing(false);
  {
    ModalDriver driver;
    driver.then([](QDialog&) {});
    d1->showProperties({0, 0}, false);
    ASSERT_EQ(driver.opened().size(), 2u);
    EXPECT_EQ(driver.opened()[1].className, "kovra::DiskPropWin");
  }
  EXPECT_TRUE(d1->gatheredFullAttrs());
}

TEST_F(ViewProperties, PlannedDevicesOpenTheirWindowsAtOnceAndTheCableWindowEditsTheView) {
  planAdapterAndDisk();
  ModalDriver driver;
  plannedAdapter->showProperties({0, 0}, true);
  plannedDisk->showProperties({0, 0}, true);
  ASSERT_EQ(driver.opened().size(), 2u);  // no gather window in plan mode
  EXPECT_EQ(driver.opened()[0].className, "kovra::AdapterPropWin");
  EXPECT_EQ(driver.opened()[1].className, "kovra::DiskPropWin");

  ASSERT_EQ(cables.size(), 1u);
  const std::string from = cables[0]->startText(), to = cables[0]->endText();
  EXPECT_FALSE(from.empty());
  EXPECT_FALSE(to.empty());
  driver.then([&](QDialog& d) {
    // A planned cable names its two ends as a discovered one does.
    EXPECT_EQ(findControl<QLabel>(&d, InfoConn::kFrom)->text().toStdString(), from);
    EXPECT_EQ(findControl<QLabel>(&d, InfoConn::kTo)->text().toStdString(), to);
    auto* name = findControl<QLineEdit>(&d, InfoConn::kName);
    ASSERT_NE(name, nullptr);
    name->setText("patch 7");
    findControl<QPushButton>(&d, InfoConn::kOkButton)->click();
  });
  cables[0]->showProperties({0, 0}, true);
  EXPECT_EQ(driver.opened().back().className, "kovra::InfoConn");
  EXPECT_EQ(cables[0]->name(), "patch 7");
}

TEST_F(ViewProperties, PlannedTypesHostsAndSizesFollowTheirRules) {
  planAdapterAndDisk();
  VAdapterPropertiesInterface& adapter = *plannedAdapter;
  VDiskInterfaceProxy& disk = *plannedDisk;

  // A new host is made in the set, announced once, and the adapter becomes local to it.
  int announced = 0;
  IFunctionObserver watch([&](const INotificationEvent& e) {
    if (e.notificationId() == VAdapterPropertiesInterface::hostsInNetworkChangedId) ++announced;
  });
  adapter.addObserver(watch);
  adapter.setHost("gamma.example");
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(adapter.host(), "gamma.example");
  EXPECT_TRUE(holds(set().hostNames(), "gamma.example"));
  adapter.setHost("gamma.example");  // the current host: nothing happens
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(set().hostNames().size(), 1u);
  adapter.removeObserver(watch);

  // Types: the current one changes nothing; another is taken.
  const StringColl adapterTypes = adapter.supportedAdapterTypes();
  ASSERT_GE(adapterTypes.size(), 1u);
  adapter.setType(adapterTypes.back());
  EXPECT_EQ(adapter.type(), adapterTypes.back());
  const StringColl diskTypes = disk.supportedDiskTypes();
  ASSERT_GE(diskTypes.size(), 2u);
  disk.setType(diskTypes[1]);
  EXPECT_EQ(disk.type(), diskTypes[1]);
  disk.setLocation("bench");
  EXPECT_EQ(disk.location(), "bench");  // a planned disk keeps it without an agent

  // The unit follows a size of digits only.
  struct Case {
    const char* size;
    std::string shown;
  } cases[] = {{"9100", "9100" + resourceText(15570)}, {"n/a", "n/a"}, {"9.1G", "9.1G"}};
  PhysicalDevice& model = *plannedDisk->physicalDevice();
  for (const Case& c : cases) {
    model.setAttribute(std::make_unique<StringAttribute>(RDE_SizeInMB, c.size));
    EXPECT_EQ(disk.capacity(), c.shown) << c.size;
  }
  EXPECT_EQ(disk.reservedTextA(), "not implemented");
}

TEST_F(ViewProperties, TheListingShowsAHostWithoutAttributesAsOneEntry) {
  planAdapterAndDisk();
  PhysicalDisk& model = *static_cast<PhysicalDisk*>(plannedDisk->physicalDevice());
  Host* quiet = set().addHost("quiet.example");
  Host* busy = set().addHost("busy.example");
  ASSERT_TRUE(quiet && busy);
  model.setAttribute(std::make_unique<StringAttribute>(RDE_Name, "gone"), *quiet);
  model.attrs(*quiet).removeAll();  // a record without values
  model.setAttribute(std::make_unique<StringAttribute>(RDE_Name, "hdisk7"), *busy);
  model.attributes().removeAll();
  const std::string listing = plannedDisk->vpdText();
  EXPECT_EQ(listing.rfind(resourceText(15561), 0), 0u) << listing;
  EXPECT_TRUE(contains(listing, resourceText(15563) + "quiet.example.")) << listing;
  EXPECT_TRUE(contains(listing, resourceText(15562) + "busy.example:")) << listing;
  // The one attribute's line: its display name padded to the widest name plus two.
  const Attribute& name = *model.attrs(*busy).find("RDE_Name");
  EXPECT_TRUE(contains(listing, "\r\n" + name.displayName() + "  : hdisk7")) << listing;
}

// Planned disk views over one set, for the selection proxies.
class GroupProperties : public ViewProperties {
 protected:
  PartCollection plannedDisks(int count) {
    openCanvas(CM_Plan);
    PartCollection disks;
    for (int i = 0; i < count; ++i) {
      auto* disk = new PhysicalDisk(set());
      VModelDevice* view = newDeviceView(*disk, {100 + 100 * i, 100}, *canvas, false);
      canvas->visibleStore().addBitmapShown(*view);
      views[disk] = view;
      disks.push_back(view);
    }
    return disks;
  }
  static VDisk& disk(part* p) { return *static_cast<VDisk*>(p); }
};

TEST_F(GroupProperties, ADiskGroupSharesWhatAllAgreeOnAndSetsAllUnlessTheyDiffer) {
  struct Case {
    std::vector<std::string> locations;
    std::string shown;
    bool differs;
    std::string set;
    std::vector<std::string> after;
  } cases[] = {
      {{"a", "a"}, "a", false, "", {"", ""}},   // all agreed: empty empties them
      {{"a", "b"}, "", true, "", {"a", "b"}},   // they differ: empty leaves them
      {{"a", "b"}, "", true, "c", {"c", "c"}},  // a text sets every one
      {{"a", "b", ""}, "", true, "", {"a", "b", ""}},
      {{"", "", ""}, "", false, "d", {"d", "d", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locations.size());
    PartCollection disks = plannedDisks(static_cast<int>(c.locations.size()));
    for (std::size_t i = 0; i < disks.size(); ++i) disk(disks[i]).setLocation(c.locations[i]);
    DiskGroup group(disks);
    EXPECT_EQ(group.location(), c.shown);
    EXPECT_EQ(group.locationDiffers(), c.differs);
    group.setLocation(c.set);
    for (std::size_t i = 0; i < disks.size(); ++i) EXPECT_EQ(disk(disks[i]).location(), c.after[i]);
    EXPECT_EQ(group.location(), c.shown);  // what was gathered, until the group goes
    EXPECT_EQ(group.uniqueId(), "");
    EXPECT_EQ(group.reservedTextA(), "not implemented");
  }
}

TEST_F(GroupProperties, TypesDifferOnlyWhenTwoMembersAnswerDifferently) {
  const StringColl types = NetworkImages::supportedDiskTypes();
  ASSERT_GE(types.size(), 2u);
  const std::string A = types[0], B = types[1];
  struct Case {
    std::vector<std::string> types;  // "" leaves the disk untyped
    bool differs;
  } cases[] = {{{A, B, A}, true}, {{A, A, ""}, true}, {{"", "", ""}, false}, {{B, B, B}, false}};
  for (const Case& c : cases) {
    PartCollection disks = plannedDisks(3);
    for (std::size_t i = 0; i < 3; ++i) {
      VDisk& d = disk(disks[i]);
      if (c.types[i].empty()) {
        if (!d.type().empty()) GTEST_SKIP() << "a planned disk starts typed";
      } else {
        d.setType(c.types[i]);
      }
    }
    DiskGroup group(disks);
    EXPECT_EQ(group.typeDiffers(), c.differs);
    EXPECT_EQ(group.type(), c.differs ? "" : c.types[0]);
    group.setType(A);
    for (part* p : disks) EXPECT_EQ(disk(p).type(), A);
    EXPECT_EQ(group.type(), c.differs ? "" : c.types[0]);
  }
}

TEST_F(GroupProperties, HostQuestionsAreAskedOfEveryMemberAtEachCall) {
  PartCollection disks = plannedDisks(2);
  Host* host = set().addHost("alpha.example");
  ASSERT_NE(host, nullptr);
  for (part* p : disks)
    disk(p).physicalDevice()->setAttribute(std::make_unique<StringAttribute>(RDE_Name, "hdisk4"),
                                           *host);
  DiskGroup group(disks);
  EXPECT_EQ(group.name("alpha.example"), "hdisk4");
  disk(disks[1]).physicalDevice()->setAttribute(
      std::make_unique<StringAttribute>(RDE_Name, "hdisk5"), *host);
  EXPECT_EQ(group.name("alpha.example"), "");
  EXPECT_EQ(group.typeDescription("no such type"), "");
}

TEST_F(GroupProperties, ACableGroupNamesEveryCableAndAsksTheFirstForDescriptions) {
  PartCollection disks = plannedDisks(3);
  auto* a = static_cast<VModelDevice*>(disks[0]);
  auto* b = static_cast<VModelDevice*>(disks[1]);
  auto* c = static_cast<VModelDevice*>(disks[2]);
  VConnectionView* ab = cableView(a->physicalDevice()->makeConnection(2, b->physicalDevice(), 1));
  VConnectionView* bc = cableView(b->physicalDevice()->makeConnection(2, c->physicalDevice(), 1));
  ab->setName("left").setNotes("same");
  bc->setName("right").setNotes("same");
  ConnectionGroup group({ab, bc});
  EXPECT_EQ(group.name(), "");
  EXPECT_TRUE(group.nameDiffers());
  EXPECT_EQ(group.notes(), "same");
  EXPECT_EQ(group.state(), "");
  EXPECT_EQ(group.startText(), "");  // the cables start at different disks
  group.setName("").setNotes("");
  EXPECT_EQ(ab->name(), "left");
  EXPECT_EQ(bc->name(), "right");
  EXPECT_EQ(ab->notes(), "");  // all agreed: emptied
  group.setName("loop");
  EXPECT_EQ(bc->name(), "loop");
  const std::string type = group.validTypes().empty() ? "" : group.validTypes().back();
  EXPECT_EQ(group.typeDescription(type), ab->typeDescription(type));
  EXPECT_EQ(ConnectionGroup({}).typeDescription(type), "NOT IMPLEMENTED - NEED STATIC FUNCTION");
}

TEST_F(GroupProperties, AnAdapterGroupSetsTheHostOfEveryAdapter) {
  openCanvas(CM_Plan);
  PartCollection adapters;
  for (int i = 0; i < 2; ++i) {
    auto* adapter = new IntController(set());
    VModelDevice* view = newDeviceView(*adapter, {100 + 100 * i, 300}, *canvas, false);
    canvas->visibleStore().addBitmapShown(*view);
    adapters.push_back(view);
  }
  static_cast<VAdapter*>(adapters[0])->setHost("one.example");
  AdapterGroup group(adapters);
  EXPECT_TRUE(group.hostDiffers());
  group.setHost("");
  EXPECT_EQ(static_cast<VAdapter*>(adapters[0])->host(), "one.example");
  group.setHost("two.example");
  for (part* p : adapters) EXPECT_EQ(static_cast<VAdapter*>(p)->host(), "two.example");
  EXPECT_EQ(group.hostNames(), set().hostNames());
  EXPECT_EQ(AdapterGroup({}).hostNames(), StringColl{resourceText(15559)});
}

TEST_F(GroupProperties, PropertiesOfASelectionEditTheClickedKindAndUnmarkTheOthersMeanwhile) {
  PartCollection disks = plannedDisks(2);
  auto* adapter = new IntController(set());
  VModelDevice* adapterView = newDeviceView(*adapter, {400, 300}, *canvas, false);
  canvas->visibleStore().addBitmapShown(*adapterView);
  canvas->selection().select(PartCollection{disks[0], disks[1], adapterView});
  ModalDriver driver;
  bool adapterMarkedMeanwhile = true;
  driver.then([&](QDialog& d) {
    adapterMarkedMeanwhile = adapterView->isSelected();
    auto* location = findControl<QLineEdit>(&d, DiskPropWin::kLocation);
    ASSERT_NE(location, nullptr);
    location->setText("shelf 9");
    findControl<QPushButton>(&d, DiskPropWin::kOkButton)->click();
  });
  canvas->selection().showProperties(disks[1]->center(), true);
  ASSERT_EQ(driver.opened().size(), 1u);
  EXPECT_EQ(driver.opened()[0].className, "kovra::DiskPropWin");
  EXPECT_EQ(driver.opened()[0].title,
            (DiskPropWin::defaultTitle() + qtext(15550) + "2" + qtext(15552)).toStdString());
  EXPECT_FALSE(adapterMarkedMeanwhile);
  EXPECT_TRUE(adapterView->isSelected());
  EXPECT_EQ(canvas->selection().count(), 3);
  for (part* p : disks) EXPECT_EQ(disk(p).location(), "shelf 9");
}

}  // namespace
}  // namespace kovra::test
