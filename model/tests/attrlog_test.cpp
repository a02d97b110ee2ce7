// Taking over freshly gathered attributes with one event for every change.
#include "model/attrlog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/attrtypes.h"
#include "model/host/host.h"
#include "model/disk/physdisk.h"
#include "model/tests/disktest.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using disktest::EventRecorder;
using disktest::text;
using test::countNotifications;

AttributeColl setOf(std::initializer_list<std::pair<int, std::string>> values) {
  AttributeColl set;
  for (const auto& [id, value] : values) set.add(text(id, value));
  return set;
}

std::string name(int id) { return AttributeMaps::byEnum().elementWithKey(id).iDisplayName; }

class AttributeChanges : public ::testing::Test {
 protected:
  AttributeChanges() {
    set.open();
    alpha = set.addHost("alpha");
  }
  // The disk's own set after taking over `fresh`.
  bool takeOver(const AttributeColl& fresh, bool storedWasFull = true, bool freshIsFull = true) {
    return logAttributeChanges(disk, disk.attributes(), fresh, "P. ", nullptr, storedWasFull,
                               freshIsFull);
  }
  std::string value(int id) { return disk.getAttribute(id); }

  NetworkImages set{NetworkImages::liveMode};
  Host* alpha;
  PhysicalDisk disk{ResourceId(1, 7, 0, "D1"), set};
  EventRecorder events;
};

TEST_F(AttributeChanges, IdenticalSetsChangeNothing) {
  disk.setAttribute(text(RDE_SerialNumber, "S1"));
  const Attribute* before = disk.attributes().find("RDE_SerialNumber");
  bool result = false;
  EXPECT_EQ(countNotifications(disk, NetworkResource::stateChangedId,
                               [&] {
                                 result = takeOver(setOf({{RDE_SerialNumber, "S1"}}));
                               }),
            0);
  EXPECT_TRUE(result);
  EXPECT_TRUE(events.events().empty());
  EXPECT_EQ(disk.attributes().find("RDE_SerialNumber"), before) << "the stored object stays";
}

TEST_F(AttributeChanges, EachChangedVanishedAndNewValueIsOneEvent) {
  disk.setAttribute(text(RDE_SerialNumber, "s1"));
  disk.setAttribute(text(RDE_DiskUse, "1"));
  EXPECT_FALSE(takeOver(setOf({{RDE_SerialNumber, "S1"}, {RDE_SizeInMB, "9100"}})));
  EXPECT_EQ(value(RDE_SerialNumber), "S1") << "a difference in letter case is a change";
  EXPECT_EQ(value(RDE_SizeInMB), "9100");
  EXPECT_FALSE(disk.attributes().containsElementWithKey("RDE_DiskUse"));
  const std::string a = resourceText(12125) + " ";
  EXPECT_EQ(events.texts(),
            (std::vector<std::string>{
                "P. " + a + name(RDE_DiskUse) + " " + resourceText(12146) + ".",
                "P. " + a + name(RDE_SerialNumber) + " " + resourceText(12126) + ". " +
                    resourceText(12127) + " = s1, " + resourceText(12128) + " = S1.",
                "P. " + a + name(RDE_SizeInMB) + " " + resourceText(12145) + "."}));
  for (const LoggedEvent& e : events.events()) {
    EXPECT_EQ(e.type(), 120);
    EXPECT_EQ(e.deviceId(), disk.resourceId().asString());
    EXPECT_EQ(e.resource(), &disk);
  }
}

// The events' prefix is made only when there is an event to write, once, and from the device as
// it was before anything was stored.
TEST_F(AttributeChanges, ThePrefixIsMadeOnceWhenAnEventIsWritten) {
  disk.setAttribute(text(RDE_SerialNumber, "s1"));
  std::vector<std::string> madeWith;
  const auto prefix = [&] {
    return EventPrefix([&] {
      madeWith.push_back(disk.getAttribute(RDE_SerialNumber));
      return std::string("Q. ");
    });
  };
  EXPECT_TRUE(logAttributeChanges(disk, disk.attributes(), setOf({{RDE_SerialNumber, "s1"}}),
                                  prefix(), nullptr, true, true));
  EXPECT_TRUE(madeWith.empty());
  EXPECT_FALSE(logAttributeChanges(disk, disk.attributes(),
                                   setOf({{RDE_SerialNumber, "S2"}, {RDE_SizeInMB, "9100"}}),
                                   prefix(), nullptr, true, true));
  EXPECT_EQ(madeWith, std::vector<std::string>{"s1"});
  ASSERT_EQ(events.texts().size(), 2u);
  for (const std::string& event : events.texts()) EXPECT_EQ(event.substr(0, 3), "Q. ");
}

