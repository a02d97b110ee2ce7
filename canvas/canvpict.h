#pragma once
// Pictures of the drawing as files: the GIF encoder (giflib, the picture reduced to at most 256
// colours, its most used ones exact) and the BMP writer (Qt). Both answer the file's bytes; the
// canvas puts them in place. Any thread (they touch no widget).

#include <QByteArray>
#include <QImage>

namespace kovra {

// IException with giflib's reason when the picture cannot be encoded.
QByteArray encodeGif(const QImage& picture);
// IException when Qt cannot write the picture.
QByteArray encodeBmp(const QImage& picture);

}  // namespace kovra
