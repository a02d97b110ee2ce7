// What an open or a merge repairs after reading a file: a live file taken as a plan loses the
// views of what is missing; drawers saved by an older level are migrated with their cables;
// quadrant views a merge brings follow the first network placed. And locating an event's device
// that is rolled up into a drawer.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <algorithm>
#include <clocale>
#include <locale>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "canvas/files/canvfile.h"
#include "canvas/gfx/graphic.h"
#include "canvas/tests/enclosure.h"
#include "canvas/tests/setedit.h"
#include "canvas/tests/toolfix.h"
#include "canvas/annot/text.h"
#include "canvas/cable/vconnview.h"
#include "core/attrtypes.h"
#include "core/eventlog.h"
#include "core/resid.h"
#include "core/verinfo.h"
#include "model/network/connect.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/port.h"
#include "platform/testing/testtools.h"
#include "platform/trace.h"

namespace kovra::test {
namespace {

class Repairs : public EnclosureFixture {
 protected:
  Repairs() {
    canvas->setMessageHandler([this](int title, const std::string&) { messages.push_back(title); });
    eventLog::instance().clear();
  }

  // Every view of the three stores of a canvas.
  static std::vector<part*> allViews(Canvas& c) {
    std::vector<part*> all;
    for (const VNetwork* store : {&c.visibleStore(), &c.hiddenStore(), &c.rolledUpStore()}) {
      for (const PartCollection* parts : {&store->bitmaps(), &store->connections(),
                                          &store->annotations(), &store->enclosures()}) {
        all.insert(all.end(), parts->begin(), parts->end());
      }
    }
    return all;
  }
  // The device view of the device of that unique identifier, or none.
  static VDevice* deviceView(Canvas& c, const std::string& uniqueId) {
    for (part* p : allViews(c)) {
      if (!isDeviceViewType(p->partType())) continue;
      auto* view = static_cast<VDevice*>(p);
      if (view->model() && view->model()->uniqueId() == uniqueId) return view;
    }
    return nullptr;
  }
  // Every cable of the set has exactly one view, and that view's ends show the cable's devices.
  static void expectOneViewPerCable(Canvas& c) {
    std::vector<VConnectionView*> views;
    for (part* p : allViews(c)) {
      if (p->partType() == PT_VConnection) views.push_back(static_cast<VConnectionView*>(p));
    }
    std::size_t cables = 0;
    for (Network* net : c.managementSet().allNetworks()) {
      for (Connection* cable : net->connections()) {
        ++cables;
        std::vector<VConnectionView*> shown;
        for (VConnectionView* v : views) {
          if (v->connection() == cable) shown.push_back(v);
        }
        ASSERT_EQ(shown.size(), 1u) << cable->uniqueId();
        const auto* start = static_cast<VDevice*>(shown[0]->start());
        const auto* end = static_cast<VDevice*>(shown[0]->end());
        const std::set<const Device*> ends{start->model(), end->model()};
        const std::set<const Device*> devices{cable->leftDevice(), cable->rightDevice()};
        EXPECT_EQ(ends, devices) << cable->uniqueId();
      }
    }
    EXPECT_EQ(views.size(), cables) << "no view of a cable that is gone";
  }

