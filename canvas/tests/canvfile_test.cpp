// The management-set file as the canvas writes and reads it: the order of blocks, the view
// blocks, saving then opening, files refused before the open set is given up, merging, locating
// an event's device and the report header.
#include "canvas/files/canvfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <sstream>

#include "canvas/annot/box.h"
#include "canvas/tests/canvastest.h"
#include "canvas/tests/setedit.h"
#include "canvas/annot/text.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevkind.h"
#include "canvas/files/check/viewcheck.h"
#include "canvas/files/viewfile.h"
#include "canvas/base/viewprefs.h"
#include "core/checksum.h"
#include "core/eventlog.h"
#include "core/outfile.h"
#include "model/drawer/blank.h"
#include "model/network/connect.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"

namespace kovra::test {
namespace {

std::string slurp(const std::string& name) { return readWhole(name); }

// The view stores' blocks of a file.
std::string viewBlocks(const std::string& text) {
  const std::size_t from = text.find("object_type: VNetwork");
  return text.substr(from, text.find("object_type: EventLog") - from);
}

// The same with the Ref_Ids of model objects taken out.
std::string withoutModelRefs(const std::string& text) {
  return std::regex_replace(
      text, std::regex("(iDisk|iAdapter|iBlank|iConnection|NetworkRefId): \\d+"), "$1:");
}

// Program-wide things an open changes: the view preferences and the event log.
class KeepProgramState {
 public:
  KeepProgramState() : iPrefs(ViewPreferences::iDiskViewPreferencesPlanMode) {}
  ~KeepProgramState() {
    ViewPreferences::iDiskViewPreferencesPlanMode = iPrefs;
    ViewPreferences::iShowPortInfoPlanMode = 0;
    ViewPreferences::iShowPortInfoLiveMode = 0;
  }

 private:
  StringColl iPrefs;
  KeptEventLog iLog;
};

class SetFiles : public CanvasFixture {
 protected:
  SetFiles() {
    openSet(600, 400);
    canvas->setMessageHandler([this](int title, const std::string&) { messages.push_back(title); });
  }
  NetworkImages& set() { return canvas->managementSet(); }

  VModelDevice* viewOf(PhysicalDevice* device, Point centre, VNetwork& store) {
    VModelDevice* view = newDeviceView(*device, centre, *canvas, false);
    if (&store == &canvas->visibleStore()) {
      store.addBitmapShown(*view);
    } else {
      store.addBitmap(*view);
    }
    return view;
  }
  VConnectionView* cable(VModelDevice* a, int pa, VModelDevice* b, int pb) {
    Connection* c = a->physicalDevice()->makeConnection(pa, b->physicalDevice(), pb);
    auto* view = new VConnectionView(c, a, b, *canvas);
    canvas->visibleStore().addConnectionShown(*view);
    return view;
  }

  // A plan: an adapter with a loop of two disks (one cable bent, one named with notes), a blank,
  // a disk of a hidden view and a rolled-up one.
  void drawPlan() {
    Host* host = set().addHost("alpha");
    auto* adapter = new IntController(set());
    adapter->setHost(host);
    auto* first = new PhysicalDisk(set());
    auto* second = new PhysicalDisk(set());
    auto* blank = new Blank(set(), true);
    auto* hidden = new PhysicalDisk(set());
    auto* rolled = new PhysicalDisk(set());
    VModelDevice* a = viewOf(adapter, {100, 100}, canvas->visibleStore());
    VModelDevice* d1 = viewOf(first, {300, 100}, canvas->visibleStore());
    VModelDevice* d2 = viewOf(second, {300, 40}, canvas->visibleStore());
    viewOf(blank, {500, 300}, canvas->visibleStore());
    viewOf(hidden, {60, 300}, canvas->hiddenStore());
    viewOf(rolled, {80, 320}, canvas->visibleStore())->setRolledUp(true);
    cable(a, 1, d1, 1)->setRoute({{200, 160}, {260, 160}});
    VConnectionView* named = cable(d1, 2, d2, 1);
    named->setName("loop A");
    named->setNotes("first line\r\nsecond ^^ line & more");
    cable(d2, 2, a, 2);
    // A text following a disk, a text following that text, a box following the adapter.
    auto* note = new Text("first disk", {300, 140}, *canvas, false, Text::Entry::none);
    auto* remark = new Text("and its note", {300, 170}, *canvas, false, Text::Entry::none);
    auto* frame = new Box({60, 60}, *canvas, false);
    for (Annotation* annotation : {static_cast<Annotation*>(remark), static_cast<Annotation*>(note),
                                   static_cast<Annotation*>(frame)}) {
      canvas->visibleStore().addAnnotationShown(*annotation);
    }
    note->setMaster(d1);
    remark->setMaster(note);
    frame->setMaster(a);
    set().resolveStorageNetworks();
    canvas->growToFit();
  }

