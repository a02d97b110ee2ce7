#pragma once
// Test support: a powered-off host, for a thread of its own. OwnNetwork gives the calling thread a
// network namespace of its own (the test programs run as root in CI), where 10.99.0.0/24 is
// routed to a tunnel device that the test reads: nothing at kOff answers at all, neither the port
// mapper's query nor a connect, and the test sees each packet the client sends (and may answer the
// port mapper's query itself so that the client goes on to connect).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace agenttest {

inline constexpr const char* kOff = "10.99.0.9";
inline constexpr std::uint16_t kAgentPort = 40123;  // what the test's port mapper answer names
inline constexpr auto kOffLiveness = std::chrono::seconds(60);  // only a fault reaches it

// The calling thread's own network: loopback, and 10.99.0.0/24 on a tunnel device whose packets
// only the test reads. Empty: the thread could not have one (say, not root), with the reason.
class OwnNetwork {
 public:
  OwnNetwork() {
    if (unshare(CLONE_NEWNET) != 0) {
      iWhy = std::string("no network namespace of its own: ") + std::strerror(errno);
      return;
    }
    iTun = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(request.ifr_name, "kvoff0", IFNAMSIZ - 1);
    if (iTun < 0 || ioctl(iTun, TUNSETIFF, &request) != 0) {
      iWhy = std::string("no tunnel device: ") + std::strerror(errno);
      return;
    }
    // system() forks from this thread, and so works in its namespace.
    if (std::system("ip link set lo up && ip addr add 10.99.0.1/24 dev kvoff0 && "
                    "ip link set kvoff0 up") != 0)
      iWhy = "the tunnel device could not be set up with ip";
  }
  ~OwnNetwork() {
    if (iTun >= 0) close(iTun);
  }
  bool ready() const { return iWhy.empty(); }
  const std::string& why() const { return iWhy; }

  // The next IPv4 packet sent to the host's address (or, given none, to any address of
  // 10.99.0.0/24) with that protocol (17 UDP, 6 TCP) and destination port; empty when none came
  // within kOffLiveness.
  std::vector<std::uint8_t> packetTo(std::uint8_t protocol, std::uint16_t port,
                                     const char* address = kOff) {
    const auto end = std::chrono::steady_clock::now() + kOffLiveness;
    while (std::chrono::steady_clock::now() < end) {
      pollfd wait{iTun, POLLIN, 0};
      if (poll(&wait, 1, 1000) <= 0) continue;
      std::vector<std::uint8_t> packet(2048);
      const ssize_t n = read(iTun, packet.data(), packet.size());
      if (n < 20 || (packet[0] >> 4) != 4) continue;
      packet.resize(static_cast<std::size_t>(n));
      const std::size_t header = (packet[0] & 0x0f) * 4u;
      in_addr to{};
      std::memcpy(&to, &packet[16], 4);
      const std::string toText = inet_ntoa(to);
      const bool toHost = address != nullptr ? toText == address : toText.rfind("10.99.0.", 0) == 0;
      if (packet[9] != protocol || !toHost || packet.size() < header + 4) continue;
      if (((packet[header + 2] << 8) | packet[header + 3]) == port) return packet;
    }
    return {};
  }

  // Forgets the packets sent so far (those of an earlier call, say).
  void drain() {
    std::vector<std::uint8_t> packet(2048);
    for (;;) {
      pollfd wait{iTun, POLLIN, 0};
      if (poll(&wait, 1, 0) <= 0 || read(iTun, packet.data(), packet.size()) <= 0) return;
    }
  }

  // Answers a port mapper query (a UDP packet to port 111) with kAgentPort.
  void answerPortQuery(const std::vector<std::uint8_t>& query) {
    const std::size_t header = (query[0] & 0x0f) * 4u;
    std::vector<std::uint8_t> reply(20 + 8 + 28, 0);
    reply[0] = 0x45;
    reply[2] = static_cast<std::uint8_t>(reply.size() >> 8);
    reply[3] = static_cast<std::uint8_t>(reply.size());
    reply[8] = 64;
    reply[9] = 17;
    std::memcpy(&reply[12], &query[16], 4);  // from the host
    std::memcpy(&reply[16], &query[12], 4);  // to the client
    std::uint32_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum += (reply[i] << 8) | reply[i + 1];
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    reply[10] = static_cast<std::uint8_t>(~sum >> 8);
    reply[11] = static_cast<std::uint8_t>(~sum);
    reply[20] = query[header + 2];  // source port: the one the query went to
    reply[21] = query[header + 3];
    reply[22] = query[header + 0];
    reply[23] = query[header + 1];
    reply[24] = 0;
    reply[25] = 8 + 28;  // UDP length; checksum 0: none
    std::uint8_t* rpc = &reply[28];
    std::memcpy(rpc, &query[header + 8], 4);  // the xid
    rpc[7] = 1;                               // a reply, accepted, null verifier, success
    rpc[26] = static_cast<std::uint8_t>(kAgentPort >> 8);
    rpc[27] = static_cast<std::uint8_t>(kAgentPort);
    ASSERT_EQ(write(iTun, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
  }

 private:
  int iTun = -1;
  std::string iWhy;
};

// Runs the body on a thread with a network of its own; the test is skipped when there can be none.
inline void inOwnNetwork(const std::function<void(OwnNetwork&)>& body) {
  std::string skipped;
  std::thread own([&] {
    OwnNetwork network;
    if (!network.ready()) {
      skipped = network.why();
      return;
    }
    body(network);
  });
  own.join();
  if (!skipped.empty()) GTEST_SKIP() << "a powered-off host needs " << skipped;
}

}  // namespace agenttest
