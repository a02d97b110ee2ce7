// The main window's commands driven as a user would: New, Close and Exit with their question
// answered both ways, the add-type commands, and the pictures of the drawing written through the
// window's file dialog and read back.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "app/appwin.h"
#include "app/catmenu.h"
#include "app/help.h"
#include "app/shutdown.h"
#include "app/tests/apptest.h"
#include "app/tests/scripted.h"
#include "canvas/base/qtpaint.h"
#include "canvas/base/viewprefs.h"
#include "canvas/cable/vconnview.h"
#include "canvas/canvas.h"
#include "dialogs/base/builder.h"
#include "dialogs/events/eventmon.h"
#include "dialogs/hostswin.h"
#include "dialogs/netnav.h"
#include "dialogs/props/hostprop.h"
#include "dialogs/props/infobox.h"
#include "dialogs/testing/modaldriver.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"
#include "print/printer.h"
#include "print/progress.h"

namespace kovra {
namespace {

namespace fs = std::filesystem;

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }
std::string str(std::uint32_t id) { return resourceText(id); }

using test::answer;

class Commands : public test::ScriptedWindow {
 protected:
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> texts;
    for (const auto& opened : driver.opened()) texts.push_back(opened.text);
    return texts;
  }
};

TEST_F(Commands, NewCloseAndExitAskBeforeAnOpenSetGoesAndKeepItWhenRefused) {
  start({"-P"});
  AppWindow& w = *window;
  // No set open: New asks nothing.
  w.setCurrentFileName("/sets/plans/net.KPS");
  w.command(8210);
  EXPECT_TRUE(driver.opened().empty());
  EXPECT_TRUE(w.managementSet().isOpened());
  EXPECT_EQ(w.windowTitle(), text(16612) + " - " + text(16608));
  EXPECT_EQ(w.currentFileName(), "/sets/plans/");
  EXPECT_EQ(w.canvasMode(), 1);

  struct Step {
    int command;
    QMessageBox::StandardButton answer;
    bool openAfter;
    bool windowAfter;
  };
  const Step steps[] = {
      {105, QMessageBox::No, true, true},    // New refused
      {105, QMessageBox::Yes, true, true},   // New confirmed: a fresh set
      {130, QMessageBox::No, true, true},    // Close refused
      {190, QMessageBox::No, true, true},    // Exit refused: the program goes on
      {130, QMessageBox::Yes, false, true},  // Close confirmed
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    const std::size_t before = driver.opened().size();
    driver.then(answer(step.answer));
    w.command(step.command);
    ASSERT_EQ(driver.opened().size(), before + 1);
    EXPECT_EQ(driver.opened().back().text, str(14177));
    EXPECT_EQ(w.managementSet().isOpened(), step.openAfter);
    EXPECT_EQ(w.isVisible(), step.windowAfter);
  }
  EXPECT_EQ(w.windowTitle(), text(16609));
  EXPECT_EQ(w.currentFileName(), "/sets/plans/");
  // No set: Close and Exit ask nothing, and Exit ends the window.
  const std::size_t asked = driver.opened().size();
  w.command(130);
  bool closed = false;
  QObject::connect(&w, &AppWindow::closed, [&] { closed = true; });
  w.command(190);
  EXPECT_EQ(driver.opened().size(), asked);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(Commands, TheTitleBarsCloseAsksAsExitDoes) {
  start({"-P"});
  window->command(105);
  driver.then(answer(QMessageBox::No));
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->managementSet().isOpened());
  driver.then(answer(QMessageBox::Yes));
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->managementSet().isOpened());
}

// The desktop session's manager, as the window's handler sees it.
class SessionEndStandIn : public SessionEndRequest {
 public:
  bool allowsInteraction() override { return true; }
  void cancel() override { ++cancels; }
  int cancels = 0;
};

// The session's end asks about the open set as Exit does; a set the user keeps has the session
// manager cancel the end, so the set is not lost at log-out.
TEST_F(Commands, TheSessionsEndAsksAsExitDoesAndAKeptSetCancelsIt) {
  start({"-P"});
  window->command(105);
  SessionEndStandIn session;
  driver.then(answer(QMessageBox::No));
  window->shutDownHandler().sessionEnding(session);
  EXPECT_EQ(session.cancels, 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->managementSet().isOpened());
  driver.then(answer(QMessageBox::Yes));
  window->shutDownHandler().sessionEnding(session);
  EXPECT_EQ(session.cancels, 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->managementSet().isOpened());
}

