#pragma once
// Helpers for the model's blocks of the management-set file: Ref_Id lists written and read with
// core's field writers and readers.

#include <string>

#include "core/fields.h"
#include "core/list.h"

namespace kovra {

// Appends "<label><item>,<item>,...EndOfList,\n", wrapping long lists onto continuation lines
// that repeat the label. `refs` is any range of Ref_Id texts.
template <class Range>
void appendIdList(std::string& block, const std::string& label, const Range& refs) {
  block += label;
  for (const std::string& ref : refs) writeIdList(block, label, ref);
  writeIdList(block, label, "EndOfList");
  block += "\n";
}

// Appends the items of the list field with that label (without "EndOfList") to `items`.
inline void readIdItems(List<std::string>& block, const std::string& label,
                        List<std::string>& items) {
  splitList(readIdList(block, label), items);
}

}  // namespace kovra