TEST_F(AttributeChanges, EverythingAppearsOrVanishesAgainstAnEmptySet) {
  EXPECT_FALSE(takeOver(setOf({{RDE_SerialNumber, "S"}, {RDE_DiskUse, "2"}})));
  EXPECT_EQ(events.events().size(), 2u);
  EXPECT_FALSE(takeOver(AttributeColl()));
  EXPECT_EQ(events.events().size(), 4u);
  EXPECT_TRUE(disk.attributes().isEmpty());
}

TEST_F(AttributeChanges, ValuesATopologyGatheringDoesNotAskForPassQuietly) {
  // RDE_SerialNumber is asked for by a topology-only gathering of a disk; RDE_DiskUse is not.
  disk.setAttribute(text(RDE_SerialNumber, "S"));
  disk.setAttribute(text(RDE_DiskUse, "1"));
  EXPECT_FALSE(takeOver(AttributeColl(), true, false));
  EXPECT_EQ(events.events().size(), 1u) << "only the topology value is reported as gone";
  EXPECT_TRUE(disk.attributes().isEmpty()) << "both are gone";

  const AttributeColl full = setOf({{RDE_SerialNumber, "S"}, {RDE_DiskUse, "1"}});
  EXPECT_FALSE(takeOver(full, false, true));
  EXPECT_EQ(events.events().size(), 2u) << "only the topology value is reported as new";
  EXPECT_EQ(value(RDE_DiskUse), "1");

  disk.attributes().removeAll();
  EXPECT_TRUE(takeOver(setOf({{RDE_DiskUse, "1"}}), false, true)) << "nothing reported";
  disk.attributes().removeAll();
  EXPECT_FALSE(takeOver(setOf({{RDE_DiskUse, "1"}}), false, false)) << "no filter";
}

TEST_F(AttributeChanges, ARealStateChangeReachesTheStateWithoutAHostOnly) {
  disk.setAttribute(std::make_unique<RealStateAttribute>(RDE_RealState, 1));
  disk.clearChanges();
  AttributeColl fresh;
  fresh.add(std::make_unique<RealStateAttribute>(RDE_RealState, 3));
  EXPECT_FALSE(takeOver(fresh));
  EXPECT_EQ(disk.deviceState().iRealState, 3);
  EXPECT_TRUE(disk.isModifiedAttribute());

  disk.clearChanges();
  disk.setAttribute(std::make_unique<RealStateAttribute>(RDE_RealState, 1), *alpha);
  EXPECT_FALSE(logAttributeChanges(disk, disk.attrs(*alpha), fresh, "P. ", alpha, true, true));
  EXPECT_FALSE(disk.isModifiedAttribute());
  EXPECT_EQ(disk.deviceState().iRealState, 3);
  EXPECT_EQ(disk.attrs(*alpha).elementWithKey("RDE_RealState").valueString(), "3");
}

TEST_F(AttributeChanges, AHostsValuesNameTheHost) {
  disk.setAttribute(text(RDE_Name, "hdisk1"), *alpha);
  EXPECT_FALSE(logAttributeChanges(disk, disk.attrs(*alpha), setOf({{RDE_Name, "hdisk2"}}), "P. ",
                                   alpha, true, true));
  EXPECT_EQ(disk.name("alpha"), "hdisk2");
  const std::string host = " " + resourceText(12139) + " " + resourceText(12140) + " alpha.";
  EXPECT_EQ(events.texts(),
            std::vector<std::string>{"P. " + resourceText(12125) + " " + name(RDE_Name) + " " +
                                     resourceText(12126) + host + " " + resourceText(12127) +
                                     " = hdisk1, " + resourceText(12128) + " = hdisk2."});
  // The texts joined by single blanks read as one sentence: none brings a blank of its own.
  ASSERT_EQ(events.texts().size(), 1u);
  EXPECT_EQ(events.texts().front().find("  "), std::string::npos) << events.texts().front();
  EXPECT_NE(events.texts().front().find(" on host alpha."), std::string::npos);
}

TEST_F(AttributeChanges, AScratchSetLosesItsVanishedValuesAlone) {
  disk.setAttribute(text(RDE_SerialNumber, "S"));
  AttributeColl scratch = disk.attributes();  // copies, as a real-state-only comparison holds
  EXPECT_FALSE(logAttributeChanges(disk, scratch, AttributeColl(), "P. ", nullptr, true, true));
  EXPECT_TRUE(scratch.isEmpty());
  EXPECT_EQ(value(RDE_SerialNumber), "S");
}

}  // namespace
}  // namespace kovra
