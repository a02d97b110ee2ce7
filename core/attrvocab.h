#pragma once
// The attribute vocabulary: the 342 attributes the program knows by name (RDE_* resource
// attributes 0-63, SDE_* enclosure-services attributes 10000-186020), each with its enumeration
// value as agents send it and the number of its display text. Values outside the vocabulary can
// still be registered at run time through the attribute maps (attribute.h).

#include <cstdint>
#include <span>

namespace kovra {

// An attribute's enumeration value; the agents use it on the wire.
using AttributeId = std::int32_t;

// Every vocabulary name as a constant, e.g. RDE_Name (5), SDE_BAYCONTENTS_10 (170010),
// SDE_BAY_FAULT_05 (181005).
enum : AttributeId {
#define KOVRA_ATTRIBUTE(name, value, text) name = value,
#include "core/attrvocab.inc"
#undef KOVRA_ATTRIBUTE
};

struct VocabularyRow {
  const char* name;
  AttributeId value;
  std::uint32_t textId;  // display text, read with resourceText
};

// The 342 rows, RDE_* first in value order, then the SDE_* groups. Immutable; any thread.
std::span<const VocabularyRow> attributeVocabulary();

}  // namespace kovra
