// The agentsim program as a user starts it: under the name it is installed with, it calls itself
// by that name in its usage and its errors.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Ended {
  int status = -1;
  std::string out, err;
};

std::string readFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Runs the built program through a link of the given name in a folder of the test's own.
Ended runAs(const std::string& name, std::vector<std::string> arguments) {
  const fs::path folder = fs::path(testing::TempDir()) / ("program-" + name);
  fs::create_directories(folder);
  const fs::path program = folder / name;
  fs::remove(program);
  fs::create_symlink(AGENTSIM_PROGRAM, program);
  const std::string out = (folder / "out").string(), err = (folder / "err").string();
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  arguments.insert(arguments.begin(), program.string());
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  Ended run;
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&files);
  run.out = readFile(out);
  run.err = readFile(err);
  return run;
}

TEST(AgentsimProgram, CallsItselfByTheNameItWasStartedWith) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string errStart;  // for the program's name, "@"
  };
  const Case cases[] = {
      {{}, 2, "usage: @ [--port N]"},
      {{"--port", "0", "x.scn"}, 2, "usage: @ [--port N]"},
      {{"--check", "/nowhere/none.scn"}, 1, "@: "},
  };
  for (const char* name : {"kovra-agentsim", "agentsim"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(name + (" " + testing::PrintToString(c.arguments)));
      Ended run = runAs(name, c.arguments);
      EXPECT_EQ(run.status, c.status);
      std::string start = c.errStart;
      start.replace(start.find('@'), 1, name);
      EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
}

}  // namespace
