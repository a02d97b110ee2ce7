#pragma once
// Helpers for the model's blocks of the management-set file: Ref_Id lists written and read with
// core's field writers and readers.

#include <string>
#include <string_view>
#include <type_traits>

#include "core/fields.h"
#include "core/list.h"
#include "core/outfile.h"
#include "core/resid.h"

namespace kovra {

// Writes "<label><item>,<item>,...EndOfList," and its line end, wrapping long lists onto
// continuation lines that repeat the label. `text` gives each element's item (a Ref_Id, a number
// as text).
template <class Range, class Text>
void appendIdList(OutFile& file, std::string_view label, const Range& items, Text text) {
  file.put(label);
  for (const auto& item : items) writeIdList(file, label, text(item));
  writeIdList(file, label, "EndOfList");
  file.endLine();
}

// The same for a range of Ref_Id texts.
template <class Range>
void appendIdList(OutFile& file, std::string_view label, const Range& refs) {
  appendIdList(file, label, refs, [](const std::string& ref) -> const std::string& { return ref; });
}

// "{", "object_type: <kind>" and "Ref_Id: <refId>": how every block begins.
inline void openBlock(OutFile& file, std::string_view kind, std::string_view refId) {
  file.endLine("{");
  file.line("object_type: ", kind);
  file.line("Ref_Id: ", refId);
}

// The agent's identifier of the object: its length, then its text.
template <class Id>
void writeResourceId(OutFile& file, const Id& id) {
  file.line("iRidLength: ", id.Rid.size());
  file.line("iResourceId: ", id.asString());
}

// The name of the object's rule; empty when it has none.
template <class Rule>
void writeRuleName(OutFile& file, const Rule* rule) {
  file.line("iRule: ", rule ? std::string_view(rule->name) : std::string_view());
}

// A block's closing brace and the empty line after it.
inline void closeBlock(OutFile& file) {
  file.endLine("}");
  file.endLine();
}

// The Ref_Id of the object, or an empty text when there is none: a view of the object's own text
// where refId() gives one, else a copy.
template <class T>
auto refIdOrNone(const T* object) {
  if constexpr (std::is_reference_v<decltype(object->refId())>) {
    return object ? std::string_view(object->refId()) : std::string_view();
  } else {
    return object ? object->refId() : decltype(object->refId())();
  }
}

// The Ref_Id of a model object, as list items want it.
inline constexpr auto refIdOf = [](const auto* object) -> decltype(auto) {
  return object->refId();
};

// Appends the items of the list field with that label (without "EndOfList") to `items`.
inline void readIdItems(List<std::string>& block, const std::string& label,
                        List<std::string>& items) {
  splitList(readIdList(block, label), items);
}
inline void readIdItems(const LineBlock& block, std::string_view label, List<std::string>& items) {
  splitList(readIdList(block, label), items);
}

// The object's resource identifier from its "iResourceId:" field, cut to ridLength bytes.
inline void readResourceIdField(ResourceId& target, const LineBlock& block,
                                std::int32_t ridLength) {
  readResourceId(target, readValue(block, "iResourceId:"), ridLength);
}

}  // namespace kovra