  std::vector<int> messages;
  SavedViewPreferences preferences;  // an open takes them from its file or the settings
  KeptEventLog log;
};

// ---- A live file with a missing disk, opened or merged as a plan

struct MissingCase {
  const char* name;
  bool merge;
  bool keepTexts;  // the answer to "delete the texts that follow what goes?": no
};

void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class MissingOnOpen : public Repairs, public testing::WithParamInterface<MissingCase> {
 protected:
  // The shipped live example, its host renamed to one that resolves nowhere, opened live; its
  // disk DISK1 goes missing as a discovery that no longer finds it marks it, and a text follows
  // that disk's view. Saved live again.
  std::string liveFileWithAMissingDisk() {
    std::string text = readWhole(std::string(KOVRA_SOURCE_DIR) + "/app/tests/data/enclosure.KLS");
    for (int i = 0; i < 4; ++i) text = replaced(text, "127.0.0.2", "no-such-host.invalid");
    const std::string example = tempName("example.kls");
    spill(example, resigned(text));
    Canvas live(14, nullptr, nullptr, nullptr, &rules);
    live.setQuestionHandler([](int, int) { return true; });
    live.setMessageHandler([](int, const std::string&) {});
    live.viewPort().resize(600, 400);
    live.setFileName(example);
    live.setAppPlanMode(0);
    live.open();
    auto* view = static_cast<VModelDevice*>(deviceView(live, "DISK1"));
    EXPECT_NE(view, nullptr);
    if (!view) return example;
    static_cast<PhysicalDisk*>(view->physicalDevice())->setMissing();
    auto* note = new Text("a note on the missing disk", {240, 220}, live, false, Text::Entry::none);
    live.visibleStore().addAnnotationShown(*note);
    note->setMaster(view);
    const std::string name = tempName("missing.kls");
    live.save(name);
    live.managementSet().waitForDiscovery();
    return name;
  }
};

TEST_P(MissingOnOpen, TheViewsOfWhatIsMissingGoBeforeThePlanConversion) {
  const MissingCase& c = GetParam();
  const std::string name = liveFileWithAMissingDisk();
  // Only the question about the texts that followed what goes is answered no.
  canvas->setQuestionHandler([&c](int title, int) { return !(c.keepTexts && title == 15555); });
  canvas->setFileName(name);
  canvas->setAppPlanMode(1);
  if (c.merge) {
    // Deleting the missing disk empties its network, which goes: the networks the merge then
    // places are only those still in the set.
    ITrace::Capture trace;
    canvas->mergeManagementSet();
    std::vector<std::string> placed;
    const std::string adding = " Adding network ";
    for (const std::string& line : trace.lines()) {
      if (const std::size_t at = line.find(adding); at != std::string::npos) {
        placed.push_back(line.substr(at + adding.size()));
      }
    }
    EXPECT_FALSE(placed.empty());
    const std::vector<Network*>& kept = canvas->managementSet().allNetworks();
    for (const std::string& name : placed) {
      EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&name](const Network* n) {
        return n->name() == name;
      })) << name;
    }
  } else {
    canvas->open();
    EXPECT_EQ(canvas->openCase(), 1);
  }

  EXPECT_EQ(deviceView(*canvas, "DISK1"), nullptr) << "the missing disk's view is gone";
  std::size_t disks = 0;
  std::vector<Text*> texts;
  for (part* p : allViews(*canvas)) {
    if (isDeviceViewType(p->partType())) {
      EXPECT_FALSE(static_cast<VDevice*>(p)->isMissing());
      if (p->partType() == PT_VDisk) ++disks;
    }
    if (p->partType() == PT_Text) texts.push_back(static_cast<Text*>(p));
  }
  EXPECT_EQ(disks, 9u) << "the nine present disks keep their views";
  ASSERT_EQ(texts.size(), c.keepTexts ? 1u : 0u);
  if (c.keepTexts) {
    EXPECT_EQ(texts[0]->master(), nullptr);
  }
  for (Network* net : canvas->managementSet().allNetworks()) {
    for (PhysicalDisk* disk : net->physicalDisks()) EXPECT_NE(disk->uniqueId(), "DISK1");
  }
  EXPECT_TRUE(canvas->managementSet().smartDrawers().empty());
}

INSTANTIATE_TEST_SUITE_P(OpenAndMerge, MissingOnOpen,
                         testing::Values(MissingCase{"Open", false, false},
                                         MissingCase{"OpenKeepingTheText", false, true},
                                         MissingCase{"Merge", true, false},
                                         MissingCase{"MergeKeepingTheText", true, true}),
                         [](const testing::TestParamInfo<MissingCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Drawers saved by an older level

// The program runs in the user's locale, which may write decimals with a comma: while one lives,
// the global C++ locale reads numbers so, and so does the C library where such a locale is
// installed. Both are put back as they were.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale()
      : iCLocale(std::setlocale(LC_ALL, nullptr)),
        iBefore(std::locale::global(std::locale(std::locale::classic(), new CommaPoint))) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
    }
  }
  ~DecimalCommaLocale() {
    std::locale::global(iBefore);
    std::setlocale(LC_ALL, iCLocale.c_str());
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

 private:
  struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  std::string iCLocale;
  std::locale iBefore;
};

