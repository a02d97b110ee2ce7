// What the canvas keeps of the views a merged file brings: annotations attached to nothing (or
// only to other such annotations) are dropped with one message, chains of annotations ending at a
// view go along; in live mode a network of the file of which the open set already holds one
// device loses all its disk and adapter views and their annotations, while a network the set does
// not know is merged whole; a cabled unknown device of a live file read into a plan keeps its
// view.
// clang-format off
// The agent's wire types name a member "slots": they come before Qt's keyword macros.
#include "discover/tests/simfixture.h"
#include "model/drawer/blank.h"
#include "model/host/controller.h"
#include "model/drawer/drawer.h"
#include "model/drawer/empty.h"
#include "model/drawer/slot.h"
#include "model/disk/unknown.h"
// clang-format on

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <set>

#include "canvas/annot/text.h"
#include "canvas/annot/textedit.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/tests/discfix.h"
#include "canvas/tests/toolfix.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"

namespace kovra::test {
namespace {

void clickOn(Canvas& canvas, Point p) {
  QTest::mouseClick(&canvas.drawingArea(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
}

// A text placed with the text tool at the point, typed into its entry window and entered.
Text* textTool(Canvas& canvas, Point p, const QString& typed) {
  canvas.setToolMode(TM_AddText);
  QTimer::singleShot(0, [typed] {
    auto* window = qobject_cast<TextAnnotationWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    window->field()->setText(typed);
    QTest::keyClick(window, Qt::Key_Return);
  });
  const std::size_t before = canvas.visibleStore().annotations().size();
  clickOn(canvas, p);
  canvas.setToolMode(TM_Select);
  if (canvas.visibleStore().annotations().size() == before) return nullptr;
  return dynamic_cast<Text*>(canvas.visibleStore().annotations().back());
}

// The annotation attached, through its menu's Attach command, to what is clicked next.
void attach(Canvas& canvas, Text& text, Point masterAt) {
  canvas.select(&text);
  canvas.setMenuTarget(&canvas.selection());
  ASSERT_TRUE(canvas.handleMenuCommand(735));
  ASSERT_EQ(canvas.toolMode(), TM_Attach);
  clickOn(canvas, masterAt);
  canvas.setToolMode(TM_Select);
}

std::multiset<std::string> textsOf(const VNetwork& store) {
  std::multiset<std::string> texts;
  for (part* p : store.annotations()) texts.insert(dynamic_cast<Text&>(*p).text());
  return texts;
}

// The message that notes leading to no view were dropped: shown once when some were, else none.
template <class Messages>
void expectDroppedNotesMessage(const Messages& messages, bool shown) {
  if (!shown) {
    EXPECT_TRUE(messages.empty()) << messages.front().text;
    return;
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, 17500);
  EXPECT_EQ(messages[0].text, resourceText(17501));
}

// Planned sets built with the tools, saved, and merged into a new planned set.
class PlanMergeCleanUp : public ToolCanvas {
 protected:
  void mergeIntoNewSet(const std::string& fileName) {
    canvas->close(false);
    canvas->newManagementSet();
    messages.clear();
    canvas->setFileName(fileName);
    canvas->setAppPlanMode(1);
    canvas->mergeManagementSet();
  }
};

// Each row: the annotations drawn (by the text they carry) and what they are attached to, and
// which of them the merge keeps.
struct AnnotationCase {
  const char* name;
  // For each text: the index of its master among the earlier texts, -1 for the disk, -2 for none.
  std::vector<int> masters;
  std::multiset<std::string> kept;
};

TEST_F(PlanMergeCleanUp, AnnotationsLeadingToNoViewAreDroppedWithOneMessage) {
  const std::vector<AnnotationCase> cases = {
      {"on the disk, and a note on that", {-1, 0}, {"t0", "t1"}},
      {"free, and a note on the free one", {-2, 0}, {}},
      {"a chain of three from the disk", {-1, 0, 1}, {"t0", "t1", "t2"}},
      {"a chain to the disk beside a free pair", {-1, 0, -2, 2}, {"t0", "t1"}},
      {"two free ones", {-2, -2}, {}},
      {"none", {}, {}},
  };
  for (const AnnotationCase& row : cases) {
    SCOPED_TRACE(row.name);
    canvas->close(false);
    canvas->newManagementSet();
    VModelDevice* disk = place(TM_AddDisk, {100, 100});
    std::vector<Text*> texts;
    for (std::size_t i = 0; i < row.masters.size(); ++i) {
      Text* text = textTool(*canvas, {300, 100 + 60 * static_cast<int>(i)}, QString("t%1").arg(i));
      ASSERT_NE(text, nullptr);
      const int master = row.masters[i];
      if (master == -1) attach(*canvas, *text, disk->center());
      if (master >= 0) attach(*canvas, *text, texts[master]->boundingRect().center());
      texts.push_back(text);
    }
    for (std::size_t i = 0; i < row.masters.size(); ++i) {
      const int master = row.masters[i];
      const part* expected = master == -1  ? static_cast<part*>(disk)
                             : master >= 0 ? static_cast<part*>(texts[master])
                                           : nullptr;
      ASSERT_EQ(texts[i]->master(), expected) << "t" << i;
    }
    const std::string file = tempName("notes.kps");
    canvas->save(file);

    mergeIntoNewSet(file);
    // The merged network waits to be placed, its annotations with it; what led to no view is gone.
    std::multiset<std::string> merged = textsOf(canvas->hiddenStore());
    merged.merge(textsOf(canvas->visibleStore()));
    EXPECT_EQ(merged, row.kept);
    expectDroppedNotesMessage(messages, row.kept.size() != row.masters.size());
    // What was kept still hangs together: every kept text leads to the merged disk's view.
    for (const VNetwork* store : {&canvas->hiddenStore(), &canvas->visibleStore()}) {
      for (part* p : store->annotations()) {
        const part* at = p;
        while (at && isAnnotationType(at->partType()))
          at = static_cast<const Annotation*>(at)->master();
        ASSERT_NE(at, nullptr) << dynamic_cast<Text&>(*p).text();
        EXPECT_EQ(at->partType(), PT_VDisk);
      }
    }
  }
}

// One host with two adapters, each on a loop of its own disks.
constexpr const char* kTwoLoops = R"(host 127.0.0.2
adapter ssa0 host=127.0.0.2
adapter ssa1 host=127.0.0.2
attr ssa0 RDE_VPD vpd "SKERRY-RA4 SN100001"
attr ssa1 RDE_VPD vpd "SKERRY-RA4 SN100002"
disk a1
disk a2
disk b1
disk b2
attr a1 RDE_VPD vpd "FJELL-D9100 SN200001"
attr a2 RDE_VPD vpd "FJELL-D9100 SN200002"
attr b1 RDE_VPD vpd "FJELL-D9100 SN200003"
attr b2 RDE_VPD vpd "FJELL-D9100 SN200004"
cable ssa0.1 a1.1
cable a1.2 a2.1
cable a2.2 ssa0.2
cable ssa1.1 b1.1
cable b1.2 b2.1
cable b2.2 ssa1.2
)";
// The same host later: the first adapter alone.
constexpr const char* kFirstAdapterAlone = R"(host 127.0.0.2
adapter ssa0 host=127.0.0.2
attr ssa0 RDE_VPD vpd "SKERRY-RA4 SN100001"
)";

class LiveMergeCleanUp : public DiscoveryCanvasBase {
 protected:
  // A live set of the scenario's one host, discovered and drawn, its messages recorded.
  void discoverLive(const char* scenario) {
    server.reset();
    serve(agentsim::Scenario::parse(scenario), {"127.0.0.2"});
    canvas->setMessageHandler([this](int title, const std::string& text) {
      messages.push_back({title, text});
    });
    discoverAndDraw();
  }
  // Every device view of the three stores as "<identifier> <network>", sorted.
  std::vector<std::string> deviceViews() const {
    std::vector<std::string> all;
    for (const VNetwork* store :
         {&canvas->visibleStore(), &canvas->hiddenStore(), &canvas->rolledUpStore()}) {
      for (part* p : store->bitmaps()) {
        const PhysicalDevice* device = static_cast<VModelDevice*>(p)->physicalDevice();
        all.push_back(device->resourceId().Rid + " " + p->network()->name());
      }
    }
    std::sort(all.begin(), all.end());
    return all;
  }
  std::multiset<std::string> notes() const {
    std::multiset<std::string> all = textsOf(canvas->visibleStore());
    all.merge(textsOf(canvas->hiddenStore()));
    all.merge(textsOf(canvas->rolledUpStore()));
    return all;
  }
  VModelDevice* shownView(const std::string& identifier) const {
    for (part* p : canvas->visibleStore().bitmaps()) {
      auto* view = static_cast<VModelDevice*>(p);
      if (view->physicalDevice()->resourceId().Rid == identifier) return view;
    }
    return nullptr;
  }
  // Every slot of every drawer of the set holds nothing or a device one of the set's networks
  // holds, and a drawer view's slot shows none or that device's view, which a store keeps.
  void expectSlotsHoldOnlyDevicesOfTheSet() const {
    std::set<const PhysicalDevice*> held;
    for (const Network* n : canvas->managementSet().allNetworks()) {
      for (const PhysicalDevice* d : n->physicalDisks()) held.insert(d);
      for (const Controller* d : n->controllers()) held.insert(d);
      for (const PhysicalDevice* d : n->unknowns()) held.insert(d);
      for (const PhysicalDevice* d : n->blanks()) held.insert(d);
      for (const PhysicalDevice* d : n->empties()) held.insert(d);
      for (const Device* d : n->missingDevices())
        if (auto* physical = dynamic_cast<const PhysicalDevice*>(d)) held.insert(physical);
    }
    std::set<const part*> stored;
    for (const VNetwork* store :
         {&canvas->visibleStore(), &canvas->hiddenStore(), &canvas->rolledUpStore()}) {
      stored.insert(store->bitmaps().begin(), store->bitmaps().end());
    }
    for (Drawer* drawer : canvas->managementSet().allDrawers()) {
      for (const Slot* slot : drawer->slots()) {
        const PhysicalDevice* device = slot->physicalDevice();
        EXPECT_TRUE(!device || held.count(device)) << drawer->uniqueId() << " " << slot->number();
      }
    }
    for (const VNetwork* store :
         {&canvas->visibleStore(), &canvas->hiddenStore(), &canvas->rolledUpStore()}) {
      for (part* p : store->enclosures()) {
        if (p->partType() != PT_VDrawer) continue;
        auto* view = static_cast<VDrawer*>(p);
        for (int n : view->slotNumbers()) {
          const VDevice* inSlot = view->deviceInSlot(n);
          if (!inSlot) continue;
          EXPECT_TRUE(stored.count(inSlot)) << n;
          const Slot* slot = view->drawer()->slot(n);
          ASSERT_NE(slot, nullptr) << n;
          EXPECT_EQ(static_cast<const VModelDevice*>(inSlot)->physicalDevice(),
                    slot->physicalDevice())
              << n;
        }
      }
    }
  }
  std::vector<Shown> messages;
};

// The file holds two networks; the set it is merged into has since found the first network's
// adapter alone. The whole first network of the file goes, with the notes on its views (which were
// attached to a view: no message); the second comes whole, with its notes; a free note, when the
// file has one, goes with the one message.
class LiveDuplicates : public LiveMergeCleanUp, public testing::WithParamInterface<bool> {};

TEST_P(LiveDuplicates, ANetworkWithOneDeviceTheSetHoldsIsDroppedWholeTheOtherMerged) {
  const bool freeNote = GetParam();
  discoverLive(kTwoLoops);
  VModelDevice* a2 = shownView("a2");
  VModelDevice* b2 = shownView("b2");
  ASSERT_NE(a2, nullptr);
  ASSERT_NE(b2, nullptr);
  int y = 0;  // below every view
  for (part* p : canvas->visibleStore().bitmaps()) y = std::max(y, p->boundingRect().maxY() + 60);
  Text* onA = textTool(*canvas, {40, y}, "on a2");
  Text* onNoteOnA = textTool(*canvas, {40, y + 60}, "on the note on a2");
  Text* onB = textTool(*canvas, {300, y}, "on b2");
  Text* onNoteOnB = textTool(*canvas, {300, y + 60}, "on the note on b2");
  for (Text* t : {onA, onNoteOnA, onB, onNoteOnB}) ASSERT_NE(t, nullptr);
  if (freeNote) {
    ASSERT_NE(textTool(*canvas, {560, y}, "free"), nullptr);
  }
  attach(*canvas, *onA, a2->center());
  attach(*canvas, *onNoteOnA, onA->boundingRect().center());
  attach(*canvas, *onB, b2->center());
  attach(*canvas, *onNoteOnB, onB->boundingRect().center());
  ASSERT_EQ(onNoteOnA->master(), onA);
  ASSERT_EQ(onNoteOnB->master(), onB);
  ASSERT_EQ(onA->network(), a2->network());
  const std::string file = tempName("two-loops.kls");
  canvas->save(file);

  discoverLive(kFirstAdapterAlone);
  const std::vector<std::string> own = deviceViews();
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].substr(0, 5), "ssa0 ");
  messages.clear();
  canvas->setFileName(file);
  canvas->setAppPlanMode(0);
  canvas->mergeManagementSet();

