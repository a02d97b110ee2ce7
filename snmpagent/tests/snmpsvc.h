#pragma once
// snmptrapd and snmpd for a test, on loopback ports of their own, with private configurations and
// files in a folder of the test: snmptrapd writes the traps it receives into a file; snmpd loads
// the built module with a dlmod line and sends its traps to that snmptrapd. Both inherit this
// process's ring name, and both are stopped when the object goes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "snmpagent/sharedmem.h"

namespace kovra::snmp::test {

// A trap as snmptrapd wrote it: enterprise, the agent address the trap names, generic and
// specific trap, and the bindings as (numeric name, value text) pairs.
struct ReceivedTrap {
  std::string enterprise;
  std::string agentAddress;
  int generic = -1;
  int specific = -1;
  std::vector<std::pair<std::string, std::string>> bindings;
};

// Waits until the condition holds, looking every 50 ms, at most `bound`.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds bound = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// How often `what` occurs in `text`.
inline std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Some process holds the agent's lock on this process's ring (byte 1 of the object, an open-file
// lock), as the kernel lists it: seen from outside, so that asking neither makes nor opens the
// ring.
inline bool ringServed() {
  struct stat ring {};
  if (stat(snmp::ringPath().c_str(), &ring) != 0) return false;
  char device[32];
  std::snprintf(device, sizeof device, "%02x:%02x:", major(ring.st_dev), minor(ring.st_dev));
  const std::string file = device + std::to_string(ring.st_ino);
  std::istringstream locks(fileText("/proc/locks"));
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream words(line);
    std::string number, kind, advisory, access, pid, where, start;
    words >> number >> kind >> advisory >> access >> pid >> where >> start;
    if (kind == "OFDLCK" && access == "WRITE" && where == file && start == "1") return true;
  }
  return false;
}

// A loopback UDP port free at the moment of asking.
inline int freeUdpPort() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

class SnmpServices {
 public:
  explicit SnmpServices(std::filesystem::path folder) : iFolder(std::move(folder)) {
    std::filesystem::create_directories(iFolder / "trapd");
    std::filesystem::create_directories(iFolder / "agent");
    iTrapPort = freeUdpPort();
    std::ofstream(iFolder / "snmptrapd.conf") << "disableAuthorization yes\n";
  }
  ~SnmpServices() {
    stopAgent();
    stop(iTrapd);
  }
  SnmpServices(const SnmpServices&) = delete;
  SnmpServices& operator=(const SnmpServices&) = delete;

  // The port was free when it was picked, but another program may take it first: snmptrapd then
  // ends at once, and is started again on another port.
  bool startTrapReceiver() {
    const std::string log = (iFolder / "traps.log").string();
    const auto ready = [&] { return fileText(log).find("NET-SNMP version") != std::string::npos; };
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::filesystem::remove(log);
      iTrapd = spawn({"snmptrapd", "-f", "-C", "-c", (iFolder / "snmptrapd.conf").string(), "-m",
                      "", "-M", (iFolder / "nomibs").string(), "-On", "-Lf", log, "-F",
                      "TRAP %N|%w|%q|%A|%v\n", "udp:127.0.0.1:" + std::to_string(iTrapPort)},
                     iFolder / "trapd");
      bool ended = false;
      waitUntil([&] {
        ended = waitpid(iTrapd, nullptr, WNOHANG) == iTrapd;
        return ended || ready();
      });
      if (!ended) return ready();
      iTrapd = -1;
      iTrapPort = freeUdpPort();
    }
    return false;
  }

  // The lines that load the module and send its traps to this snmptrapd.
  std::string moduleLines() const {
    return "dlmod kovrasnmp " KOVRA_SNMP_MODULE "\ntrapsink 127.0.0.1:" +
           std::to_string(iTrapPort) + " public\n";
  }

