// The canvas's pictures: the drawing rendered off screen (background, then the layer lists of the
// screen picture without the grid), written as a GIF or BMP file, or handed to the overview.

#include "canvas/canvpict.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

int appendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
  return length;
}

std::string gifFailure(int error) {
  const char* reason = GifErrorString(error);
  return std::string("The GIF picture could not be made: ") + (reason ? reason : "unknown error");
}

// Closes the encoder on every path; a failed close is a failed picture.
class GifWriter {
 public:
  explicit GifWriter(QByteArray& out) {
    int error = 0;
    iGif = EGifOpen(&out, appendBytes, &error);
    if (iGif == nullptr) throw IException(gifFailure(error));
  }
  ~GifWriter() {
    if (iGif != nullptr) EGifCloseFile(iGif, nullptr);
  }
  GifFileType* get() const { return iGif; }
  void close() {
    int error = 0;
    GifFileType* gif = std::exchange(iGif, nullptr);
    if (EGifCloseFile(gif, &error) != GIF_OK) throw IException(gifFailure(error));
  }

 private:
  GifFileType* iGif = nullptr;
};

void check(GifFileType* gif, int result) {
  if (result != GIF_OK) throw IException(gifFailure(gif->Error));
}

}  // namespace

namespace {

// The GIF's palette and each colour's place in it: the picture's own colours, the most used first.
// Past 256 (the edges of smoothed text and lines) a colour takes the nearest of those kept, so
// the colours the drawing paints its areas with are written as they are drawn.
class GifPalette {
 public:
  explicit GifPalette(const QImage& rgb) {
    std::unordered_map<QRgb, std::uint64_t> counts;
    QRgb last = 0;
    std::uint64_t* lastCount = nullptr;
    for (int y = 0; y < rgb.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
      for (int x = 0; x < rgb.width(); ++x) {
        const QRgb c = row[x] & 0xFFFFFFu;
        if (lastCount == nullptr || c != last) {
          last = c;
          lastCount = &counts[c];
        }
        ++*lastCount;
      }
    }
    std::vector<std::pair<std::uint64_t, QRgb>> byUse;
    byUse.reserve(counts.size());
    for (const auto& [colour, count] : counts) byUse.emplace_back(count, colour);
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    if (byUse.size() > 256) byUse.resize(256);
    for (const auto& [count, colour] : byUse) {
      iIndex.emplace(colour, static_cast<GifByteType>(iColours.size()));
      iColours.push_back(colour);
    }
  }
  const std::vector<QRgb>& colours() const { return iColours; }
  GifByteType indexOf(QRgb pixel) {
    const QRgb c = pixel & 0xFFFFFFu;
    const auto found = iIndex.find(c);
    if (found != iIndex.end()) return found->second;
    GifByteType best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < iColours.size(); ++i) {
      const long dr = qRed(c) - qRed(iColours[i]), dg = qGreen(c) - qGreen(iColours[i]),
                 db = qBlue(c) - qBlue(iColours[i]);
      const long distance = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || distance < bestDistance) {
        bestDistance = distance;
        best = static_cast<GifByteType>(i);
      }
    }
    iIndex.emplace(c, best);
    return best;
  }

 private:
  std::vector<QRgb> iColours;
  std::unordered_map<QRgb, GifByteType> iIndex;
};

}  // namespace

QByteArray encodeGif(const QImage& picture) {
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
    throw IException("The GIF picture could not be made: the picture is empty");
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  GifPalette palette(rgb);
  const std::vector<QRgb>& table = palette.colours();
  int bits = 1;
  while ((1u << bits) < table.size()) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (map == nullptr) throw IException("The GIF picture could not be made: no memory for colours");
  std::memset(map->Colors, 0, sizeof(GifColorType) * (1u << bits));
  for (std::size_t i = 0; i < table.size(); ++i)
    map->Colors[i] = GifColorType{static_cast<GifByteType>(qRed(table[i])),
                                  static_cast<GifByteType>(qGreen(table[i])),
                                  static_cast<GifByteType>(qBlue(table[i]))};
  QByteArray out;
  try {
    GifWriter writer(out);
    GifFileType* gif = writer.get();
    check(gif, EGifPutScreenDesc(gif, rgb.width(), rgb.height(), bits, 0, map));
    check(gif, EGifPutImageDesc(gif, 0, 0, rgb.width(), rgb.height(), false, nullptr));
    std::vector<GifByteType> line(static_cast<std::size_t>(rgb.width()));
    for (int y = 0; y < rgb.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
      for (int x = 0; x < rgb.width(); ++x)
        line[x] = x > 0 && row[x] == row[x - 1] ? line[x - 1] : palette.indexOf(row[x]);
      check(gif, EGifPutLine(gif, line.data(), rgb.width()));
    }
    writer.close();
  } catch (...) {
    GifFreeMapObject(map);
    throw;
  }
  GifFreeMapObject(map);
  return out;
}

QByteArray encodeBmp(const QImage& picture) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (picture.isNull() || !picture.save(&buffer, "BMP"))
    throw IException("The BMP picture could not be made");
  return out;
}

QImage Canvas::renderDrawing(bool withPageBoundaries) const {
  const Size s = size();
  QImage picture(std::max(s.width, 1), std::max(s.height, 1), QImage::Format_RGB32);
  if (picture.isNull()) throw IException("No memory for a picture of the drawing");
  picture.fill(toQColor(backgroundColor()));
  QPainter painter(&picture);
  const Rect all(0, 0, picture.width(), picture.height());
  QtPainter backend(painter, iPictures, all);
  for (const GraphicList* layer : {&iBoxGraphic, &iMarkGraphic, &iConnectionGraphic,
                                   &iEnclosureGraphic, &iBitmapGraphic, &iTextGraphic})
    layer->drawOn(backend, iGraphicContext);
  if (withPageBoundaries) iPrintGraphic.drawOn(backend, iGraphicContext);
  return picture;
}

void Canvas::exportPicture(std::string& fileName, int type) {
  const bool gif = type == 170;
  const std::size_t slash = fileName.find_last_of('/');
  const std::string last = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  if (last.find('.') == std::string::npos) fileName += gif ? ".GIF" : ".BMP";
  ITrace::write(" Canvas - exporting the picture to " + fileName);
  const QImage picture = renderDrawing(false);
  const QByteArray bytes = gif ? encodeGif(picture) : encodeBmp(picture);
  // The file is replaced only once the whole picture is written.
  QSaveFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::WriteOnly))
    throw IException("The picture file " + fileName +
                     " cannot be written: " + file.errorString().toStdString());
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw IException("The picture file " + fileName +
                     " cannot be written: " + file.errorString().toStdString());
}

QImage Canvas::captureDrawing() {
  const Size s = size();
  const QRect screen = iViewPort->screen() ? iViewPort->screen()->geometry() : QRect();
  // A drawing larger than the screen shows its parts selected, so the reduced picture still
  // marks where they are.
  if (s.width > screen.width() || s.height > screen.height())
    iVisibleStore.selectInRectangle(Rect(0, 0, s.width, s.height), iSelection, true);
  if (iShowPageBoundaries) drawPageBoundaries(true, true);
  QImage picture = renderDrawing(true);
  iSelection.deselect(true);
  refresh();
  return picture;
}

}  // namespace kovra
