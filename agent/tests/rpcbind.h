#pragma once
// Test support: rpcbind on this machine. The first use starts it (as a child, in the foreground)
// when it is not running; the one started here is stopped when the test program ends.

#include <string>
#include <vector>

namespace agenttest {

// Makes sure rpcbind answers on 127.0.0.1; fails the test program when it cannot be started.
void ensureRpcbind();

// The port that rpcbind reports for the agent program on an address, 0 when none.
unsigned short registeredPort(const std::string& address);

// Runs a program with arguments as a child; returns its process id (0 when it failed to start).
int spawn(const std::string& program, const std::vector<std::string>& arguments);
// Stops a child started with spawn: SIGTERM, then SIGKILL after a grace period; reaps it.
void stop(int pid);

}  // namespace agenttest
