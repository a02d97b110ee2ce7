// Acknowledge changes (command 215) of the real main window over a live set discovered from the
// simulated agent: with nothing missing it asks nothing; once a discovery no longer finds a loop,
// it asks whether to delete what is missing: No keeps every view and clears the selection, Yes
// takes the missing devices and cables out of the drawing and the set.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/tests/livewindow.h"
#include "canvas/canvas.h"
#include "canvas/cable/vconnect.h"
#include "canvas/device/vdevice.h"
#include "canvas/select/vgroup.h"
#include "model/network/connect.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {
namespace {

class AcknowledgeChanges : public test::LiveWindow {
 protected:
  Canvas& canvas() { return window->canvas(); }

  // The device views of every store whose device the last discovery did not find, by unique
  // id.
  std::set<std::string> missingViews() {
    std::set<std::string> ids;
    for (const VNetwork* store :
         {&canvas().visibleStore(), &canvas().hiddenStore(), &canvas().rolledUpStore()}) {
      for (part* p : store->bitmaps()) {
        auto* view = static_cast<VDevice*>(p);
        if (view->isMissing()) ids.insert(view->model()->uniqueId());
      }
    }
    return ids;
  }
  std::size_t missingCables() {
    std::size_t n = 0;
    for (const VNetwork* store :
         {&canvas().visibleStore(), &canvas().hiddenStore(), &canvas().rolledUpStore()}) {
      for (part* p : store->connections())
        if (static_cast<VConnection*>(p)->isMissing()) ++n;
    }
    return n;
  }
  // Every adapter and disk of the set, found or missing, by unique id.
  std::set<std::string> modelDevices() {
    std::set<std::string> ids;
    for (Network* n : window->managementSet().allNetworks()) {
      for (const auto* c : n->controllers()) ids.insert(c->uniqueId());
      for (const auto* d : n->physicalDisks()) ids.insert(d->uniqueId());
      for (const auto* d : n->missingDevices()) ids.insert(d->uniqueId());
    }
    return ids;
  }
  std::size_t asked() const { return driver.opened().size(); }
};

TEST_F(AcknowledgeChanges, AsksOnlyWhenSomethingIsMissingAndYesDeletesIt) {
  serveFile("two-loops-drawer.scn");
  start({"-L"});
  newLiveSet({"127.0.0.2"});
  discover();
  NetworkImages& set = window->managementSet();
  const std::size_t views = canvas().visibleStore().bitmaps().size();
  ASSERT_GT(views, 0u);

  // Nothing missing: the changes are acknowledged without a question, the selection kept.
  part* chosen = canvas().visibleStore().bitmaps().front();
  canvas().select(chosen);
  std::size_t before = asked();
  window->command(215);
  EXPECT_EQ(asked(), before);
  EXPECT_EQ(canvas().selection().selectedParts(), PartCollection{chosen});
  EXPECT_FALSE(set.hasMissing());

  // The second loop is no longer found.
  serve(test::withoutSecondLoop());
  discover();
  const std::set<std::string> missing = missingViews();
  ASSERT_FALSE(missing.empty());
  ASSERT_GT(missingCables(), 0u);
  ASSERT_TRUE(set.hasMissing());

  // No: everything stays, only the selection goes.
  canvas().select(canvas().visibleStore().bitmaps().front());
  before = asked();
  driver.then(test::answer(QMessageBox::No));
  window->command(215);
  ASSERT_EQ(asked(), before + 1);
  EXPECT_EQ(driver.opened().back().title, resourceText(14159));
  EXPECT_EQ(driver.opened().back().text, resourceText(14160));
  EXPECT_TRUE(canvas().selection().selectedParts().empty());
  EXPECT_EQ(missingViews(), missing);
  EXPECT_GT(missingCables(), 0u);
  for (const std::string& id : missing) EXPECT_EQ(modelDevices().count(id), 1u) << id;

  // Yes: the missing devices and cables leave the drawing and the set; the rest stays.
  driver.then(test::answer(QMessageBox::Yes));
  window->command(215);
  ASSERT_EQ(asked(), before + 2);
  EXPECT_EQ(driver.opened().back().title, resourceText(14159));
  EXPECT_TRUE(missingViews().empty());
  EXPECT_EQ(missingCables(), 0u);
  for (const std::string& id : missing) EXPECT_EQ(modelDevices().count(id), 0u) << id;
  EXPECT_FALSE(set.hasMissing());
  EXPECT_FALSE(canvas().visibleStore().bitmaps().empty());

  // Nothing is missing now: no question.
  window->command(215);
  EXPECT_EQ(asked(), before + 2);
  EXPECT_EQ(driver.depth(), 0);
  EXPECT_EQ(driver.stepsLeft(), 0u);
}

}  // namespace
}  // namespace kovra
