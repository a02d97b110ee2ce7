#pragma once
// PictureSet: the program's pictures by resource id, drawn by code the first time they are asked
// for. Device pictures show the kind by shape and the state by a badge of its own shape and
// colour; the selected variants sit on a dark-blue plate, the others on the key colour (cyan
// 0,255,255) that lets the drawing show through. The table of ids is in pictures.cpp and
// canvas/README.md. GUI thread only (the cache is not locked).

#include <QImage>
#include <map>

#include "canvas/gfx/geom.h"

namespace kovra {

class PictureSet {
 public:
  // Whether the id is one of ours; unknown ids draw a placeholder (a crossed red frame).
  static bool isKnown(int id);
  Size size(int id) const;
  // The picture as drawn, key-colour pixels included.
  const QImage& image(int id) const;
  // The picture with its key-colour pixels made transparent.
  const QImage& keyed(int id) const;

 private:
  mutable std::map<int, QImage> iImages;
  mutable std::map<int, QImage> iKeyed;
};

}  // namespace kovra
