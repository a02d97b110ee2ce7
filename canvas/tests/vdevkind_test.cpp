// The device view classes: their bitmaps by the model's state, the views of a planned network,
// and model notifications (also from other threads) reaching the views on the GUI thread.
#include "canvas/device/vdevkind.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>

#include "canvas/device/devmon.h"
#include "canvas/tests/canvastest.h"
#include "canvas/tests/fakes.h"
#include "canvas/device/vadapter.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdisk.h"
#include "canvas/enclosure/venclos.h"
#include "canvas/base/viewprefs.h"
#include "core/attrtypes.h"
#include "core/devstate.h"
#include "model/drawer/blank.h"
#include "model/network/connect.h"
#include "model/drawer/empty.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra::test {
namespace {

// Real states of a device: 3 is good, 0 broken.
constexpr std::uint8_t kGood = 3;
constexpr std::uint8_t kBroken = 0;

struct LookCase {
  const char* what;
  DeviceLook look;
  int adapter;
  int disk;
};

DeviceLook live(std::uint8_t state, bool selected = false, bool inSync = true) {
  DeviceLook look;
  look.summaryState = state;
  look.selected = selected;
  look.inSync = inSync;
  return look;
}

DeviceLook with(DeviceLook look, bool DeviceLook::*flag) {
  look.*flag = true;
  return look;
}

TEST(DeviceViewBitmaps, AdaptersAndDisksFollowTheStateTable) {
  DeviceLook plan =
      with(with(with(live(SC_Broken, true, false), &DeviceLook::missing), &DeviceLook::suspect),
           &DeviceLook::planMode);
  DeviceLook planUnselected = plan;
  planUnselected.selected = false;
  const LookCase cases[] = {
      {"plan, selected, whatever the flags", plan, 9050, 9000},
      {"plan, not selected", planUnselected, 9051, 9001},
      {"good, in sync, selected", live(SC_Good, true), 9050, 9000},
      {"good, in sync", live(SC_Good), 9051, 9001},
      {"good, out of sync, selected", live(SC_Good, true, false), 9052, 9002},
      {"good, out of sync", live(SC_Good, false, false), 9053, 9003},
      {"broken", live(SC_Broken), 9055, 9005},
      {"good and new", with(live(SC_Good), &DeviceLook::newOrModified), 9059, 9009},
      {"degraded", live(SC_Degraded, true), 9062, 9012},
      {"exposed", live(SC_Exposed, false, false), 9065, 9015},
      {"unknown", live(SC_Unknown), 9063, 9013},
      {"attention", live(SC_Attention), 9063, 9013},
      {"missing", with(live(SC_Good), &DeviceLook::missing), 9071, 9021},
      {"missing and suspect",
       with(with(live(SC_Good, true, false), &DeviceLook::missing), &DeviceLook::suspect), 9072,
       9022},
      {"offline", live(SC_Offline), 9075, 9025},
      {"suspect and good", with(live(SC_Good, false, false), &DeviceLook::suspect), 9081, 9031},
      {"suspect and broken", with(live(SC_Broken), &DeviceLook::suspect), 9055, 9005},
      {"suspect, good and new",
       with(with(live(SC_Good), &DeviceLook::suspect), &DeviceLook::newOrModified), 9079, 9029},
      {"changed, whatever the selection and sync", live(SC_Changed, true, false), 9051, 9001},
      {"out of range", live(12, true), 9051, 9001},
  };
  for (const LookCase& c : cases) {
    EXPECT_EQ(stateBitmapId(9050, c.look), c.adapter) << c.what;
    EXPECT_EQ(stateBitmapId(9000, c.look), c.disk) << c.what;
  }
}

TEST(DeviceViewBitmaps, BlanksEmptiesAndUnknownsFollowTheirTable) {
  struct Case {
    const char* what;
    DeviceLook look;
    int blank, empty, unknown;
  };
  DeviceLook planMissing =
      with(with(live(SC_Good, false, false), &DeviceLook::missing), &DeviceLook::planMode);
  const Case cases[] = {
      {"present, selected, in sync", live(SC_Good, true), 9150, 9170, 9100},
      {"present, in sync", live(SC_Good), 9151, 9171, 9101},
      {"present, selected, out of sync", live(SC_Good, true, false), 9152, 9172, 9102},
      {"present, out of sync", live(SC_Good, false, false), 9153, 9173, 9103},
      {"missing, selected", with(live(SC_Good, true), &DeviceLook::missing), 9154, 9174, 9120},
      {"missing, out of sync", with(live(SC_Good, false, false), &DeviceLook::missing), 9157, 9177,
       9123},
      {"plan mode ignores missing and sync", planMissing, 9151, 9171, 9101},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placeholderBitmapId(9150, 9154, c.look), c.blank) << c.what;
    EXPECT_EQ(placeholderBitmapId(9170, 9174, c.look), c.empty) << c.what;
    EXPECT_EQ(placeholderBitmapId(9100, 9120, c.look), c.unknown) << c.what;
  }
}