TEST(OlderDrawerFiles, AreKnownByTheirRuleAndLoadVersions) {
  struct Case {
    const char* rule;
    const char* load;
    bool migrated;
  } cases[] = {
      {"1.30", "4.100", true},  {"1.3", "4.12", true},    {"1.39", "4.129", true},
      {"1.4", "4.100", false},  {"1.40", "4.100", false}, {"2", "4.100", false},
      {"1.30", "4.130", false}, {"1.30", "4.2", false},   {"1.30", "5.190", false},
      {"", "4.100", true},      {"rules", "4.100", true}, {"1.30", "4.13", true},
      {"1.5", "4.100", false},
  };
  for (bool commaLocale : {false, true}) {
    std::optional<DecimalCommaLocale> locale;
    if (commaLocale) locale.emplace();
    for (const Case& c : cases) {
      VersionInfo header{std::string("Planned")};
      header.iRuleVersion = c.rule;
      header.iLoadVersion = c.load;
      EXPECT_EQ(drawersNeedMigration(header), c.migrated)
          << c.rule << " " << c.load << (commaLocale ? " (decimal comma)" : "");
    }
  }
}

class OlderDrawers : public Repairs {
 protected:
  struct Drawn {
    VDrawer* drawer;
    // The location texts of: the disk in slot 9 whose port numbers discovery fixed, the planned
    // disk in slot 14, the loose disks cabled to the planned disk's ports 1 and 2.
    std::string fixed;
    std::string planned;
    std::string before;
    std::string after;
  };

  // One loop: the adapter, a loose disk, the fixed disk in slot 9, blanks in slots 10 to 12 that
  // lead out of the drawer to a second loose disk, the planned disk in slot 14, a third loose
  // disk and back to the adapter.
  Drawn drawLoop(const std::string& hostName) {
    VModelDevice* adapter = this->adapter({100, 100}, set().addHost(hostName), "ssa0");
    VModelDevice* first = disk({260, 60});
    VModelDevice* second = disk({260, 300});
    VModelDevice* third = disk({260, 160});
    VModelDevice* fixed = disk({420, 60});
    VModelDevice* planned = disk({420, 160});
    VDrawer* drawer = shownDrawer({520, 320});
    EXPECT_TRUE(drawer->addDevice(*fixed, 9));
    for (int slot : {10, 11, 12}) EXPECT_TRUE(drawer->addDevice(*shownBlank(), slot));
    EXPECT_TRUE(drawer->addDevice(*planned, 14));
    cable(adapter, 1, first, 1);
    cable(first, 2, fixed, 1);
    cable(static_cast<VModelDevice*>(drawer->deviceInSlot(12)), 2, second, 1);
    cable(second, 2, planned, 1);
    cable(planned, 2, third, 1);
    cable(third, 2, adapter, 2);
    fixed->physicalDevice()->port(1)->iValidPortNumber = 1;
    fixed->physicalDevice()->port(2)->iValidPortNumber = 1;
    set().resolveStorageNetworks();
    canvas->growToFit();
    // A merge gives the devices new names; the location texts the user wrote stay.
    Drawn drawn{drawer, {}, {}, {}, {}};
    for (const auto& [view, tag, role] : {std::tuple{fixed, &drawn.fixed, "fixed"},
                                          std::tuple{planned, &drawn.planned, "planned"},
                                          std::tuple{second, &drawn.before, "before"},
                                          std::tuple{third, &drawn.after, "after"}}) {
      *tag = hostName + " " + role;
      static_cast<PhysicalDisk*>(view->physicalDevice())->setLocationString(*tag);
    }
    return drawn;
  }