  std::vector<int> messages;
  KeepProgramState keep;
};

TEST_F(SetFiles, APlanSavesOpensAndSavesToTheSameBytes) {
  drawPlan();
  const std::string first = tempName("first.kps");
  const std::string second = tempName("second.kps");
  canvas->save(first);

  Canvas other(14, nullptr, nullptr, nullptr, nullptr);
  other.setQuestionHandler([](int, int) { return true; });
  other.viewPort().resize(600, 400);
  other.setFileName(first);
  other.setAppPlanMode(1);
  other.open();
  EXPECT_EQ(other.visibleStore().bitmaps().size(), 4u);
  EXPECT_EQ(other.hiddenStore().bitmaps().size(), 1u);
  EXPECT_EQ(other.rolledUpStore().bitmaps().size(), 1u);
  ASSERT_EQ(other.visibleStore().connections().size(), 3u);
  auto* bent = static_cast<VConnectionView*>(other.visibleStore().connections()[0]);
  auto* named = static_cast<VConnectionView*>(other.visibleStore().connections()[1]);
  EXPECT_EQ(bent->route(), (std::vector<Point>{{100, 100}, {200, 160}, {260, 160}, {300, 100}}));
  EXPECT_EQ(named->name(), "loop A");
  EXPECT_EQ(named->notes(), "first line\r\nsecond ^^ line & more");
  EXPECT_EQ(named->start(), other.visibleStore().bitmaps()[1]);
  EXPECT_EQ(named->end(), other.visibleStore().bitmaps()[2]);
  EXPECT_EQ(static_cast<VDevice*>(named->end())->center(), (Point{300, 40}));
  EXPECT_EQ(static_cast<VDevice*>(other.visibleStore().bitmaps()[1])->connections().size(), 2u);
  ASSERT_EQ(other.visibleStore().annotations().size(), 3u);
  auto* remark = static_cast<Annotation*>(other.visibleStore().annotations()[0]);
  auto* note = static_cast<Annotation*>(other.visibleStore().annotations()[1]);
  auto* frame = static_cast<Annotation*>(other.visibleStore().annotations()[2]);
  EXPECT_EQ(remark->master(), note) << "resolved although the master comes later in the file";
  EXPECT_EQ(note->master(), other.visibleStore().bitmaps()[1]);
  EXPECT_EQ(frame->master(), other.visibleStore().bitmaps()[0]);
  EXPECT_EQ(other.msFileName(), first);
  EXPECT_EQ(other.openCase(), 0);

  other.save(second);
  // The views come back as they were; only the model's numbering of its objects may differ
  // after the open rebuilt the networks.
  EXPECT_EQ(withoutModelRefs(viewBlocks(slurp(second))),
            withoutModelRefs(viewBlocks(slurp(first))));
  // Opened and saved once more, the views keep their blocks exactly.
  const std::string third = tempName("third.kps");
  other.setFileName(second);
  other.open();
  other.save(third);
  EXPECT_EQ(viewBlocks(slurp(third)), viewBlocks(slurp(second)));
}

TEST_F(SetFiles, TheBlocksStandInTheirOrder) {
  drawPlan();
  ViewPreferences::iDiskViewPreferencesPlanMode = StringColl(12, "Serial Number Text");
  const std::string name = tempName("order.kps");
  canvas->save(name);
  const std::string text = slurp(name);
  EXPECT_EQ(text.substr(0, 30), "\r\n{\r\nchecksum: " + text.substr(15, 8) + "\r\n}\r\n\r\n");
  std::vector<std::size_t> at;
  for (const char* block :
       {"object_type: VersionInfo", "object_type: Canvas", "object_type: NetworkImages",
        "object_type: VNetwork", "object_type: EventLog", "STANZA_COUNT: "}) {
    at.push_back(text.find(block));
    EXPECT_NE(at.back(), std::string::npos) << block;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  EXPECT_NE(text.find("iShowPortInfoPlanMode: 0"), std::string::npos);
  EXPECT_EQ(text.find("LiveMode"), std::string::npos);
  EXPECT_NE(text.find("iAdapterViewPreferencesPlanMode: EndOfList,\r\n"), std::string::npos);
  // The long list goes on over lines that start with its key again.
  std::size_t lists = 0;
  for (std::size_t p = text.find("iDiskViewPreferencesPlanMode: "); p != std::string::npos;
       p = text.find("iDiskViewPreferencesPlanMode: ", p + 1)) {
    ++lists;
  }
  EXPECT_GE(lists, 2u);
  // Every Ref_Id is handed out once; the count is one more than their number.
  std::set<std::string> ids;
  std::size_t refs = 0;
  std::smatch m;
  const std::regex refLine("\nRef_Id: (\\d+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), refLine);
       it != std::sregex_iterator(); ++it) {
    ids.insert((*it)[1]);
    ++refs;
  }
  EXPECT_EQ(ids.size(), refs);
  ASSERT_TRUE(std::regex_search(text, m, std::regex("STANZA_COUNT: (\\d+)\r\n$")));
  EXPECT_EQ(std::stoul(m[1]), refs + 1);
}

TEST(ViewTexts, NamesAndNotesComeBackAsWritten) {
  struct Case {
    std::string text, written;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"a\r\nb", "a^^b"},
      {"keeps ^^ apart", "keeps &#94;&#94; apart"},
      {"lone\nfeed and \rreturn", "lone&#10;feed and &#13;return"},
      {"&#13; as typed", "&#38;#13; as typed"},
      {"  edges  ", "  edges  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escapeViewText(c.text), c.written) << c.text;
    EXPECT_EQ(unescapeViewText(escapeViewText(c.text)), c.text) << c.text;
  }
  EXPECT_EQ(unescapeViewText("older^^file"), "older\r\nfile");
}

TEST_F(SetFiles, ADamagedFileIsRefusedAndTheOpenSetStays) {
  drawPlan();
  const std::string good = tempName("good.kps");
  canvas->save(good);
  const std::string text = slurp(good);
  const std::size_t half = text.size() / 2;
  std::smatch disk;
  ASSERT_TRUE(std::regex_search(text, disk, std::regex("iDisk: (\\d+)")));
  std::smatch bitmaps;
  ASSERT_TRUE(std::regex_search(text, bitmaps, std::regex("iBitmaps: A(\\d+),")));
  struct Case {
    std::string what;
    std::string content;
    std::string says;  // a piece of the error's texts
  };
  const std::vector<Case> cases = {
      {"checksum broken", replaced(text, "object_type: Canvas", "object_type: Canvaz"),
       resourceText(14168)},
      {"newer version",
       resigned(std::regex_replace(text, std::regex("iLoadVersion: [^\r]*"), "iLoadVersion: 9999")),
       resourceText(14171)},
      {"a block the lists do not name",
       resigned(replaced(text, bitmaps[0].str(), "iBitmaps: A9" + bitmaps[1].str() + ",")),
       "the store announced"},
      {"a part of no known kind",
       resigned(replaced(text, bitmaps[0].str(), "iBitmaps: G" + bitmaps[1].str() + ",")),
       "cannot read"},
      {"a view of no model object", resigned(replaced(text, disk[0].str(), "iDisk: 987654")),
       "987654"},
      {"truncated", text.substr(0, half), "corrupted"},
      // The checksum is known before any later failure is told: none of these shows its own.
      {"newer version, checksum broken",
       std::regex_replace(text, std::regex("iLoadVersion: [^\r]*"), "iLoadVersion: 9999"),
       resourceText(14168)},
      {"a view of no model object, checksum broken", replaced(text, disk[0].str(), "iDisk: 987654"),
       resourceText(14168)},
  };
  const std::size_t views = canvas->visibleStore().bitmaps().size();
  const std::size_t networks = set().networks().size();
  const std::size_t logged = eventLog::instance().size();
  for (const Case& c : cases) {
    const std::string name = tempName("damaged.kps");
    spill(name, c.content);
    canvas->setFileName(name);
    canvas->setAppPlanMode(1);
    try {
      canvas->open();
      ADD_FAILURE() << c.what << ": opened";
    } catch (const IAccessError& e) {
      std::string texts;
      for (std::size_t i = 0; i < e.textCount(); ++i) texts += e.text(i) + "\n";
      EXPECT_NE(texts.find(c.says), std::string::npos) << c.what << ": " << texts;
    }
    EXPECT_TRUE(set().isOpened()) << c.what;
    EXPECT_EQ(canvas->visibleStore().bitmaps().size(), views) << c.what;
    EXPECT_EQ(set().networks().size(), networks) << c.what;
    EXPECT_EQ(eventLog::instance().size(), logged) << c.what;
  }
  EXPECT_EQ(messages, std::vector<int>{14170}) << "the newer version is shown once";
}

// The check of the view blocks runs on its own thread while the set is read; the window may wait
// for what is left of it. It tells how far it is: through the file's bytes, then through the views
// whose references it resolves.
TEST_F(SetFiles, TheViewCheckTellsHowFarItIsThroughTheFileAndTheViews) {
  drawPlan();
  for (int i = 0; i < 600; ++i)
    viewOf(new PhysicalDisk(set()), {700 + 10 * (i % 30), 100 + 10 * (i / 30)},
           canvas->visibleStore());
  set().resolveStorageNetworks();
  const std::string name = tempName("progress.kps");
  canvas->save(name);
  InFile file(name);
  ASSERT_TRUE(file.holdsWholeFile());
  file.readObject();
  const VersionInfo header(file);
  std::vector<std::pair<std::size_t, std::size_t>> told;
  checkViewBlocks(file, true, true, nullptr,
                  [&told](std::size_t done, std::size_t total) { told.emplace_back(done, total); });
  ASSERT_FALSE(told.empty());
  const std::size_t total = told.front().second;
  bool reading = false;
  bool resolving = false;
  for (std::size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(told[i].second, total) << i;
    if (i > 0) {
      EXPECT_GE(told[i].first, told[i - 1].first) << i;
    }
    reading = reading || (told[i].first > 0 && told[i].first < total / 2);
    resolving = resolving || (told[i].first > total / 2 && told[i].first < total);
  }
  EXPECT_TRUE(reading) << "the reading of the file is told as it goes";
  EXPECT_TRUE(resolving) << "the resolution of the views is told as it goes";
  EXPECT_EQ(told.back().first, total);
}

// The window's thread is told how far the check is while it waits for it, not only when it ends.
TEST_F(SetFiles, WaitingForTheViewCheckTellsTheWindowHowFarItIs) {
  drawPlan();
  const std::string name = tempName("waited.kps");
  canvas->save(name);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool ranAfterTheWindowWasTold = false;
  ViewBlocksCheck check([&] {
    // Held until the waiting thread has been told once; a guard keeps a missing tell from
    // hanging the test.
    ranAfterTheWindowWasTold =
        released.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    return std::make_unique<InFile>(name);
  });
  std::size_t tells = 0;
  std::size_t last = 0;
  check.finish([&](std::size_t done, std::size_t total) {
    EXPECT_LE(done, total);
    EXPECT_GE(done, last);
    last = done;
    if (tells++ == 0) release.set_value();
  });
  EXPECT_TRUE(ranAfterTheWindowWasTold);
  EXPECT_GE(tells, 1u);
}

// The model's blocks are looked through for their Ref_Ids before the open set is given up: a file
// ending among them is refused at the block it ends in (its line counted over CR LF lines and a
// last line without a line end), and a view must name its model object by the very text of its
// Ref_Id.
TEST_F(SetFiles, TheModelBlocksAreCheckedBeforeTheOpenSetGoes) {
  drawPlan();
  const std::string good = tempName("model.kps");
  canvas->save(good);
  // The stanza count stays findable however the file is cut.
  const std::string text = replaced(slurp(good), "object_type: Canvas\r\n",
                                    "object_type: Canvas\r\nSTANZA_COUNT: 9\r\n");
  const std::size_t port = text.find("object_type: Port");
  ASSERT_NE(port, std::string::npos);
  const std::size_t portEnd = text.find("\r\n}\r\n", port) + 5;
  const auto linesBefore = [&](std::size_t at) {
    return std::to_string(std::count(text.begin(), text.begin() + at, '\n') + 1);
  };
  std::smatch disk;
  ASSERT_TRUE(std::regex_search(text, disk, std::regex("iDisk: (\\d+)")));
  const std::string name = tempName("cut.kps");
  struct Case {
    std::string what;
    std::string content;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"ends inside a model block", text.substr(0, port + 5),
       formatText(29002, {name, linesBefore(text.rfind("}\r\n", port) + 3)})},
      {"ends after a model block", text.substr(0, portEnd),
       formatText(29002, {name, linesBefore(portEnd)})},
      {"ends at a closing line without its line end", text.substr(0, portEnd - 2),
       formatText(29002, {name, linesBefore(portEnd)})},
      {"a view names its disk in another form",
       replaced(text, disk[0].str(), "iDisk: 0" + disk[1].str()), "names iDisk: 0" + disk[1].str()},
      {"the view is refused where it ends",
       replaced(text, disk[0].str(), "iDisk: 0" + disk[1].str()),
       formatText(29005,
                  {name, linesBefore(text.find("\r\n}\r\n", std::size_t(disk.position(0))) + 3),
                   "VDisk"})},
  };
  const std::size_t views = canvas->visibleStore().bitmaps().size();
  const std::size_t networks = set().networks().size();
  for (const Case& c : cases) {
    spill(name, resigned(c.content));
    canvas->setFileName(name);
    canvas->setAppPlanMode(1);
    const std::string refusal = everyText([&] { canvas->open(); });
    EXPECT_NE(refusal.find(c.says), std::string::npos)
        << c.what << ": " << refusal << " (wanted: " << c.says << ")";
    EXPECT_TRUE(set().isOpened()) << c.what;
    EXPECT_EQ(canvas->visibleStore().bitmaps().size(), views) << c.what;
    EXPECT_EQ(set().networks().size(), networks) << c.what;
  }
}

// The view blocks of a file held whole are looked through where they lie, and a block that fails
// there is read again as a block to be refused: each refusal names the line and says what reading
// the blocks one by one says. Damage in a device view and a cable view: cut off inside one or after
// its closing line, another type, the type after two blanks, two blocks run together, another
// Ref_Id, a model object or network the file does not hold; and the same over line feeds alone. A
// label after blanks is read as a label.
TEST_F(SetFiles, AViewBlockIsRefusedWithTheTextAndLineOfTheBlockReadAlone) {
  drawPlan();
  const std::string good = tempName("views.kps");
  canvas->save(good);
  // The stanza count stays findable however the file is cut.
  const std::string whole = slurp(good);
  const std::string text =
      replaced(whole, "object_type: Canvas\r\n", "object_type: Canvas\r\nSTANZA_COUNT: 9\r\n");
  const std::size_t disk = text.find("object_type: VDisk");
  const std::size_t cable = text.find("object_type: VConnection");
  ASSERT_NE(disk, std::string::npos);
  ASSERT_NE(cable, std::string::npos);
  const std::size_t diskEnd = text.find("\r\n}\r\n", disk) + 2;  // its closing line
  const std::size_t cableEnd = text.find("\r\n}\r\n", cable) + 2;
  const auto field = [&](std::size_t from, const std::string& label) {
    const std::size_t at = text.find(label, from) + label.size();
    return text.substr(at, text.find('\r', at) - at);
  };
  const std::string diskRef = field(disk, "Ref_Id: ");
  const std::string cableRef = field(cable, "Ref_Id: ");
  const std::string diskModel = "iDisk: " + field(disk, "iDisk: ");
  const std::string cableNetwork = "NetworkRefId: " + field(cable, "NetworkRefId: ");
  const std::string name = tempName("viewcut.kps");
  const auto lineAt = [](const std::string& content, std::size_t at) {
    return std::to_string(std::count(content.begin(), content.begin() + at, '\n') + 1);
  };
  // Where the block that holds `at` begins: the line after the closing line before it.
  const auto blockStart = [&](const std::string& content, std::size_t at) {
    return lineAt(content, content.rfind("}\r\n", at) + 3);
  };
  const auto damaged = [&](const std::string& content, std::size_t at, const std::string& what) {
    return formatText(29005, {name, lineAt(content, at), what});
  };
  const std::string announcedDisk =
      "the store announced D" + diskRef + " but the next block is another one";
  // The store lists a cable by its Ref_Id alone.
  const std::string announcedCable =
      "the store announced " + cableRef + " but the next block is another one";
  const std::string runTogether = text.substr(0, diskEnd) + text.substr(diskEnd + 3);
  const std::string lineFeeds = std::regex_replace(replaced(text, diskModel, "iDisk: 987654", disk),
                                                   std::regex("\r\n"), "\n");
  struct Case {
    std::string what;
    std::string content;
    std::string says;  // the refusal's last text; empty for a file that opens
  };
  const std::vector<Case> cases = {
      {"cut inside a device view", text.substr(0, disk + 5),
       formatText(29002, {name, blockStart(text, disk)})},
      {"cut inside a cable view", text.substr(0, cable + 5),
       formatText(29002, {name, blockStart(text, cable)})},
      {"cut after a device view's closing line", text.substr(0, diskEnd + 1),
       formatText(29002, {name, std::to_string(std::stoul(lineAt(text, diskEnd)) + 1)})},
      {"a device view of another type", replaced(text, "VDisk", "VBlank", disk),
       damaged(text, diskEnd, announcedDisk)},
      {"a device view's type after two blanks", replaced(text, ": VDisk", ":  VDisk", disk - 12),
       damaged(text, diskEnd, announcedDisk)},
      {"a device view run into the next block", runTogether,
       damaged(runTogether, runTogether.find("\r\n}\r\n", diskEnd) + 2, announcedDisk)},
      {"a device view of another Ref_Id",
       replaced(text, "Ref_Id: " + diskRef, "Ref_Id: 9" + diskRef, disk),
       damaged(text, diskEnd, announcedDisk)},
      {"a cable view of another Ref_Id",
       replaced(text, "Ref_Id: " + cableRef, "Ref_Id: 9" + cableRef, cable),
       damaged(text, cableEnd, announcedCable)},
      {"a device view of no model object", replaced(text, diskModel, "iDisk: 987654", disk),
       damaged(text, diskEnd,
               "VDisk " + diskRef + " names iDisk: 987654, which the file does not hold")},
      {"a cable view in no network", replaced(text, cableNetwork, "NetworkRefId: 987655", cable),
       damaged(text, cableEnd,
               "VConnection " + cableRef +
                   " names NetworkRefId: 987655, which the file does not hold")},
      {"a device view of no model object, line feeds alone", lineFeeds,
       damaged(lineFeeds, lineFeeds.find("\n}\n", lineFeeds.find("iDisk: 987654")) + 1,
               "VDisk " + diskRef + " names iDisk: 987654, which the file does not hold")},
      {"a model object named after blanks",
       replaced(whole, diskModel, "  " + diskModel, whole.find("object_type: VDisk")), ""},
  };
  for (const Case& c : cases) {
    spill(name, resigned(c.content));
    canvas->setFileName(name);
    canvas->setAppPlanMode(1);
    const std::string refusal = everyText([&] { canvas->open(); });
    if (c.says.empty()) {
      EXPECT_EQ(refusal, "") << c.what;
    } else {
      EXPECT_TRUE(refusal.ends_with(c.says + "\n"))
          << c.what << ": " << refusal << " (wanted: " << c.says << ")";
    }
    EXPECT_TRUE(set().isOpened()) << c.what;
  }
}

// The event log is read only when a line of the file begins with its block's type; the same text
// in a note is no block.
TEST_F(SetFiles, TheEventLogIsReadWhereALineBeginsWithItsType) {
  drawPlan();
  const std::string good = tempName("logged.kps");
  canvas->save(good);
  const std::string text = slurp(good);
  const std::size_t log = text.find("\r\n{\r\nobject_type: EventLog");
  const std::size_t count = text.find("STANZA_COUNT: ");
  ASSERT_NE(log, std::string::npos);
  ASSERT_NE(text.find("iNotes: "), std::string::npos);
  const std::string withoutLog = text.substr(0, log) + "\r\n" + text.substr(count);
  struct Case {
    std::string what;
    std::string content;
    bool logged;
  };
  const std::vector<Case> cases = {
      {"with its log", text, true},
      {"without a log", withoutLog, false},
      {"without a log, the type in a note",
       replaced(withoutLog, "iNotes: ", "iNotes: object_type: EventLog "), false},
  };
  const std::string name = tempName("log.kps");
  for (const Case& c : cases) {
    eventLog::instance().clear();
    spill(name, resigned(c.content));
    canvas->setFileName(name);
    canvas->setAppPlanMode(1);
    EXPECT_EQ(everyText([&] { canvas->open(); }), "") << c.what;
    EXPECT_EQ(eventLog::instance().size() != 0, c.logged) << c.what;
  }
}

// A view that names a model object of another kind, which another view shows (here a disk view
// naming the adapter), is refused before the open set is given up: the drawing stays as it was.
TEST_F(SetFiles, AViewOfAnotherViewsObjectIsRefusedBeforeTheOpenSetGoes) {
  drawPlan();
  const std::size_t views = canvas->visibleStore().bitmaps().size();
  const std::size_t networks = set().networks().size();
  const std::string good = tempName("kind.kps");
  canvas->save(good);
  // The disk view names the adapter: a model object the file holds, of another kind.
  std::string text = slurp(good);
  std::smatch adapter;
  ASSERT_TRUE(std::regex_search(text, adapter, std::regex("iAdapter: (\\d+)")));
  text = resigned(std::regex_replace(text, std::regex("iDisk: \\d+"), "iDisk: " + adapter[1].str(),
                                     std::regex_constants::format_first_only));
  const std::string name = tempName("wrongkind.kps");
  spill(name, text);
  canvas->setFileName(name);
  EXPECT_NE(everyText([&] { canvas->open(); }).find("which is a model object of another kind"),
            std::string::npos);
  EXPECT_TRUE(set().isOpened());
  EXPECT_EQ(canvas->visibleStore().bitmaps().size(), views);
  EXPECT_EQ(set().networks().size(), networks);
}

// The Ref_Id `from` written as `to` wherever a line refers to it (its own block's Ref_Id and every
// reference field or list item), the checksum made right again.
std::string withRefId(const std::string& text, const std::string& from, const std::string& to) {
  static const std::set<std::string> kReferences = {
      "Ref_Id",          "iNet",         "iNetworks",      "iDefaultNetwork", "NetworkRefId",
      "iPhysicalDevice", "iConnection",  "iConnections",   "iPorts",          "iBus",
      "iBuses",          "iControllers", "iPhysicalDisks", "iDisk",           "iAdapter",
      "iStart",          "iEnd"};
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    std::string line = text.substr(at, end - at);
    at = end;
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && kReferences.count(line.substr(0, colon)) != 0) {
      line = std::regex_replace(line, std::regex("([ ,])" + from + "(?=[,\r])"), "$01" + to);
    }
    out += line;
  }
  return resigned(out);
}

