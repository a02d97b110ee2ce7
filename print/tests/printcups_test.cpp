// Printing through CUPS: a cupsd of the test's own (a folder of its own, a local socket, nothing
// of the machine's CUPS) with a cups-pdf queue; the drawing of a saved set printed through the
// program's print dialog to that queue arrives as a PDF with the pages the tiling implies.
// The test program talks to that cupsd through CUPS_SERVER, set before its first word with CUPS:
// each test file runs as a program of its own.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "print/tests/printfix.h"
#include "print/tests/printuser.h"

namespace kovra::test {
namespace {

namespace fs = std::filesystem;

const char* const kQueue = "kovra-test-pdf";
const char* const kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Waits until the condition holds, looking every 100 ms, at most `seconds`.
bool waitFor(const std::function<bool()>& condition, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

// The PDF files cups-pdf has written for this user (into ~/PDF, as Debian configures it).
std::set<fs::path> writtenPdfs() {
  std::set<fs::path> files;
  const passwd* user = ::getpwuid(::getuid());
  std::error_code ignored;
  const fs::path folder = fs::path(user ? user->pw_dir : "/root") / "PDF";
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    if (entry.path().extension() == ".pdf") files.insert(entry.path());
  return files;
}

class PrintThroughCups : public PrintFixture {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "cupsd and its cups-pdf back end need root";
    PrintFixture::SetUp();
    ASSERT_TRUE(fs::exists("/usr/sbin/cupsd") && fs::exists("/usr/lib/cups/backend/cups-pdf"))
        << "needs the Debian packages cups and printer-driver-cups-pdf (scripts/setup)";
    ::unsetenv("KOVRA_PRINT_TO_PDF");
    PrinterSettings::instance().setDialogDriver(nullptr);
    // Under /tmp itself: the test's own temporary folder is closed to lp, as whom cupsd runs its
    // filters.
    char made[] = "/tmp/kovra-cups-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    folder = made;
    for (const char* sub : {"spool", "cache", "state", "tmp", "ppd"})
      fs::create_directories(fs::path(folder) / sub);
    // cupsd's filters run as lp: they reach the folders through these modes.
    fs::permissions(folder, fs::perms(0755));
    fs::permissions(fs::path(folder) / "tmp", fs::perms(01777));
    socket = folder + "/cups.sock";
    std::ofstream(folder + "/cups-files.conf")
        << "ServerRoot " << folder << "\nRequestRoot " << folder << "/spool\nCacheDir " << folder
        << "/cache\nStateDir " << folder << "/state\nTempDir " << folder
        << "/tmp\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nAccessLog " << folder
        << "/access_log\nErrorLog " << folder << "/error_log\nPageLog " << folder
        << "/page_log\nPrintcap " << folder << "/printcap\nUser lp\nGroup lp\nSystemGroup root\n";
    std::ofstream(folder + "/cupsd.conf")
        << "Listen " << socket
        << "\nLogLevel info\nBrowsing Off\nWebInterface No\n"
           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
           "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n";
    cupsd = ::fork();
    if (cupsd == 0) {
      ::setpgid(0, 0);
      ::execlp("cupsd", "cupsd", "-f", "-c", (folder + "/cupsd.conf").c_str(), "-s",
               (folder + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(cupsd, 0);
    ASSERT_TRUE(waitFor([&] { return fs::exists(socket); }, 30)) << "cupsd did not start";
    const std::string add = "lpadmin -h '" + socket + "' -p " + kQueue +
                            " -v cups-pdf:/ -E -P " + kPpd + " 2>/dev/null";
    ASSERT_EQ(std::system(add.c_str()), 0) << add;
    ::setenv("CUPS_SERVER", socket.c_str(), 1);
  }
  void TearDown() override {
    if (cupsd > 0) {
      ::kill(cupsd, SIGTERM);
      ::waitpid(cupsd, nullptr, 0);
    }
    ::unsetenv("CUPS_SERVER");
    for (const fs::path& file : written) fs::remove(file);
    if (!folder.empty()) fs::remove_all(folder);
    if (!::testing::Test::IsSkipped()) PrintFixture::TearDown();
  }
  std::string folder;
  std::string socket;
  pid_t cupsd = -1;
  std::set<fs::path> written;
};

TEST_F(PrintThroughCups, TheDrawingOfASavedSetPrintsToTheQueueTheDialogOffers) {
  drawScenario("two-loops-drawer.scn");
  // A drawing wider and taller than one page.
  canvas->setSize({2500, 1900});
  const std::set<fs::path> before = writtenPdfs();
  PrintWindowsUser user(QString(), kQueue);
  ASSERT_EQ(printer->printCanvas("/sets/loop.kls", 187), 1);
  EXPECT_TRUE(user.printersOffered.contains(kQueue)) << user.printersOffered.join(", ").toStdString();
  EXPECT_EQ(user.saveWindows, 0);
  const PrintState& state = PrintEngine::state();
  const int pages = state.pagesAcross * state.pagesDown;
  ASSERT_GT(pages, 1);
  fs::path pdf;
  const bool arrived = waitFor(
      [&] {
        for (const fs::path& file : writtenPdfs()) {
          if (before.count(file)) continue;
          written.insert(file);
          if (pdfPages(file.string()) > 0) pdf = file;
        }
        return !pdf.empty();
      },
      120);
  ASSERT_TRUE(arrived) << "no PDF from the queue; cupsd's log is " << folder << "/error_log";
  EXPECT_EQ(pdfPages(pdf.string()), pages);
}

}  // namespace
}  // namespace kovra::test
