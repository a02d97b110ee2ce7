#pragma once
// The storage agent's wire protocol: ONC RPC program 300667 (LL_PROG), version 1 (LL_VERS),
// TCP. The types, their XDR routines (xdr_<type>) and the client stubs (ll_<proc>_1) come from
// core/llwire.x through rpcgen; this header adds the hand-written pieces and C++ helpers.
//
// Limits on replies (a reply past any of them fails to decode as a whole, see llwire.x):
//   strings 64 KiB (LL_MAX_TEXT), opaques 1 MiB (LL_MAX_BYTES), resource/connection lists
//   65,536 (LL_MAX_RESOURCES), attribute lists 16,384 (LL_MAX_ATTRS), values of one attribute
//   and port entries 1,024 (LL_MAX_VALUES), connection details 4,096 (LL_MAX_DETAILS); the
//   protocol's own limits: rid 15 bytes, uid 8 bytes, text of value type 0 255 bytes.
// Decoding an ll_ses_info clamps its in-use counts (bypass, power supply, fan, slot, display,
// controller) to the sizes of the vectors they count.
//
// Client stubs: each returns a newly allocated reply record (calloc) or null when the call
// failed; the caller releases the decoded contents with xdr_free and the record with free()
// (ReplyPtr does both). Stubs keep no state, so threads may call at once on their own handles.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/llwire_gen.h"

namespace kovra::llwire {

template <class T>
using XdrRoutine = bool_t (*)(XDR*, T*);

// Releases what a decoder allocated inside record and zeroes it.
template <class T>
void release(XdrRoutine<T> routine, T& record) {
  xdr_free(reinterpret_cast<xdrproc_t>(routine), reinterpret_cast<char*>(&record));
  std::memset(static_cast<void*>(&record), 0, sizeof(T));
}

// The XDR bytes of record; empty when the record cannot be encoded (a union arm that does not
// exist, a counted item past its limit).
template <class T>
std::vector<char> encode(XdrRoutine<T> routine, const T& record) {
  T* p = const_cast<T*>(&record);
  unsigned long size = xdr_sizeof(reinterpret_cast<xdrproc_t>(routine), p);
  std::vector<char> bytes(size);
  XDR xdrs;
  xdrmem_create(&xdrs, bytes.data(), static_cast<u_int>(bytes.size()), XDR_ENCODE);
  bool ok = size > 0 && routine(&xdrs, p) && xdr_getpos(&xdrs) == size;
  xdr_destroy(&xdrs);
  if (!ok) bytes.clear();
  return bytes;
}

// Decodes size bytes into record, which must be zeroed (or released) beforehand. On failure
// whatever was allocated is released and record is left zeroed. Trailing bytes are accepted
// only when allowTrailing is set.
template <class T>
bool decode(XdrRoutine<T> routine, const void* data, std::size_t size, T& record,
            bool allowTrailing = false) {
  XDR xdrs;
  xdrmem_create(&xdrs, static_cast<char*>(const_cast<void*>(data)), static_cast<u_int>(size),
                XDR_DECODE);
  bool ok = routine(&xdrs, &record) && (allowTrailing || xdr_getpos(&xdrs) == size);
  xdr_destroy(&xdrs);
  if (!ok) release(routine, record);
  return ok;
}

// A decoded record that releases itself.
template <class T>
class Decoded {
 public:
  explicit Decoded(XdrRoutine<T> routine) : iRoutine(routine) {
    std::memset(static_cast<void*>(&iRecord), 0, sizeof(T));
  }
  ~Decoded() { release(iRoutine, iRecord); }
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;

  bool decode(const void* data, std::size_t size) {
    release(iRoutine, iRecord);
    return llwire::decode(iRoutine, data, size, iRecord);
  }
  T& operator*() { return iRecord; }
  T* operator->() { return &iRecord; }
  T* get() { return &iRecord; }

 private:
  XdrRoutine<T> iRoutine;
  T iRecord;
};

// Owner of a reply record returned by a client stub.
template <class T>
struct ReplyDeleter {
  XdrRoutine<T> routine;
  void operator()(T* reply) const {
    if (!reply) return;
    release(routine, *reply);
    std::free(reply);
  }
};
template <class T>
using ReplyPtr = std::unique_ptr<T, ReplyDeleter<T>>;

template <class T>
ReplyPtr<T> adoptReply(T* reply, XdrRoutine<T> routine) {
  return ReplyPtr<T>(reply, ReplyDeleter<T>{routine});
}

// A request's attribute identifier list that points into the caller's identifiers: no copy,
// nothing to release, valid while `ids` is.
inline ll_attr_id_list idListOf(const std::vector<std::int32_t>& ids) {
  ll_attr_id_list list{};
  list.ll_attr_id_list_len = static_cast<u_int>(ids.size());
  list.ll_attr_id_list_val = ids.empty() ? nullptr : const_cast<std::int32_t*>(ids.data());
  return list;
}

}  // namespace kovra::llwire
