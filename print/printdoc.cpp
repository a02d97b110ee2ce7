#include "print/printdoc.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/restext.h"

namespace kovra {
namespace {

bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

PrintDocument::PrintDocument() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  if (std::strftime(text, sizeof text, "%b %d, %Y %I:%M %p", &local) > 0) iDateTime = text;
}

void PrintDocument::setTitle(const std::string& title) {
  iTitle = isBlank(title) ? resourceText(16350) : title;
}

void PrintDocument::setCaption(const std::string& caption) {
  iCaption = isBlank(caption) || caption.back() == '/' ? resourceText(16351) : caption;
}

void PrintDocument::takePictures(const PictureSet& pictures) {
  // The print thread must not fill the set's cache: every picture is drawn here, then copied.
  for (int id : iPicture.pictureIds()) {
    pictures.image(id);
    pictures.keyed(id);
  }
  iPictures = pictures;
}

std::vector<Rect> PrintDocument::tiles(Size extent, Size page, int pagesDown, int pagesAcross) {
  std::vector<Rect> result;
  if (page.width <= 0 || page.height <= 0) return result;
  result.reserve(static_cast<std::size_t>(std::max(0, pagesDown)) *
                 static_cast<std::size_t>(std::max(0, pagesAcross)));
  for (long r = 0; r < pagesDown; ++r) {
    for (long c = 0; c < pagesAcross; ++c) {
      const long x0 = c * page.width;
      const long y0 = r * page.height;
      const long x1 = std::min<long>(x0 + page.width, extent.width);
      const long y1 = std::min<long>(y0 + page.height, extent.height);
      result.emplace_back(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                          static_cast<int>(y1));
    }
  }
  return result;
}

}  // namespace kovra