// A box half drawn when a window must pop up is dropped: the release that follows draws none.
TEST_F(Commands, EndingTheCanvasActionDropsABoxBeingDrawn) {
  start({"-P"});
  window->command(105);
  Canvas& canvas = window->canvas();
  canvas.setToolMode(TM_AddBox);
  QWidget* area = &canvas.drawingArea();
  QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseMove(area, QPoint(240, 200));
  ASSERT_NE(canvas.newBox(), nullptr);
  window->cancelCanvasAction();
  EXPECT_EQ(canvas.newBox(), nullptr);
  QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(240, 200));
  EXPECT_TRUE(canvas.visibleStore().annotations().empty());
}

// Each view switch turns its setting of the drawing over and its check mark follows; a second
// use turns it back. The page boundaries need a printer: the pseudo-printer "PDF" (its file is
// never written, the boundaries only measure its page).
TEST_F(Commands, ViewSwitchesTurnTheDrawingsSettingsOverAndMarkThem) {
  qputenv("KOVRA_PRINT_TO_PDF", QByteArray::fromStdString(test::tempName("boundaries.pdf")));
  struct Unset {
    ~Unset() { qunsetenv("KOVRA_PRINT_TO_PDF"); }
  } unset;
  start({"-P"});
  AppWindow& w = *window;
  w.command(8210);
  Canvas& canvas = w.canvas();
  struct Switch {
    int command;
    std::function<bool()> on;
  };
  const Switch switches[] = {
      {325, [&] { return canvas.showPageBoundaries() != 0; }},
      {326, [&] { return canvas.showDrawers() != 0; }},
      {335, [&] { return canvas.snapToGrid() != 0; }},
      {340, [&] { return canvas.showGrid() != 0; }},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.command);
    const bool before = s.on();
    EXPECT_EQ(w.commandAction(s.command)->isChecked(), before);
    w.command(s.command);
    EXPECT_EQ(s.on(), !before);
    EXPECT_EQ(w.commandAction(s.command)->isChecked(), !before);
    w.command(s.command);
    EXPECT_EQ(s.on(), before);
    EXPECT_EQ(w.commandAction(s.command)->isChecked(), before);
  }
}

// Both bars show from the start and their View menu entries say so, whether the program starts
// with no set or with a file to open; each entry hides its bar and shows it again, its mark
// following.
TEST_F(Commands, TheViewMenuMarksTheBarsThatShowFromTheStart) {
  const std::string live = KOVRA_SOURCE_DIR "/app/tests/data/shared-loop.KLS";
  const std::vector<std::vector<std::string>> starts = {{"-P"}, {"-L"}, {"-L", "-F", live}};
  for (const auto& args : starts) {
    SCOPED_TRACE(args.back());
    start(args);
    AppWindow& w = *window;
    for (auto [id, bar] : {std::pair{345, w.paletteBar()}, std::pair{350, w.toolBar()}}) {
      SCOPED_TRACE(id);
      ASSERT_TRUE(bar->isVisible());
      EXPECT_TRUE(w.commandAction(id)->isChecked());
      w.commandAction(id)->trigger();
      EXPECT_FALSE(bar->isVisible());
      EXPECT_FALSE(w.commandAction(id)->isChecked());
      w.commandAction(id)->trigger();
      EXPECT_TRUE(bar->isVisible());
      EXPECT_TRUE(w.commandAction(id)->isChecked());
    }
    // The two bars have names of their own.
    EXPECT_EQ(w.toolBar()->windowTitle(), text(23350).remove('&'));
    EXPECT_EQ(w.paletteBar()->windowTitle(), text(23345).remove('&'));
    window.reset();
  }
}