  std::vector<std::string> merged = deviceViews();
  std::erase(merged, own[0]);
  ASSERT_EQ(merged.size(), 3u) << (merged.empty() ? "" : merged[0]);
  const std::string name = merged[0].substr(merged[0].find(' ') + 1);
  EXPECT_EQ(merged, (std::vector<std::string>{"b1 " + name, "b2 " + name, "ssa1 " + name}));
  EXPECT_EQ(notes(), (std::multiset<std::string>{"on b2", "on the note on b2"}));
  expectDroppedNotesMessage(messages, freeNote);

  // The set holds what the views show: the merged network's three devices and cables, and the
  // adapter it had; nothing of the dropped network.
  std::size_t disks = 0;
  std::size_t adapters = 0;
  std::size_t cables = 0;
  for (const Network* n : canvas->managementSet().allNetworks()) {
    disks += n->physicalDisks().size();
    adapters += n->controllers().size();
    cables += n->connections().size();
  }
  EXPECT_EQ(disks, 2u);
  EXPECT_EQ(adapters, 2u);
  EXPECT_EQ(cables, 3u);
  std::size_t cableViews = 0;
  for (const VNetwork* store :
       {&canvas->visibleStore(), &canvas->hiddenStore(), &canvas->rolledUpStore()})
    cableViews += store->connections().size();
  EXPECT_EQ(cableViews, 3u);
  for (part* p : canvas->hiddenStore().annotations()) {
    const part* master = static_cast<Annotation*>(p)->master();
    ASSERT_NE(master, nullptr);
  }
  // What is left saves and opens again.
  const std::string again = tempName("merged.kls");
  canvas->save(again);
  canvas->setFileName(again);
  canvas->open(false);
  EXPECT_EQ(deviceViews().size(), 4u);
  EXPECT_EQ(notes(), (std::multiset<std::string>{"on b2", "on the note on b2"}));
}

