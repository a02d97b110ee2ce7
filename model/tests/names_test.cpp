// Network names and recorded identities, fresh unique ids, host buses, and the report lines and
// blocks of adapters, cables and buses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/attrtypes.h"
#include "core/eventlog.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/network/hostbus.h"
#include "model/host/intcont.h"
#include "model/network/netid.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/tests/helpers.h"
#include "model/tests/planned.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using namespace test;

TEST_F(PlannedNetwork, ANetworkMayChangeTheLetterCaseOfItsOwnName) {
  net->setName("Main");
  EXPECT_EQ(set.network("Main"), net);
  net->setName("MAIN");
  EXPECT_EQ(net->name(), "MAIN");
  EXPECT_EQ(set.network("MAIN"), net);
}

TEST_F(PlannedNetwork, ARecordedIdentityIsRecognisedByNameOrByAdapters) {
  net->setName("Main");
  const NetworkID recorded(*net);
  EXPECT_EQ(recorded.iAdapterKeys.size(), 4u);
  EXPECT_EQ(recorded.iStateText, net->state().detailText());
  // Discovery's adapters (made in a live set: they join no network on their own).
  NetworkImages found(NetworkImages::liveMode);
  Network rebuilt(set);
  // A rebuilt network holding one, then all of the recorded adapters (by key).
  EXPECT_TRUE(rebuilt.isUnrecorded({recorded}));  // no adapters, another name
  EXPECT_TRUE(rebuilt.isUnrecorded({}));
  rebuilt.setDescription("");
  ResourceId sameKey(adapters[1]->resourceId());
  sameKey.MinorType = 9;  // the minor type is no part of the key
  auto* twin = new IntController(sameKey, found);
  rebuilt.addController(twin);
  EXPECT_TRUE(recorded.adaptersContain(rebuilt));
  EXPECT_FALSE(recorded.adaptersWithin(rebuilt));
  EXPECT_FALSE(recorded.sameAdapters(rebuilt));
  EXPECT_FALSE(rebuilt.isUnrecorded({recorded}));
  // All four: the same adapters.
  for (int i : {0, 2, 3})
    rebuilt.addController(new IntController(adapters[i]->resourceIdRef(), found));
  EXPECT_TRUE(recorded.sameAdapters(rebuilt));
  EXPECT_TRUE(recorded.adaptersWithin(rebuilt));
}

TEST_F(PlannedNetwork, ANameAloneMakesANetworkRecorded) {
  net->setName("Main");
  const NetworkID recorded(*net);
  Network other(set);
  EXPECT_TRUE(other.isUnrecorded({recorded}));
  net->setName("Other");
  // Another network's name in any letter case is taken.
  EXPECT_EQ(raisedText([&] { other.setName("OTHER"); }),
            kAssert + "strcmpi(network->name(), name)");
  EXPECT_EQ(other.name(), "");
  other.setName("Main");
  EXPECT_FALSE(other.isUnrecorded({recorded}));
}

TEST_F(PlannedNetwork, FreshUniqueIdsKeepEveryMemberFindable) {
  const std::string oldId = adapters[0]->uniqueId();
  const ResourceId oldKey = disks[0]->resourceId();
  net->setUniqueId();
  EXPECT_NE(adapters[0]->uniqueId(), oldId);
  EXPECT_NE(disks[0]->resourceId(), oldKey);
  for (IntController* a : adapters) EXPECT_EQ(net->controllers().find(a->resourceId()), a);
  for (PhysicalDisk* d : disks) EXPECT_EQ(net->physicalDisks().find(d->resourceId()), d);
  // The hosts still let their adapters go.
  EXPECT_TRUE(hosts[0]->detachController(adapters[0]));
}

