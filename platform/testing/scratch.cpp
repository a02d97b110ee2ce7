// Linked into every test program: the program's files go into a folder of its own under the
// system's temporary folder (testing::TempDir() names it), and the folder goes when the program
// ends, so that test runs leave nothing behind.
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
    std::string pattern = (base / "kovra-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;  // the tests then use the folder as given
    iPath = pattern;
    ::setenv("TEST_TMPDIR", (iPath + "/").c_str(), 1);
  }
  ~ScratchFolder() {
    // A forked child (a death test, a stand-in server) must not take its parent's files along.
    if (iPath.empty() || ::getpid() != iOwner) return;
    std::error_code ignored;
    std::filesystem::remove_all(iPath, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  pid_t iOwner;
  std::string iPath;
};

const ScratchFolder scratch;

}  // namespace