// The same with the file's disks rolled up into a drawer: the adapter the set knows is drawn, its
// network's disks wait in the drawer. Every view of that network goes, wherever the file kept it;
// the other network's disks come with the drawer.
TEST_F(LiveMergeCleanUp, ADroppedNetworksRolledUpDisksGoWithItsDrawnAdapter) {
  discoverLive(readWhole(discovertest::scenarioPath("two-loops-drawer.scn")).c_str());
  ASSERT_NE(shownView("ssa0"), nullptr);
  const auto rolledUp = [this] {
    std::vector<std::string> disks;
    for (part* p : canvas->rolledUpStore().bitmaps()) {
      if (p->partType() == PT_VDisk) {
        disks.push_back(static_cast<VModelDevice*>(p)->physicalDevice()->resourceId().Rid);
      }
    }
    std::sort(disks.begin(), disks.end());
    return disks;
  };
  ASSERT_EQ(rolledUp(), (std::vector<std::string>{"a1", "a2", "a3", "a4", "b1", "b2", "b3", "b4"}));
  const std::string file = tempName("drawer.kls");
  canvas->save(file);

  discoverLive(kFirstAdapterAlone);
  canvas->setFileName(file);
  canvas->setAppPlanMode(0);
  canvas->mergeManagementSet();
  EXPECT_EQ(rolledUp(), (std::vector<std::string>{"b1", "b2", "b3", "b4"}));
  std::vector<std::string> devices;
  for (const std::string& view : deviceViews()) {
    if (!view.starts_with("1,")) devices.push_back(view.substr(0, view.find(' ')));  // no blanks
  }
  EXPECT_EQ(devices, (std::vector<std::string>{"b1", "b2", "b3", "b4", "ssa0", "ssa1.0"}));
  expectSlotsHoldOnlyDevicesOfTheSet();
  std::size_t disks = 0;
  for (const Network* n : canvas->managementSet().allNetworks()) disks += n->physicalDisks().size();
  EXPECT_EQ(disks, 4u);
  // What is left saves and opens again.
  const std::string again = tempName("merged-drawer.kls");
  canvas->save(again);
  canvas->setFileName(again);
  canvas->open(false);
  EXPECT_EQ(rolledUp(), (std::vector<std::string>{"b1", "b2", "b3", "b4"}));
}