// A device or cable view finds its model object by the texts of its network's and its object's
// Ref_Ids: numbers (up to six digits, as files are written) or any other text, each only in its
// own network and of its own kind.
TEST_F(SetFiles, AViewFindsItsModelObjectByItsNetworkAndObjectRefIds) {
  drawPlan();
  const std::string good = tempName("refs.kps");
  canvas->save(good);
  const std::string text = slurp(good);
  const auto field = [&](const std::string& after, const std::string& label) {
    const std::size_t from = text.find(after);
    const std::size_t at = text.find(label, from) + label.size();
    return text.substr(at, text.find('\r', at) - at);
  };
  // The adapter's network holds the first disk and the first cable; the other network the rest.
  const std::string network = field("object_type: IntController", "iNet: ");
  const std::string other = field("iDefaultNetwork: ", "iDefaultNetwork: ");
  const std::string disk = field("object_type: PhysicalDisk", "Ref_Id: ");
  const std::string cable = field("object_type: Connect", "Ref_Id: ");
  ASSERT_NE(network, other);
  const std::size_t views = text.find("object_type: VNetwork");
  const std::size_t diskView = text.find("iDisk: " + disk + "\r\n", views);
  const std::size_t cableView = text.find("iConnection: " + cable + "\r\n", views);
  ASSERT_NE(diskView, std::string::npos);
  ASSERT_NE(cableView, std::string::npos);
  const auto inOther = [&](std::size_t view) {
    return resigned(replaced(text, "NetworkRefId: " + network, "NetworkRefId: " + other, view));
  };
  const auto shows = [](const std::string& what, const std::string& ref, const std::string& net,
                        const std::string& object) {
    return what + " " + ref + " shows no " + (what == "VConnection" ? "cable" : "device") +
           " of network " + net + " with Ref_Id " + object;
  };
  // The Ref_Id of the view block that holds `at`.
  const auto viewRef = [&](std::size_t at) {
    const std::size_t from = text.rfind("Ref_Id: ", at) + 8;
    return text.substr(from, text.find('\r', from) - from);
  };
  const std::string diskViewRef = viewRef(diskView);
  const std::string cableViewRef = viewRef(cableView);
  struct Case {
    std::string what;
    std::string content;
    std::string says;  // a piece of the refusal; empty for a file that opens
  };
  const std::vector<Case> cases = {
      {"numbers", text, ""},
      {"the network with a leading zero", withRefId(text, network, "0" + network), ""},
      {"the disk and the cable texts",
       withRefId(withRefId(text, disk, "disk" + disk), cable, "cable" + cable), ""},
      {"all three texts",
       withRefId(withRefId(withRefId(text, network, "0" + network), disk, "d"), cable, "c"), ""},
      {"six digits", withRefId(withRefId(text, disk, "999999"), cable, "999998"), ""},
      {"seven digits", withRefId(withRefId(text, disk, "1000000"), cable, "1000001"), ""},
      {"the disk in the other network", inOther(diskView),
       shows("VDisk", diskViewRef, other, disk)},
      {"the cable in the other network", inOther(cableView),
       shows("VConnection", cableViewRef, other, cable)},
      {"the disk in the other network, texts",
       withRefId(withRefId(inOther(diskView), other, "0" + other), disk, "d"),
       shows("VDisk", diskViewRef, "0" + other, "d")},
  };
  // Each view on the canvas after an open: where it stands and the model object it shows.
  const auto shown = [&] {
    std::vector<std::string> views;
    for (VNetwork* store :
         {&canvas->visibleStore(), &canvas->hiddenStore(), &canvas->rolledUpStore()}) {
      for (part* p : store->bitmaps()) {
        auto* view = static_cast<VModelDevice*>(p);
        views.push_back(view->center().asString() + " " + view->physicalDevice()->uniqueId());
      }
      for (part* p : store->connections()) {
        auto* view = static_cast<VConnectionView*>(p);
        views.push_back(view->center().asString() + " " +
                        static_cast<VModelDevice*>(view->start())->physicalDevice()->uniqueId() +
                        " " +
                        static_cast<VModelDevice*>(view->end())->physicalDevice()->uniqueId());
      }
    }
    return views;
  };
  canvas->setFileName(good);
  canvas->setAppPlanMode(1);
  canvas->open();
  const std::vector<std::string> saved = shown();
  ASSERT_EQ(saved.size(), 9u);
  const std::string name = tempName("refs2.kps");
  for (const Case& c : cases) {
    spill(name, c.content);
    canvas->setFileName(name);
    canvas->setAppPlanMode(1);
    const std::string refusal = everyText([&] { canvas->open(); });
    if (c.says.empty()) {
      EXPECT_EQ(refusal, "") << c.what;
      EXPECT_EQ(shown(), saved) << c.what;
    } else {
      EXPECT_NE(refusal.find(c.says), std::string::npos)
          << c.what << ": " << refusal << " (wanted: " << c.says << ")";
    }
  }
}

