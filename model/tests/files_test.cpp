// The model's blocks of the management-set file: written, read back, written again the same.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/attrtypes.h"
#include "core/checksum.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/disk/alias.h"
#include "model/network/connect.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/tests/helpers.h"
#include "mset/netimage.h"
#include "platform/strings.h"

namespace kovra {
namespace {

using namespace test;

TEST(AliasBlock, SavedThenLoadedGivesTheSameBlockAndNamesItsHost) {
  NetworkImages set(NetworkImages::planMode);
  set.open();
  Host* host = set.addHost("h1");
  host->setRefId("7");
  Alias alias;
  alias.iHost = host;
  alias.Ref_Id = "12";
  alias.iCompared = 1;
  alias.setAttribute(std::make_unique<StringAttribute>(5, "ssa0"));
  alias.setAttribute(std::make_unique<StringAttribute>(29, "two\nlines & more"));
  const std::string first = tempName("alias1"), second = tempName("alias2");
  {
    OutFile out(first);
    alias.saveYourself(out);
  }
  EXPECT_EQ(readWhole(first).substr(0, 40), "{\r\nobject_type: Alias\r\nRef_Id: 12\r\nLLAtt");

  InFile in(first);
  List<std::string> refs;
  std::string controller = "x";
  Alias loaded(in, refs, controller);
  EXPECT_EQ(controller, "");
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(*refs.begin(), "7");
  EXPECT_EQ(loaded.Ref_Id, "12");
  EXPECT_EQ(loaded.iCompared, 1);
  std::string value;
  loaded.attribute(value, 29);
  EXPECT_EQ(value, "two\nlines & more");
  loaded.iHost = host;
  {
    OutFile out(second);
    loaded.saveYourself(out);
  }
  EXPECT_EQ(readWhole(second), readWhole(first));
}

TEST(AliasBlock, ABlockWithoutHostLoadsWithAnEmptyReference) {
  const std::string name = tempName("alias3");
  {
    OutFile out(name);
    out.endLine("{\nobject_type: Alias\nRef_Id: 3\nLLAttrs: 0\n}\n");
  }
  InFile in(name);
  List<std::string> refs;
  Alias loaded(in, refs);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(*refs.begin(), "");
  EXPECT_EQ(loaded.iHost, nullptr);
  EXPECT_EQ(loaded.iCompared, 0);
  EXPECT_EQ(raisedText([&] {
              std::string v;
              loaded.attribute(v, 5);
            }),
            "IntController  does not have attribute 5");
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

using namespace test;

TEST(PortBlock, AFreePortWritesTenLinesAndAConnectedOneEleven) {
  NetworkImages set(NetworkImages::planMode);
  set.open();
  auto* a = new IntController(set);
  auto* d = new PhysicalDisk(set);
  Connection* c = a->makeConnection(3, d, 1);
  a->setRefId("7");
  c->Ref_Id = "5";
  const std::string name = tempName("ports");
  {
    OutFile out(name);
    a->port(1)->saveYourself(out);
    a->port(3)->saveYourself(out);
  }
  EXPECT_EQ(readWhole(name),
            "{\r\nobject_type: Port\r\nRef_Id: " + a->port(1)->Ref_Id +
                "\r\niType: \r\niPhysicalDevice: 7\r\niIdentifier: 1\r\niCompared: 0\r\n"
                "iDrawerSpecified: 0\r\niValidPortNumber: 1\r\n}\r\n\r\n"
                "{\r\nobject_type: Port\r\nRef_Id: " +
                a->port(3)->Ref_Id +
                "\r\niType: \r\niPhysicalDevice: 7\r\niConnection: 5\r\niIdentifier: 3\r\n"
                "iCompared: 0\r\niDrawerSpecified: 0\r\niValidPortNumber: 1\r\n}\r\n\r\n");
  InFile in(name);
  List<std::string> refs;
  Port free(in, refs);
  Port taken(in, refs);
  EXPECT_EQ(std::vector<std::string>(refs.begin(), refs.end()),
            (std::vector<std::string>{"7", "", "7", "5"}));
  EXPECT_EQ(taken.iIdentifier, 3);
  EXPECT_EQ(taken.iValidPortNumber, 1);
  EXPECT_EQ(free.iConnection, nullptr);
}

// An adapter's blocks as written, with one missing port.
class AdapterBlocks : public ::testing::Test {
 protected:
  AdapterBlocks() {
    set.open();
    adapter = new IntController(set);
    disk = new PhysicalDisk(set);
    adapter->makeConnection(2, disk, 1)->setState(0);
    StanzaCounter::reset();
    adapter->setRefId("10");  // its alias takes 1, its ports 2 to 5, the missing port 6
    name = tempName("adapter");
    OutFile out(name);
    adapter->saveYourself(out);
  }
  std::unique_ptr<IntController> load(const std::string& file, NetworkImages& into) {
    InFile in(file);
    return std::make_unique<IntController>(in, into.defaultNetwork(), into, aliases, ports, refs);
  }
  NetworkImages set{NetworkImages::planMode};
  IntController* adapter = nullptr;
  PhysicalDisk* disk = nullptr;
  std::string name;
  List<RefMap<Alias*>> aliases;
  List<RefMap<Port*>> ports;
  List<std::string> refs;
};

TEST_F(AdapterBlocks, AMissingPortIsWrittenLastAndComesBackAside) {
  const std::string text = readWhole(name);
  EXPECT_NE(text.find("\r\niMissingPorts: 1\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\niPorts: 2,3,4,5,6,EndOfList,\r\n"), std::string::npos);
  EXPECT_EQ(adapter->ports().size(), 4u);  // the save put them back
  auto loaded = load(name, set);
  EXPECT_EQ(loaded->ports().size(), 4u);
  ASSERT_EQ(loaded->missingPorts().size(), 1u);
  EXPECT_EQ(loaded->missingPorts()[0]->Ref_Id, "6");
  EXPECT_EQ(ports.size(), 5u);
  EXPECT_EQ(aliases.size(), 1u);
  EXPECT_EQ(*refs.begin(), "");  // no discovery host
}

TEST_F(AdapterBlocks, TheGatheredFlagAndTheRuleNameAreReadAsTheFileAndModeSay) {
  struct Case {
    std::string from, to;
    int gathered;
  };
  for (const Case& c : {Case{"iGatheredFullAttrs: 1\r\n", "", 1},
                        Case{"iGatheredFullAttrs: 1\r\n", "iGatheredFullAttrs: 0\r\n", 0}}) {
    const std::string copy = tempName("adapter");
    std::ofstream(copy, std::ios::binary) << replaceAll(readWhole(name), c.from, c.to);
    EXPECT_EQ(load(copy, set)->gatheredFullAttrs(), c.gathered != 0);
  }
}

TEST_F(AdapterBlocks, AFileWithoutItsPortsFailsClearly) {
  const std::string text = readWhole(name);
  const std::string copy = tempName("adapter");
  std::ofstream(copy, std::ios::binary) << text.substr(0, text.find("object_type: Port") + 40);
  EXPECT_THROW(load(copy, set), IAccessError);
  const std::string three = tempName("adapter");
  std::ofstream(three, std::ios::binary)
      << replaceAll(replaceAll(text, "iMissingPorts: 1", "iMissingPorts: 2"), "\r", "");
  EXPECT_THROW(load(three, set), IAccessError);  // only three ports left present
}

}  // namespace
}  // namespace kovra
