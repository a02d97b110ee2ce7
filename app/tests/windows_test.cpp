// The small windows of the main window: the placing tools' menus, the overview, About and help.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextBrowser>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "app/about.h"
#include "app/appwin.h"
#include "app/catmenu.h"
#include "app/help.h"
#include "app/overview.h"
#include "app/settings.h"
#include "app/shutdown.h"
#include "app/tests/apptest.h"
#include "core/buildinfo.h"
#include "dialogs/testing/modaldriver.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/testing/testtools.h"

namespace kovra {
namespace {

TEST(CategoryMenus, TypeNamesSortWithoutRegardToCase) {
  EXPECT_EQ(compareTypeNames("abc", "ABC"), 0);
  EXPECT_LT(compareTypeNames("A", "b"), 0);
  EXPECT_GT(compareTypeNames("c", "B"), 0);
}

TEST(CategoryMenus, EntriesCountInTheSortedListAndMarkTheDefault) {
  test::LoadedRules rules;
  struct Case {
    int tool;
    int base;
  };
  for (Case c : {Case{18, 1200}, Case{19, 1400}, Case{17, 1500}, Case{55, 1300}}) {
    SCOPED_TRACE(c.tool);
    std::vector<std::string> list = categoryList(c.base);
    ASSERT_FALSE(list.empty());
    const std::string current = list.back();
    std::vector<CategoryEntry> entries = categoryEntries(c.tool, current);
    ASSERT_EQ(entries.size(), list.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].id, c.base + int(i) + 1);
      EXPECT_EQ(entries[i].text, list[i]);
      EXPECT_EQ(entries[i].checked, i + 1 == entries.size());
    }
    // A default that differs only in case is not marked.
    if (lower(current) != current) {
      for (const CategoryEntry& e : categoryEntries(c.tool, lower(current)))
        EXPECT_FALSE(e.checked) << e.text;
    }
  }
  // Box colours keep their own order, 1301 to 1316.
  std::vector<CategoryEntry> colours = categoryEntries(55, "");
  ASSERT_EQ(colours.size(), 16u);
  EXPECT_EQ(colours.front().text, resourceText(14103));
  EXPECT_EQ(colours.back().id, 1316);
}

TEST(CategoryMenus, CablesAreGroupedByCategoryAndKeepTheirPlaceInTheWholeList) {
  test::LoadedRules rules;
  std::vector<std::string> all = categoryList(1600);
  ASSERT_GE(all.size(), 2u);
  const std::string current = all[1];
  std::vector<CategoryEntry> entries = categoryEntries(49, current);
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, 1602);
  EXPECT_EQ(entries[0].text, current);
  EXPECT_TRUE(entries[0].checked);
  EXPECT_EQ(entries[1].id, 0);  // separator
  std::size_t listed = 0;
  int submenu = 1701;
  for (std::size_t k = 2; k < entries.size(); ++k, ++submenu) {
    EXPECT_EQ(entries[k].id, submenu);
    for (const CategoryEntry& cable : entries[k].items) {
      ++listed;
      ASSERT_GE(cable.id, 1601);
      EXPECT_EQ(all[cable.id - 1601], cable.text);
      EXPECT_EQ(cable.checked, cable.text == current);
    }
  }
  EXPECT_EQ(listed, all.size());

  // No default: no top entry and no separator; one not in the list: id 1600, still checked.
  EXPECT_GT(categoryEntries(49, "").front().id, 1700);
  CategoryEntry stranger = categoryEntries(49, "No Such Cable").front();
  EXPECT_EQ(stranger.id, 1600);
  EXPECT_TRUE(stranger.checked);
}

TEST(Overview, APictureIsReducedToFitWithItsProportions) {
  struct Case {
    QSize picture, available;
    double scale;
    QSize shown;
  };
  const Case cases[] = {
      {{300, 200}, {1000, 800}, 1.0, {300, 200}},
      {{2000, 500}, {1000, 800}, 2.0, {1000, 250}},
      {{1000, 3000}, {1000, 1000}, 3.0, {333, 1000}},
      {{2000, 1600}, {1000, 800}, 2.0, {1000, 800}},  // equal quotients: by width
      {{1001, 10}, {1000, 800}, 1.001, {1000, 9}},
  };
  for (const Case& c : cases) {
    OverviewFit fit = fitOverview(c.picture, c.available);
    EXPECT_DOUBLE_EQ(fit.scale, c.scale);
    EXPECT_EQ(fit.shown, c.shown);
  }
}

