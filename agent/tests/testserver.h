#pragma once
// Test support: a small RPC server registered as the agent's program (through rpcbind, on every
// local address) whose procedure 11 answers as the request asks: a list of numbers, a status, a
// late answer, a dropped connection or a reply that cannot be decoded. It runs as a child process
// and is stopped and unregistered by the destructor.

#include <rpc/rpc.h>

#include <string>

namespace agenttest {

enum TestMode : int { kAnswer = 0, kStatus = 1, kDelay = 2, kDrop = 3, kMalformed = 4 };

struct TestArg {
  int mode;
  int value;  // kAnswer: how many numbers (1..n); kStatus: the status; kDelay: seconds
};

struct TestReply {
  int status;
  union {
    struct {
      u_int len;
      int* val;
    } values;
    char* errorText;
  } u;
};

bool_t xdr_TestArg(XDR* xdrs, TestArg* arg);
bool_t xdr_TestReply(XDR* xdrs, TestReply* reply);

// The client stub of procedure 11 of the test server, made like the agent's stubs.
TestReply* test_procedure_1(TestArg* arg, CLIENT* handle);

class TestServer {
 public:
  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;
  bool running() const { return iPid > 0; }
  void stop();  // stops and unregisters it now

 private:
  int iPid = 0;
};

}  // namespace agenttest
