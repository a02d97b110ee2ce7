#include "core/connseq.h"

#include <gtest/gtest.h>

#include "core/tests/wirebuild.h"
#include "platform/exception.h"

using namespace kovra;
using kovra::testing::WireBuilder;

namespace {

ResourceId disk(char name) { return ResourceId(1, 7, 0, std::string(1, name)); }

const ResourceId kAdapter(1, 3, 2, "Q");
const ResourceId S = disk('S'), A = disk('A'), B = disk('B'), C = disk('C');

// A graph from primary connections of kAdapter: each entry is a connected resource and its
// records.
class Graph : public ::testing::Test {
 protected:
  void build(const std::vector<ll_primary_conn>& entries) {
    list = std::make_unique<PrimaryConnList>(w.primaries(entries), kAdapter);
    graph = std::make_unique<ConnSequenceList>(*list);
  }
  // One cable as the agent reports it, under the entry of its first end.
  ll_primary_conn cable(const ResourceId& a, u_int portA, const ResourceId& b, u_int portB) {
    return w.entry(a, {w.cable(a, portA, b, portB)});
  }
  std::vector<std::vector<ResourceId>> sequencesFrom(const ResourceId& start) {
    auto found = graph->sequencesFrom(start);
    EXPECT_TRUE(found.has_value());
    std::vector<std::vector<ResourceId>> ids;
    for (const ConnSequence& s : found.value_or(std::vector<ConnSequence>{})) {
      auto& row = ids.emplace_back();
      for (const ConnNode* n : s) row.push_back(n->iResource);
    }
    return ids;
  }

