#pragma once
// Runs the kovra program as a user would, on the offscreen platform, with its own profile and
// trace file in a test folder; standard output and error go to files there. Waits are bounded
// (a program that does not get there within the bound fails the test and is killed), never timed.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kovra::test {

inline const std::string kProgram = KOVRA_BINARY_DIR "/app/kovra";

inline std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class Program {
 public:
  // Runs kovra, or the given program, with the arguments.
  // inChild, when given, runs in the new process before the program replaces it (system calls
  // only: the process is a copy of a test that runs threads); a failure there ends the process
  // with status kNotPrepared.
  static constexpr int kNotPrepared = 97;
  Program(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
          std::map<std::string, std::string> environment = {},
          const std::string& program = kProgram, bool (*inChild)(const char*) = nullptr,
          const char* childArgument = nullptr)
      : iFolder(folder) {
    environment.emplace("QT_QPA_PLATFORM", "offscreen");
    environment.emplace("KOVRA_INI", (folder / "kovra.ini").string());
    // The events it keeps for the SNMP service stay in the test's folder: kept in the user's
    // state folder, the next kovra of this user (a later test's) would forward them as its own.
    environment.emplace("XDG_STATE_HOME", (folder / "state").string());
    environment["KOVRA_TRACE"] = trace().string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (!environment.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    if (inChild != nullptr) {
      posix_spawn_file_actions_destroy(&files);
      const std::string outName = out().string(), errName = err().string();
      iPid = ::fork();
      if (iPid == 0) {
        ::setpgid(0, 0);
        const int outFd = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 ||
            !inChild(childArgument))
          ::_exit(kNotPrepared);
        ::execve(program.c_str(), a.data(), e.data());
        ::_exit(kNotPrepared);
      }
      if (iPid > 0) ::setpgid(iPid, iPid);
      return;
    }
    // A group of its own, so that whatever it starts goes with it when a test gives up on it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&iPid, program.c_str(), &files, &attributes, a.data(), e.data()) != 0)
      iPid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
  }
  ~Program() {
    if (iPid <= 0) return;
    ::kill(-iPid, SIGKILL);
    if (!iEnded) ::waitpid(iPid, nullptr, 0);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return iPid > 0; }
  pid_t pid() const { return iPid; }
  std::filesystem::path out() const { return iFolder / "stdout.txt"; }
  std::filesystem::path err() const { return iFolder / "stderr.txt"; }
  std::filesystem::path trace() const { return iFolder / "trace.txt"; }
  std::string outText() const { return readAll(out()); }
  std::string errText() const { return readAll(err()); }
  std::string traceText() const { return readAll(trace()); }

  // Until a trace line holds the text (true), the program ends, or the bound passes.
  bool waitForTrace(const std::string& text,
                    std::chrono::seconds bound = std::chrono::seconds(120)) {
    auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
      if (traceText().find(text) != std::string::npos) return true;
      if (poll()) return traceText().find(text) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The exit status once the program has ended within the bound; -1 when it had to be killed,
  // -2 when it ended by a signal.
  int wait(std::chrono::seconds bound = std::chrono::seconds(120)) {
    auto until = std::chrono::steady_clock::now() + bound;
    while (!poll() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!iEnded) {
      ::kill(-iPid, SIGKILL);
      ::waitpid(iPid, nullptr, 0);
      iEnded = true;
      return -1;
    }
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -2;
  }

  // Asks the program to close its window, as the desktop does when it logs out.
  int stop() {
    if (!iEnded) ::kill(iPid, SIGTERM);
    return wait();
  }

 private:
  bool poll() {
    if (iEnded) return true;
    if (::waitpid(iPid, &iStatus, WNOHANG) == iPid) iEnded = true;
    return iEnded;
  }

  std::filesystem::path iFolder;
  pid_t iPid = -1;
  int iStatus = 0;
  bool iEnded = false;
};

}  // namespace kovra::test
