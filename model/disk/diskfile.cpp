#include "model/disk/diskfile.h"

#include "core/filetexts.h"
#include "core/infile.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

std::string escapeFreeText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&')
      out += "&#38;";
    else if (c == '\r')
      out += "&#13;";
    else if (c == '\n')
      out += "&#10;";
    else
      out += c;
  }
  return out;
}

std::string unescapeFreeText(const std::string& text) {
  static const struct {
    const char* sequence;
    char meaning;
  } kEscapes[] = {{"&#38;", '&'}, {"&#13;", '\r'}, {"&#10;", '\n'}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& e : kEscapes) {
        if (text.compare(i, 5, e.sequence) == 0) {
          out += e.meaning;
          i += 4;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i];
  }
  return out;
}

bool listHolds(const List<std::string>& list, const std::string& item) {
  for (const std::string& entry : list)
    if (entry == item) return true;
  return false;
}

void takePending(List<std::string>& pending, const std::string& refId, InFile& file,
                 const std::string& blockKind, const std::string& ownerKind,
                 const std::string& ownerRefId) {
  if (!listHolds(pending, refId)) {
    throw damagedSetFile(formatText(29201, {file.fileName(), std::to_string(file.lineNumber()),
                                            blockKind, refId, ownerKind, ownerRefId}));
  }
  pending.remove(refId);
}

}  // namespace kovra