// The right button going down on a placing tool opens the tool's type menu at once; its release
// and the context-menu request that follows open nothing more.
TEST_F(Commands, ARightPressOnAPlacingToolOpensItsTypeMenuAndNothingElse) {
  start({"-P"});
  window->command(105);
  QToolButton* disk = window->paletteButton(17);
  ASSERT_NE(disk, nullptr);
  ASSERT_TRUE(disk->isEnabled());
  struct Opened {
    int windowId;
    std::vector<QString> entries;
  };
  std::vector<Opened> opened;
  // Every pop-up that opens is recorded and closed.
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    Opened o{menu->property("windowId").toInt(), {}};
    for (QAction* a : menu->actions()) o.entries.push_back(a->text());
    opened.push_back(o);
    menu->close();
  });
  watch.start();
  const QPoint at(5, 5);
  QTest::mousePress(disk, Qt::RightButton, Qt::NoModifier, at);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].windowId, 32776);
  std::vector<QString> types;
  for (const std::string& t : categoryList(1500)) types.push_back(QString::fromStdString(t));
  EXPECT_EQ(opened[0].entries, types);
  QTest::mouseRelease(disk, Qt::RightButton, Qt::NoModifier, at);
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, disk->mapToGlobal(at));
  QApplication::sendEvent(disk, &request);
  QApplication::processEvents();
  EXPECT_EQ(opened.size(), 1u);
  // The bar's own empty place offers no menu either.
  const QPoint barPlace(2, window->paletteBar()->height() - 2);
  QContextMenuEvent onBar(QContextMenuEvent::Mouse, barPlace,
                          window->paletteBar()->mapToGlobal(barPlace));
  QApplication::sendEvent(window->paletteBar(), &onBar);
  QApplication::processEvents();
  EXPECT_EQ(opened.size(), 1u);
  // The right button chose nothing: the tool is not taken.
  EXPECT_FALSE(window->commandAction(17)->isChecked());
}

// The pages the window's Help button and then F1 in the window show, each from the contents.
std::vector<int> panelsShownBy(QDialog& d, HelpWindow& help, int helpButton) {
  std::vector<int> shown;
  help.showPanel(601);
  auto* button = findControl<QPushButton>(&d, helpButton);
  EXPECT_NE(button, nullptr);
  if (button) QTest::mouseClick(button, Qt::LeftButton);
  shown.push_back(help.shownPanel());
  help.showPanel(601);
  QTest::keyClick(&d, Qt::Key_F1);
  shown.push_back(help.shownPanel());
  return shown;
}

// The Help button of a box note's window and F1 in it show that window's page; F1 in the main
// window shows the main window's. Every window of the program has a page of its own.
TEST_F(Commands, HelpButtonsAndF1ShowThePageOfTheirWindow) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(105);
  HelpWindow* help = w.helpWindow();
  ASSERT_NE(help, nullptr);
  for (int panel :
       {11, 700, 701, 702, 3800, 3900, 4000, 4150, 4200, 4500, 4501, 5000, 5500, 6000, 6050, 6051})
    EXPECT_FALSE(help->pageFile(panel).empty()) << panel;

  w.command(55);
  QWidget* area = &w.canvas().drawingArea();
  QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseMove(area, QPoint(150, 130));
  QTest::mouseMove(area, QPoint(200, 160));
  QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(200, 160));
  ASSERT_EQ(w.canvas().visibleStore().annotations().size(), 1u);
  part* box = w.canvas().visibleStore().annotations()[0];
  std::vector<int> shown;
  driver.then([&](QDialog& d) {
    shown = panelsShownBy(d, *help, InfoBox::kWindowId + InfoBox::kHelp);
    EXPECT_TRUE(d.isVisible());
    d.reject();
  });
  box->showProperties({0, 0}, true);
  EXPECT_EQ(shown, (std::vector<int>{4200, 4200}));
  help->showPanel(601);
  QTest::keyClick(&w, Qt::Key_F1);
  EXPECT_EQ(help->shownPanel(), 11);
}

// The navigator's Help button and F1 in it show the navigator's own page, not the contents.
TEST_F(Commands, TheNavigatorsHelpShowsTheNavigatorsPage) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(105);
  HelpWindow* help = w.helpWindow();
  ASSERT_NE(help, nullptr);
  std::vector<int> shown;
  driver.then([&](QDialog& d) {
    shown = panelsShownBy(d, *help, NetworkNavigator::kHelpButton);
    d.reject();
  });
  w.command(430);
  EXPECT_EQ(shown, (std::vector<int>{NetworkNavigator::kWindowId, NetworkNavigator::kWindowId}));
}

