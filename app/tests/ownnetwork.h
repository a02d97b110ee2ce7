#pragma once
// Test support: a test run again as a program of its own, in a network, a mount and a process
// namespace of its own (the test programs run as root in CI). All its threads share that network:
// the loopback, an rpcbind of its own, its own /run (holding, as at a boot, the folder of the
// rings of forwarded events, and so its own ring) and its own queue of agent registrations. Nothing
// else on the machine reaches it, it waits for no other test's agent, and what it does to its
// network (a host powered off by a traffic rule) touches no other test.
//
//   if (!test::inOwnNetwork()) {
//     ASSERT_NO_FATAL_FAILURE(test::runAgainInOwnNetwork());
//     return;
//   }
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/testtools.h"

extern char** environ;

namespace kovra::test {

inline constexpr const char* kOwnNetworkVariable = "KOVRA_TEST_IN_OWN_NETWORK";

// Whether this program is the one that runs the test in its own network.
inline bool inOwnNetwork() { return std::getenv(kOwnNetworkVariable) != nullptr; }

// Runs the current test in a program of its own in its own network and waits for it to end: the
// test fails unless it passed there, and is skipped when it was skipped there or when no such
// program can be made here. Its output goes where this program's goes.
inline void runAgainInOwnNetwork() {
  if (::geteuid() != 0) GTEST_SKIP() << "a network of the test's own needs root";
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  char self[PATH_MAX] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  char folderName[] = "/tmp/kovra-own-network-XXXXXX";
  ASSERT_NE(::mkdtemp(folderName), nullptr);
  const std::filesystem::path folder = folderName;
  const std::string report = (folder / "report.json").string();

  // The program is the first process of a process namespace of its own, so that whatever it
  // leaves running (its network's rpcbind, agents, snmpd) ends with it, and it ends with this one.
  const std::string script =
      "set -e\n"
      "PATH=$PATH:/usr/sbin:/sbin\n"
      "mount -t tmpfs kovra-run /run\n"
      "mkdir -p /run/rpcbind\n"
      "mkdir -m 0755 /run/kovrasnmp\n"
      "ip link set lo up\n"
      "rpcbind -f -w &\n"
      "tries=0\n"
      "until rpcinfo -p 127.0.0.1 >/dev/null 2>&1; do\n"
      "  tries=$((tries + 1))\n"
      "  if [ $tries -gt 200 ]; then echo 'rpcbind did not start' >&2; exit 3; fi\n"
      "  sleep 0.05\n"
      "done\n"
      "exec \"$@\"\n";
  std::vector<std::string> args = {"unshare",
                                   "--net",
                                   "--mount",
                                   "--propagation=private",
                                   "--pid",
                                   "--fork",
                                   "--mount-proc",
                                   "--kill-child",
                                   "sh",
                                   "-c",
                                   script,
                                   "sh",
                                   self,
                                   currentTestFilter(),
                                   "--gtest_output=json:" + report};
  std::vector<std::string> env = environmentForOneTest(std::string(kOwnNetworkVariable) + "=1");
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    ::execve("/usr/bin/unshare", argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  std::ifstream in(report);
  const std::string json(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove_all(folder);
  // The report names the test once it ran; a program that could not be made ran none.
  ASSERT_NE(json.find("\"name\": \"" + std::string(test->name()) + "\""), std::string::npos)
      << "the test did not run in a network of its own (status " << status << "); see its output";
  if (json.find("\"result\": \"SKIPPED\"") != std::string::npos)
    GTEST_SKIP() << "skipped in its own network; see its output";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the test failed in its own network (status " << status << "); see its output above";
}

// In the test's own network: readies the loopback for setPoweredOff, once. False when its
// traffic cannot be ruled here (the reason is on standard error). Unclassified traffic passes the
// root class's queue untouched; what a filter sends to class 1:2 meets a queue of no room.
inline bool powerCanBeCut() {
  return std::system(
             "tc qdisc add dev lo root handle 1: htb && "
             "tc class add dev lo parent 1: classid 1:2 htb rate 1mbit && "
             "tc qdisc add dev lo parent 1:2 handle 20: pfifo limit 0") == 0;
}

// Whatever is sent to `address` on the loopback is dropped, or goes through again, as when a
// host's power is cut and restored: connections and port-mapper queries to it get no answer at
// all. One host at a time.
inline bool setPoweredOff(const std::string& address, bool off) {
  const std::string command =
      off ? "tc filter add dev lo parent 1: protocol ip prio 1 u32 match ip dst " + address +
                "/32 flowid 1:2"
          : "tc filter del dev lo parent 1: prio 1";
  return std::system(command.c_str()) == 0;
}

}  // namespace kovra::test
