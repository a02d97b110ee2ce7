// The port mappers' queries of many hosts at once (agent/portmap.h), in a network of the test's
// own (agent/tests/ownnet.h) where nothing at 10.99.0.0/24 answers at all, as when the hosts are
// off or their port mappers are stopped.
#include "agent/portmap.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "agent/agentcall.h"
#include "agent/llaccess.h"
#include "ownnet.h"

using namespace kovra;

namespace {

using agenttest::inOwnNetwork;
using agenttest::OwnNetwork;

class PortMapperQueries : public testing::Test {
 protected:
  void TearDown() override { setRpcTimeoutBase(30); }
};

// Two hundred hosts' connection tests started at once wait side by side: every one has failed
// within one time-out and a few seconds (one after another, eight at a time, they would take
// fifty time-outs), and every query went out on the one socket.
TEST_F(PortMapperQueries, TheConnectionTestsOfManyHostsWaitSideBySideOnOneSocket) {
  constexpr int kHosts = 200;
  constexpr std::uint32_t kTimeOut = 3;
  setRpcTimeoutBase(kTimeOut);
  inOwnNetwork([&](OwnNetwork& network) {
    network.drain();
    std::mutex lock;
    std::condition_variable told;
    int left = kHosts, reached = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kHosts; ++i)
      LLAccess("10.99.0." + std::to_string(20 + i), true, nullptr)
          .testConnectionLater([&](bool answered, const std::string&) {
            std::lock_guard<std::mutex> guard(lock);
            --left;
            reached += answered ? 1 : 0;
            told.notify_all();
          });
    std::set<std::string> asked;
    std::set<std::uint16_t> sourcePorts;
    while (asked.size() < static_cast<std::size_t>(kHosts)) {
      const std::vector<std::uint8_t> query = network.packetTo(17, 111, nullptr);
      ASSERT_FALSE(query.empty()) << asked.size() << " hosts asked";
      const std::size_t header = (query[0] & 0x0f) * 4u;
      asked.insert(std::to_string(query[19]));
      sourcePorts.insert(static_cast<std::uint16_t>((query[header] << 8) | query[header + 1]));
    }
    EXPECT_EQ(sourcePorts.size(), 1u);
    std::unique_lock<std::mutex> guard(lock);
    EXPECT_TRUE(told.wait_for(guard, std::chrono::seconds(kTimeOut + 5), [&] { return left == 0; }))
        << left << " hosts not told";
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(kTimeOut));
    EXPECT_EQ(reached, 0);
  });
}

// A port mapper that is not there (nothing listens on port 111 of an address of this machine)
// refuses the query at once: it ends with the refusal, as on a socket connected to the host,
// without waiting out its deadline, which here is longer than the test's bound.
TEST_F(PortMapperQueries, AQueryNobodyTakesEndsAtOnceWithTheRefusal) {
  inOwnNetwork([&](OwnNetwork&) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ASSERT_EQ(inet_pton(AF_INET, "10.99.0.1", &local.sin_addr), 1);
    const auto start = std::chrono::steady_clock::now();
    const PortMapperAnswer answer = askPortMapper(local, start + std::chrono::seconds(60));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(answer.port, 0);
    EXPECT_EQ(answer.status, RPC_PMAPFAILURE);
    EXPECT_EQ(answer.why, RPC_CANTRECV);
    EXPECT_EQ(answer.error, ECONNREFUSED);
  });
}

}  // namespace
