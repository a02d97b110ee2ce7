// Pictures of the drawing: written as GIF and BMP files, read back (giflib, Qt) with the
// drawing's size, the background where nothing is drawn and the device's own picture where it
// stands; the name's completion; a failed write keeps the old file; the capture for the overview.
#include "canvas/canvpict.h"

#include <gif_lib.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "canvas/base/qtpaint.h"
#include "canvas/tests/canvastest.h"
#include "platform/exception.h"
#include "platform/testing/smallfiles.h"
#include "platform/testing/testtools.h"

namespace kovra {
namespace {

namespace fs = std::filesystem;

fs::path scratch() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  fs::path folder = fs::path(testing::TempDir()) / (std::string("canvpict.") + info->name());
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A GIF file read back as an image.
QImage readGif(const std::string& file) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  if (gif == nullptr) return {};
  QImage image;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
    const SavedImage& frame = gif->SavedImages[0];
    const ColorMapObject* map =
        frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    image = QImage(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
    for (int y = 0; y < gif->SHeight; ++y)
      for (int x = 0; x < gif->SWidth; ++x) {
        const GifColorType c = map->Colors[frame.RasterBits[y * gif->SWidth + x]];
        image.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
      }
  }
  DGifCloseFile(gif, &error);
  return image;
}

class Pictures : public test::CanvasFixture {
 protected:
  void SetUp() override {
    openSet(400, 300);
    view = shownView({100, 60});
  }
  // Where the device's picture stands, and the colour its own picture has at its middle.
  QPoint deviceMiddle() const {
    const Rect r = view->bitmap()->boundingRect(canvas->graphicContext());
    return QPoint((r.minX() + r.maxX()) / 2, (r.minY() + r.maxY()) / 2);
  }
  QColor deviceColour() const {
    const QImage& own = canvas->pictures().image(view->bitmapId());
    return own.pixelColor(own.width() / 2, own.height() / 2);
  }
  test::TestView* view = nullptr;
  fs::path folder = scratch();
};

TEST_F(Pictures, GifAndBmpFilesShowTheDrawingAtItsSize) {
  const QColor background = toQColor(canvas->backgroundColor());
  const Size size = canvas->size();
  ASSERT_NE(deviceColour(), background);
  struct Case {
    int type;
    std::string typed, written;
  };
  const std::string base = folder.generic_string() + "/";
  const Case cases[] = {
      {170, base + "net", base + "net.GIF"},
      {175, base + "net", base + "net.BMP"},
      {170, base + "keep.gif", base + "keep.gif"},
      {175, base + "a.dir/pic", base + "a.dir/pic.BMP"},  // a "." in a folder does not count
  };
  fs::create_directories(folder / "a.dir");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string name = c.typed;
    canvas->exportPicture(name, c.type);
    EXPECT_EQ(name, c.written);
    const QImage picture =
        c.type == 170 ? readGif(name) : QImage(QString::fromStdString(name), "BMP");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(size.width, size.height));
    EXPECT_EQ(picture.pixelColor(size.width - 2, size.height - 2), background);
    EXPECT_EQ(picture.pixelColor(deviceMiddle()), deviceColour());
  }
}

TEST_F(Pictures, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  const std::string name = (folder / "old.BMP").generic_string();
  for (bool readOnlyFolder : {true, false}) {
    SCOPED_TRACE(readOnlyFolder ? "read-only folder" : "a full disk");
    if (readOnlyFolder && ::geteuid() == 0) continue;  // root writes into it all the same
    std::ofstream(name) << "the old picture";
    std::string told;
    if (readOnlyFolder) {
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      std::string target = name;
      told = test::raisedText([&] { canvas->exportPicture(target, 175); });
      fs::permissions(folder, fs::perms::owner_all);
    } else {
      test::SmallFiles limit(64);
      std::string target = name;
      told = test::raisedText([&] { canvas->exportPicture(target, 175); });
    }
    EXPECT_NE(told.find(name), std::string::npos) << told;
    EXPECT_EQ(test::readWhole(name), "the old picture");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
}

TEST_F(Pictures, TheGifKeepsEveryColourOfASmallPalette) {
  QImage picture(3, 2, QImage::Format_RGB32);
  const QRgb colours[] = {qRgb(255, 0, 0),   qRgb(0, 255, 0),     qRgb(0, 0, 255),
                          qRgb(0, 255, 255), qRgb(255, 255, 255), qRgb(0, 0, 0)};
  for (int i = 0; i < 6; ++i) picture.setPixel(i % 3, i / 3, colours[i]);
  const std::string name = (folder / "tiny.GIF").generic_string();
  std::ofstream(name, std::ios::binary) << encodeGif(picture).toStdString();
  const QImage back = readGif(name);
  ASSERT_EQ(back.size(), picture.size());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back.pixel(i % 3, i / 3), colours[i]) << i;
  EXPECT_THROW(encodeGif(QImage()), IException);
}

// A drawing of more colours than a GIF holds (the smoothed edges of its texts and lines): the
// colours it paints its areas with are written exactly, every pixel of them as drawn.
TEST_F(Pictures, TheGifWritesTheDrawingsOwnColoursExactlyAmongMoreThanItHolds) {
  QImage picture(64, 40, QImage::Format_RGB32);
  const QRgb areas[] = {qRgb(0x96, 0xAA, 0xC8), qRgb(255, 255, 255), qRgb(0, 0, 0),
                        qRgb(0, 0x80, 0), qRgb(0xC0, 0xC0, 0xC0)};
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 64; ++x) picture.setPixel(x, y, areas[y / 6]);
  for (int y = 30; y < 40; ++y)
    for (int x = 0; x < 64; ++x) {
      const int i = x + 64 * (y - 30);
      picture.setPixel(x, y, qRgb(i % 256, 40 * (i / 256), 77));
    }
  const std::string name = (folder / "many.GIF").generic_string();
  std::ofstream(name, std::ios::binary) << encodeGif(picture).toStdString();
  const QImage back = readGif(name);
  ASSERT_EQ(back.size(), picture.size());
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(back.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
}

TEST_F(Pictures, TheCaptureShowsTheDrawingAndLeavesNothingSelected) {
  canvas->select(view);
  const QColor selected = deviceColour();  // drawn as it is now
  const QImage picture = canvas->captureDrawing();
  EXPECT_EQ(picture.size(), QSize(canvas->size().width, canvas->size().height));
  EXPECT_EQ(canvas->selection().count(), 0);
  EXPECT_EQ(picture.pixelColor(deviceMiddle()), selected);
}

}  // namespace
}  // namespace kovra
