// Reads arbitrary text as a stored resource identifier: no crash, no growth beyond the text,
// and what was read writes and reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/resid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::int32_t length;
  std::memcpy(&length, data, 4);
  std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);
  kovra::ResourceId id;
  kovra::readResourceId(id, text, length);
  if (id.Rid.size() > text.size()) std::abort();
  kovra::ResourceId back(1, 2, 3, "x");
  kovra::readResourceId(back, id.asString(), static_cast<std::int32_t>(id.Rid.size()));
  if (!(back == id)) std::abort();
  (void)id.successor();
  return 0;
}