// The help window F1 opened from the main window goes again with Escape and with Ctrl+W, and
// F1 brings it back each time.
TEST_F(Commands, EscapeAndCtrlWCloseTheHelpWindow) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(105);
  HelpWindow* help = w.helpWindow();
  ASSERT_NE(help, nullptr);
  const std::pair<Qt::Key, Qt::KeyboardModifier> closers[] = {{Qt::Key_Escape, Qt::NoModifier},
                                                              {Qt::Key_W, Qt::ControlModifier}};
  for (const auto& [key, modifier] : closers) {
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_F1);
    ASSERT_TRUE(help->isVisible());
    help->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help->browser(), key, modifier);
    EXPECT_FALSE(help->isVisible()) << QKeySequence(key | modifier).toString().toStdString();
  }
}

// The contents page leads to every page of the help, and every page it names is there.
TEST(HelpPages, TheContentsListEveryPage) {
  const fs::path folder = KOVRA_SOURCE_DIR "/resources/help";
  std::ifstream in(folder / "601.html");
  const std::string contents((std::istreambuf_iterator<char>(in)), {});
  std::set<std::string> linked;
  for (std::size_t at = contents.find("href=\""); at != std::string::npos;
       at = contents.find("href=\"", at + 1)) {
    const std::size_t start = at + 6;
    linked.insert(contents.substr(start, contents.find('"', start) - start));
  }
  for (const std::string& page : linked) EXPECT_TRUE(fs::exists(folder / page)) << page;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string page = entry.path().filename().string();
    EXPECT_TRUE(linked.count(page)) << page;
  }
}

// The hosts window opens wide enough for its title, and its fields carry their labels' names
// (a screen reader says them).
TEST_F(Commands, TheHostsWindowShowsItsTitleAndNamesItsFields) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(105);
  driver.then([&](QDialog& d) {
    EXPECT_GE(d.width(), d.fontMetrics().horizontalAdvance(d.windowTitle()));
    const std::pair<int, std::uint32_t> fields[] = {{MSHostsWin::kHostsList, 7401},
                                                    {MSHostsWin::kNameField, 7402},
                                                    {MSHostsWin::kDomainCombo, 7403}};
    for (const auto& [id, label] : fields) {
      QAccessibleInterface* reader =
          QAccessible::queryAccessibleInterface(findControl<QWidget>(&d, id));
      ASSERT_NE(reader, nullptr) << id;
      EXPECT_EQ(reader->text(QAccessible::Name), text(label).remove(':').trimmed()) << id;
    }
    d.reject();
  });
  w.command(415);
  ASSERT_EQ(driver.opened().size(), 1u);
  EXPECT_EQ(driver.opened()[0].className, "kovra::MSHostsWin");
}

