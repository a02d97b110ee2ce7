#pragma once
// Helpers for the model's blocks of the management-set file: Ref_Id lists written and read with
// core's field writers and readers.

#include <string>

#include "core/fields.h"
#include "core/list.h"

namespace kovra {

// Appends "<label><item>,<item>,...EndOfList,\n", wrapping long lists onto continuation lines
// that repeat the label. `text` gives each element's item (a Ref_Id, a number as text).
template <class Range, class Text>
void appendIdList(std::string& block, const std::string& label, const Range& items, Text text) {
  block += label;
  for (const auto& item : items) writeIdList(block, label, text(item));
  writeIdList(block, label, "EndOfList");
  block += "\n";
}

// The same for a range of Ref_Id texts.
template <class Range>
void appendIdList(std::string& block, const std::string& label, const Range& refs) {
  appendIdList(block, label, refs,
               [](const std::string& ref) -> const std::string& { return ref; });
}

// The Ref_Id of a model object, as list items want it.
inline constexpr auto refIdOf = [](const auto* object) { return object->refId(); };

// Appends the items of the list field with that label (without "EndOfList") to `items`.
inline void readIdItems(List<std::string>& block, const std::string& label,
                        List<std::string>& items) {
  splitList(readIdList(block, label), items);
}
inline void readIdItems(const LineBlock& block, std::string_view label, List<std::string>& items) {
  splitList(readIdList(block, label), items);
}

}  // namespace kovra