class DeviceViews : public CanvasFixture {
 protected:
  DeviceViews() { openSet(); }
  ~DeviceViews() override {
    for (VModelDevice* view : views) delete view;
  }
  NetworkImages& set() { return canvas->managementSet(); }
  template <class View>
  View* keep(View* view) {
    views.push_back(view);
    return view;
  }
  std::vector<VModelDevice*> views;
};

TEST_F(DeviceViews, APlannedNetworkGetsOneViewOfItsClassPerDevice) {
  Host* host = set().addHost("alpha");
  auto* adapter = new IntController(set());
  adapter->setHost(host);
  auto* first = new PhysicalDisk(set());
  auto* second = new PhysicalDisk(set());
  auto* blank = new Blank(set(), true);
  adapter->makeConnection(1, first, 1);
  first->makeConnection(2, second, 1);
  second->makeConnection(2, adapter, 2);
  // Both disks make one array, which the host knows by a name of its own.
  auto* array = new LogicalDisk(set());
  array->addPhysicalDisk(first);
  array->addPhysicalDisk(second);
  array->makeConnection(*host, *adapter, "dummy");
  array->setAttribute(std::make_unique<StringAttribute>(RDE_Name, "hdisk9"), *host);
  set().resolveStorageNetworks();
  Network& net = *adapter->network();
  ASSERT_EQ(net.physicalDisks().size(), 2u);
  EXPECT_EQ(array->network(), &net);

  std::vector<PhysicalDevice*> devices = {adapter, first, second, blank};
  std::vector<PartType> kinds = {PT_VAdapter, PT_VDisk, PT_VDisk, PT_VBlank};
  std::vector<int> bitmaps = {9051, 9001, 9001, 9151};
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const Point centre{100 + 60 * static_cast<int>(i), 100};
    VModelDevice* view = keep(newDeviceView(*devices[i], centre, *canvas, false));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->partType(), kinds[i]);
    EXPECT_EQ(view->model(), devices[i]);
    EXPECT_EQ(view->currentBitmapId(), bitmaps[i]);
    EXPECT_EQ(view->center(), centre) << "the bitmaps have even sizes";
    EXPECT_TRUE(view->isHidden());
    EXPECT_TRUE(view->isDeletable()) << "plan mode";
  }
  // One cable view per cable, its ends on the views of the cable's devices.
  std::vector<VConnectionView*> cables;
  for (Connection* c : net.connections()) {
    auto viewOf = [&](PhysicalDevice* d) -> VModelDevice* {
      for (VModelDevice* v : views)
        if (v->physicalDevice() == d) return v;
      return nullptr;
    };
    cables.push_back(
        new VConnectionView(c, viewOf(c->leftDevice()), viewOf(c->rightDevice()), *canvas));
    EXPECT_EQ(cables.back()->route(), (std::vector<Point>{cables.back()->start()->center(),
                                                          cables.back()->end()->center()}));
  }
  ASSERT_EQ(cables.size(), 3u);
  EXPECT_EQ(views[0]->connections().size(), 2u);
  EXPECT_EQ(views[1]->connections().size(), 2u);
  EXPECT_EQ(views[0]->network(), &net);
  EXPECT_EQ(views[1]->ports(), (PortNumberList{1, 2}));
  EXPECT_TRUE(views[1]->availablePorts().empty()) << "both of the first disk's ports carry cables";
  EXPECT_TRUE(views[2]->isConnectable());
  // A disk view towards the view of the adapter it is already cabled to, and the adapter to
  // itself.
  EXPECT_TRUE(views[0]->connectablePorts(*views[0], 1).empty());
  // The array has no view of its own; its disks name it for the host their labels refer to.
  EXPECT_EQ(views.size(), 4u);
  struct Restore {
    StringColl list = ViewPreferences::iDiskViewPreferencesPlanMode;
    ~Restore() { ViewPreferences::iDiskViewPreferencesPlanMode = list; }
  } restore;
  ViewPreferences::iDiskViewPreferencesPlanMode = {resourceText(15586)};
  views[1]->updateLabel(false);
  EXPECT_EQ(views[1]->labelLine(1).text(), "");
  views[1]->setLabelAdapter("alpha");
  EXPECT_EQ(views[1]->labelLine(1).text(), "hdisk9");
}