// Discover > Hosts...: a double click on a host opens that host's properties over the list;
// closing them leaves the hosts window open.
TEST_F(Commands, ADoubleClickOnAHostInTheHostsWindowOpensItsProperties) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(105);
  std::string shownName;
  bool hostsStillOpen = false;
  driver.then([&](QDialog& d) {
    QTest::keyClicks(findControl<QWidget>(&d, MSHostsWin::kNameField), "alpha");
    QTest::mouseClick(findControl<QPushButton>(&d, MSHostsWin::kAddButton), Qt::LeftButton);
    auto* hosts = findControl<QListWidget>(&d, MSHostsWin::kHostsList);
    const auto found = hosts->findItems("alpha", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const QPoint at = hosts->visualItemRect(found.front()).center();
    // A double click is a click and a second press that is a double click.
    QTest::mouseClick(hosts->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(hosts->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    hostsStillOpen = d.isVisible();
    QTest::mouseClick(findControl<QPushButton>(&d, MSHostsWin::kOkButton), Qt::LeftButton);
  });
  driver.then([&](QDialog& d) {
    if (auto* name = findControl<QLabel>(&d, HostPropertiesWindow::kName))
      shownName = name->text().toStdString();
    else if (auto* field = findControl<QLineEdit>(&d, HostPropertiesWindow::kName))
      shownName = field->text().toStdString();
    d.accept();
  });
  w.command(415);
  ASSERT_EQ(driver.opened().size(), 2u);
  EXPECT_EQ(driver.opened()[1].className, "kovra::HostPropertiesWindow");
  EXPECT_EQ(shownName, "alpha");
  EXPECT_TRUE(hostsStillOpen);
}

// The event monitor opens in front of the main window, tall enough for its menu and lines of the
// log, and its list has a name.
TEST_F(Commands, TheEventMonitorOpensInFrontAtAReadableSize) {
  start({"-L"});
  AppWindow& w = *window;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.command(505);
  eventmon* monitor = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<eventmon*>(top); found && found->isVisible()) monitor = found;
  ASSERT_NE(monitor, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowActive(monitor));
  // The desktop keeps a dialog of the main window in front of it.
  EXPECT_EQ(monitor->windowType(), Qt::Dialog);
  ASSERT_NE(monitor->windowHandle(), nullptr);
  EXPECT_EQ(monitor->windowHandle()->transientParent(), w.windowHandle());
  EXPECT_GE(monitor->height(), monitor->sizeHint().height());
  QWidget* list = findControl<QWidget>(monitor, eventmon::kListId);
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(list);
  ASSERT_NE(reader, nullptr);
  EXPECT_FALSE(reader->text(QAccessible::Name).isEmpty());
  monitor->close();
}

TEST_F(Commands, LiveNewClearsTheDiscoverMarksAndGivesTheLiveTitle) {
  start({"-L"});
  AppWindow& w = *window;
  w.commandAction(404)->setChecked(true);
  w.commandAction(410)->setChecked(true);
  w.iDiscoveryRunning = true;
  w.command(105);
  EXPECT_FALSE(w.commandAction(404)->isChecked());
  EXPECT_FALSE(w.commandAction(410)->isChecked());
  EXPECT_FALSE(w.iDiscoveryRunning);
  EXPECT_EQ(w.canvasMode(), 2);
  EXPECT_EQ(w.windowTitle(), text(16613) + " - " + text(16611));
}

TEST_F(Commands, AddTypeCommandsChooseTheNextDefaultByPlaceInTheList) {
  start({"-P"});
  window->command(105);
  struct Category {
    int base;
    std::string* preference;
  };
  const Category categories[] = {{1200, &ViewPreferences::iMSDefaultAdapterType},
                                 {1300, &ViewPreferences::iMSDefaultBoxColor},
                                 {1400, &ViewPreferences::iMSDefaultDrawerType},
                                 {1500, &ViewPreferences::iMSDefaultDiskType},
                                 {1600, &ViewPreferences::iMSDefaultCableType}};
  for (const Category& c : categories) {
    SCOPED_TRACE(c.base);
    const std::vector<std::string> list = categoryList(c.base);
    ASSERT_FALSE(list.empty());
    // Types by name without regard to case; colours in their own order.
    if (c.base != 1300) {
      EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return compareTypeNames(a, b) < 0;
      }));
    } else {
      EXPECT_EQ(list.front(), str(14103));
    }
    for (std::size_t position = 1; position <= list.size(); ++position) {
      window->command(c.base + static_cast<int>(position));
      EXPECT_EQ(*c.preference, list[position - 1]) << position;
    }
    // Outside the list nothing changes.
    for (int id : {c.base, c.base + static_cast<int>(list.size()) + 1}) {
      window->command(id);
      EXPECT_EQ(*c.preference, list.back()) << id;
    }
  }
  const std::string cable = ViewPreferences::iMSDefaultCableType;
  window->command(1701);  // a submenu's id, not a command
  EXPECT_EQ(ViewPreferences::iMSDefaultCableType, cable);
}

// The background's colour at a point of a GIF file, read back through giflib.
struct GifPicture {
  int width = 0, height = 0;
  QColor at(int x, int y) const {
    const GifByteType index = pixels[static_cast<std::size_t>(y * width + x)];
    const GifColorType c = colors[index];
    return QColor(c.Red, c.Green, c.Blue);
  }
  std::vector<GifByteType> pixels;
  std::vector<GifColorType> colors;
};

GifPicture readGif(const std::string& file) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  GifPicture picture;
  if (gif == nullptr) return picture;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
    picture.width = gif->SWidth;
    picture.height = gif->SHeight;
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    picture.colors.assign(map->Colors, map->Colors + map->ColorCount);
    picture.pixels.assign(image.RasterBits, image.RasterBits + picture.width * picture.height);
  }
  DGifCloseFile(gif, &error);
  return picture;
}

