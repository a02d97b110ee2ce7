#pragma once
// Test support: the simulated agent serving a small scenario over TCP, registered with rpcbind,
// for the length of one test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "agent/agentcall.h"
#include "agent/llaccess.h"
#include "core/resattrs.h"
#include "core/resid.h"
#include "platform/exception.h"
#include "tools/agentsim/server.h"

namespace agenttest {

using namespace kovra;

// Every host here is at 127.0.66.x, which no other test program serves or asks: a client of
// another program that reaches this program's simulated agent (it holds the rpcbind registration
// while a test runs) finds no listener, so the calls and connections it counts are its own.
// Host 127.0.66.2 sees a loop of its adapter a0, three disks and the adapter a1 of 127.0.66.3;
// the other hosts answer with faults; 127.0.66.66 holds nothing and lets a test count its own
// client's connections.
inline const char* const kScenario = R"(
host 127.0.66.2
host 127.0.66.3
host 127.0.66.4
host 127.0.66.5
host 127.0.66.6
host 127.0.66.7
host 127.0.66.8
host 127.0.66.66
fault 127.0.66.4 status 8 "no such thing"
fault 127.0.66.5 delay 20000
fault 127.0.66.6 drop
fault 127.0.66.7 malformed
fault 127.0.66.8 refuse
adapter a0 host=127.0.66.2 tech=3 minor=2
adapter a1 host=127.0.66.3 tech=3 minor=2
attr a0 RDE_VPD vpd "ADP SN1"
attr a0 RDE_Version version 538
disk d1 tech=3 minor=1
disk d2 tech=3 minor=1
disk d3 tech=3 minor=2
attr d1 RDE_VPD vpd "DSK SN1"
attr d2 RDE_VPD vpd "DSK SN2"
attr d3 RDE_VPD vpd "DSK SN3"
attr d1 RDE_SizeInMB uint 9100
attr d1 RDE_DiskUse diskuse 2
attr d2 RDE_DiskUse diskuse 1
attr d3 RDE_DiskUse diskuse 3
attr d1@127.0.66.2 RDE_SerialNumber text "SER1"
cable a0.1 d1.1
cable d1.2 d2.1
cable d2.2 d3.1
cable d3.2 a1.1
cable a1.2 a0.2
)";

inline const ResourceId kAdapter0(3, 3, 2, "a0");
inline const ResourceId kAdapter1(3, 3, 2, "a1");
inline const ResourceId kDisk1(3, 7, 1, "d1");
inline const ResourceId kDisk2(3, 7, 1, "d2");
inline const ResourceId kDisk3(3, 7, 2, "d3");

inline std::string value(const ResourceAttrs& attrs, const std::string& name) {
  const Attribute* a = attrs.attributes().find(name);
  return a != nullptr ? a->valueString() : "<none>";
}

class Agentsim : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(agentsim::ensureRpcbind()) << "rpcbind is needed"; }
  void SetUp() override {
    setRpcTimeoutBase(30);
    setRpcTimeout(0);
    agentsim::ServerOptions options;
    options.registerWithRpcbind = true;
    server = std::make_unique<agentsim::Server>(agentsim::Scenario::parse(kScenario), options);
    server->start();
  }
  void TearDown() override {
    server.reset();
    setRpcTimeoutBase(30);
  }

  template <class F>
  IAccessError failure(F&& call) {
    try {
      call();
    } catch (const IAccessError& e) {
      return e;
    }
    ADD_FAILURE() << "no IAccessError";
    return IAccessError("none");
  }

  std::unique_ptr<agentsim::Server> server;
  LLAccess access{"127.0.66.2", true, nullptr};
};

}  // namespace agenttest