// A file whose one network sits in the bays of its drawer, merged into a set that has since found
// that network's adapter alone: the whole network goes, and no slot of any drawer keeps one of its
// disks or their views (run under the sanitizers, a slot left holding one is a read of freed
// memory). What is left saves and opens again.
TEST_F(LiveMergeCleanUp, ADroppedNetworkInADrawersBaysLeavesNoSlotHoldingItsDisks) {
  discoverLive(readWhole(discovertest::scenarioPath("enclosure.scn")).c_str());
  std::set<std::string> dropped;
  for (part* p : canvas->rolledUpStore().bitmaps())
    if (p->partType() == PT_VDisk)
      dropped.insert(static_cast<VModelDevice*>(p)->physicalDevice()->resourceId().Rid);
  ASSERT_EQ(dropped.size(), 10u);
  const std::string file = tempName("bays.kls");
  canvas->save(file);

  discoverLive(R"(host 127.0.0.2
adapter ssa0 host=127.0.0.2
attr ssa0 RDE_VPD vpd "SKERRY-LA4 SN100001"
)");
  canvas->setFileName(file);
  canvas->setAppPlanMode(0);
  canvas->mergeManagementSet();
  for (const std::string& view : deviceViews())
    EXPECT_EQ(dropped.count(view.substr(0, view.find(' '))), 0u) << view;
  expectSlotsHoldOnlyDevicesOfTheSet();
  for (Drawer* drawer : canvas->managementSet().allDrawers()) {
    for (const Slot* slot : drawer->slots()) {
      if (const PhysicalDevice* device = slot->physicalDevice()) {
        EXPECT_EQ(dropped.count(device->resourceId().Rid), 0u) << slot->number();
        EXPECT_EQ(device->slot(), slot) << slot->number();
      }
    }
  }
  const std::string again = tempName("bays-merged.kls");
  canvas->save(again);
  canvas->setFileName(again);
  canvas->open(false);
  for (const std::string& view : deviceViews())
    EXPECT_EQ(dropped.count(view.substr(0, view.find(' '))), 0u) << view;
  expectSlotsHoldOnlyDevicesOfTheSet();
}