TEST_F(Commands, PicturesAreWrittenUnderTheCompletedNameAndReadBackAtTheDrawingsSize) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(105);
  const QColor background = toQColor(w.canvas().backgroundColor());
  const Size size = w.canvas().size();
  ASSERT_GT(size.width, 0);
  const std::string base = folder.generic_string() + "/";
  // GIF: the typed name gets the extension; the dialog starts in the current file's folder.
  w.setCurrentFileName(base + "net.KPS");
  picks = {base + "net"};
  w.command(170);
  EXPECT_EQ(proposed.back(), base + "*.GIF");
  EXPECT_EQ(w.currentFileName(), base + "net.GIF");
  const GifPicture gif = readGif(base + "net.GIF");
  EXPECT_EQ(gif.width, size.width);
  EXPECT_EQ(gif.height, size.height);
  ASSERT_FALSE(gif.pixels.empty());
  EXPECT_EQ(gif.at(size.width / 2, size.height / 2), background);
  // BMP: a lower-case extension is kept.
  picks = {base + "net.bmp"};
  w.command(175);
  EXPECT_EQ(proposed.back(), base + "*.BMP");
  const QImage bmp(QString::fromStdString(base + "net.bmp"), "BMP");
  EXPECT_EQ(bmp.size(), QSize(size.width, size.height));
  EXPECT_EQ(bmp.pixelColor(3, 3), background);
  EXPECT_TRUE(driver.opened().empty());
}

TEST_F(Commands, PictureNamesAreCheckedAndAnExistingFileIsReplacedOnlyAfterOk) {
  start({"-P"});
  AppWindow& w = *window;
  const std::string base = folder.generic_string() + "/";
  std::ofstream(base + "old.GIF") << "old picture";
  w.setCurrentFileName(base + "set.KPS");
  const std::string wrong = str(15057) + "GIF" + str(15058);
  picks = {base + "net.txt", base + "my.net.GIF", base + "missing/net.GIF", base + "old.GIF"};
  driver.then(answer(QMessageBox::Ok));
  driver.then(answer(QMessageBox::Ok));
  driver.then(answer(QMessageBox::Ok));
  driver.then(answer(QMessageBox::Cancel));  // keep the old file
  w.command(170);
  ASSERT_EQ(driver.opened().size(), 4u);
  EXPECT_EQ(driver.opened()[0].text, wrong);
  EXPECT_EQ(driver.opened()[1].text, str(16663));
  // A missing folder is said as such, never as an existing file.
  EXPECT_EQ(driver.opened()[2].text,
            formatText(16690, {base + "missing/net.GIF", "No such file or directory"}));
  EXPECT_EQ(driver.opened()[3].text, str(16664));
  // Each new dialog starts where the rejected name was; the command ends with the old name.
  EXPECT_EQ(proposed, (std::vector<std::string>{base + "*.GIF", base + "*.GIF", base + "*.GIF",
                                                base + "missing/*.GIF", base + "*.GIF"}));
  EXPECT_EQ(test::readWhole(base + "old.GIF"), "old picture");
  EXPECT_EQ(w.currentFileName(), base + "set.KPS");
  // OK replaces it.
  picks = {base + "old.GIF"};
  driver.then(answer(QMessageBox::Ok));
  w.command(170);
  EXPECT_EQ(readGif(base + "old.GIF").width, w.canvas().size().width);
  EXPECT_EQ(w.currentFileName(), base + "old.GIF");
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

// Without any printer the page boundaries cannot be drawn: the switch stays off, unmarked.
TEST_F(Commands, PageBoundariesStayOffWithoutAPrinter) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(8210);
  PrinterSettings::instance().setPrinterSource([] { return QStringList(); });
  w.command(325);
  PrinterSettings::instance().reset();
  EXPECT_FALSE(w.canvas().showPageBoundaries());
  EXPECT_FALSE(w.commandAction(325)->isChecked());
  EXPECT_TRUE(w.canvas().printGraphic().isEmpty());
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

// Runs `step` on every window of the given name as it is shown, inside its show.
class ShowWatch : public QObject {
 public:
  ShowWatch(const char* name, std::function<void(QWidget&)> step)
      : iName(name), iStep(std::move(step)) {
    qApp->installEventFilter(this);
  }
  ~ShowWatch() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == iName && watched->isWidgetType())
      iStep(*static_cast<QWidget*>(watched));
    return false;
  }

 private:
  QString iName;
  std::function<void(QWidget&)> iStep;
};

