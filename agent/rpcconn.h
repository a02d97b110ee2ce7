#pragma once
// A client handle of the RPC library's kind over a connected TCP socket, whose calls go straight
// to the socket: the call is encoded in memory and sent with one send, the reply read in large
// blocks with the receive time-out of the socket. The bytes on the wire, the statuses, the
// errors the handle reports (clnt_geterr, clnt_sperror) and the control requests the program
// uses (time-out, descriptor, closing the descriptor) are those of the library's own TCP handle;
// what goes is the library's signal masking, its lock and a poll before every read. One thread
// at a time per handle; destroyed with clnt_destroy.

#include <rpc/rpc.h>

#include <cstdint>

namespace kovra {

// Owns fd from here on when CLSET_FD_CLOSE is set (as with the library's handle). Null, with
// rpc_createerr set, when the memory cannot be had.
CLIENT* createSocketClient(int fd, rpcprog_t program, rpcvers_t version);

// Several calls in flight on one such handle, as a peer that reads its calls one after another
// and answers each in order allows: writeCall encodes a call with a transaction id of its own
// (given back in xid) behind the calls written before it; readReply sends what was written since
// the last read, in one send, then waits for the reply to that id, within the handle's time-out
// per block read as a call would, keeping a reply to another call written and not read yet for
// that call's readReply. Both report as clnt_call does (status, and the handle's error for
// clnt_geterr and clnt_sperror). After a failure of the connection (a call not sent whole, a
// record not read whole, a time-out) the replies still owed are lost with it; after one of a
// reply read whole (say results that cannot be decoded) the next replies can still be read.
// Only for handles of createSocketClient, and no clnt_call on the handle while replies are owed.
bool isSocketClient(const CLIENT* handle);
// The header of a call with no credentials.
rpc_msg callHeader(std::uint32_t xid, rpcprog_t program, rpcvers_t version, rpcproc_t procedure);
clnt_stat writeCall(CLIENT* handle, rpcproc_t procedure, xdrproc_t encodeArgs, void* args,
                    std::uint32_t& xid);
clnt_stat readReply(CLIENT* handle, std::uint32_t xid, xdrproc_t decodeResults, void* results);
// False once the connection itself failed.
bool connectionInStep(const CLIENT* handle);

}  // namespace kovra
