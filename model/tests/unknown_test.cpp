// Unknown devices: construction, the rule queries they refuse, their state, and their block of
// the management-set file.
#include "model/disk/unknown.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/attrtypes.h"
#include "core/buildinfo.h"
#include "core/checksum.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "model/drawer/slot.h"
#include "model/tests/disktest.h"
#include "mset/netimage.h"

namespace kovra {
namespace {

using disktest::kAssert;
using disktest::raisedText;

using test::readWhole;
using test::tempName;

std::string contents(const std::string& fileName) { return readWhole(fileName); }

class UnknownFile : public ::testing::Test {
 protected:
  UnknownFile() { set.open(); }

  // Numbers the device as a save does and writes it; answers the file's name.
  std::string save(UnknownDevice& device) {
    StanzaCounter::reset();
    device.setRefId(std::to_string(StanzaCounter::next()));
    const std::string name = tempName("save");
    OutFile out(name);
    device.saveYourself(out);
    return name;
  }
  std::unique_ptr<UnknownDevice> load(const std::string& name) {
    InFile in(name);
    return std::make_unique<UnknownDevice>(in, set.defaultNetwork(), set, portRefs);
  }

  NetworkImages set{NetworkImages::liveMode};
  List<RefMap<Port*>> portRefs;
};

TEST(UnknownDevice, NewDeviceHasFourFreePortsAndNoName) {
  UnknownDevice device(ResourceId(1, 9, 0, "U1"));
  ASSERT_EQ(device.numberOfPorts(), 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(device.port(i)->iIdentifier, i);
    EXPECT_EQ(device.port(i)->iType, "");
  }
  EXPECT_EQ(device.whatClassAmI(), CT_UnknownDevice);
  EXPECT_EQ(device.uniqueId(), "");
  EXPECT_EQ(device.network(), nullptr);
  EXPECT_EQ(device.isMarked(), 0);
  EXPECT_TRUE(device.inSync());
  EXPECT_TRUE(device.isNew());
  EXPECT_EQ(raisedText([&] { device.discoverHost(); }), kAssert + "( NULL != iDiscoverHost )");
}

TEST(UnknownDevice, EveryRuleQueryFails) {
  UnknownDevice device(ResourceId(1, 9, 0, "U1"));
  const std::vector<std::pair<std::function<void()>, std::string>> cases{
      {[&] { device.ruleName(); }, "UnknownDevice::ruleName    not implemented"},
      {[&] { device.ruleClass(); }, "UnknownDevice::ruleClass    not implemented"},
      {[&] { device.parmCompare("RDE_VPD", "x"); },
       "UnknownDevice::parmCompare    not implemented"},
      {[&] { device.validate(true); }, "UnknownDevice::parmCompare    not implemented"},
      {[&] { device.ruleNameAliases(); }, "UnknownDevice::parmCompare    not implemented"},
      {[&] { device.type(); }, "Disk  does not have a type set (iRule == NULL)"},
      {[&] { device.typeName(); }, "Disk  does not have a type set (iRule == NULL)"},
      {[&] { device.setType("x"); }, "UNKNOWN Rules are not implemented"},
  };
  for (const auto& [query, text] : cases) EXPECT_EQ(raisedText(query), text);
  EXPECT_THROW(device.ruleName(), IInvalidRequest);
}

TEST(UnknownDevice, AnswersNoNamesAndKeepsOneSet) {
  NetworkImages set(NetworkImages::planMode);
  Host host("alpha", set);
  UnknownDevice device(ResourceId(1, 9, 0, "U1"));
  device.setSerialNumber("S1");
  device.setAttribute(std::make_unique<StringAttribute>(RDE_Name, "n"), host);
  EXPECT_TRUE(device.attributes().containsElementWithKey("RDE_SerialNumber"));
  EXPECT_EQ(&device.attrs(host), &device.attributes());
  EXPECT_EQ(device.serialNumber(), "");
  EXPECT_EQ(device.VPD(), "");
  EXPECT_EQ(device.name("alpha"), "");
  EXPECT_EQ(device.dbState("alpha"), "");
  EXPECT_EQ(device.displayName(), "");
  EXPECT_EQ(device.runDiagnostics(), "");
  device.setGatheredFullAttrs(false);
  EXPECT_TRUE(device.gatheredFullAttrs());
  EXPECT_FALSE(device.topologyAttrs("RDE_VPD"));
  EXPECT_TRUE(device.aliasHosts().empty());
}

TEST(UnknownDevice, UpdateStateStoresTheRealState) {
  UnknownDevice device(ResourceId(1, 9, 0, "U1"));
  device.updateState(CE_AttributeChanged, 3);
  const Attribute& state = device.attributes().elementWithKey("RDE_RealState");
  EXPECT_EQ(state.valueString(), "3");
  EXPECT_TRUE(device.isModifiedAttribute());
}

TEST(UnknownDevice, SetRefIdNumbersThePortsThenTheMissingPort) {
  UnknownDevice device(ResourceId(1, 9, 0, "U1"));
  device.addMissingPort(2);
  StanzaCounter::reset();
  device.setRefId(std::to_string(StanzaCounter::next()));
  EXPECT_EQ(device.refId(), "1");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(device.port(i)->Ref_Id, std::to_string(i + 1));
  EXPECT_EQ(device.missingPorts()[0]->Ref_Id, "6");
}

TEST_F(UnknownFile, SavedAndLoadedBackTheBlockIsTheSame) {
  UnknownDevice device(ResourceId(1, 9, 2, std::string("\x01\xfe", 2)));
  device.setUniqueId("odd\nname & more");
  device.setSerialNumber("SN7");
  device.updateState(CE_AttributeChanged, 1);
  device.setMark();
  device.port(3)->iValidPortNumber = 1;
  device.addMissingPort(3);
  const std::string first = save(device);
  EXPECT_EQ(device.ports().size(), 4u) << "the missing port is taken off again";

  const std::string text = contents(first);
  EXPECT_NE(text.find("iMissingPorts: 1\r\n"), std::string::npos);
  EXPECT_NE(text.find("iPorts: 2,3,4,5,6,EndOfList,\r\n"), std::string::npos);
  EXPECT_NE(text.find("iParsed: 1\r\n"), std::string::npos);
  EXPECT_NE(text.find("iUniqueId: odd&#10;name &#38; more\r\n"), std::string::npos);
  EXPECT_EQ(text.find("iSlot"), std::string::npos);

  auto loaded = load(first);
  EXPECT_EQ(loaded->ports().size(), 4u);
  ASSERT_EQ(loaded->missingPorts().size(), 1u);
  EXPECT_EQ(loaded->missingPorts()[0]->iIdentifier, 3);
  EXPECT_EQ(loaded->uniqueId(), "odd\nname & more");
  EXPECT_EQ(loaded->resourceId(), device.resourceId());
  EXPECT_EQ(loaded->network(), set.defaultNetwork());
  EXPECT_EQ(loaded->isMarked(), 1);
  EXPECT_EQ(loaded->slot(), nullptr);
  EXPECT_EQ(portRefs.size(), 5u);
  EXPECT_EQ(contents(save(*loaded)), text);
}

TEST_F(UnknownFile, AFileThatDoesNotHoldTheListedPortsFailsTheLoad) {
  UnknownDevice device(ResourceId(1, 9, 0, "U1"));
  const std::string text = contents(save(device));

  const std::string cut = tempName("cut");
  std::ofstream(cut, std::ios::binary) << text.substr(0, text.rfind("{"));
  EXPECT_THROW(load(cut), IAccessError);

  const std::string stranger = tempName("stranger");
  std::string renumbered = text;
  renumbered.replace(renumbered.rfind("Ref_Id: 5"), 9, "Ref_Id: 9");
  std::ofstream(stranger, std::ios::binary) << renumbered;
  try {
    load(stranger);
    ADD_FAILURE() << "loaded";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(), kSetCorrupted);
    EXPECT_NE(e.text(1).find("the Port block with Ref_Id 9 follows UnknownDevice 1"),
              std::string::npos)
        << e.text(1);
    EXPECT_NE(e.text(1).find(stranger), std::string::npos);
  }

