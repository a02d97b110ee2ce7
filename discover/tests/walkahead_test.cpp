// The walk's look-ahead against the simulated agent over rpcbind: an answer asked ahead is the
// one the walk would have got by asking itself, failures included, whatever order it is taken in.
#include "discover/walkahead.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "agent/llaccess.h"
#include "core/connlist.h"
#include "discover/tests/simfixture.h"
#include "platform/exception.h"

namespace discovertest {
namespace {

// What an answer says.
std::string describe(const PrimaryConnList& list) {
  std::string text = list.queried().asString() + ":";
  for (const PrimaryConn& entry : list) text += " " + entry.iResource.asString();
  return text;
}

std::string failure(const IException& e) {
  return "failed " + std::to_string(e.errorId()) + " " + e.text();
}

TEST_F(SimulatedHosts, AnAnswerAskedAheadIsTheOneTheWalkWouldGetItself) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2", "127.0.0.3"});
  Host& host = *set->hostList().front();
  Host& other = *set->hostList().back();
  std::vector<ResourceId> resources;
  const auto adapters = host.agentAccess().listResources(ResourceId(1, 3, 0));
  for (const ResourceId& adapter : *adapters) resources.push_back(adapter);
  ASSERT_FALSE(resources.empty());
  const auto connected = host.agentAccess().listPrimaryConnectedAny(resources.front());
  for (const PrimaryConn& entry : *connected) resources.push_back(entry.iResource);
  resources.push_back(ResourceId(1, 7, 0, "no such disk"));
  ASSERT_GE(resources.size(), 3u);

  auto askItself = [&](const ResourceId& r) {
    try {
      return describe(*host.agentAccess().listPrimaryConnectedAny(r));
    } catch (const IException& e) {
      return failure(e);
    }
  };
  std::vector<std::string> direct;
  for (const ResourceId& r : resources) direct.push_back(askItself(r));
  EXPECT_EQ(direct.back().rfind("failed", 0), 0u) << direct.back();

  WalkAhead ahead(3);
  for (const ResourceId& r : resources) ahead.ask(r, host);
  ahead.ask(resources.front(), other);  // asked already: the first asking stands
  // Taken in the other order, as the walk would: an answer, the failure, or (for a call no
  // worker has started yet) nothing, and the walk asks itself.
  for (std::size_t i = resources.size(); i-- > 0;) {
    std::string got;
    try {
      std::unique_ptr<PrimaryConnList> list;
      got = ahead.take(resources[i], host, list) ? describe(*list) : askItself(resources[i]);
    } catch (const IException& e) {
      got = failure(e);
    }
    EXPECT_EQ(got, direct[i]) << i;
    EXPECT_FALSE(ahead.asked(resources[i])) << i;
  }
  EXPECT_EQ(ahead.outstanding(), 0u);

  // Through another host than the one asked: not the walk's call.
  ahead.ask(resources.front(), host);
  std::unique_ptr<PrimaryConnList> list;
  EXPECT_FALSE(ahead.take(resources.front(), other, list));
  EXPECT_FALSE(ahead.take(resources.front(), host, list)) << "nothing asked any more";
  ahead.drain();
}

}  // namespace
}  // namespace discovertest
