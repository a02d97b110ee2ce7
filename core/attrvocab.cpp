#include "core/attrvocab.h"

namespace kovra {

namespace {
constexpr VocabularyRow kRows[] = {
#define KOVRA_ATTRIBUTE(name, value, text) {#name, value, text},
#include "core/attrvocab.inc"
#undef KOVRA_ATTRIBUTE
};
static_assert(std::size(kRows) == 342);
}  // namespace

std::span<const VocabularyRow> attributeVocabulary() { return kRows; }

}  // namespace kovra