  const std::string tooMany = tempName("many");
  std::string counted = text;
  counted.replace(counted.find("iMissingPorts: 0"), 16, "iMissingPorts: 7");
  std::ofstream(tooMany, std::ios::binary) << counted;
  EXPECT_THROW(load(tooMany), IAccessError);
  EXPECT_TRUE(portRefs.isEmpty()) << "nothing of a failed load is handed to the loader";
}

TEST_F(UnknownFile, TheDeviceGoesBackIntoItsSlot) {
  auto* drawer = new DumbDrawer(set);
  Slot* slot = drawer->slot(3);
  UnknownDevice device(ResourceId(1, 9, 0, "U1"));
  device.setSlot(slot);
  slot->setDevice(&device);
  const std::string name = save(device);
  slot->Ref_Id = "77";
  EXPECT_NE(contents(name).find("iSlot: \r\n"), std::string::npos) << "numbered after the save";

  std::string text = contents(name);
  text.replace(text.find("iSlot: "), 7, "iSlot: 77");
  const std::string placed = tempName("placed");
  std::ofstream(placed, std::ios::binary) << text;
  slot->setDevice(nullptr);
  device.setSlot(nullptr);
  auto loaded = load(placed);
  EXPECT_EQ(loaded->slot(), slot);
  EXPECT_EQ(slot->iPhysicalDevice, loaded.get());

  text.replace(text.find("iSlot: 77"), 9, "iSlot: 78");
  const std::string nowhere = tempName("nowhere");
  std::ofstream(nowhere, std::ios::binary) << text;
  EXPECT_THROW(load(nowhere), IAccessError) << "a slot reference that names no slot";
  loaded.reset();
  EXPECT_EQ(slot->iPhysicalDevice, nullptr) << "a destroyed device leaves its slot";
}

}  // namespace
}  // namespace kovra