TEST_F(SetFiles, AMergedPlanIsPlacedBesideTheOpenOne) {
  // The file comes from a set whose planned identifiers have moved on.
  const std::string name = tempName("merge.kps");
  {
    std::unique_ptr<Canvas> mine = std::move(canvas);
    canvas = std::make_unique<Canvas>(14, nullptr, nullptr, nullptr, nullptr);
    openSet(600, 400);
    ResourceId skipped;
    for (int i = 0; i < 10; ++i) {
      set().counters().nextDiskId(skipped);
      set().counters().nextAdapterId(skipped);
      set().counters().nextBlankId(skipped);
    }
    drawPlan();
    canvas->save(name);
    canvas = std::move(mine);
  }
  drawPlan();
  const std::string own = tempName("own.kps");
  canvas->save(own);
  canvas->setFileName(name);
  canvas->setAppPlanMode(1);
  canvas->mergeManagementSet();
  // The file's networks are placed one after the other, beside the open set's.
  EXPECT_TRUE(canvas->showList().empty());
  EXPECT_EQ(canvas->visibleStore().bitmaps().size(), 9u);
  EXPECT_EQ(canvas->visibleStore().connections().size(), 6u);
  EXPECT_EQ(canvas->hiddenStore().bitmaps().size(), 1u);
  EXPECT_EQ(canvas->rolledUpStore().bitmaps().size(), 2u);
  const Rect mine = canvas->visibleStore().bounds(
      static_cast<VDevice*>(canvas->visibleStore().bitmaps()[0])->network());
  const Rect merged = canvas->visibleStore().bounds(
      static_cast<VDevice*>(canvas->visibleStore().bitmaps()[4])->network());
  EXPECT_FALSE(mine.intersects(merged)) << mine.asString() << " " << merged.asString();
  std::size_t disks = 0;
  for (Network* n : set().networks()) disks += n->physicalDisks().size();
  EXPECT_EQ(disks, 8u);

  // The open set's own file merged again: its devices come in under new names and
  // identifiers, as new devices of the set would, none repeating one the set holds.
  canvas->setFileName(own);
  canvas->mergeManagementSet();
  std::set<std::string> names, ids;
  std::size_t devices = 0;
  auto count = [&](const NetworkResource* d) {
    ++devices;
    names.insert(d->uniqueId());
    ids.insert(d->resourceId().asString());
  };
  for (Network* n : set().networks()) {
    for (const auto* d : n->physicalDisks()) count(d);
    for (const auto* d : n->controllers()) count(d);
  }
  EXPECT_EQ(devices, 15u);
  EXPECT_EQ(names.size(), devices);
  EXPECT_EQ(ids.size(), devices);
  const std::size_t shown = canvas->visibleStore().bitmaps().size();
  const std::size_t waiting = canvas->hiddenStore().bitmaps().size();

  // A damaged file is refused, and nothing changes.
  const std::string broken = tempName("broken.kps");
  spill(broken, replaced(slurp(name), "object_type: Canvas", "object_type: Canvaz"));
  canvas->setFileName(broken);
  EXPECT_EQ(raisedText([&] { canvas->mergeManagementSet(); }), resourceText(14173));
  EXPECT_EQ(canvas->visibleStore().bitmaps().size(), shown);
  EXPECT_EQ(canvas->hiddenStore().bitmaps().size(), waiting);
}

