#pragma once
// Status codes of agent calls and their texts. A status is a signed 32-bit code: 0 to 12 are the
// agent's own, 50 to 54 the client's (see below), -1 means no attempt was made. Creating a client
// handle fails with the RPC library's own codes, which have a table of their own.

#include <cstdint>
#include <string>

namespace kovra {

inline constexpr std::int32_t kStatusNoAttempt = -1;
inline constexpr std::int32_t kStatusNoSuchDevice = 8;     // the agent's host does not see it
inline constexpr std::int32_t kStatusNoHandle = 50;        // no client handle could be created
inline constexpr std::int32_t kStatusExhausted = 51;       // an exception during the attempt
inline constexpr std::int32_t kStatusNoResultObject = 52;  // the reply could not be converted
inline constexpr std::int32_t kStatusNoReply = 53;         // the call returned no reply
inline constexpr std::int32_t kStatusCancelled = 54;       // its caller gave it up (callgroup.h)

// The text of an agent-call status; every code has one (unknown ones share " UNKNOWN ERROR CODE ").
std::string llStatusText(std::int32_t status);

// The text of a client-handle creation status (the RPC library's codes: unknown host 13,
// port-mapper failure 14, program not registered 15, failed 16, unknown protocol 17, and the
// library's other codes such as a refused connection).
std::string rpcCreateStatusText(std::int32_t createStatus);

// The status of the last failed client-handle creation on this thread, and the user message for it.
std::int32_t rpcCreateStatus();
std::string rpcCreateErrorText();

// The user message for a library error text (the rule behind rpcCreateErrorText): the first of
// "host", "portmapper", "program", "remote system error", "unspecified", "protocol" found in the
// lowered text decides; none gives the lowered text itself, with a trace line.
std::string createErrorTextFor(const std::string& libraryText);

}  // namespace kovra