// The status line follows a cable being drawn between two planned disks: once the first end
// is chosen it asks for the other end, also after the pointer comes back onto the drawing from
// the port menu; a second click on the same disk says that a cable joins two devices.
TEST_F(Commands, TheStatusLineFollowsACableBeingDrawn) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(105);
  Canvas& canvas = w.canvas();
  QWidget* area = &canvas.drawingArea();
  for (QPoint at : {QPoint(100, 100), QPoint(400, 100)}) {
    w.command(17);
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, at);
  }
  ASSERT_EQ(canvas.visibleStore().bitmaps().size(), 2u);
  const Point disk = canvas.visibleStore().bitmaps()[0]->center();
  canvas.setMenuHandler([](const PopupMenu& menu) {
    for (const PopupMenuItem& item : menu.items)
      if (item.enabled) return item.id;
    return 0;
  });
  std::vector<std::string> messages;
  canvas.setMessageHandler([&](int, const std::string& message) { messages.push_back(message); });
  const auto shown = [&w] { return w.statusBar()->currentMessage().toStdString(); };
  const auto pointerEnters = [area] {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), area->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(area, &enter);
  };
  w.command(49);
  EXPECT_EQ(shown(), str(30049));
  QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(disk.x, disk.y));
  EXPECT_EQ(shown(), str(14167));
  pointerEnters();
  EXPECT_EQ(shown(), str(14167));
  QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(disk.x, disk.y));
  // A hint on the status line like the tool's others, no box to answer; the cable still waits
  // for its other end.
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(shown(), str(14169));
  EXPECT_EQ(canvas.toolMode(), TM_Connecting);
  canvas.setMenuHandler(nullptr);
  canvas.cancelConnection();
}

// A tool picked from the palette says on the status line what a click on the drawing then does,
// and keeps saying it once the pointer has left the tool's button: the status line is not empty
// until the first click.
TEST_F(Commands, APickedToolsHintStaysOnTheStatusLineAsThePointerLeavesItsButton) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(105);
  const auto shown = [&w] { return w.statusBar()->currentMessage().toStdString(); };
  for (int tool : {19, 49, 17, 18, 54, 55}) {
    QToolButton* button = w.paletteButton(tool);
    ASSERT_NE(button, nullptr) << tool;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(w.commandAction(tool)->isChecked()) << tool;
    EXPECT_EQ(shown(), str(30000 + tool)) << tool;
    // What Qt does as the pointer leaves the button for the drawing.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(shown(), str(30000 + tool)) << tool;
  }
}

