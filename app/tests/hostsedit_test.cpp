// The hosts window opened from the real main window over a planned set: deleting a host that
// adapters and disks know, then Cancel, leaves the set exactly as it was, also in the file the
// program saves; OK takes the host out of the set and out of its devices' records.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <regex>

#include "app/appwin.h"
#include "app/tests/apptest.h"
#include "app/tests/scripted.h"
#include "dialogs/hostswin.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/physdisk.h"
#include "mset/netimage.h"
#include "mset/tests/planset.h"
#include "platform/testing/testtools.h"

namespace kovra {
namespace {

using W = MSHostsWin;

class HostsEdit : public test::ScriptedWindow {
 protected:
  void SetUp() override {
    start({"-P"});
    window->command(105);
    NetworkImages& set = window->managementSet();
    Host* alpha = set.addHost("alpha.example");
    Host* beta = set.addHost("beta.example");
    auto* a0 = new IntController(set);
    auto* a1 = new IntController(set);
    a0->setHostAttribute("ssa0", *alpha);
    a1->setHostAttribute("ssa3", *beta);
    auto* d0 = new PhysicalDisk(set);
    auto* d1 = new PhysicalDisk(set);
    d0->setName("hdisk1", *alpha);
    d0->setName("hdisk7", *beta);
    d1->setName("hdisk2", *alpha);
    adapters = {a0, a1};
    disks = {d0, d1};
  }

  // The hosts window: delete the host from its list, then the given button.
  void deleteInTheWindow(const std::string& host, int button) {
    driver.then([host, button](QDialog& d) {
      auto* list = findControl<QListWidget>(&d, W::kHostsList);
      const auto found = list->findItems(QString::fromStdString(host), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualItemRect(found.front()).center());
      QTest::mouseClick(findControl<QPushButton>(&d, W::kDeleteButton), Qt::LeftButton);
      EXPECT_TRUE(list->findItems(QString::fromStdString(host), Qt::MatchExactly).isEmpty());
      QTest::mouseClick(findControl<QPushButton>(&d, button), Qt::LeftButton);
    });
    window->command(415);
  }

  // Every host, and what each adapter and disk is called on each host.
  std::vector<std::string> records() const {
    std::vector<std::string> all = window->managementSet().hostNames();
    for (IntController* a : adapters) {
      for (Host* h : a->aliasHosts())
        all.push_back(a->uniqueId() + "@" + h->nameOr("") + "=" + a->name(*h));
    }
    for (PhysicalDisk* d : disks) {
      for (Host* h : d->aliasHosts())
        all.push_back(d->uniqueId() + "@" + h->nameOr("") + "=" + d->name(*h));
    }
    return all;
  }

  // The file the program saves, its save time and the checksum over it aside (the two saves may
  // fall in different seconds).
  std::string saved(const std::string& name) {
    picks = {(folder / name).string()};
    window->command(140);
    return std::regex_replace(test::withoutSaveTime(test::readWhole(folder / name)),
                              std::regex("checksum: [0-9A-Fa-f]{8}"), "checksum: <sum>");
  }

  std::vector<IntController*> adapters;
  std::vector<PhysicalDisk*> disks;
};

TEST_F(HostsEdit, CancelAfterDeletingAHostWithDevicesRestoresExactly) {
  const std::vector<std::string> before = records();
  ASSERT_EQ(before.size(), 2u + 2u + 3u) << testing::PrintToString(before);
  const std::string file = saved("before.KPS");
  deleteInTheWindow("alpha.example", W::kCancelButton);
  EXPECT_EQ(records(), before);
  EXPECT_EQ(saved("after.KPS"), file);
}

TEST_F(HostsEdit, OkTakesTheDeletedHostOutOfTheSetAndItsDevices) {
  deleteInTheWindow("alpha.example", W::kOkButton);
  const std::vector<std::string> after = records();
  EXPECT_EQ(window->managementSet().hostNames(), StringColl{"beta.example"});
  for (const std::string& r : after) EXPECT_EQ(r.find("alpha"), std::string::npos) << r;
  EXPECT_EQ(after.size(), 1u + 1u + 1u) << testing::PrintToString(after);
}

}  // namespace
}  // namespace kovra