TEST_F(DeviceViews, ADiskOffersTheFirstOfTwoFreePortsOnly) {
  auto* disk = new PhysicalDisk(set());
  auto* cabled = new PhysicalDisk(set());
  auto* adapter = new IntController(set());
  cabled->makeConnection(1, adapter, 1);
  set().resolveStorageNetworks();
  VModelDevice* diskView = keep(newDeviceView(*disk, {50, 50}, *canvas, false));
  VModelDevice* cabledView = keep(newDeviceView(*cabled, {150, 50}, *canvas, false));
  VModelDevice* adapterView = keep(newDeviceView(*adapter, {250, 50}, *canvas, false));
  struct Case {
    const char* what;
    PortNumberList offered, model;
  };
  const Case cases[] = {
      {"a free disk", diskView->availablePorts(), disk->availablePorts(true)},
      {"a disk with one cable", cabledView->availablePorts(), cabled->availablePorts(true)},
      {"an adapter with three free ports", adapterView->availablePorts(),
       adapter->availablePorts(true)},
      {"a cable from a free disk to itself", diskView->connectablePorts(*diskView, 1),
       disk->availablePortsFor(disk, 1, true)},
  };
  const PortNumberList expected[] = {{1}, {2}, {2, 3, 4}, {2}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(c.offered, expected[i]) << c.what;
    if (c.model.size() == 2) {
      EXPECT_EQ(c.offered, PortNumberList{c.model.front()}) << c.what;
    } else {
      EXPECT_EQ(c.offered, c.model) << c.what;
    }
  }
  EXPECT_EQ(diskView->freePorts(), (std::vector<int>{1, 2})) << "the layout counts both";
}

TEST_F(DeviceViews, SnappingPutsTheCentreOnTheGrid) {
  auto* disk = new PhysicalDisk(set());
  set().resolveStorageNetworks();
  VModelDevice* view = keep(newDeviceView(*disk, {93, 47}, *canvas, true));
  EXPECT_EQ(view->center(), (Point{100, 40}));
}

TEST_F(DeviceViews, DeletingAViewDeletesItsDevice) {
  auto* disk = new PhysicalDisk(set());
  set().resolveStorageNetworks();
  Network* net = disk->network();
  ASSERT_NE(net, nullptr);
  deleteDeviceView(newDeviceView(*disk, {50, 50}, *canvas, false));
  EXPECT_EQ(net->physicalDisks().size(), 0u);
}

TEST_F(DeviceViews, AnEmptySlotOffersNoPortsAndShowsItsModelsText) {
  auto* empty = new EmptyDevice(set());
  set().resolveStorageNetworks();
  VModelDevice* view = keep(newDeviceView(*empty, {60, 60}, *canvas, false));
  EXPECT_EQ(view->labelLine(1).text(), empty->serialNumber());
  EXPECT_TRUE(view->availablePorts().empty());
  EXPECT_TRUE(view->connectablePorts(*view, 1).empty());
  EXPECT_TRUE(view->isDeletable());
}

