// Reads arbitrary text as a scenario: it either loads or fails with ScenarioError, and a
// loaded one answers a listing of its first host.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/agentsim/answers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovra::agentsim;
  if (size > 65536) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    Answers answers(Scenario::parse(text));
    const Host& host = answers.scenario().hosts.front();
    ll_resource_type all{1, kAdapter, 0};
    std::vector<char> args = kovra::llwire::encode(xdr_ll_resource_type, all);
    std::vector<char> reply;
    answers.answer(host, 11, args.data(), args.size(), reply);
    for (std::size_t r = 0; r < answers.scenario().resources.size() && r < 64; ++r)
      for (int code : answers.codes(r, host)) answers.values(r, host, code);
  } catch (const ScenarioError&) {
  }
  return 0;
}