TEST_F(SetFiles, LocatingADeviceSelectsItsView) {
  drawPlan();
  VDevice* shown = static_cast<VDevice*>(canvas->visibleStore().bitmaps()[1]);
  VDevice* hidden = static_cast<VDevice*>(canvas->hiddenStore().bitmaps()[0]);
  canvas->locateDevice(shown->model()->resourceId().asString());
  EXPECT_EQ(canvas->selection().selectedParts(), PartCollection{shown});
  EXPECT_TRUE(messages.empty());
  canvas->locateDevice(hidden->model()->resourceId().asString());
  EXPECT_EQ(canvas->selection().selectedParts(), PartCollection{hidden});
  EXPECT_EQ(messages, std::vector<int>{14155});
  canvas->locateDevice("no such device");
  EXPECT_TRUE(canvas->selection().selectedParts().empty());
  EXPECT_EQ(messages, (std::vector<int>{14155, 14179}));
}

TEST_F(SetFiles, AReportOverALongerOneKeepsNothingOfIt) {
  drawPlan();
  const std::string name = tempName("report.txt");
  spill(name, std::string(200000, 'x') + "\n");
  canvas->setMSFileName("plan.kps");
  canvas->writeReportHeader(name, "Topology");
  const std::string text = slurp(name);
  EXPECT_EQ(text.find('x' + std::string(20, 'x')), std::string::npos);
  std::istringstream lines(text);
  std::vector<std::string> header;
  std::string line;
  while (header.size() < 15 && std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    header.push_back(line);
  }
  ASSERT_EQ(header.size(), 15u);
  EXPECT_EQ(header[0], "[Begin ReportHeader: " + name + "]");
  EXPECT_EQ(header[1], "KovraFileName: plan.kps");
  EXPECT_EQ(header[2], "KovraMode: Plan");
  EXPECT_EQ(header[5], "ReportType: Topology");
  EXPECT_TRUE(std::regex_match(header[6], std::regex("ReportDate: [A-Z][a-z]+ [1-9]\\d?, \\d{4}")));
  EXPECT_EQ(header[7], "Discover Type: Full Discover") << "a plan counts as fully gathered";
  EXPECT_EQ(header[12], "[End ReportHeader: " + name + "]");
  EXPECT_EQ(header[13], "");
  EXPECT_EQ(header[14], "");
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(text.find("[End ReportHeader: " + name + "]\r\n\r\n\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kovra::test
