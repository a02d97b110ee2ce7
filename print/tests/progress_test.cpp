// The print progress window on its own: its controls where the window's grid puts them, its
// texts, and the printer animation that runs from the start.
#include "print/progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "canvas/base/ctlid.h"
#include "canvas/tests/canvastest.h"
#include "platform/restext.h"

namespace kovra::test {
namespace {

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

TEST(PrintProgress, TheWindowHoldsItsControlsInItsGridCentredOnTheScreen) {
  qtApp();
  QWidget owner;
  PrintProgressWindow window(&owner);
  window.show();
  EXPECT_EQ(controlId(&window), 5200);
  EXPECT_EQ(window.windowTitle(), text(14950));
  EXPECT_EQ(window.size(), QSize(240, 120));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(window.pos(), QPoint(screen.width() / 2 - 120, screen.height() / 2 - 60));
  ASSERT_NE(findControl(&window, 8100), nullptr);
  auto* label = findControl<QLabel>(&window, 8105);
  auto* cancel = findControl<QPushButton>(&window, 8110);
  auto* animation = findControl<PrintAnimation>(&window, 8115);
  ASSERT_TRUE(label && cancel && animation);
  EXPECT_EQ(label->text(), text(16500));
  EXPECT_EQ(cancel->text(), text(14001));
  // The animation at the top left, the text to its right, Cancel under the text at the right.
  auto at = [&](QWidget* w) { return w->mapTo(&window, QPoint(0, 0)); };
  EXPECT_LT(at(animation).x() + animation->width(), at(label).x());
  EXPECT_LT(at(label).y() + 10, at(cancel).y());
  EXPECT_EQ(at(cancel).x() + cancel->width(), window.width() - 10);
  EXPECT_LE(at(animation).y(), 10 + 40);
  for (QWidget* w : std::initializer_list<QWidget*>{label, cancel, animation})
    EXPECT_TRUE(window.rect().contains(QRect(at(w), w->size()))) << controlId(w);
}

// Sixteen pictures, one every 100 ms, running as soon as the window is made; after the last, the
// first again.
TEST(PrintProgress, TheAnimationShowsItsSixteenPicturesInTurnFromTheStart) {
  qtApp();
  PrintProgressWindow window(nullptr);
  PrintAnimation& animation = *window.animation();
  EXPECT_TRUE(animation.isRunning());
  EXPECT_EQ(animation.interval(), 100);
  auto shown = [&] { return animation.pixmap().toImage().convertToFormat(QImage::Format_ARGB32); };
  auto picture = [&](int frame) {
    return animation.picture(frame).convertToFormat(QImage::Format_ARGB32);
  };
  EXPECT_EQ(animation.frame(), 0);
  EXPECT_EQ(shown(), picture(0));
  std::vector<int> frames;
  for (int i = 0; i < PrintAnimation::kPictures; ++i) {
    animation.advance();
    frames.push_back(animation.frame());
    EXPECT_EQ(shown(), picture(animation.frame()));
  }
  std::vector<int> expected;
  for (int i = 1; i <= 16; ++i) expected.push_back(i % 16);
  EXPECT_EQ(frames, expected);
  // The timer moves it on its own.
  const int before = animation.frame();
  QTRY_VERIFY_WITH_TIMEOUT(animation.frame() != before, 10000);
}

}  // namespace
}  // namespace kovra::test
