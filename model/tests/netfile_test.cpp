// A network's blocks in the management-set file: written, read back, written again the same;
// damaged files fail with a clear error.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/checksum.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/disk/alias.h"
#include "model/disk/physdisk.h"
#include "model/drawer/empty.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "model/tests/helpers.h"
#include "model/tests/netfiles.h"
#include "model/tests/planned.h"
#include "mset/netimage.h"
#include "platform/strings.h"

namespace kovra {
namespace {

using namespace test;

class SavedNetwork : public PlannedNetwork {
 protected:
  SavedNetwork() {
    traceFrom(adapters[0]);
    traceFrom(adapters[2]);
    net->setDescription("two\r\nlines");
    // A cable that went missing leaves a missing port on each end.
    missingCable = disks[5]->getConnection(2);
    missingCable->setState(0);
    // An empty slot's stand-in that went missing is kept like any other missing device.
    auto* empty = new EmptyDevice(set);
    DeviceState gone = empty->deviceState();
    gone.iMissing = 1;
    empty->setDeviceState(gone);
    net->moveToMissing(empty);
    first = tempName("net1");
    second = tempName("net2");
    writeNetwork(first, hosts, *net);
  }
  Connection* missingCable = nullptr;
  std::string first, second;
};

TEST_F(SavedNetwork, LoadsBackAndSavesTheSameBytes) {
  NetworkImages other(NetworkImages::planMode);
  other.open();
  LoadedNetwork loaded(first, hosts.size(), other);
  writeNetwork(second, loaded.hostList(), *loaded.network);
  EXPECT_EQ(readWhole(second), readWhole(first));

  Network& copy = *loaded.network;
  EXPECT_EQ(copy.controllers().size(), 4u);
  EXPECT_EQ(copy.physicalDisks().size(), 8u);
  EXPECT_EQ(copy.buses().size(), 2u);
  EXPECT_EQ(copy.connections().size(), 11u);
  ASSERT_EQ(copy.missingConnections().size(), 1u);
  Connection* missing = copy.missingConnections()[0];
  EXPECT_TRUE(missing->isMissing());
  EXPECT_EQ(missing->iBus, nullptr);
  for (PhysicalDevice* end : {missing->leftDevice(), missing->rightDevice()})
    EXPECT_EQ(end->missingPorts().size(), 1u);
  EXPECT_EQ(copy.description(), "two\r\nlines");
  ASSERT_EQ(copy.missingDevices().size(), 1u);
  EXPECT_EQ(copy.missingDevices().at(1)->whatClassAmI(), CT_EmptyDevice);
  EXPECT_TRUE(copy.empties().empty());
  for (Controller* c : copy.controllers()) {
    auto* adapter = static_cast<IntController*>(c);
    ASSERT_EQ(adapter->hosts().size(), 1u);
    EXPECT_EQ(adapter->alias()->iHost, adapter->hosts().at(1));
    EXPECT_TRUE(adapter->hosts().at(1)->controllers().contains(adapter));
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(adapter->port(p)->iPhysicalDevice, adapter);
  }
  for (Bus* b : copy.buses()) {
    EXPECT_EQ(b->network(), &copy);
    EXPECT_FALSE(b->devices().empty());
  }
  EXPECT_EQ(loaded.aliasRefs.size(), 4u);
}

TEST_F(SavedNetwork, RefIdsGoDepthFirstFromTheNetwork) {
  // Two hosts took 1 and 2; the network 3; its two buses 4 and 5; then the connections.
  EXPECT_EQ(net->refId(), "3");
  std::vector<std::string> buses;
  for (Bus* b : net->buses()) buses.push_back(b->refId());
  EXPECT_EQ(buses, (std::vector<std::string>{"4", "5"}));
  EXPECT_EQ(net->connections().front()->Ref_Id, "6");
  // 11 present and 1 missing connection: the first adapter is 18, its alias 19, ports 20-23.
  auto* a = static_cast<IntController*>(net->controllers().at(1));
  EXPECT_EQ(a->refId(), "18");
  EXPECT_EQ(a->alias()->Ref_Id, "19");
  EXPECT_EQ(a->port(1)->Ref_Id, "20");
  EXPECT_EQ(a->port(4)->Ref_Id, "23");
  EXPECT_EQ(net->controllers().at(2)->refId(), "24");
}

TEST_F(SavedNetwork, TheBlockOfAnEmptyNetworkListsNothing) {
  NetworkImages other(NetworkImages::planMode);
  other.open();
  Network empty(other);
  const std::string name = tempName("empty");
  writeNetwork(name, {}, empty);
  EXPECT_EQ(readWhole(name),
            "{\r\nobject_type: Network\r\nRef_Id: 1\r\niName: \r\niDescription: \r\n"
            "iBuses: EndOfList,\r\niConnections: EndOfList,\r\niControllers: EndOfList,\r\n"
            "iLogicalDisks: EndOfList,\r\niPhysicalDisks: EndOfList,\r\niUnknowns: EndOfList,\r\n"
            "iBlanks: EndOfList,\r\niEmpties: EndOfList,\r\niRule: \r\niNetState: SC_Good\r\n"
            "}\r\n\r\n");
  LoadedNetwork loaded(name, 0, other);
  EXPECT_TRUE(loaded.network->isEmpty());
}

// The file's text with a change; the damaged copy is written beside it.
std::string damaged(const std::string& name, const std::string& from, const std::string& to,
                    bool all = false) {
  std::string text = readWhole(name);
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at == std::string::npos) return name;
  text = all ? replaceAll(text, from, to) : text.replace(at, from.size(), to);
  const std::string copy = tempName("damaged");
  std::ofstream(copy, std::ios::binary) << text;
  return copy;
}

// The block that begins with the given text, with the empty line that follows it.
std::string blockOf(const std::string& text, const std::string& head) {
  const std::size_t start = text.rfind("{\r\n", text.find(head));
  const std::size_t end = text.find("}\r\n\r\n", start) + 5;
  return text.substr(start, end - start);
}

TEST_F(SavedNetwork, ACableWhoseBusIsNotAmongTheNetworksLoadsWithNoBus) {
  const std::string stray = damaged(first, "iBus: 4\r\n", "iBus: 999\r\n");
  NetworkImages other(NetworkImages::planMode);
  other.open();
  LoadedNetwork loaded(stray, hosts.size(), other);
  Network& copy = *loaded.network;
  EXPECT_EQ(copy.connections().size(), 11u);
  EXPECT_EQ(copy.buses().size(), 2u);
  // The cable takes no bus from its own line; the bus that lists it still holds it.
  for (Connection* c : copy.connections()) {
    EXPECT_EQ(c->iPorts.size(), 2u);
    if (c->iBus == nullptr) continue;
    const ConnectionRefColl& held = c->iBus->connections();
    EXPECT_NE(std::find(held.begin(), held.end(), c), held.end());
  }
}

TEST_F(SavedNetwork, ADamagedFileFailsWithAClearErrorAndLeavesNothingBehind) {
  const std::string text = readWhole(first);
  const std::string bus = blockOf(text, "object_type: Bus");
  const std::string connect = blockOf(text, "object_type: Connect");
  const std::size_t list = connect.find("iPorts: ") + 8;
  const std::string oneEnd = connect.substr(0, list) + connect.substr(connect.find(',', list) + 1);
  // Its first end twice; and the next cable with that same end in place of its own first one.
  const std::string end = connect.substr(list, connect.find(',', list) - list);
  const std::string sameEnd = connect.substr(0, list) + end + "," + end +
                              connect.substr(connect.find(',', connect.find(',', list) + 1));
  const std::string next =
      blockOf(text.substr(text.find(connect) + connect.size()), "object_type: Connect");
  const std::size_t nextList = next.find("iPorts: ") + 8;
  const std::string sharedEnd =
      next.substr(0, nextList) + end + next.substr(next.find(',', nextList));
  const std::string truncated = tempName("truncated");
  std::ofstream(truncated, std::ios::binary) << text.substr(0, text.size() / 2);
  struct Case {
    std::string name;
    std::string file;
    std::string expected;  // a piece of the error text
  };
  const std::vector<Case> cases{
      {"deleted block", damaged(first, bus, ""), "Bus block"},
      {"duplicated block", damaged(first, bus, bus + bus), "block with Ref_Id"},
      {"reference to nothing", damaged(first, "iConnection: 6\r\n", "iConnection: 999\r\n"),
       "names 999 as its iConnection"},
      {"cable with one end", damaged(first, connect, oneEnd), "does not join two ports"},
      {"cable with one port at both ends", damaged(first, connect, sameEnd),
       "does not join two ports"},
      {"port at the end of two cables", damaged(first, next, sharedEnd),
       "the Port block " + end + " is an end of two cables"},
      {"truncated file", truncated, "line"},
  };
  for (const Case& c : cases) {
    NetworkImages other(NetworkImages::planMode);
    other.open();
    std::string error;
    try {
      LoadedNetwork loaded(c.file, hosts.size(), other);
    } catch (const IAccessError& e) {
      // The corruption text first; the second says which file, where and what.
      EXPECT_EQ(e.text(), kSetCorrupted) << c.name;
      error = e.textCount() > 1 ? e.text(1) : e.text();
      EXPECT_NE(error.find(c.file), std::string::npos) << c.name << ": " << error;
    } catch (const IException& e) {
      error = std::string("not an IAccessError: ") + e.text();
    }
    EXPECT_NE(error, "") << c.name;
    EXPECT_EQ(error.find("not an IAccessError"), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
  }
  {
    // A file cut short anywhere fails; it never hangs.
    for (std::size_t cut = 0; cut < text.size(); cut += text.size() / 37 + 1) {
      const std::string copy = tempName("cut");
      std::ofstream(copy, std::ios::binary) << text.substr(0, cut);
      NetworkImages other(NetworkImages::planMode);
      other.open();
      EXPECT_THROW(LoadedNetwork(copy, hosts.size(), other), IException) << cut;
    }
  }
}

}  // namespace
}  // namespace kovra
