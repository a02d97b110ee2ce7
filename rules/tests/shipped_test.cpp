// The rules file that ships with the program: it loads, offers types of every kind, and types
// the devices that the simulated agent reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/attrtypes.h"
#include "core/attrvocab.h"
#include "fakemodel.h"
#include "rules/plandef.h"
#include "rules/ruleset.h"

namespace {

const std::string kShipped = std::string(KOVRA_SOURCE_DIR) + "/resources/kovra.rul";

const RuleSet& shipped() {
  static RuleSet rules(kShipped);
  return rules;
}

std::shared_ptr<kovra::Attribute> vpd(const std::string& text) {
  return std::make_shared<kovra::VpdAttribute>(kovra::RDE_VPD, text);
}

TEST(ShippedRules, LoadsWithEveryKindAndItsPlanningDefaults) {
  const RuleSet& rules = shipped();
  EXPECT_EQ(rules.ruleVersion(), "1.30");
  EXPECT_FALSE(rules.networkTypes().empty());
  EXPECT_FALSE(rules.logicalDiskTypes().empty());
  EXPECT_FALSE(rules.busTypes().empty());
  EXPECT_FALSE(rules.hostTypes().empty());
  EXPECT_FALSE(rules.controllerTypes().empty());
  EXPECT_FALSE(rules.connectionTypes().empty());
  EXPECT_FALSE(rules.drawerTypes().empty());
  EXPECT_FALSE(rules.physicalDiskTypes().empty());
  EXPECT_EQ(rules.connectionCategories(), (std::vector<std::string>{"Copper", "Optical", "Other"}));

  PlanningDefaults defaults(rules);
  EXPECT_NO_THROW(rules.findPhysicalDiskRule(defaults.diskType()));
  EXPECT_NO_THROW(rules.findControllerRule(defaults.adapterType()));
  EXPECT_NO_THROW(rules.findHostRule(defaults.hostType()));
  EXPECT_NO_THROW(rules.findDrawerRule(rules.drawerTypes().front()));
  EXPECT_NO_THROW(rules.findConnectionRule(rules.connectionTypes().front()));
  for (const std::string& type : rules.controllerTypes()) {
    EXPECT_FALSE(rules.controllerAttributeValues(type, "RDE_CacheSize").empty()) << type;
    EXPECT_FALSE(defaults.supportedRaidText(type).empty()) << type;
  }
  for (const std::string& type : rules.physicalDiskTypes())
    EXPECT_FALSE(rules.physicalDiskAttributeValues(type, "RDE_SizeInMB").empty()) << type;
}

TEST(ShippedRules, EveryEnclosureAnswersForEverySlotAndExternalPort) {
  for (const auto& rule : shipped().drawerRules()) {
    SCOPED_TRACE(rule->name);
    const int slots = static_cast<int>(rule->slotPositions.size());
    EXPECT_EQ(slots, 16);
    EXPECT_EQ(rule->slotInQuadrantPositions.size(), rule->slotPositions.size());
    EXPECT_EQ(rule->quadrantPositions.size(), rule->slotsPerQuadrant.size());
    EXPECT_EQ(rule->sesEnabled, 1);
    EXPECT_TRUE(rule->isValidDevice(6));
    EXPECT_TRUE(rule->isValidDevice(19));
    EXPECT_TRUE(rule->isValidDevice(20));
    EXPECT_FALSE(rule->isValidDevice(8));
    std::vector<int> seen(slots + 1, 0);
    for (const auto& quadrant : rule->slotsPerQuadrant)
      for (int slot : quadrant) {
        ASSERT_TRUE(slot >= 1 && slot <= slots);
        ++seen[slot];
      }
    for (int s = 1; s <= slots; ++s) {
      EXPECT_EQ(seen[s], 1) << "slot " << s;
      for (int p = 1; p <= 2; ++p)
        EXPECT_NO_THROW(rule->connectionTo(DrawerPort(DrawerPort::drawerSlot, s, p)));
    }
    for (int e = 1; e <= static_cast<int>(rule->externalPorts.size()); ++e) {
      DrawerPort inside = rule->connectionTo(DrawerPort(DrawerPort::drawerExternal, e, 0));
      EXPECT_EQ(inside.portType(), DrawerPort::drawerSlot);
      EXPECT_TRUE(inside.ID() >= 1 && inside.ID() <= slots);
    }
    for (const auto& pair : rule->resiliency) {
      EXPECT_EQ(pair.first.portType(), DrawerPort::drawerSlot);
      EXPECT_EQ(pair.second.portType(), DrawerPort::drawerSlot);
    }
  }
  for (const char* migrated : {"VexilDrawer", "VexilTower", "CorvidwingDrawer", "CorvidwingTower"})
    EXPECT_EQ(shipped().findDrawerRule(migrated)->name, migrated);
}

TEST(ShippedRules, IdentifiesTheSimulatedAgentsDevices) {
  const RuleSet& rules = shipped();
  const std::pair<const char*, const char*> adapters[] = {
      {"SKERRY-LA4 0001 rev 2", "SkerryLA4"},
      {"SKERRY-RA4-77", "SkerryRA4"},
      {"SKERRY-RC8", "SkerryRC8"},
      {"OTHER-VENDOR 9", "LoopAdapterGeneric"},
  };
  for (const auto& [text, name] : adapters) {
    fake::Controller adapter;
    adapter.attrs.typed["RDE_VPD"] = vpd(text);
    EXPECT_EQ(rules.findRule(adapter)->name, name) << text;
  }
  fake::Controller bare;  // an adapter that reports no vital product data
  EXPECT_EQ(rules.findRule(bare)->name, "LoopAdapterGeneric");

  const std::pair<const char*, const char*> disks[] = {
      {"FJELL-D4500 S/N 1", "Fjell4500"},  {"FJELL-D9100", "Fjell9100"},
      {"FJELL-D18200-A", "Fjell18200"},    {"FJELL-D36400", "Fjell36400"},
      {"SOMEONE ELSE", "LoopDiskGeneric"},
  };
  for (const auto& [text, name] : disks) {
    fake::PhysicalDisk disk;
    disk.attrs.typed["RDE_VPD"] = vpd(text);
    EXPECT_EQ(rules.findRule(disk)->name, name) << text;
  }

  const std::pair<const char*, const char*> arrays[] = {
      {"SKERRY-R5 array", "Raid5Array"},
      {"SKERRY-R1", "Raid1Array"},
      {"SKERRY-R0", "Raid0Array"},
      {"hdisk", "DiskArray"},
  };
  for (const auto& [text, name] : arrays) {
    fake::LogicalDisk array;
    array.attrs.typed["RDE_VPD"] = vpd(text);
    EXPECT_EQ(rules.findRule(array)->name, name) << text;
  }

  const std::pair<const char*, const char*> drawers[] = {
      {"VEXIL-D16", "VexilDrawer"},           {"VEXIL-T16", "VexilTower"},
      {"CORVIDWING-D16", "CorvidwingDrawer"}, {"CORVIDWING-T16", "CorvidwingTower"},
      {"ACME-12", "StorageEnclosure"},
  };
  for (const auto& [text, name] : drawers) {
    fake::Drawer drawer;
    drawer.attrs.typed["SDE_PRODID"] =
        std::make_shared<kovra::ProductIdAttribute>(kovra::SDE_PRODID, text, "", "", "0001");
    EXPECT_EQ(rules.findRule(drawer)->name, name) << text;
  }

  EXPECT_EQ(rules.findRule(fake::Host())->name, "StorageHost");
  EXPECT_EQ(rules.findRule(fake::Bus())->name, "Loop");
  EXPECT_EQ(rules.findRule(fake::Connection())->name, "LoopCable");
}

TEST(ShippedRules, NetworksAreToldApartByTheirAdapters) {
  const RuleSet& rules = shipped();
  fake::Controller a{"SkerryLA4"}, b{"SkerryRC8"};
  a.id.aliases = b.id.aliases = {"LoopAdapter"};
  fake::Network net;
  EXPECT_EQ(rules.findRule(net)->name, "StorageNetwork");
  net.controllers = {&a};
  EXPECT_EQ(rules.findRule(net)->name, "SingleAdapterNetwork");
  net.controllers = {&a, &b};
  EXPECT_EQ(rules.findRule(net)->name, "SharedNetwork");
}

}  // namespace