  // The canvas's set saved as written by an older level (the rule version the program runs with
  // here is no number, which reads as 0).
  std::string savedAsOlder(const std::string& stem) {
    const std::string name = tempName(stem);
    canvas->save(name);
    std::string text = readWhole(name);
    const std::size_t load = text.find("iLoadVersion: ");
    text.replace(load, text.find('\n', load) - load, "iLoadVersion: 4.100\r");
    spill(name, resigned(text));
    return name;
  }

  VDevice* taggedView(const std::string& tag) {
    for (part* p : allViews(*canvas)) {
      if (p->partType() != PT_VDisk) continue;
      auto* disk = static_cast<PhysicalDisk*>(static_cast<VModelDevice*>(p)->physicalDevice());
      if (disk->locationString() == tag) return static_cast<VDevice*>(p);
    }
    return nullptr;
  }

  // The migrated drawer: the fixed disk has left it and its view's slot, the planned disk stays
  // with its ports exchanged, and the port labels at it follow the exchange.
  void expectMigrated(VDrawer& drawer, const Drawn& drawn) {
    VDevice* fixed = taggedView(drawn.fixed);
    VDevice* planned = taggedView(drawn.planned);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(planned, nullptr);
    EXPECT_EQ(static_cast<VModelDevice*>(fixed)->physicalDevice()->slot(), nullptr);
    EXPECT_EQ(drawer.deviceInSlot(9), nullptr);
    EXPECT_EQ(fixed->drawerView(), nullptr);
    EXPECT_FALSE(inStore(canvas->rolledUpStore(), fixed)) << "a loose disk is drawn";
    EXPECT_EQ(drawer.deviceInSlot(14), planned);
    PhysicalDevice* p = static_cast<VModelDevice*>(planned)->physicalDevice();
    const auto farEnd = [p](int port) -> std::string {
      Connection* c = p->getConnection(port);
      if (!c) return "nothing";
      return static_cast<PhysicalDisk*>(c->leftDevice() == p ? c->rightDevice() : c->leftDevice())
          ->locationString();
    };
    EXPECT_EQ(farEnd(1), drawn.after) << "the ports are exchanged";
    EXPECT_EQ(farEnd(2), drawn.before);
    for (VConnection* cable : planned->connections()) {
      auto* line = static_cast<VConnectionView*>(cable);
      const int port = line->portNumber(planned);
      std::vector<std::string> labels;
      for (const Graphic* g : line->portLabels().elements()) {
        labels.push_back(static_cast<const GText*>(g)->text());
      }
      // A slot port that leads on to another slot has no name of its own, and shows none.
      const std::string name = planned->shortPortLabel(port);
      if (name.empty()) continue;
      EXPECT_NE(std::find(labels.begin(), labels.end(), name), labels.end()) << "port " << port;
    }
  }
};

TEST_F(OlderDrawers, OpenedTheyLoseTheFixedDiskOfTheirUpperSlotsAndTheCablesFollow) {
  const Drawn drawn = drawLoop("alpha.example");
  const std::string name = savedAsOlder("older.kps");
  canvas->setQuestionHandler([](int, int) { return true; });
  canvas->setFileName(name);
  canvas->setAppPlanMode(1);
  canvas->open();

  VDrawer* drawer = nullptr;
  for (part* p : allViews(*canvas)) {
    if (p->partType() == PT_VDrawer) drawer = static_cast<VDrawer*>(p);
  }
  ASSERT_NE(drawer, nullptr);
  expectMigrated(*drawer, drawn);
  expectOneViewPerCable(*canvas);
}

