#include "core/llwire.h"

#include <algorithm>

namespace {

const timeval kStubTimeout = {25, 0};

void clampCount(u_int& count, u_int size) { count = std::min(count, size); }

// One stub: a zeroed reply of its own (the decoder allocates only for null pointers), the call,
// and the reply released again when the call did not succeed.
template <class Arg, class Res>
Res* callStub(CLIENT* clnt, u_long proc, bool_t (*argRoutine)(XDR*, Arg*), Arg* arg,
              bool_t (*resRoutine)(XDR*, Res*)) {
  Res* res = static_cast<Res*>(std::calloc(1, sizeof(Res)));
  if (!res) return nullptr;
  enum clnt_stat stat = clnt_call(
      clnt, proc, reinterpret_cast<xdrproc_t>(argRoutine), reinterpret_cast<char*>(arg),
      reinterpret_cast<xdrproc_t>(resRoutine), reinterpret_cast<char*>(res), kStubTimeout);
  if (stat != RPC_SUCCESS) {
    xdr_free(reinterpret_cast<xdrproc_t>(resRoutine), reinterpret_cast<char*>(res));
    std::free(res);
    return nullptr;
  }
  return res;
}

// Procedures 1 and 2 have no argument and no result; xdr_void stands for both.
bool_t xdrNothing(XDR* xdrs, char*) { return xdr_void(); }

}  // namespace

extern "C" {

bool_t xdr_ll_ses_info(XDR* xdrs, ll_ses_info* objp) {
  if (!xdr_ll_ses_block(xdrs, objp)) return FALSE;
  if (xdrs->x_op == XDR_DECODE) {
    clampCount(objp->bypassCount, LL_SES_BYPASSES);
    clampCount(objp->powerSupplyCount, LL_SES_POWER_SUPPLIES);
    clampCount(objp->fanCount, LL_SES_FANS);
    clampCount(objp->slotCount, LL_SES_SLOTS);
    clampCount(objp->displayCount, LL_SES_DISPLAYS);
    clampCount(objp->controllerCount, LL_SES_CONTROLLERS);
  }
  return TRUE;
}

void* ll_reserved1_1(void* argp, CLIENT* clnt) {
  return callStub<char, char>(clnt, LL_RESERVED1, xdrNothing, static_cast<char*>(argp), xdrNothing);
}

void* ll_reserved2_1(void* argp, CLIENT* clnt) {
  return callStub<char, char>(clnt, LL_RESERVED2, xdrNothing, static_cast<char*>(argp), xdrNothing);
}

ll_error_text* ll_reservedtext_1(void* argp, CLIENT* clnt) {
  return callStub<char, ll_error_text>(clnt, LL_RESERVEDTEXT, xdrNothing, static_cast<char*>(argp),
                                       xdr_ll_error_text);
}

ll_listresources_res* ll_listresources_1(ll_resource_type* argp, CLIENT* clnt) {
  return callStub(clnt, LL_LISTRESOURCES, xdr_ll_resource_type, argp, xdr_ll_listresources_res);
}

ll_typeconnections_res* ll_typeconnections_1(ll_resource_type* argp, CLIENT* clnt) {
  return callStub(clnt, LL_TYPECONNECTIONS, xdr_ll_resource_type, argp, xdr_ll_typeconnections_res);
}

ll_listconnected_res* ll_listconnected_1(ll_listconnected_args* argp, CLIENT* clnt) {
  return callStub(clnt, LL_LISTCONNECTED, xdr_ll_listconnected_args, argp,
                  xdr_ll_listconnected_res);
}

ll_primaryconnected_res* ll_primaryconnected_1(ll_primaryconnected_args* argp, CLIENT* clnt) {
  return callStub(clnt, LL_PRIMARYCONNECTED, xdr_ll_primaryconnected_args, argp,
                  xdr_ll_primaryconnected_res);
}

ll_getattr_res* ll_getattr_1(ll_getattr_args* argp, CLIENT* clnt) {
  return callStub(clnt, LL_GETATTR, xdr_ll_getattr_args, argp, xdr_ll_getattr_res);
}

ll_attrdesc_res* ll_attrdesc_1(ll_attrdesc_args* argp, CLIENT* clnt) {
  return callStub(clnt, LL_ATTRDESC, xdr_ll_attrdesc_args, argp, xdr_ll_attrdesc_res);
}

ll_supportedattr_res* ll_supportedattr_1(ll_resource_type* argp, CLIENT* clnt) {
  return callStub(clnt, LL_SUPPORTEDATTR, xdr_ll_resource_type, argp, xdr_ll_supportedattr_res);
}

ll_setattr_res* ll_setattr_1(ll_setattr_args* argp, CLIENT* clnt) {
  return callStub(clnt, LL_SETATTR, xdr_ll_setattr_args, argp, xdr_ll_setattr_res);
}

ll_conndetails_res* ll_conndetails_1(ll_conndetails_args* argp, CLIENT* clnt) {
  return callStub(clnt, LL_CONNDETAILS, xdr_ll_conndetails_args, argp, xdr_ll_conndetails_res);
}

}  // extern "C"