TEST(Overview, AClickInThePictureCentresTheDrawingThere) {
  QImage picture(2000, 500, QImage::Format_RGB32);
  picture.fill(Qt::white);
  std::vector<QPoint> centred;
  CanvasOverviewWindow w(nullptr, picture, [&](int x, int y) { centred.emplace_back(x, y); },
                         QSize(1000, 800));
  w.resize(1100, 400);
  w.show();
  QRect r = w.pictureControl()->geometry();
  ASSERT_EQ(r.size(), QSize(1000, 250));
  // Beside the picture, and on its right and lower edge lines: nothing.
  for (QPoint outside : {r.topLeft() - QPoint(1, 0), QPoint(r.left() + r.width(), r.top()),
                         QPoint(r.left(), r.top() + r.height())})
    EXPECT_FALSE(w.pictureClicked(outside));
  EXPECT_TRUE(centred.empty());
  EXPECT_TRUE(w.pictureClicked(r.topLeft() + QPoint(10, 7)));
  ASSERT_EQ(centred.size(), 1u);
  EXPECT_EQ(centred[0], QPoint(20, 14));
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST(About, ShowsTheBuildAndSwallowsEveryCommandButOk) {
  test::ModalDriver driver;
  AboutDialog about(nullptr);
  EXPECT_EQ(about.versionText().toStdString(), BuildInfo::instance().iBuildLevel);
  EXPECT_NE(about.processText().indexOf(QString::number(QCoreApplication::applicationPid())), -1);
  driver.then([](QDialog& d) {
    auto& a = static_cast<AboutDialog&>(d);
    EXPECT_TRUE(a.command(105));
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(a.command(AboutDialog::okButtonId));
  });
  EXPECT_EQ(about.run(), QDialog::Accepted);
  ASSERT_EQ(driver.opened().size(), 1u);
  EXPECT_EQ(driver.opened()[0].title, resourceText(16643));
}

TEST(Help, F1ShowsThePanelOfTheWindowItCameFrom) {
  auto folder = test::testFolder();
  for (int panel : {601, 135}) {
    std::ofstream(folder / (std::to_string(panel) + ".html"))
        << "<html><body>panel " << panel << "</body></html>";
  }
  HelpWindow help(folder.string(), nullptr);
  QWidget dialog, other;
  auto* field = new QLineEdit(&dialog);
  auto* otherField = new QLineEdit(&other);
  help.attachPanel(&dialog, 135);
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");

  QApplication::sendEvent(otherField, &f1);
  EXPECT_EQ(help.shownPanel(), 0);  // not its window
  QApplication::sendEvent(field, &letter);
  EXPECT_EQ(field->text(), "a");  // other keys go on
  QApplication::sendEvent(field, &f1);
  EXPECT_EQ(help.shownPanel(), 135);
  EXPECT_NE(help.browser()->toPlainText().indexOf("panel 135"), -1);

  help.detachPanel(&dialog);
  help.showPanel(999);  // no such page: the contents
  EXPECT_EQ(help.shownPanel(), 601);
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

TEST(ShutDown, OneWindowAtATimeAndOnlyThatOneIsReleased) {
  ShutDownHandler handler([] { return true; });
  QWidget one, two;
  auto address = [](QWidget* w) { return std::to_string(reinterpret_cast<std::uintptr_t>(w)); };
  EXPECT_EQ(test::raisedText([&] { handler.stopHandlingEventsFor(&one); }),
            "ShutDownHandler::Not handling events for " + address(&one));
  handler.handleEventsFor(&one);
  EXPECT_EQ(test::raisedText([&] { handler.handleEventsFor(&two); }),
            "ShutDownHandler::Already handling events");
  EXPECT_EQ(test::raisedText([&] { handler.stopHandlingEventsFor(&two); }),
            "ShutDownHandler::Not handling events for " + address(&two));
  EXPECT_EQ(handler.window(), &one);
  handler.stopHandlingEventsFor(&one);
  EXPECT_EQ(handler.window(), nullptr);
  handler.handleEventsFor(&two);  // free again
  EXPECT_EQ(handler.window(), &two);
  handler.stopHandlingEventsFor(&two);
}

}  // namespace
}  // namespace kovra