  // Starts snmpd with the module's lines and `more`, its further `options` and `environment`
  // ("NAME=value"), and waits until the module has initialised: it serves the ring, or its log
  // says why not. The log's first line comes before the module has taken the ring, so a record
  // stored on that line alone may find no agent yet.
  bool startAgent(const std::string& more = "", const std::vector<std::string>& options = {},
                  const std::vector<std::string>& environment = {}) {
    const std::filesystem::path conf = iFolder / "snmpd.conf";
    std::ofstream(conf) << moduleLines() << more;
    std::filesystem::remove(agentLog());
    std::vector<std::string> arguments = {"snmpd",
                                          "-f",
                                          "-C",
                                          "-c",
                                          conf.string(),
                                          "-m",
                                          "",
                                          "-M",
                                          (iFolder / "nomibs").string(),
                                          "-Lf",
                                          (iFolder / "snmpd.log").string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("udp:127.0.0.1:" + std::to_string(freeUdpPort()));
    iSnmpd = spawn(arguments, iFolder / "agent", environment);
    return waitUntil([&] {
      const std::string log = fileText(agentLog());
      const std::size_t init = log.find("SnmpExtensionInit() function is called");
      return init != std::string::npos &&
             (log.find(">> ERROR", init) != std::string::npos || ringServed());
    });
  }

  // Ends snmpd with the signal and reaps it.
  void killAgent(int signal) {
    if (iSnmpd <= 0) return;
    kill(iSnmpd, signal);
    waitpid(iSnmpd, nullptr, 0);
    iSnmpd = -1;
  }
  void stopAgent() { stop(iSnmpd); }
  // Sends snmpd the signal and leaves it running; a stop has taken effect when this returns.
  void signalAgent(int signal) const {
    if (iSnmpd <= 0) return;
    kill(iSnmpd, signal);
    int status = 0;
    if (signal == SIGSTOP) waitpid(iSnmpd, &status, WUNTRACED);
  }
  // snmpd has not ended (it is reaped when it has).
  bool agentRunning() {
    if (iSnmpd <= 0) return false;
    if (waitpid(iSnmpd, nullptr, WNOHANG) == 0) return true;
    iSnmpd = -1;
    return false;
  }

  const std::filesystem::path& folder() const { return iFolder; }
  std::filesystem::path agentLog() const { return iFolder / "agent" / "kovrasnmp.log"; }
  std::string snmpdLog() const { return fileText(iFolder / "snmpd.log"); }

  // The traps received so far of the enterprise (snmpd sends some of its own).
  std::vector<ReceivedTrap> traps(const std::string& enterprise = ".1.3.6.1.4.1.39533") const {
    std::vector<ReceivedTrap> found;
    std::istringstream lines(fileText(iFolder / "traps.log"));
    std::string line;
    while (std::getline(lines, line)) {
      // A line without its end is one snmptrapd is still writing: it is read when whole.
      if (lines.eof()) break;
      if (line.rfind("TRAP ", 0) != 0) continue;
      std::vector<std::string> parts;
      std::size_t start = 5;
      for (int i = 0; i < 4; ++i) {
        const std::size_t bar = line.find('|', start);
        if (bar == std::string::npos) break;
        parts.push_back(line.substr(start, bar - start));
        start = bar + 1;
      }
      if (parts.size() != 4 || parts[0] != enterprise) continue;
      ReceivedTrap trap;
      trap.enterprise = parts[0];
      trap.agentAddress = parts[3];
      trap.generic = std::stoi(parts[1]);
      trap.specific = std::stoi(parts[2][0] == '.' ? parts[2].substr(1) : parts[2]);
      std::istringstream bindings(line.substr(start));
      std::string binding;
      while (std::getline(bindings, binding, '\t')) {
        const std::size_t equals = binding.find(" = ");
        if (equals == std::string::npos) continue;
        std::string value = binding.substr(equals + 3);
        if (value.rfind("STRING: ", 0) == 0) value = value.substr(8);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
          value = value.substr(1, value.size() - 2);
        trap.bindings.emplace_back(binding.substr(0, equals), value);
      }
      found.push_back(std::move(trap));
    }
    return found;
  }

 private:
  pid_t spawn(const std::vector<std::string>& arguments, const std::filesystem::path& persistent,
              const std::vector<std::string>& environment = {}) {
    const pid_t child = fork();
    if (child != 0) return child;
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    setenv("SNMP_PERSISTENT_DIR", persistent.c_str(), 1);
    setenv("SNMPCONFPATH", persistent.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDOUT_FILENO), dup2(quiet, STDERR_FILENO);
    execvp(argv[0], argv.data());
    execv(("/usr/sbin/" + arguments[0]).c_str(), argv.data());
    _exit(127);
  }

  // SIGTERM, and SIGKILL when it has not ended within ten seconds.
  static void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!waitUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; },
                   std::chrono::seconds(10))) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }

  std::filesystem::path iFolder;
  int iTrapPort = 0;
  pid_t iTrapd = -1;
  pid_t iSnmpd = -1;
};

}  // namespace kovra::snmp::test
