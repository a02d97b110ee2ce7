// The canvas's pictures: the drawing rendered off screen (background, then the layer lists of the
// screen picture without the grid), written as a GIF or BMP file, or handed to the overview.

#include "canvas/canvpict.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <utility>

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

QByteArray encodeGif(const QImage& picture) {
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
    throw IException("The GIF picture could not be made: the picture is empty");
  // Qt chooses the palette (at most 256 colours); a drawing of few colours keeps them exactly.
  const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither |
                                                                              Qt::AvoidDither);
  const QList<QRgb> table = indexed.colorTable();
  int bits = 1;
  while ((1 << bits) < table.size()) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (map == nullptr) throw IException("The GIF picture could not be made: no memory for colours");
  std::memset(map->Colors, 0, sizeof(GifColorType) * (1u << bits));
  for (int i = 0; i < table.size(); ++i)
    map->Colors[i] = GifColorType{static_cast<GifByteType>(qRed(table[i])),
                                  static_cast<GifByteType>(qGreen(table[i])),
                                  static_cast<GifByteType>(qBlue(table[i]))};
  QByteArray out;
  try {
    GifWriter writer(out);
    GifFileType* gif = writer.get();
    check(gif, EGifPutScreenDesc(gif, indexed.width(), indexed.height(), bits, 0, map));
    check(gif, EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr));
    for (int y = 0; y < indexed.height(); ++y) {
      auto* row = const_cast<GifByteType*>(indexed.constScanLine(y));
      check(gif, EGifPutLine(gif, row, indexed.width()));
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
    throw IException("The picture file " + fileName + " cannot be written: " +
                     file.errorString().toStdString());
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw IException("The picture file " + fileName + " cannot be written: " +
                     file.errorString().toStdString());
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