// F1 in the print dialog and in the progress window shows the page on printing, whether the
// print began from the File menu or from the pop-up menu of a selected cable.
TEST_F(Commands, F1InThePrintWindowsShowsThePrintingPageFromEveryPrintCommand) {
  const std::string pdf = test::tempName("help.pdf");
  qputenv("KOVRA_PRINT_TO_PDF", QByteArray::fromStdString(pdf));
  struct Unset {
    ~Unset() {
      qunsetenv("KOVRA_PRINT_TO_PDF");
      PrinterSettings::instance().reset();
    }
  } unset;
  start({"-P"});
  AppWindow& w = *window;
  HelpWindow* help = w.helpWindow();
  ASSERT_NE(help, nullptr);
  w.command(105);
  // Two adapters cabled with the tools: a cable that carries labels.
  Canvas& canvas = w.canvas();
  QWidget* area = &canvas.drawingArea();
  const QPoint first(100, 100);
  const QPoint second(400, 100);
  for (QPoint at : {first, second}) {
    w.command(18);
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, at);
  }
  canvas.setMenuHandler([](const PopupMenu& menu) {
    for (const PopupMenuItem& item : menu.items)
      if (item.enabled) return item.id;
    return 0;
  });
  w.command(49);
  for (const part* adapter : canvas.visibleStore().bitmaps())
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier,
                      QPoint(adapter->center().x, adapter->center().y));
  canvas.setMenuHandler(nullptr);
  bool skipped = false;
  const std::vector<VConnection*> cables = canvas.cablesToLabel(189, skipped);
  ASSERT_EQ(cables.size(), 1u);

  std::vector<int> shown;
  auto pressF1 = [&](QWidget& window) {
    help->showPanel(601);
    QTest::keyClick(&window, Qt::Key_F1);
    shown.push_back(help->shownPanel());
  };
  ShowWatch dialogs("printDialog", [&](QWidget& dialog) {
    pressF1(dialog);
    QTimer::singleShot(0, &dialog, [&dialog] { static_cast<QDialog&>(dialog).accept(); });
  });
  int animated = 0;
  ShowWatch progress("printProgress", [&](QWidget& window) {
    // The printer at work moves while the pages print.
    auto* animation = findControl<PrintAnimation>(&window, PrintProgressWindow::kAnimationId);
    if (animation && animation->isRunning()) ++animated;
    pressF1(window);
  });

  // From the File menu.
  w.command(189);
  EXPECT_EQ(shown, (std::vector<int>{185, 185}));
  EXPECT_EQ(animated, 1);

  // From the pop-up menu of a cable selected with the mouse.
  shown.clear();
  std::filesystem::remove(pdf);
  w.command(53);
  const Point middle = cables[0]->center();
  const QPoint on(middle.x, middle.y);
  QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, on);
  ASSERT_TRUE(canvas.selection().includes(cables[0]));
  std::vector<int> menus;
  canvas.setMenuHandler([&](const PopupMenu& menu) {
    menus.push_back(menu.windowId);
    return menu.item(751) ? 751 : 0;
  });
  QTest::mouseClick(area, Qt::RightButton, Qt::NoModifier, on);
  canvas.setMenuHandler(nullptr);
  ASSERT_EQ(menus, std::vector<int>{702});
  EXPECT_EQ(shown, (std::vector<int>{185, 185}));
  EXPECT_TRUE(std::filesystem::exists(pdf));
}

// A print's footer names the set it draws: its file once it has one, the caption of no file
// before, whatever file the last report went to.
TEST_F(Commands, APrintsFooterNamesTheSetsFileNotTheLastReport) {
  const std::string pdf = test::tempName("footer.pdf");
  qputenv("KOVRA_PRINT_TO_PDF", QByteArray::fromStdString(pdf));
  struct Unset {
    ~Unset() {
      qunsetenv("KOVRA_PRINT_TO_PDF");
      PrinterSettings::instance().reset();
    }
  } unset;
  start({"-P"});
  AppWindow& w = *window;
  w.command(105);
  w.command(18);
  QTest::mouseClick(&w.canvas().drawingArea(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  ShowWatch dialogs("printDialog", [](QWidget& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog] { static_cast<QDialog&>(dialog).accept(); });
  });
  const auto printed = [&] {
    std::filesystem::remove(pdf);
    w.command(187);
    const std::string text = test::tempName("footer.txt");
    EXPECT_EQ(std::system(("pdftotext '" + pdf + "' '" + text + "'").c_str()), 0);
    std::ifstream in(text);
    std::string read(std::istreambuf_iterator<char>(in), {});
    // The PDF's text joins "fi" into one sign.
    for (std::size_t at; (at = read.find("\xEF\xAC\x81")) != std::string::npos;)
      read.replace(at, 3, "fi");
    return read;
  };

  picks = {(folder / "first.RPT").string()};
  w.command(143);
  const std::string unsaved = printed();
  EXPECT_NE(unsaved.find(resourceText(16351)), std::string::npos) << unsaved;
  EXPECT_EQ(unsaved.find("first.RPT"), std::string::npos) << unsaved;

  picks = {(folder / "plan.KPS").string()};
  w.command(140);
  picks = {(folder / "second.RPT").string()};
  w.command(143);
  const std::string saved = printed();
  EXPECT_NE(saved.find((folder / "plan.KPS").string()), std::string::npos) << saved;
  EXPECT_EQ(saved.find("second.RPT"), std::string::npos) << saved;
}

}  // namespace
}  // namespace kovra
