// Decodes arbitrary bytes as one of the protocol's replies or arguments (the first byte picks
// which), then checks that what decoded encodes and decodes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/llwire.h"

using namespace kovra::llwire;

namespace {

template <class T>
void exercise(XdrRoutine<T> routine, const std::uint8_t* data, std::size_t size) {
  Decoded<T> first(routine);
  if (!first.decode(data, size)) return;
  std::vector<char> bytes = encode(routine, *first);
  if (bytes.empty()) std::abort();  // anything that decoded must encode
  Decoded<T> second(routine);
  if (!second.decode(bytes.data(), bytes.size())) std::abort();
  if (encode(routine, *second) != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t* body = data + 1;
  std::size_t n = size - 1;
  switch (data[0] % 17) {
    case 0:
      exercise(xdr_ll_listresources_res, body, n);
      break;
    case 1:
      exercise(xdr_ll_typeconnections_res, body, n);
      break;
    case 2:
      exercise(xdr_ll_listconnected_res, body, n);
      break;
    case 3:
      exercise(xdr_ll_primaryconnected_res, body, n);
      break;
    case 4:
      exercise(xdr_ll_getattr_res, body, n);
      break;
    case 5:
      exercise(xdr_ll_attrdesc_res, body, n);
      break;
    case 6:
      exercise(xdr_ll_supportedattr_res, body, n);
      break;
    case 7:
      exercise(xdr_ll_setattr_res, body, n);
      break;
    case 8:
      exercise(xdr_ll_conndetails_res, body, n);
      break;
    case 9:
      exercise(xdr_ll_error_text, body, n);
      break;
    case 10:
      exercise(xdr_ll_ses_info, body, n);
      break;
    case 11:
      exercise(xdr_ll_resource_type, body, n);
      break;
    case 12:
      exercise(xdr_ll_listconnected_args, body, n);
      break;
    case 13:
      exercise(xdr_ll_primaryconnected_args, body, n);
      break;
    case 14:
      exercise(xdr_ll_getattr_args, body, n);
      break;
    case 15:
      exercise(xdr_ll_setattr_args, body, n);
      break;
    case 16:
      exercise(xdr_ll_conndetails_args, body, n);
      break;
  }
  return 0;
}