// The other host's adapter on a loop the set's one host shares is drawn as an unknown device; a
// live file holding it, read into a planned set by Open and by Merge, keeps its view, which is
// cabled.
class LiveUnknowns : public LiveMergeCleanUp, public testing::WithParamInterface<bool> {
 protected:
  // The unknown-device views of the three stores.
  std::vector<VModelDevice*> unknowns() const {
    std::vector<VModelDevice*> all;
    for (const VNetwork* store :
         {&canvas->visibleStore(), &canvas->hiddenStore(), &canvas->rolledUpStore()}) {
      for (part* p : store->bitmaps()) {
        if (p->partType() == PT_VUnknown) all.push_back(static_cast<VModelDevice*>(p));
      }
    }
    return all;
  }
  static bool anyPortConnected(const VModelDevice& view) {
    const PhysicalDevice& device = *view.physicalDevice();
    for (int port = 1; port <= device.numberOfPorts(); ++port) {
      if (device.portIsConnected(port)) return true;
    }
    return false;
  }
};

TEST_P(LiveUnknowns, ACabledUnknownDeviceKeepsItsViewInAPlan) {
  const bool merge = GetParam();
  const std::string scenario = readWhole(discovertest::scenarioPath("shared-loop.scn"));
  discoverLive(scenario.c_str());
  std::vector<VModelDevice*> found = unknowns();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->physicalDevice()->resourceId().Rid, "ssa1.0");
  ASSERT_TRUE(anyPortConnected(*found[0]));
  const std::size_t cables = found[0]->connections().size();
  const std::string file = tempName("unknown.kls");
  canvas->save(file);

  canvas->close(false);
  canvas->setMode(CM_Plan);
  canvas->newManagementSet();
  canvas->setFileName(file);
  canvas->setAppPlanMode(1);
  if (merge) {
    canvas->mergeManagementSet();
  } else {
    canvas->open(false);
  }
  EXPECT_EQ(canvas->openCase(), 1);
  found = unknowns();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->physicalDevice()->resourceId().Rid, "ssa1.0");
  EXPECT_TRUE(anyPortConnected(*found[0]));
  EXPECT_EQ(found[0]->connections().size(), cables);
}

INSTANTIATE_TEST_SUITE_P(OpenedAndMergedIntoAPlan, LiveUnknowns, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Merged" : "Opened";
                         });

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAFreeNote, LiveDuplicates, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithAFreeNote" : "WithoutAFreeNote";
                         });

}  // namespace
}  // namespace kovra::test