  WireBuilder w;
  std::unique_ptr<PrimaryConnList> list;
  std::unique_ptr<ConnSequenceList> graph;
};

using Sequences = std::vector<std::vector<ResourceId>>;

TEST_F(Graph, WithoutEntriesOnlyTheRootExists) {
  build({});
  EXPECT_EQ(graph->numberOfNodes(), 1u);
  ASSERT_NE(graph->root(), nullptr);
  EXPECT_EQ(graph->root()->iResource, kAdapter);
  EXPECT_EQ(sequencesFrom(kAdapter), Sequences{});
  EXPECT_FALSE(graph->sequencesFrom(S).has_value());
  EXPECT_EQ(graph->linksOf(S), nullptr);
}

TEST_F(Graph, SequencesFollowCablesUntilTheyEndCloseOrReturn) {
  struct Case {
    const char* name;
    std::vector<std::tuple<ResourceId, u_int, ResourceId, u_int>> cables;
    Sequences expected;
  };
  const Case cases[] = {
      {"chain", {{S, 1, A, 1}, {A, 2, B, 1}}, {{S, A, B}}},
      {"closed loop", {{S, 1, A, 1}, {A, 2, B, 1}, {B, 2, S, 2}}, {{S, A, B}, {S, B, A}}},
      {"loop behind a branch",
       {{S, 1, A, 1}, {A, 2, B, 1}, {B, 2, C, 1}, {C, 2, A, 3}},
       {{S, A, B, C}, {S, A, C, B}}},
      {"self cable is skipped", {{S, 1, A, 1}, {A, 2, A, 3}, {A, 4, B, 1}}, {{S, A, B}}},
      {"lone start", {{A, 1, B, 1}}, {}},
  };
  for (const Case& c : cases) {
    std::vector<ll_primary_conn> entries;
    for (const auto& [a, pa, b, pb] : c.cables) entries.push_back(cable(a, pa, b, pb));
    entries.push_back(w.entry(S, {}));
    build(entries);
    EXPECT_EQ(sequencesFrom(S), c.expected) << c.name;
  }
}

TEST_F(Graph, ASequenceEntersTheResultOnceThoughSeveralLinksEndIt) {
  // B has two cables back to the start: each would end the sequence S, A, B.
  build({cable(S, 1, A, 1), cable(A, 2, B, 1), cable(B, 2, S, 2), cable(B, 3, S, 3)});
  Sequences found = sequencesFrom(S);
  EXPECT_EQ(std::count(found.begin(), found.end(), std::vector<ResourceId>{S, A, B}), 1);
}

TEST_F(Graph, CablesBecomeOneLinkAtEachEndKeyedByTheLocalPort) {
  build({cable(S, 5, A, 9)});
  const ConnLinks* atS = graph->linksOf(S);
  ASSERT_NE(atS, nullptr);
  ASSERT_EQ(atS->size(), 1u);
  const ConnLink& toA = *atS->at("3:5");
  EXPECT_EQ(toA.iTo->iResource, A);
  EXPECT_EQ(toA.iData, "5");
  EXPECT_EQ(toA.iPort, 9u);
  EXPECT_EQ(toA.iPortFlag, 1);
  EXPECT_EQ(toA.iType, CDT_LoopNetConn);
  EXPECT_EQ(graph->linksOf(A)->at("3:9")->iPort, 5u);
  // What discovery asks: the data of the first node's cable link to the last node.
  EXPECT_EQ(graph->node(S)->linkDataTo(CDT_LoopNetConn, A.asString()), "5");
  EXPECT_EQ(graph->node(S)->linkDataTo(CDT_HostBusNumber, A.asString()), "");
  EXPECT_EQ(graph->node(B), nullptr);
}

TEST_F(Graph, RootLinksAreKeyedByTypeAndData) {
  build({w.entry(A, {w.value(CDT_HostBusNumber, 4), w.uid("\x01\x02"), w.uid("")}),
         w.entry(B, {w.value(CDT_HostBusNumber, 4), w.value(CDT_HostBusSlotNumber, 7)}),
         w.entry(C, {}), w.entry(S, {w.cable(S, 1, C, 1)})});
  const ConnLinks& root = graph->root()->iLinks;
  // The same host bus number from two entries gives one link, to the first entry's resource.
  ASSERT_TRUE(root.contains("0:4"));
  EXPECT_EQ(root.at("0:4")->iTo->iResource, A);
  EXPECT_EQ(root.at("4:\x01\x02")->iData, "\x01\x02");
  const ConnLink& emptyUid = *root.at("4:" + A.asString());
  EXPECT_EQ(emptyUid.iDataWasEmpty, 1);
  EXPECT_EQ(emptyUid.iData, A.asString());
  EXPECT_EQ(root.at("1:7")->iPortFlag, 1);
  EXPECT_EQ(root.at("21:" + C.asString())->iDataWasEmpty, 1);
  EXPECT_EQ(root.at("21:" + S.asString())->iType, 21);
  EXPECT_EQ(root.size(), 6u);
}

TEST_F(Graph, LinksOfANodeAreInByteOrderOfTheirDescriptions) {
  build({cable(S, 10, A, 1), cable(S, 2, B, 1), cable(S, 1, C, 1)});
  std::vector<std::string> keys;
  for (const auto& [description, link] : *graph->linksOf(S)) keys.push_back(description);
  EXPECT_EQ(keys, (std::vector<std::string>{"3:1", "3:10", "3:2"}));
}

TEST_F(Graph, ALongChainIsWalkedWithoutDeepRecursion) {
  std::vector<ll_primary_conn> entries;
  const int n = 20000;
  std::vector<ResourceId> chain;
  for (int i = 0; i < n; ++i) chain.emplace_back(1, 7, 0, std::to_string(i));
  for (int i = 0; i + 1 < n; ++i) entries.push_back(cable(chain[i], 2, chain[i + 1], 1));
  build(entries);
  auto found = graph->sequencesFrom(chain[0]);
  ASSERT_TRUE(found.has_value());
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->front().size(), static_cast<std::size_t>(n));
}

TEST_F(Graph, ADenseMeshIsRefusedInsteadOfEnumeratedForEver) {
  // Every pair of twelve resources cabled: the paths from one of them number in the tens of
  // millions.
  std::vector<ResourceId> mesh;
  for (char c = 'a'; c < 'a' + 12; ++c) mesh.push_back(disk(c));
  std::vector<ll_primary_conn> entries;
  for (std::size_t i = 0; i < mesh.size(); ++i)
    for (std::size_t j = i + 1; j < mesh.size(); ++j)
      entries.push_back(
          cable(mesh[i], static_cast<u_int>(j + 1), mesh[j], static_cast<u_int>(i + 1)));
  build(entries);
  EXPECT_THROW(graph->sequencesFrom(mesh[0]), IException);
}

}  // namespace