TEST_F(OlderDrawers, MergedOnlyTheMergedFilesDrawersAreMigrated) {
  const auto [theirs, name] = inAnotherSet([this] {
    const Drawn drawn = drawLoop("beta.example");
    return std::pair{drawn, savedAsOlder("older-merged.kps")};
  });
  const Drawn own = drawLoop("alpha.example");
  VDevice* ownFixed = own.drawer->deviceInSlot(9);
  ASSERT_NE(ownFixed, nullptr);
  canvas->setQuestionHandler([](int, int) { return true; });
  canvas->setFileName(name);
  canvas->setAppPlanMode(1);
  canvas->mergeManagementSet();

  EXPECT_EQ(own.drawer->deviceInSlot(9), ownFixed) << "the open set's drawer is left alone";
  EXPECT_NE(static_cast<VModelDevice*>(ownFixed)->physicalDevice()->slot(), nullptr);
  VDrawer* merged = nullptr;
  for (part* p : allViews(*canvas)) {
    if (p->partType() == PT_VDrawer && p != own.drawer) merged = static_cast<VDrawer*>(p);
  }
  ASSERT_NE(merged, nullptr);
  expectMigrated(*merged, theirs);
  expectOneViewPerCable(*canvas);
}

// ---- Quadrant views a merge brings

TEST_F(Repairs, MergedQuadrantViewsFollowTheFirstNetworkPlaced) {
  // A file whose drawer is split into quadrants, with disks in the first quadrant only.
  const auto [name, corners] = inAnotherSet([this] {
    VModelDevice* a = adapter({100, 100}, set().addHost("beta.example"), "ssa0");
    VModelDevice* first = disk({260, 60});
    VModelDevice* second = disk({260, 160});
    VDrawer* drawer = shownDrawer({420, 200});
    EXPECT_TRUE(drawer->addDevice(*first, 3));
    EXPECT_TRUE(drawer->addDevice(*second, 4));
    cable(a, 1, first, 1);
    cable(second, 2, a, 2);
    set().resolveStorageNetworks();
    drawer->splitIntoQuads();
    std::vector<Point> quadCorners;
    for (VQuad* quad : drawer->quads()) quadCorners.push_back(quad->boundingRect().minPoint());
    canvas->growToFit();
    const std::string saved = tempName("quads.kps");
    canvas->save(saved);
    return std::pair{saved, quadCorners};
  });
  ASSERT_EQ(corners.size(), 4u);
  shownDisk({60, 60});
  canvas->setQuestionHandler([](int, int) { return true; });
  canvas->setFileName(name);
  canvas->setAppPlanMode(1);
  canvas->mergeManagementSet();
  ASSERT_TRUE(canvas->showList().empty());

  std::vector<VQuad*> quads;
  for (part* p : allViews(*canvas)) {
    if (p->partType() == PT_VQuad) quads.push_back(static_cast<VQuad*>(p));
  }
  ASSERT_EQ(quads.size(), 4u);
  std::sort(quads.begin(), quads.end(),
            [](VQuad* a, VQuad* b) { return a->quadrant() < b->quadrant(); });
  for (VQuad* quad : quads) {
    EXPECT_TRUE(inStore(canvas->visibleStore(), quad)) << "quadrant " << quad->quadrant();
    EXPECT_FALSE(quad->merged());
  }
  // They moved together, each by the offset of the network placed.
  const Point moved = quads[0]->boundingRect().minPoint() - corners[0];
  for (std::size_t k = 1; k < quads.size(); ++k) {
    EXPECT_EQ(quads[k]->boundingRect().minPoint() - corners[k], moved) << "quadrant " << k + 1;
  }
}

// ---- Locating an event's device rolled up into a drawer

struct LocateCase {
  const char* name;
  int showDrawers;
  std::vector<int> messages;
  enum { none, middle, enclosing } scroll;
};

class Locating : public Repairs, public testing::WithParamInterface<LocateCase> {
 protected:
  // A smart drawer of the shipped rules with its view on the drawing.
  VDrawer* smartDrawer(const std::string& id, Point centre) {
    // Discovery makes them in a live set; this one is made by hand in the plan.
    set().setMode(NetworkImages::liveMode);
    auto* model = set().addSmartDrawer(new SmartDrawer(ResourceId(1, 15, 0, id), set()));
    set().setMode(NetworkImages::planMode);
    model->setAttribute(std::make_unique<ProductIdAttribute>(10000, "VEXIL-D16", "", "", ""));
    static_cast<SmartDrawer*>(model)->identifyRule();
    EXPECT_EQ(model->ruleName(), "VexilDrawer");
    auto* view = new VDrawer(*model, centre, *canvas, false);
    canvas->visibleStore().addEnclosureShown(*view);
    return view;
  }
  std::pair<int, int> scrolled() const {
    return {canvas->viewPort().horizontalScrollBar()->value(),
            canvas->viewPort().verticalScrollBar()->value()};
  }
};

