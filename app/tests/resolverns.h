#pragma once
// A process of its own network and mount namespaces, where the resolver is what a test or bench
// makes it: /etc/resolv.conf is a file of its choosing bound over, naming 127.0.0.1, and there a
// UDP socket takes every question and never reads it (silentResolver), or nothing listens, so
// that every question is refused at once (refusingResolver). Nothing else answers there: no port
// mapper, no agent. The namespaces die with the process. Needs the right to make namespaces
// (root); gtest-free, so that a bench program may use it too.

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/checksum.h"

namespace kovra::test {

// The resolver's answer to each question is waited for 30 s a try, five tries: two and a half
// minutes before it gives up on one host, which the window must never wait for.
inline constexpr const char* kSilentResolvConf =
    "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n";

// In the new process: its own namespaces, the loopback up, a silent server on 127.0.0.1:53 when
// `silent` (left open for the process to keep) and the given file over /etc/resolv.conf. System
// calls only: the process may be the copy of one that runs threads.
inline bool ownNetwork(const char* resolvConf, bool silent) {
  if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const int control = ::socket(AF_INET, SOCK_DGRAM, 0);
  ifreq loopback{};
  std::strcpy(loopback.ifr_name, "lo");
  if (control < 0 || ::ioctl(control, SIOCGIFFLAGS, &loopback) != 0) return false;
  loopback.ifr_flags |= IFF_UP;
  if (::ioctl(control, SIOCSIFFLAGS, &loopback) != 0) return false;
  ::close(control);
  if (silent) {
    const int server = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      return false;
  }
  return ::mount(resolvConf, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
}

inline bool silentResolver(const char* resolvConf) { return ownNetwork(resolvConf, true); }
inline bool refusingResolver(const char* resolvConf) { return ownNetwork(resolvConf, false); }

inline bool namespacesCanBeMade() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(::unshare(CLONE_NEWNS | CLONE_NEWNET) == 0 ? 0 : 1);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A live set of 250 hosts named by address (the two hosts of the demo loop of `twoHostSet`, the
// shared-loop set, and 248 without adapters, 127.1.x.y), whose domains it does not hold: opening
// it asks the resolver for the name of every host. Written to the folder; answers its name.
// std::runtime_error when `twoHostSet` is not the set it is made from.
inline std::string manyHostSet(const std::filesystem::path& folder,
                               const std::filesystem::path& twoHostSet) {
  std::stringstream read;
  read << std::ifstream(twoHostSet, std::ios::binary).rdbuf();
  std::string text = read.str();
  const auto replace = [&text, &twoHostSet](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
      throw std::runtime_error(twoHostSet.string() + " does not hold \"" + from + "\"");
    text.replace(at, from.size(), to);
  };
  constexpr int kExtra = 248;
  std::string blocks, ids;
  const int firstId = 95;  // the file's stanza count: the next Ref_Id free
  for (int i = 0; i < kExtra; ++i) {
    const std::string name = "127.1." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
    std::string hex;
    for (unsigned char c : name) {
      const char* digits = "0123456789ABCDEF";
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
    const std::string id = std::to_string(firstId + i);
    ids += id + ",";
    blocks += "{\nobject_type: Host\nRef_Id: " + id +
              "\nLLAttrs: 5\nRDE_AgentMajorVer : 35 : 5\nRDE_AgentMinorVer : 35 : 3"
              "\nRDE_AgentVerCheck : 35 : 8\nRDE_AgentVersion : 39 : 5.3.8\nRDE_Name : 39 : " +
              name +
              "\nHostState: Dummy data\niNew: 0\niSuspect: 0\niMissing: 0\niModifiedAttribute: 0"
              "\niControllers: EndOfList,\niHostName: \niHostLabel: \niRidLength: " +
              std::to_string(name.size()) + "\niResourceId: 1,8,0," + hex +
              "\niOsVersion: \niOsLevel: \niType: \niCompared: 0\niUniqueId: HOST" +
              std::to_string(3 + i) + "\niRule: StorageHost\niDomainName: \niShortName: " + name +
              "\niIPAddress: " + name + "\n}\n\n";
  }
  // The file's lines end as the program writes them, in a carriage return and a line feed.
  for (std::size_t at = blocks.find('\n'); at != std::string::npos; at = blocks.find('\n', at + 2))
    blocks.insert(at, "\r");
  replace("iHosts: 2,3,", "iHosts: 2,3," + ids);
  const std::string network = "{\r\nobject_type: Network\r\nRef_Id: 4\r\n";
  replace(network, blocks + network);
  replace("STANZA_COUNT: 95", "STANZA_COUNT: " + std::to_string(firstId + kExtra));
  // Signed again for what was added.
  FileChecksum sum;
  sum.addLines(text);
  const std::size_t signature = text.find("checksum: ");
  if (signature == std::string::npos)
    throw std::runtime_error(twoHostSet.string() + " holds no checksum");
  text.replace(signature, 18, "checksum: " + sum.digits());
  const std::string set = (folder / "many-hosts.KLS").string();
  std::ofstream(set, std::ios::binary | std::ios::trunc) << text;
  return set;
}

}  // namespace kovra::test
