#pragma once
// PrintDocument: one print job's pages. It holds the picture to print (a PaintRecord made on the
// GUI thread, and the pictures it paints), the title, the date and time and the caption every
// page carries, and the tile of the picture each page shows, in row order. Made on the GUI
// thread, then read by the print thread only.

#include <memory>
#include <string>
#include <vector>

#include "canvas/gfx/record.h"
#include "canvas/base/pictures.h"

namespace kovra {

class PrintDocument {
 public:
  // The date and time of now, "Mar 02, 1999 04:07 PM".
  PrintDocument();
  // Empty or blank: text 16350.
  void setTitle(const std::string& title);
  // Empty, blank or a folder (ending in "/"): text 16351.
  void setCaption(const std::string& caption);
  const std::string& title() const { return iTitle; }
  const std::string& caption() const { return iCaption; }
  const std::string& dateTime() const { return iDateTime; }
  void setDateTime(const std::string& text) { iDateTime = text; }

  PaintRecord& picture() { return iPicture; }
  const PaintRecord& picture() const { return iPicture; }
  // The pictures the record paints, ready for the print thread (taken on the GUI thread).
  void takePictures(const PictureSet& pictures);
  const PictureSet& pictures() const { return iPictures; }

  void addPage(const Rect& tile) { iTiles.push_back(tile); }
  // The tile of page index (from 0); none past the last.
  const Rect* pageAt(std::size_t index) const {
    return index < iTiles.size() ? &iTiles[index] : nullptr;
  }
  std::size_t pageCount() const { return iTiles.size(); }
  void deleteAllPages() { iTiles.clear(); }

  // The tiles of a picture of the extent's size cut into pages of the page size, row by row:
  // columns cover [c x W, min((c + 1) x W, width)), rows likewise. None for a page size of 0.
  static std::vector<Rect> tiles(Size extent, Size page, int pagesDown, int pagesAcross);

 private:
  std::string iTitle;
  std::string iCaption;
  std::string iDateTime;
  PaintRecord iPicture;
  PictureSet iPictures;
  std::vector<Rect> iTiles;
};

}  // namespace kovra
