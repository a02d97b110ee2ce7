// Decodes arbitrary bytes as a get-attributes reply (ll_getattr_res) and turns it into attribute
// objects: no crash, no leak, and a failure is only ever an IException.
#include <cstddef>
#include <cstdint>

#include "core/llwire.h"
#include "core/resattrs.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kovra::llwire::Decoded<ll_getattr_res> reply(xdr_ll_getattr_res);
  if (!reply.decode(data, size) || reply->status != 0) return 0;
  kovra::ResourceAttrsColl results;
  try {
    kovra::buildAttrResults(results, reply->ll_getattr_res_u.results);
  } catch (const IException&) {
  }
  for (const auto& r : results)
    for (const kovra::Attribute& a : r->attributes()) (void)a.displayValue();
  return 0;
}
