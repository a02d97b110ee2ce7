// Slots emptied and filled again while cables run through the drawer, driven through the real
// drawing area: the disks taken out keep their cables, blanks go in and out, and the set's networks
// are formed again after each change.
#include "canvas/tests/toolfix.h"
#include "model/host/intcont.h"
#include "platform/testing/testtools.h"

namespace kovra::test {
namespace {

class SlotCables : public ToolCanvas {
 protected:
  // A cable drawn with the connect tool, the ports chosen from the port menus.
  void cable(part& from, int fromPort, part& to, int toPort) {
    canvas->setToolMode(TM_Connect);
    choices = {fromPort + 1, toPort + 1};
    click(from.center());
    click(to.center());
    canvas->cancelConnection();
    canvas->setToolMode(TM_Select);
  }
  // A slot command of the drawer's own menu, opened with the right button on the drawer.
  void drawerMenu(VDrawer* drawer, int command) {
    canvas->setToolMode(TM_Select);
    click(drawer->center());
    choices = {command};
    menus.clear();
    click(drawer->center(), Qt::RightButton);
    ASSERT_EQ(menus.size(), 1u);
  }
  // Every adapter's cables as "<adapter port>:<device>.<port>", sorted.
  std::vector<std::string> adapterCables(VModelDevice* adapter) const {
    std::vector<std::string> all;
    PhysicalDevice* a = adapter->physicalDevice();
    for (const Network* net : canvas->managementSet().allNetworks()) {
      for (const Connection* c : net->connections()) {
        if (!c->connectsDevice(a)) continue;
        PhysicalDevice* other = c->otherDevice(a);
        all.push_back(std::to_string(c->portNumber(a)) + ":" + other->uniqueId() + "." +
                      std::to_string(c->portNumber(other)));
      }
    }
    std::sort(all.begin(), all.end());
    return all;
  }
};

// The removed disk of slot 1 keeps the adapter's cable from J1; a blank put into slot 1 and a
// second cable from the adapter to J1 make a loop through the blank, and removing the blank again
// forms the networks once more with the blank gone from every cable.
TEST_F(SlotCables, ABlankCabledAfterTheDiskWentIsRemovedAgainFromItsSlot) {
  populate = 1;
  canvas->loadPreferences();
  VDrawer* drawer = placeDrawer({400, 300});
  VModelDevice* adapter = place(TM_AddAdapter, {100, 80});
  cable(*adapter, 1, *drawer, 1);
  auto* first = static_cast<VModelDevice*>(drawer->deviceInSlot(1));
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(adapterCables(adapter),
            (std::vector<std::string>{"1:" + first->physicalDevice()->uniqueId() + ".1"}));

  for (int slot : {1, 2}) drawerMenu(drawer, VDrawer::kRemoveCommand + slot);
  ASSERT_EQ(first->drawerView(), nullptr);
  ASSERT_EQ(adapterCables(adapter),
            (std::vector<std::string>{"1:" + first->physicalDevice()->uniqueId() + ".1"}));

  drawerMenu(drawer, VDrawer::kAddBlankCommand + 1);
  ASSERT_NE(drawer->deviceInSlot(1), nullptr);
  ASSERT_EQ(drawer->deviceInSlot(1)->partType(), PT_VBlank);
  const std::string blank =
      static_cast<VModelDevice*>(drawer->deviceInSlot(1))->physicalDevice()->uniqueId();
  cable(*adapter, 3, *drawer, 1);
  ASSERT_EQ(adapterCables(adapter).size(), 2u);
  ASSERT_EQ(adapterCables(adapter)[1], "3:" + blank + ".1");

  drawerMenu(drawer, VDrawer::kRemoveCommand + 1);
  EXPECT_TRUE(drawer->deviceInSlot(1) == nullptr ||
              drawer->deviceInSlot(1)->partType() == PT_VEmpty);
  for (const Network* net : canvas->managementSet().allNetworks()) {
    EXPECT_TRUE(net->blanks().empty()) << net->name();
    for (const Connection* c : net->connections()) {
      EXPECT_NE(c->leftDevice()->uniqueId(), blank);
      EXPECT_NE(c->rightDevice()->uniqueId(), blank);
    }
  }
  EXPECT_EQ(adapterCables(adapter).front(), "1:" + first->physicalDevice()->uniqueId() + ".1");
  EXPECT_TRUE(messages.empty());
}

// A blank between the cable at J1 and the disk in the next slot is taken out: the cable then
// runs to that disk through the empty slot, and still enters the drawer at J1, as its label says.
TEST_F(SlotCables, ACableThatRunsOnThroughAnEmptySlotKeepsItsDrawerPortsLabel) {
  populate = 1;
  canvas->loadPreferences();
  ViewPreferences::iShowPortInfoPlanMode = 1;
  VDrawer* drawer = placeDrawer({400, 300});
  VModelDevice* adapter = place(TM_AddAdapter, {100, 80});
  drawerMenu(drawer, VDrawer::kRemoveCommand + 1);
  drawerMenu(drawer, VDrawer::kAddBlankCommand + 1);
  cable(*adapter, 3, *drawer, 1);
  const auto labelsAtTheAdapter = [&] {
    std::vector<std::string> texts;
    for (VConnection* c : adapter->connections()) {
      for (const Graphic* g : static_cast<VConnectionView*>(c)->portLabels().elements())
        texts.push_back(static_cast<const GText*>(g)->text());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  ASSERT_EQ(labelsAtTheAdapter(), (std::vector<std::string>{"B1", "J1"}));

  drawerMenu(drawer, VDrawer::kRemoveCommand + 1);
  ASSERT_EQ(drawer->deviceInSlot(1), nullptr);
  ASSERT_EQ(adapter->connections().size(), 1u);
  EXPECT_EQ(static_cast<VConnectionView*>(adapter->connections().front())->otherEnd(adapter),
            drawer->deviceInSlot(2));
  EXPECT_EQ(labelsAtTheAdapter(), (std::vector<std::string>{"B1", "J1"}));
  EXPECT_TRUE(messages.empty());
}

// A cable from B1 to J1 of an empty slot 1 (the drawer's other slots full or empty); a blank put
// into slot 1 and taken out again leaves the adapter's cable in the set and in its saved file.
TEST_F(SlotCables, RemovingABlankKeepsTheCableDrawnToItsSlot) {
  for (int full : {0, 1}) {
    SCOPED_TRACE(full ? "the other slots full" : "every slot empty");
    populate = full;
    canvas->newManagementSet();
    canvas->loadPreferences();
    VDrawer* drawer = placeDrawer({400, 300});
    VModelDevice* adapter = place(TM_AddAdapter, {100, 80});
    if (full) drawerMenu(drawer, VDrawer::kRemoveCommand + 1);
    cable(*adapter, 3, *drawer, 1);
    ASSERT_EQ(adapterCables(adapter).size(), 1u);

    drawerMenu(drawer, VDrawer::kAddBlankCommand + 1);
    ASSERT_NE(drawer->deviceInSlot(1), nullptr);
    ASSERT_EQ(drawer->deviceInSlot(1)->partType(), PT_VBlank);
    drawerMenu(drawer, VDrawer::kRemoveCommand + 1);
    const std::vector<std::string> kept = adapterCables(adapter);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().substr(0, 2), "3:");
    ASSERT_EQ(adapter->connections().size(), 1u);

    const std::string name = tempName("kept-cable.kps");
    canvas->save(name);
    static RuleSet rules(std::string(KOVRA_SOURCE_DIR) + "/resources/kovra.rul");
    Canvas reopened(14, nullptr, nullptr, nullptr, &rules);
    reopened.setQuestionHandler([](int, int) { return true; });
    reopened.viewPort().resize(800, 600);
    reopened.setFileName(name);
    reopened.setAppPlanMode(1);
    reopened.open();
    std::size_t fromAdapter = 0;
    for (const Network* net : reopened.managementSet().allNetworks()) {
      for (const Connection* c : net->connections()) {
        if (c->leftDevice()->whatClassAmI() == CT_IntController ||
            c->rightDevice()->whatClassAmI() == CT_IntController)
          ++fromAdapter;
      }
    }
    EXPECT_EQ(fromAdapter, 1u);
    std::remove(name.c_str());
    EXPECT_TRUE(messages.empty());
  }
}

}  // namespace
}  // namespace kovra::test