TEST_P(Locating, SelectsTellsAndScrollsAsTheViewIsDrawn) {
  const LocateCase& c = GetParam();
  // The drawing's flag; every drawer below is drawn as a drawer all the same.
  canvas->setShowDrawers(c.showDrawers);
  // A loose disk far down the drawing, a disk of a hidden view, a disk in a drawer drawn as a
  // drawer, and two smart drawers: one split into quadrants, one drawn as its loose devices.
  VDisk* loose = shownDisk({1400, 1100});
  auto* hiddenDisk = new VDisk(new PhysicalDisk(set()), {300, 300}, *canvas, false);
  canvas->hiddenStore().addBitmap(*hiddenDisk);
  VDrawer* drawer = shownDrawer({900, 800});
  VDisk* slotted = shownDisk({700, 700});
  ASSERT_TRUE(drawer->addDevice(*slotted, 5));
  VDrawer* split = smartDrawer("E7", {1200, 500});
  split->splitIntoQuads();
  VDrawer* loosened = smartDrawer("E8", {400, 900});
  loosened->setShowDrawer(false);
  canvas->growToFit();

  const std::map<std::string, std::pair<std::string, PartCollection>> targets = {
      {"Loose", {loose->model()->resourceId().asString(), {loose}}},
      {"Hidden", {hiddenDisk->model()->resourceId().asString(), {hiddenDisk}}},
      {"Nothing", {"no such device", {}}},
      {"InADrawer", {slotted->model()->resourceId().asString(), {slotted}}},
      {"SplitDrawer", {split->drawer()->resourceId().asString(), {split}}},
      {"LooseDrawer", {loosened->drawer()->resourceId().asString(), {loosened}}},
  };
  std::string what = c.name;
  what = what.substr(0, what.find('_'));
  const auto& [id, expected] = targets.at(what);
  ASSERT_TRUE(expected.empty() || inStore(what == "Hidden" ? canvas->hiddenStore()
                                          : what == "Loose" ? canvas->visibleStore()
                                                            : canvas->rolledUpStore(),
                                          expected.front()))
      << "the view lies where the case needs it";

  const Point start{10, 10};
  canvas->centerOn(start);
  const std::pair<int, int> before = scrolled();
  messages.clear();
  canvas->locateDevice(id);
  const std::pair<int, int> after = scrolled();
  EXPECT_EQ(canvas->selection().selectedParts(), expected);
  EXPECT_EQ(messages, c.messages);
  if (c.scroll == LocateCase::none) {
    EXPECT_EQ(after, before) << "no scroll";
  } else {
    const Rect r = c.scroll == LocateCase::middle ? canvas->selection().boundingRect()
                                                  : canvas->selection().enclosingRect();
    canvas->centerOn(start);
    canvas->centerOn(r.center());
    EXPECT_EQ(after, scrolled());
    EXPECT_NE(after, before) << "the case scrolls somewhere else";
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachCase, Locating,
    testing::Values(LocateCase{"Loose", 1, {}, LocateCase::middle},
                    LocateCase{"Hidden", 1, {14155}, LocateCase::none},
                    LocateCase{"Nothing", 1, {14179}, LocateCase::none},
                    LocateCase{"InADrawer_ShowingDrawers", 1, {14187}, LocateCase::enclosing},
                    LocateCase{"InADrawer_NotShowingDrawers", 0, {}, LocateCase::enclosing},
                    LocateCase{"SplitDrawer", 1, {}, LocateCase::none},
                    LocateCase{"LooseDrawer", 1, {14187}, LocateCase::enclosing}),
    [](const testing::TestParamInfo<LocateCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kovra::test
