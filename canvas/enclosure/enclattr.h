#pragma once
// The attribute codes an enclosure's attribute listing walks, in the order it shows them: the
// enclosure's own attributes, those of its bays and numbered elements, and those of its record
// for one host. Program-wide, filled once by initEnclosureAttributeLists and never changed after;
// GUI thread only.

#include <vector>

#include "core/attrvocab.h"

namespace kovra {

// Fills the three lists unless the first already holds codes.
void initEnclosureAttributeLists();

const std::vector<AttributeId>& enclosureAttributeList();
const std::vector<AttributeId>& subObjectAttributeList();
const std::vector<AttributeId>& hostAttributeList();

}  // namespace kovra
