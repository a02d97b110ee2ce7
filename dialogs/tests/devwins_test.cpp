// The adapter, disk and cable properties windows: the disk window over a disk discovered from the
// simulated agent (through a small properties interface over the model) and over a planned disk;
// the adapter and cable windows over interfaces that record what they are told.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "agent/llaccess.h"
#include "canvas/select/propif.h"
#include "core/attrvocab.h"
#include "core/resattrs.h"
#include "dialogs/props/adprop.h"
#include "dialogs/props/dkprop.h"
#include "dialogs/props/infoconn.h"
#include "dialogs/props/propopen.h"
#include "dialogs/testing/modaldriver.h"
#include "discover/tests/simfixture.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "mset/tests/planset.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace discovertest {
namespace {

using kovra::test::ModalDriver;

template <class T = QWidget>
T* control(QWidget& w, int id) {
  T* found = kovra::findControl<T>(&w, id);
  EXPECT_NE(found, nullptr) << id;
  return found;
}

QString label(QWidget& w, int id) { return control<QLabel>(w, id)->text(); }

void click(QWidget& w, int id) { QTest::mouseClick(control<QPushButton>(w, id), Qt::LeftButton); }

void choose(QWidget& w, int id, const QString& item) {
  auto* combo = control<QComboBox>(w, id);
  const int index = combo->findText(item);
  ASSERT_GE(index, 0) << item.toStdString();
  combo->setCurrentIndex(index);
  combo->activated(index);  // what the user's choice sends
}

void retype(QWidget& w, int id, const QString& text) {
  auto* field = control<QLineEdit>(w, id);
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

template <class F>
std::string blankOnFailure(F read) {
  try {
    return read();
  } catch (const IException&) {
    return std::string();
  }
}

// The disk properties interface over a model disk, as far as the window asks for it.
class ModelDisk : public VDiskInterfaceProxy {
 public:
  explicit ModelDisk(PhysicalDisk& disk) : iDisk(disk) {}
  std::string vpdText() override { return iDisk.VPD(); }
  std::string capacity() override {
    return blankOnFailure([&] { return iDisk.getAttribute(RDE_SizeInMB); });
  }
  std::string typeCapacity(const std::string& type) override {
    return NetworkImages::diskCapacity(type);
  }
  StringColl hosts() override { return iDisk.hosts(); }
  VDiskInterfaceProxy& setIdentify(bool on) override {
    iDisk.setIdentify(on);
    return *this;
  }
  std::string externalLabel() override { return ""; }
  std::string typeDescription(const std::string& type) override {
    return NetworkImages::diskDescription(type);
  }
  std::string location() override { return iDisk.locationString(); }
  std::string primaryAdapter(const std::string&) override { return ""; }
  std::string portSpeed(const std::string& type) override {
    return NetworkImages::diskPortSpeed(type);
  }
  std::string name(const std::string& host) override {
    return blankOnFailure([&] { return iDisk.name(host); });
  }
  std::string logicalDiskName(const std::string& host) override {
    return blankOnFailure([&] { return iDisk.logicalDiskName(host); });
  }
  VDiskInterfaceProxy& refresh() override {
    iDisk.refresh();
    return *this;
  }
  bool runDiagnostics() override { return iDisk.runDiagnostics() == "0x0"; }
  std::string serialNumber() override {
    return blankOnFailure([&] { return iDisk.serialNumber(); });
  }
  std::string uniqueId() override { return iDisk.uniqueId(); }
  VDiskInterfaceProxy& setLocation(const std::string& text) override {
    iDisk.setLocationString(text);
    return *this;
  }
  VDiskInterfaceProxy& setType(const std::string& type) override {
    if (type != iDisk.type()) iDisk.setType(type);
    return *this;
  }
  std::string realState() override { return ""; }
  std::string state() override { return iDisk.stateText(); }
  std::string status(const std::string&) override { return ""; }
  std::string type() override { return iDisk.type(); }
  StringColl supportedDiskTypes() override { return NetworkImages::supportedDiskTypes(); }
  std::string diskUse() override { return ""; }
  std::string vpd() override {
    return blankOnFailure([&] { return iDisk.VPD(); });
  }
  bool gatheredFullAttrs() override { return iDisk.gatheredFullAttrs(); }

 private:
  PhysicalDisk& iDisk;
};

class DiskWindow : public SimulatedHosts {
 protected:
  PhysicalDisk* discoveredDisk(bool full) {
    serveFile("shared-loop.scn");
    openSet({"127.0.0.2", "127.0.0.3"});
    EXPECT_NE(discover(full), nullptr);
    set->processDiscoverResults();
    for (Network* n : set->allNetworks())
      for (PhysicalDisk* d : n->physicalDisks())
        if (d->name("127.0.0.2") == "hdisk2") return d;
    return nullptr;
  }
  std::string agentAttribute(PhysicalDisk& disk, const char* name) {
    LLAccess agent("127.0.0.2", true, nullptr);
    std::unique_ptr<ResourceAttrs> now = agent.getBaseAttributes(disk.resourceId(), true);
    return now ? now->attributes().elementWithKey(name).valueString() : "?";
  }
};

using D = DiskPropWin;

TEST_F(DiskWindow, TheLocationReachesTheAgentAndIdentifyIsSwitchedOffOnClose) {
  PhysicalDisk* disk = discoveredDisk(true);
  ASSERT_NE(disk, nullptr);
  ModelDisk proxy(*disk);
  ModalDriver driver;
  const bool gathered = disk->gatheredFullAttrs();
  if (!gathered) driver.then([](QDialog&) {});  // the gather window: the worker closes it
  std::string lampWhileOpen;
  driver.then([&](QDialog& d) {
    EXPECT_EQ(control<QComboBox>(d, D::kType)->currentText().toStdString(), disk->type());
    EXPECT_FALSE(control<QComboBox>(d, D::kType)->isEnabled()) << "live: the type stays";
    EXPECT_EQ(control<QComboBox>(d, D::kHost)->count(), 2);
    choose(d, D::kHost, "127.0.0.2");
    EXPECT_EQ(label(d, D::kName), "hdisk2");
    retype(d, D::kLocation, "rack 4, shelf 1");
    click(d, D::kIdentifyButton);
    lampWhileOpen = agentAttribute(*disk, "RDE_Identify");
    click(d, D::kOkButton);
  });
  showDiskProperties(proxy, nullptr, false, QPoint(30, 40));
  ASSERT_EQ(driver.opened().size(), gathered ? 1u : 2u);
  EXPECT_EQ(driver.opened().back().className, "kovra::DiskPropWin");
  EXPECT_EQ(lampWhileOpen, "1");
  EXPECT_EQ(agentAttribute(*disk, "RDE_Identify"), "0");
  EXPECT_EQ(agentAttribute(*disk, "RDE_LocationString"), "rack 4, shelf 1");
  disk->refresh();
  EXPECT_EQ(disk->locationString(), "rack 4, shelf 1");
}

TEST_F(DiskWindow, ATopologyOnlyDiskIsGatheredFirstAndCancelChangesNothing) {
  PhysicalDisk* disk = discoveredDisk(false);
  ASSERT_NE(disk, nullptr);
  ASSERT_FALSE(disk->gatheredFullAttrs());
  const std::string location = disk->locationString();
  ModelDisk proxy(*disk);
  ModalDriver driver;
  driver.then([](QDialog&) {});  // the gather window: the worker closes it
  driver.then([&](QDialog& d) {
    retype(d, D::kLocation, "nowhere");
    click(d, D::kCancelButton);
  });
  showDiskProperties(proxy, nullptr, false, QPoint(0, 0));
  ASSERT_EQ(driver.opened().size(), 2u);
  EXPECT_EQ(driver.opened()[0].title, resourceText(15596));
  EXPECT_EQ(disk->locationString(), location);
}

struct PlannedDevices : kovra::test::PlanSetFixture {};

TEST_F(PlannedDevices, ThePlannedDiskTakesTheChosenTypeOnOk) {
  ModelDisk proxy(*disks[2]);
  const StringColl types = NetworkImages::supportedDiskTypes();
  auto other = std::find_if(types.begin(), types.end(),
                            [&](const std::string& t) { return t != disks[2]->type(); });
  ASSERT_NE(other, types.end());
  ModalDriver driver;
  driver.then([&](QDialog& d) {
    EXPECT_EQ(control<QComboBox>(d, D::kType)->count(), static_cast<int>(types.size()));
    EXPECT_FALSE(control<QPushButton>(d, D::kIdentifyButton)->isEnabled());
    choose(d, D::kType, QString::fromStdString(*other));
    // The chosen type's capacity with its unit, as the disk's own capacity shows it.
    EXPECT_EQ(label(d, D::kCapacity).toStdString(),
              NetworkImages::diskCapacity(*other) + resourceText(15570));
    click(d, D::kOkButton);
  });
  showDiskProperties(proxy, nullptr, true, QPoint(0, 0));
  EXPECT_EQ(disks[2]->type(), *other);
}

// An adapter interface that answers from fields and records what it is told.
struct RecordedAdapter : VAdapterPropertiesInterface {
  std::string theType = "RA4", theCache = "32 MB", theHost = "alpha";
  int refreshes = 0;
  bool gathered = true, diagnosticsPass = true;
  std::vector<std::string> told;
  std::string vpdText() override { return "attributes of " + theType; }
  std::string cacheSize() override { return theCache; }
  StringColl supportedCacheSizes(const std::string& type) override {
    return type == "RA8" ? StringColl{"64 MB", "128 MB"} : StringColl{"32 MB"};
  }
  std::string host() override { return theHost; }
  StringColl hostNames() override { return {"alpha", "beta"}; }
  std::string typeDescription(const std::string& type) override { return "about " + type; }
  std::string name(const std::string& host) override { return "ssa0 on " + host; }
  std::string portSpeed(const std::string& type) override { return type == "RA8" ? "40" : "20"; }
  StringColl raidTypes() override { return {"5"}; }
  StringColl supportedRaidTypes(const std::string&) override { return {"0", "1", "5"}; }
  VAdapterPropertiesInterface& refresh() override {
    ++refreshes;
    gathered = true;
    return *this;
  }
  bool runDiagnostics() override { return diagnosticsPass; }
  std::string serialNumber() override { return "SN1"; }
  std::string uniqueId() override { return "A-1"; }
  VAdapterPropertiesInterface& setCacheSize(const std::string& s) override {
    told.push_back("cache " + s);
    return *this;
  }
  VAdapterPropertiesInterface& setHost(const std::string& h) override {
    told.push_back("host " + h);
    return *this;
  }
  VAdapterPropertiesInterface& setType(const std::string& t) override {
    told.push_back("type " + t);
    return *this;
  }
  std::string slot(const std::string& host) override { return host == theHost ? "3" : ""; }
  std::string realState() override { return "good"; }
  std::string state() override { return "Changed"; }
  std::string status(const std::string&) override { return "available"; }
  std::string type() override { return theType; }
  StringColl supportedAdapterTypes() override { return {"RA4", "RA8"}; }
  std::string vpd() override { return ""; }
  bool gatheredFullAttrs() override { return gathered; }
};

using A = AdapterPropWin;

TEST(AdapterWindow, PlanModeOffersTheRulesChoicesAndOkHandsThemOver) {
  RecordedAdapter adapter;
  ModalDriver driver;
  driver.then([&](QDialog& d) {
    EXPECT_EQ(control<QComboBox>(d, A::kType)->count(), 2);
    choose(d, A::kType, "RA8");
    EXPECT_EQ(label(d, A::kPortSpeed), "40");
    EXPECT_EQ(control<QPlainTextEdit>(d, A::kDescription)->toPlainText(), "about RA8");
    // The RAID levels by their names.
    QStringList raid;
    for (int i = 0; i < control<QListWidget>(d, A::kRaid)->count(); ++i)
      raid << control<QListWidget>(d, A::kRaid)->item(i)->text();
    EXPECT_EQ(raid, (QStringList{QString::fromStdString(resourceText(12190)),
                                 QString::fromStdString(resourceText(12191)),
                                 QString::fromStdString(resourceText(12195))}));
    choose(d, A::kCache, "128 MB");
    choose(d, A::kHost, "beta");
    EXPECT_EQ(label(d, A::kSlot), "3") << "a host only chosen does not move the adapter";
    click(d, A::kOkButton);
  });
  showAdapterProperties(adapter, nullptr, true, QPoint(0, 0));
  EXPECT_EQ(adapter.told, (std::vector<std::string>{"type RA8", "cache 128 MB", "host beta"}));
}

// An adapter whose size its type does not offer keeps it in the list where its number falls, so
// the sizes read smallest first.
TEST(AdapterWindow, TheAdaptersOwnCacheSizeTakesItsPlaceAmongTheTypesSizes) {
  struct Case {
    std::string cache;
    QStringList listed;
  } const cases[] = {{"0 MB", {"0 MB", "64 MB", "128 MB"}},
                     {"96 MB", {"64 MB", "96 MB", "128 MB"}},
                     {"512 MB", {"64 MB", "128 MB", "512 MB"}},
                     {"64 MB", {"64 MB", "128 MB"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cache);
    RecordedAdapter adapter;
    adapter.theType = "RA8";
    adapter.theCache = c.cache;
    QStringList listed;
    QString shown;
    ModalDriver driver;
    driver.then([&](QDialog& d) {
      auto* cache = control<QComboBox>(d, A::kCache);
      for (int i = 0; i < cache->count(); ++i) listed << cache->itemText(i);
      shown = cache->currentText();
      click(d, A::kCancelButton);
    });
    showAdapterProperties(adapter, nullptr, true, QPoint(0, 0));
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(shown.toStdString(), c.cache);
  }
}

// A type chosen in the window that does not allow the size shown brings its own first size with
// it, and OK hands that over; a size the chosen type allows stays.
TEST(AdapterWindow, ChoosingATypeThatDoesNotAllowTheCacheSizeTakesOneItAllows) {
  struct Case {
    std::string type, cache, chosen;
    QStringList listed;
    std::string handed;
  } const cases[] = {{"RA4", "32 MB", "RA8", {"64 MB", "128 MB"}, "64 MB"},
                     {"RA4", "0 MB", "RA8", {"64 MB", "128 MB"}, "64 MB"},
                     {"RA8", "128 MB", "RA4", {"32 MB"}, "32 MB"},
                     {"RA8", "128 MB", "RA8", {"64 MB", "128 MB"}, "128 MB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + c.cache + " to " + c.chosen);
    RecordedAdapter adapter;
    adapter.theType = c.type;
    adapter.theCache = c.cache;
    QStringList listed;
    ModalDriver driver;
    driver.then([&](QDialog& d) {
      choose(d, A::kType, QString::fromStdString(c.chosen));
      auto* cache = control<QComboBox>(d, A::kCache);
      for (int i = 0; i < cache->count(); ++i) listed << cache->itemText(i);
      click(d, A::kOkButton);
    });
    showAdapterProperties(adapter, nullptr, true, QPoint(0, 0));
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(adapter.told,
              (std::vector<std::string>{"type " + c.chosen, "cache " + c.handed, "host alpha"}));
  }
}

TEST(AdapterWindow, LiveModeShowsTheAdapterAsItIsAndRunsDiagnosticsAndRefresh) {
  RecordedAdapter adapter;
  adapter.gathered = false;
  adapter.diagnosticsPass = false;
  ModalDriver driver;
  driver.then([](QDialog&) {});  // the gather window before the window opens
  driver.then([&](QDialog& d) {
    EXPECT_EQ(control<QComboBox>(d, A::kType)->count(), 1);
    EXPECT_FALSE(control<QComboBox>(d, A::kHost)->isEnabled());
    EXPECT_EQ(label(d, A::kStatus), "available");
    EXPECT_EQ(label(d, A::kSlot), "3");
    EXPECT_EQ(label(d, A::kRealState), "good");
    click(d, A::kDiagnosticsButton);
    adapter.theType = "RA8";
    driver.then([](QDialog&) {});  // the gather window of Refresh
    click(d, A::kRefreshButton);
    EXPECT_EQ(control<QPlainTextEdit>(d, A::kAttributes)->toPlainText(), "attributes of RA8");
    click(d, A::kCancelButton);
  });
  showAdapterProperties(adapter, nullptr, false, QPoint(0, 0));
  ASSERT_EQ(driver.opened().size(), 4u);
  EXPECT_EQ(driver.opened()[2].text, resourceText(7721));
  EXPECT_EQ(adapter.refreshes, 2);
  EXPECT_TRUE(adapter.told.empty()) << "Cancel hands nothing over";
}

// A cable interface that answers from fields and records what it is told.
struct RecordedCable : VConnectionPropertiesInterface {
  std::string theType = "Copper 1m", theName = "c7", theNotes = "old";
  std::vector<std::string> told;
  StringColl validTypes() override { return {"Copper 1m", "Fibre 10m"}; }
  std::string state() override { return "New"; }
  std::string type() override { return theType; }
  VConnectionPropertiesInterface& setType(const std::string& t) override {
    told.push_back("type " + t);
    return *this;
  }
  std::string typeDescription(const std::string& type) override { return "about " + type; }
  std::string name() override { return theName; }
  VConnectionPropertiesInterface& setName(const std::string& t) override {
    told.push_back("name " + t);
    return *this;
  }
  std::string notes() override { return theNotes; }
  VConnectionPropertiesInterface& setNotes(const std::string& t) override {
    told.push_back("notes " + t);
    return *this;
  }
  std::string startText() override { return "A-1 : port A1"; }
  std::string endText() override { throw IAccessError("PhysicalDevice not found in Connection"); }
};

using C = InfoConn;

TEST(CableWindow, PlanModeEditsNameAndTypeAndShowsItsEndsButNoState) {
  RecordedCable cable;
  ModalDriver driver;
  ITrace::Capture trace;
  driver.then([&](QDialog& d) {
    EXPECT_EQ(label(d, C::kTypeValue), "Copper 1m");
    EXPECT_EQ(label(d, C::kState), "");
    EXPECT_FALSE(control<QLabel>(d, C::kState)->isEnabled());
    EXPECT_EQ(label(d, C::kFrom), "A-1 : port A1");
    choose(d, C::kTypeCombo, "Fibre 10m");
    EXPECT_EQ(label(d, C::kTypeValue), "Fibre 10m");
    EXPECT_EQ(control<QPlainTextEdit>(d, C::kDescription)->toPlainText(), "about Fibre 10m");
    retype(d, C::kName, "uplink");
    click(d, C::kOkButton);
  });
  showConnectionProperties(cable, nullptr, true, QPoint(0, 0));
  EXPECT_EQ(cable.told, (std::vector<std::string>{"type Fibre 10m", "name uplink", "notes old"}));
  EXPECT_TRUE(trace.contains(" firing connection : ComboBox1(selection) to ConnPropMed2(type))"));
  EXPECT_TRUE(trace.contains("InfoConnConn20::perform(const INotificationEvent&)"));
}

TEST(CableWindow, LiveModeShowsTheStateAndTheEnds) {
  RecordedCable cable;
  ModalDriver driver;
  driver.then([&](QDialog& d) {
    EXPECT_EQ(label(d, C::kState), "New");
    EXPECT_EQ(label(d, C::kFrom), "A-1 : port A1");
    // An end that cannot be named leaves its row out.
    EXPECT_TRUE(control<QLabel>(d, C::kFromLabel)->isVisible());
    EXPECT_FALSE(control<QLabel>(d, C::kToLabel)->isVisible());
    EXPECT_FALSE(control<QLabel>(d, C::kTo)->isVisible());
    click(d, C::kCancelButton);
  });
  showConnectionProperties(cable, nullptr, false, QPoint(0, 0));
  EXPECT_TRUE(cable.told.empty());
}

}  // namespace
}  // namespace discovertest
