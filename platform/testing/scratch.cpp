// Linked into every test program: the program's files go into a folder of its own under the
// system's temporary folder (testing::TempDir() names it), and the folder goes when the program
// ends, so that test runs leave nothing behind. The same goes for the shared event ring of SNMP
// forwarding: each test program uses one of its own name in a ring folder inside that folder,
// and the state folder where the program keeps what it could not forward.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class ScratchFolder {
 public:
  ScratchFolder() : iOwner(::getpid()) {
    std::error_code error;
    const char* given = std::getenv("TEST_TMPDIR");
    std::filesystem::path base = given && *given ? std::filesystem::path(given)
                                                 : std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    iRing = "/kovra-test-" + std::to_string(::getpid());
    ::setenv("KOVRASNMP_RING", iRing.c_str(), 1);
    std::string pattern = (base / "kovra-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;  // the tests then use the folder as given
    iPath = pattern;
    ::setenv("TEST_TMPDIR", (iPath + "/").c_str(), 1);
    const std::string rings = iPath + "/kovrasnmp";
    if (::mkdir(rings.c_str(), 0700) == 0) ::setenv("KOVRASNMP_DIR", rings.c_str(), 1);
    // What the program keeps for its next start (SNMP events it could not forward) stays here too.
    const std::string state = iPath + "/state";
    if (::mkdir(state.c_str(), 0700) == 0) ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  }
  ~ScratchFolder() {
    // A forked child (a death test, a stand-in server) must not take its parent's files along.
    if (::getpid() != iOwner) return;
    if (iPath.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(iPath, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  pid_t iOwner;
  std::string iPath;
  std::string iRing;
};

const ScratchFolder scratch;

}  // namespace