TEST(HostBusRules, AHostBusHasNoRuleAndKeepsItsRealStateAsAnAttribute) {
  HostBus bus(ResourceId(1, 5, 2, "HB"));
  EXPECT_EQ(raisedText([&] { bus.ruleClass(); }), "HostBus::ruleClass    not implemented");
  EXPECT_EQ(raisedText([&] { bus.ruleName(); }), "HostBus::ruleName    not implemented");
  EXPECT_EQ(raisedText([&] { bus.parmCompare("a", "b"); }),
            "HostBus::parmCompare    not implemented");
  EXPECT_THROW(bus.validate(true), IInvalidRequest);
  EXPECT_THROW(bus.ruleNameAliases(), IInvalidRequest);
  EXPECT_EQ(raisedText([&] { bus.getAttribute(10); }), "HostBus does not have attribute 10");
  EXPECT_TRUE(bus.updateState(CE_New, 3) || true);
  EXPECT_EQ(bus.getAttribute(10), RealStateAttribute(10, 3).valueString());
  bus.setType("Host bus");
  EXPECT_EQ(bus.type(), "Host bus");
  EXPECT_EQ(bus.displayName(), "");
  EXPECT_TRUE(bus.gatheredFullAttrs());
  EXPECT_EQ(raisedText([&] { bus.discoverHost(); }), kAssert + "( NULL != iDiscoverHost )");
  struct Case {
    std::uint32_t errorId;
    int minorType;
    bool link;
  };
  for (const Case& c : {Case{8, 2, true}, Case{8, 1, false}, Case{7, 2, false}}) {
    HostBus probe(ResourceId(1, 5, c.minorType, "HB"));
    EXPECT_EQ(probe.isHostAdapterLink(IException("failed", c.errorId)), c.link);
  }
}

// The report line of an object, without its line end.
template <class F>
std::string reportLine(F write) {
  const std::string name = tempName("report");
  {
    OutFile out(name);
    write(out);
  }
  std::string text = readWhole(name);
  if (text.size() >= 2) text.resize(text.size() - 2);
  return text;
}

TEST_F(PlannedNetwork, AnAdapterLineHasTenOrElevenColumns) {
  IntController* a = adapters[0];
  a->setAttribute(std::make_unique<StringAttribute>(13, "64"));
  ITrace::Capture trace;
  const std::string line = reportLine([&](OutFile& out) { a->exportYourself(out, "Network"); });
  // The operating state by its name, as a disk's row gives it.
  ASSERT_FALSE(a->stateText().empty());
  EXPECT_EQ(line, a->uniqueId() + "|h1:ssa0|" + a->stateText() + "||64||0|||");
  EXPECT_TRUE(trace.contains("Bad IntController, Version"));
  const std::string hostLine = reportLine([&](OutFile& out) { a->exportYourself(out, "Host"); });
  EXPECT_EQ(hostLine, line + "|");
  EXPECT_TRUE(trace.contains("Bad IntController, DatabaseState "));
}

TEST_F(PlannedNetwork, AnAdapterWithARuleShowsItsVpdOnOneLine) {
  InstalledRules rules(
      "{\nCLASS = Controller\nNAME = RA4\nDESC = RA4 Adapter\nLONGDESC = Four ports\n"
      "MAXPORTSPEED = 20 MB/s\nPORTS = 4\nATTRIB = RDE_CacheSize [4]\n}\n");
  IntController* a = adapters[0];
  a->setType("RA4");
  a->setAttribute(std::make_unique<StringAttribute>(8, "line one\nline two"));
  a->setAttribute(std::make_unique<StringAttribute>(29, "2.1"));
  const std::string line = reportLine([&](OutFile& out) { a->exportYourself(out, "Network"); });
  EXPECT_EQ(line, a->uniqueId() + "|h1:ssa0|" + a->stateText() +
                      "|2.1|4|20 MB/s|0|Four ports|line one line two|RA4");
}

TEST_F(PlannedNetwork, ACableLineNamesBothEndsAndTracesWhatItCannotGive) {
  Connection* c = adapters[0]->getConnection(1);
  c->setUniqueId();
  ITrace::Capture trace;
  const std::string line = reportLine([&](OutFile& out) { c->exportYourself(out); });
  EXPECT_EQ(line, adapters[0]->uniqueId() + "|Unknown|1|" + disks[0]->uniqueId() + "|Unknown|1|" +
                      c->stateText() + "|||" + c->uniqueId());
  EXPECT_TRUE(trace.contains("Bad Connection, DeviceType"));
  EXPECT_TRUE(trace.contains("Bad Connection, CableDescription"));
}