// The model's state changes on a worker thread; the view changes only once the GUI thread has
// run the queued call, and then as the state table says.
TEST_F(DeviceViews, StateChangesFromAWorkerReachTheBitmapOnTheGuiThread) {
  auto* disk = new PhysicalDisk(set());
  set().resolveStorageNetworks();
  canvas->setMode(CM_Live);
  disk->setSync(true);
  DeviceState good = disk->deviceState();
  good.setRealState(kGood);
  disk->setDeviceState(good);
  disk->clearChanges();
  VModelDevice* view = newDeviceView(*disk, {60, 60}, *canvas, false);
  canvas->visibleStore().addBitmapShown(*view);  // the store owns it
  ASSERT_EQ(view->currentBitmapId(), 9001);

  struct Step {
    const char* what;
    std::function<void()> change;
    int bitmap;
  };
  const Step steps[] = {
      {"made missing", [disk] { disk->updateState(CE_Missing, kGood); }, 9021},
      {"found again, as a suspect", [disk] { disk->updateState(CE_Found, kGood); }, 9029},
      {"out of sync", [disk] { disk->setSync(false); }, 9031},
      {"changes cleared", [disk] { disk->clearChanges(); }, 9003},
      {"broken", [disk] { disk->updateState(CE_Found, kBroken); }, 9007},
  };
  for (const Step& step : steps) {
    const int before = view->currentBitmapId();
    std::thread worker(step.change);
    worker.join();
    EXPECT_EQ(view->currentBitmapId(), before)
        << step.what << ": nothing changes off the GUI thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(view->currentBitmapId(), step.bitmap) << step.what;
  }
}

TEST_F(DeviceViews, TheMonitorTracesWhatItFiresAndIgnoresOtherNotifications) {
  auto* disk = new PhysicalDisk(set());
  set().resolveStorageNetworks();
  canvas->setMode(CM_Live);
  VModelDevice* view = keep(newDeviceView(*disk, {60, 60}, *canvas, false));
  const int before = view->currentBitmapId();
  ITrace::Capture trace;
  disk->notifyObservers("NetworkResource::attributeChangedId");
  EXPECT_EQ(view->currentBitmapId(), before);
  EXPECT_FALSE(trace.contains("firing connection"));
  disk->setSync(!disk->inSync());
  EXPECT_TRUE(
      trace.contains(" firing connection : NetworkResource(syncChangedId) to VDevice(updateSync)"));
  EXPECT_NE(view->currentBitmapId(), before);
  disk->updateState(CE_Found, kGood);
  EXPECT_TRUE(trace.contains(
      " firing connection : NetworkResource(stateChangedId) to VDevice(updateState)"));
}

TEST_F(DeviceViews, AViewThatIsGoneHearsNothing) {
  auto* disk = new PhysicalDisk(set());
  set().resolveStorageNetworks();
  canvas->setMode(CM_Live);
  VModelDevice* view = newDeviceView(*disk, {60, 60}, *canvas, false);
  // The device stays in the set while the view goes; a worker's change to it afterwards must
  // reach no view.
  std::thread worker([disk] { disk->setSync(!disk->inSync()); });
  worker.join();
  ITrace::Capture trace;
  deleteDeviceView(view);
  QCoreApplication::processEvents();
  EXPECT_FALSE(trace.contains("firing connection"));
}

TEST_F(DeviceViews, AViewInAnEnclosureIsNotDeletedAndTellsItOfStateChanges) {
  auto* disk = new PhysicalDisk(set());
  set().resolveStorageNetworks();
  canvas->setMode(CM_Live);
  FakeEnclosure enclosure;
  VModelDevice* view = keep(newDeviceView(*disk, {60, 60}, *canvas, false));
  view->setDrawer(&enclosure);
  try {
    deleteDeviceView(view);
    ADD_FAILURE() << "deleted while in an enclosure";
  } catch (const IException& e) {
    EXPECT_EQ(std::string(e.text()), "~VDisk but disk is in a drawer");
  }
  EXPECT_EQ(view->model(), disk) << "nothing released";
  disk->updateState(CE_Missing, kGood);
  EXPECT_EQ(enclosure.stateChanges, 1);
  disk->updateState(CE_Found, kGood);
  view->setDrawer(nullptr);
  EXPECT_EQ(view->drawerView(), &enclosure) << "none leaves the holder as it is";
  view->leaveDrawer();
}

}  // namespace
}  // namespace kovra::test
