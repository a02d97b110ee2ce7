#pragma once
// A client handle of the RPC library's kind over a connected TCP socket, whose calls go straight
// to the socket: the call is encoded in memory and sent with one send, the reply read in large
// blocks with the receive time-out of the socket. The bytes on the wire, the statuses, the
// errors the handle reports (clnt_geterr, clnt_sperror) and the control requests the program
// uses (time-out, descriptor, closing the descriptor) are those of the library's own TCP handle;
// what goes is the library's signal masking, its lock and a poll before every read. One call at a
// time per handle; destroyed with clnt_destroy.

#include <rpc/rpc.h>

namespace kovra {

// Owns fd from here on when CLSET_FD_CLOSE is set (as with the library's handle). Null, with
// rpc_createerr set, when the memory cannot be had.
CLIENT* createSocketClient(int fd, rpcprog_t program, rpcvers_t version);

}  // namespace kovra