TEST_F(PlannedNetwork, APlannedCableBlockHasSixteenLinesAndReadsBack) {
  Connection* c = adapters[0]->getConnection(1);
  c->clearChanges();  // drawn cables are new until acknowledged
  net->assignRefIds("1");
  const std::string name = tempName("connect");
  {
    OutFile out(name);
    c->saveYourself(out);
  }
  const std::string block = readWhole(name);
  EXPECT_EQ(block, "{\r\nobject_type: Connect\r\nRef_Id: " + c->Ref_Id +
                       "\r\nConnState: Dummy data\r\niNew: 0\r\niSuspect: 0\r\niMissing: 0\r\n"
                       "iPorts: " +
                       c->iPorts[0]->Ref_Id + "," + c->iPorts[1]->Ref_Id +
                       ",EndOfList,\r\niBus: \r\niNet: 1\r\niType: \r\niCompared: 0\r\n"
                       "iUniqueId: \r\niBackplane: 0\r\niResiliency: 0\r\n}\r\n\r\n");
  InFile in(name);
  List<std::string> refs;
  Connection loaded(in, net, refs);
  std::vector<std::string> got(refs.begin(), refs.end());
  EXPECT_EQ(got, (std::vector<std::string>{"", c->iPorts[0]->Ref_Id, c->iPorts[1]->Ref_Id}));
  EXPECT_EQ(loaded.network(), net);
  EXPECT_EQ(loaded.bus(), nullptr);
  EXPECT_FALSE(loaded.iBackplane || loaded.iResiliency);
  EXPECT_FALSE(loaded.isNew());
}

TEST(BusBlock, ABusWrittenAndReadBackKeepsWhatItSaves) {
  InstalledRules rules("{\nCLASS = Bus\nNAME = Loop\nDESC = Serial Loop\nATTRIB = X [a, b]\n}\n");
  NetworkImages set(NetworkImages::planMode);
  set.open();
  Network* net = set.defaultNetwork();
  auto* a = new IntController(set);
  auto* d = new PhysicalDisk(set);
  auto* bus = new Bus(net);
  auto* lonely = new Bus(net);
  Connection* c = a->makeConnection(1, d, 1);
  bus->addConnection(c);
  bus->setAttribute(std::make_unique<StringAttribute>(29, "old"));
  bus->setType("Loop");
  EXPECT_EQ(bus->attributes().numberOfElements(), 1u);  // only what the rule lists
  EXPECT_EQ(bus->parmCompare("X", "a"), 1);
  EXPECT_EQ(bus->parmCompare("Y", "a"), 0);
  EXPECT_EQ(raisedText([&] { bus->getAttribute(29); }), "Bus  does not have attribute 29");
  EXPECT_EQ(raisedText([&] { lonely->setType("Loop"); }), "No valid connections found.");
  EXPECT_EQ(raisedText([&] { bus->setType("Nothing"); }), "Bus Rule Not Found");
  EXPECT_EQ(bus->ruleName(), "Loop");
  bus->updateState(CE_AttributeChanged, 3);
  bus->updateState(CE_AttributeChanged, 2);
  EXPECT_EQ(bus->getAttribute(10), RealStateAttribute(10, 2).valueString());
  EXPECT_EQ(bus->attributes().numberOfElements(), 2u);
  EXPECT_EQ(countNotifications(*bus, NetworkResource::syncChangedId,
                               [&] {
                                 EXPECT_FALSE(bus->setSync(true));
                                 EXPECT_TRUE(bus->setSync(false));
                               }),
            1);

  net->assignRefIds("1");
  const std::string first = tempName("bus1"), second = tempName("bus2");
  {
    OutFile out(first);
    bus->saveYourself(out);
    lonely->saveYourself(out);
  }
  InFile in(first);
  List<std::string> refs, lonelyRefs;
  Bus loaded(in, net, refs);
  Bus loadedLonely(in, net, lonelyRefs);
  EXPECT_EQ(std::vector<std::string>(refs.begin(), refs.end()),
            std::vector<std::string>{c->Ref_Id});
  EXPECT_TRUE(lonelyRefs.isEmpty());
  EXPECT_EQ(loaded.iRuleName, "Loop");
  EXPECT_EQ(loadedLonely.iRuleName, "");
  loadedLonely.setRule(false);
  EXPECT_EQ(raisedText([&] { loadedLonely.ruleName(); }), kAssert + "iRule != NULL");
  loaded.addConnection(c);  // what the network's loader does
  loaded.setRule(false);
  EXPECT_EQ(loaded.ruleName(), "Loop");
  {
    OutFile out(second);
    loaded.saveYourself(out);
    loadedLonely.saveYourself(out);
  }
  EXPECT_EQ(readWhole(second), readWhole(first));
  EXPECT_NE(readWhole(first).find("iRule: \r\n"), std::string::npos);  // the bus without rule
  c->iBus = bus;
}

}  // namespace
}  // namespace kovra
