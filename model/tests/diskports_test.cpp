// Ports and connections of physical disks and unknown devices: free ports, cables, the ports set
// aside while a cable is missing, drawer flags and discovery's temporary connections.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/tests/disktest.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"

namespace kovra {
namespace {

using disktest::kAssert;
using disktest::raisedText;

const std::string kPortCheck = kAssert + "!(n == 0 || n > iPorts.numberOfElements())";

// Devices of a live set, outside every network, and the cables made between them (which no
// network owns, so the test lets them go).
class LiveDevices : public ::testing::Test {
 protected:
  ~LiveDevices() override {
    for (Connection* c : cables) {
      for (Port* p : std::vector<Port*>(c->iPorts)) c->removePort(p);
      delete c;
    }
  }
  Connection* cable(PhysicalDevice& a, int pa, PhysicalDevice& b, int pb) {
    cables.push_back(a.makeConnection(pa, &b, pb));
    return cables.back();
  }
  NetworkImages set{NetworkImages::liveMode};
  PhysicalDisk disk{ResourceId(1, 7, 0, "D1"), set};
  PhysicalDisk other{ResourceId(1, 7, 0, "D2"), set};
  UnknownDevice unknown{ResourceId(1, 9, 0, "U1")};
  std::vector<Connection*> cables;
};

TEST_F(LiveDevices, FreePortsWithAndWithoutResilientCables) {
  cable(disk, 1, other, 1)->iResiliency = 1;
  EXPECT_EQ(disk.availablePorts(true), (PortNumberList{1, 2}));
  EXPECT_EQ(disk.availablePorts(false), (PortNumberList{2}));

  EXPECT_EQ(unknown.availablePorts(3, false), (PortNumberList{4}));
  Connection* c = cable(unknown, 4, other, 2);
  EXPECT_EQ(unknown.availablePorts(3, false), (PortNumberList{}));
  EXPECT_EQ(unknown.availablePorts(3, true), (PortNumberList{}));
  c->iResiliency = 1;
  EXPECT_EQ(unknown.availablePorts(3, true), (PortNumberList{4}));
}

TEST_F(LiveDevices, PartnerPortChecks) {
  for (int bad : {0, 5}) {
    EXPECT_EQ(raisedText([&] { disk.availablePorts(bad, false); }), kAssert + "false");
    EXPECT_EQ(raisedText([&] { unknown.availablePorts(bad, false); }), kAssert + "false");
  }
  EXPECT_EQ(raisedText([&] { disk.availablePorts(3, false); }), kPortCheck)
      << "a disk has no port 4";
  EXPECT_EQ(disk.availablePortsFor(&disk, 1, false), (PortNumberList{2}));
  EXPECT_EQ(disk.availablePortsFor(&other, 1, false), (PortNumberList{1, 2}));
}

TEST_F(LiveDevices, PortNumberChecksOfEveryLookup) {
  const std::vector<std::pair<std::function<void()>, std::string>> cases{
      {[&] { disk.port(0); }, kPortCheck},
      {[&] { disk.port(3); }, kPortCheck},
      {[&] { disk.portIsConnected(3); }, kAssert + "!(p == 0 || p > iPorts.numberOfElements())"},
      {[&] { disk.deviceConnectedToPort(0); },
       kAssert + "!(p == 0 || p > iPorts.numberOfElements())"},
      {[&] { disk.getConnection(3); },
       kAssert + "!(portNumber > iPorts.numberOfElements() || portNumber == 0)"},
      {[&] { disk.portIsConnectable(0, *other.port(1)); },
       kAssert + "!(toPortNum == 0 || toPortNum > iPorts.numberOfElements())"},
      {[&] { unknown.port(5); }, kPortCheck},
  };
  for (const auto& [call, text] : cases) EXPECT_EQ(raisedText(call), text);
  EXPECT_EQ(unknown.port(3)->iIdentifier, 3);
  EXPECT_EQ(disk.deviceConnectedToPort(1), nullptr);
  EXPECT_EQ(unknown.deviceConnectedToPort(4), nullptr);
}

TEST_F(LiveDevices, ACableJoinsThisDeviceLeftAndTheOtherRight) {
  cable(other, 2, unknown, 1);
  EXPECT_EQ(raisedText([&] { disk.makeConnection(1, &other, 2); }),
            kAssert + "!otherDevice->portIsConnected( otherPortNum)");
  EXPECT_FALSE(disk.portIsConnected(1)) << "nothing made";
  Connection* c = cable(disk, 1, other, 1);
  EXPECT_EQ(c->leftDevice(), &disk);
  EXPECT_EQ(c->rightDevice(), &other);
  EXPECT_EQ(disk.getConnection(1), c);
  EXPECT_EQ(other.getConnection(1), c);
  EXPECT_EQ(c->network(), nullptr) << "in live mode the cable waits for the merge";
  EXPECT_TRUE(c->isNew());
  EXPECT_FALSE(disk.portIsConnectable(2, *other.port(2)));
  EXPECT_TRUE(disk.portIsConnectable(2, *unknown.port(2)));
}

TEST_F(LiveDevices, ACableBetweenTwoPortsOfOneDiskIsListedTwice) {
  Connection* c = cable(disk, 1, disk, 2);
  EXPECT_EQ(disk.deviceConnectedToPort(1), &disk);
  EXPECT_EQ(disk.deviceConnectedToPort(2), &disk);
  EXPECT_EQ(disk.getAllOtherConnections(nullptr), (ConnectionRefColl{c, c}));
}

TEST_F(LiveDevices, OtherConnectionsSkipTheExceptionAndMarkedOnes) {
  Connection* c = cable(disk, 1, other, 1);
  Connection* d = cable(disk, 2, unknown, 1);
  Connection* e = cable(unknown, 2, other, 2);
  disk.addMissingPort(2);  // d's port is set aside
  Connection* f = cable(disk, 2, unknown, 3);
  EXPECT_EQ(disk.getAllOtherConnections(c), (ConnectionRefColl{f, d}));
  f->setMark();
  EXPECT_EQ(disk.getAllOtherUnmarkedConnections(c), (ConnectionRefColl{d}));
  EXPECT_EQ(unknown.getAllOtherConnections(nullptr), (ConnectionRefColl{d, e, f}));
}

TEST_F(LiveDevices, MissingPortIsSetAsideAndComesBack) {
  Connection* c = cable(disk, 1, other, 1);
  disk.setDrawerSpecified(1);
  disk.port(1)->iValidPortNumber = 1;
  Port* old = disk.port(1);
  disk.addMissingPort(1);
  EXPECT_FALSE(disk.portIsConnected(1));
  EXPECT_EQ(disk.availablePorts(false), (PortNumberList{1, 2}));
  EXPECT_EQ(disk.port(1)->iDrawerSpecified, 1) << "the placeholder keeps the flags";
  EXPECT_EQ(disk.port(1)->iValidPortNumber, 1);
  EXPECT_TRUE(disk.hasDrawerSpecifiedPorts());
  EXPECT_EQ(disk.getMissingPortConnection(1), c);
  Port stranger(&disk, "", 2);
  disk.restoreMissingPort(stranger);
  EXPECT_EQ(disk.missingPorts().size(), 1u) << "a port not set aside changes nothing";
  disk.restoreMissingPort(*old);
  EXPECT_EQ(disk.port(1), old);
  EXPECT_EQ(disk.getConnection(1), c);
  EXPECT_TRUE(disk.missingPorts().empty());
}

TEST_F(LiveDevices, MissingPortWhosePlaceIsTakenStaysSetAsideWithItsCable) {
  Connection* c = cable(disk, 1, other, 1);
  Port* old = disk.port(1);
  disk.addMissingPort(1);
  Connection* fresh = cable(disk, 1, other, 2);
  disk.restoreMissingPort(*old);
  EXPECT_EQ(disk.getConnection(1), fresh);
  EXPECT_EQ(disk.missingPorts(), PortSequence{old}) << "still the disk's, so never lost";
  EXPECT_EQ(disk.getMissingPortConnection(1), c);
  EXPECT_EQ(c->iPorts[0], old);
}

TEST_F(LiveDevices, DrawerFlagsAndValidPortNumbers) {
  EXPECT_FALSE(unknown.hasDrawerSpecifiedPorts());
  EXPECT_FALSE(unknown.hasValidPortNumbers());
  EXPECT_EQ(&unknown.setDrawerSpecified(1), &unknown);
  EXPECT_TRUE(unknown.hasDrawerSpecifiedPorts());
  unknown.port(3)->iValidPortNumber = 1;
  EXPECT_TRUE(unknown.hasValidPortNumbers());
}

TEST_F(LiveDevices, TemporaryConnectionsFormATableByPort) {
  EXPECT_EQ(&unknown.makeTempConnection(3, &disk, 2), &unknown);
  unknown.makeTempConnection(1, &other, 1);
  unknown.makeTempConnection(2, &other, 2);  // the same device at another port is a cable too
  const std::vector<Port*>& table = unknown.tempConnections();
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0]->iPhysicalDevice, &other);
  EXPECT_EQ(table[0]->iIdentifier, 1);
  EXPECT_EQ(table[1]->iIdentifier, 2);
  EXPECT_EQ(table[2]->iPhysicalDevice, &disk);
  EXPECT_EQ(table[3], nullptr);
  EXPECT_FALSE(unknown.portIsConnected(1)) << "no cable is made";
  const std::string refused =
      kAssert + "!this->connectionExists(thisPortNum, otherDevice, otherPortNum)";
  EXPECT_EQ(raisedText([&] { unknown.makeTempConnection(4, &disk, 2); }), refused);
  EXPECT_EQ(raisedText([&] { unknown.makeTempConnection(1, &disk, 1); }), refused);
  EXPECT_EQ(raisedText([&] { unknown.makeTempConnection(5, &disk, 1); }), kPortCheck);
  EXPECT_TRUE(unknown.connectionExists(4, &other, 2));
  EXPECT_FALSE(unknown.connectionExists(4, &other, 3));
}

TEST(PlannedCable, JoinsThePlannedNetwork) {
  NetworkImages set(NetworkImages::planMode);
  set.open();
  auto* disk = new PhysicalDisk(set);
  auto* other = new PhysicalDisk(set);
  Connection* c = disk->makeConnection(2, other, 1);
  EXPECT_EQ(c->network(), set.defaultNetwork());
  EXPECT_EQ(set.defaultNetwork()->connections(), ConnectionRefColl{c});
}

}  // namespace
}  // namespace kovra
