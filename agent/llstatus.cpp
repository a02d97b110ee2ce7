#include "agent/llstatus.h"

#include <rpc/rpc.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr const char* kUnknownCode = " UNKNOWN ERROR CODE ";

// Creation texts live at 31000 + the library's code; codes outside the library's range share one.
constexpr std::uint32_t kCreateTextBase = 31000;
constexpr std::int32_t kLastCreateCode = 28;
constexpr std::uint32_t kCreateTextUnknown = 31099;

}  // namespace

std::string llStatusText(std::int32_t status) {
  static const std::array<const char*, 13> agent = {
      " LL - SUCCESS ",        " LL - Illegal ",       " LL - Not Primary ",  " LL - Unsupported ",
      " LL - Hardware Error ", " LL - Program Error",  " LL - System Error ", " LL - No memory ",
      " LL - No such device ", " LL - ND Start Error", " LL - QDB Error",     kUnknownCode,
      " LL - ENDSTOP "};
  if (status >= 0 && status <= 12) return agent[static_cast<std::size_t>(status)];
  switch (status) {
    case 13:
      return " Unknown Host Name ";
    case 14:
      return " Portmapper Failed Inn Its Call ";
    case 15:
      return " Remote Program Is Not Registered ";
    case 16:
      return " Unspecified Error ";
    case 17:
      return " Unknown Protocol ";
    case kStatusNoHandle:
      return " RPC - Could not communicate with the host ";
    case kStatusExhausted:
      return " RPC - Resources exhausted ";
    case kStatusNoResultObject:
      return " RPC - Could not create results object ";
    case kStatusNoReply:
      return " RPC - No results returned by RPC";
    case kStatusCancelled:
      return " RPC - Call cancelled ";
    default:
      return kUnknownCode;
  }
}

std::string rpcCreateStatusText(std::int32_t createStatus) {
  if (createStatus < 0 || createStatus > kLastCreateCode) return resourceText(kCreateTextUnknown);
  return resourceText(kCreateTextBase + static_cast<std::uint32_t>(createStatus));
}

std::int32_t rpcCreateStatus() { return static_cast<std::int32_t>(rpc_createerr.cf_stat); }

std::string rpcCreateErrorText() {
  // clnt_spcreateerror returns a buffer of the library's own (per thread in libtirpc).
  // The library puts its report after the caller's prefix and ": "; with no prefix, that
  // separator would open the text.
  const char* report = clnt_spcreateerror("");
  std::string text = report != nullptr ? report : "";
  if (text.starts_with(": ")) text.erase(0, 2);
  return createErrorTextFor(text);
}

std::string createErrorTextFor(const std::string& libraryText) {
  struct Rule {
    const char* word;
    const char* message;
  };
  static const std::array<Rule, 6> rules = {{
      {"host", "Could not communicate with the host or Invalid host name"},
      {"portmapper", "Portmapper failed on the host"},
      {"program", "The storage network agents are not active for the host"},
      {"remote system error", "The storage network agents are not active for the host"},
      {"unspecified", "Unspecified error"},
      {"protocol", "Unknown protocol"},
  }};
  std::string lowered = lower(libraryText);
  for (const Rule& rule : rules)
    if (lowered.find(rule.word) != std::string::npos) return rule.message;
  ITrace::write(" Non NLS supported text from rpc call");
  return lowered;
}

}  // namespace kovra
