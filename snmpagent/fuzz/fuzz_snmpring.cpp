// Lays arbitrary bytes over the whole shared block (header, count, positions, flag and slots), as
// another process sharing it could leave them, repairs the header as an opener does, then takes
// every record out, builds each one's trap, and stores and takes one more: nothing reads outside
// the block, every text taken out ends inside its field, the positions stay in range, and
// nothing leaks. The ring's locks are the kernel's, outside these bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "snmpagent/kovramib.h"
#include "snmpagent/sharedmem.h"

namespace {

using namespace kovra::snmp;

void check(bool condition) {
  if (!condition) std::abort();
}

template <std::size_t N>
void checkEnds(const char (&field)[N]) {
  check(strnlen(field, N) < N);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SharedBlock* block = static_cast<SharedBlock*>(std::calloc(1, sizeof(SharedBlock)));
  static bool ready = [] {
    initBlock(*block);
    initObjectIDs();
    return true;
  }();
  (void)ready;
  std::memset(static_cast<void*>(block), 0, sizeof *block);
  std::memcpy(static_cast<void*>(block), data, std::min(size, sizeof *block));
  if (block->magic != kBlockMagic || block->size != sizeof *block) repairHeader(*block);

  SNMPEvent out;
  for (int i = 0; i < kRingSlots + 1; ++i) {
    std::memset(&out, 0x5a, sizeof out);
    const int taken = queueRetrieve(*block, out);
    check(ringConsistent(block->ring));
    if (taken == 0) break;
    checkEnds(out.kovraHostName);
    checkEnds(out.kovraProcessID);
    checkEnds(out.kovraVersion);
    checkEnds(out.kovraManagementSetName);
    checkEnds(out.eventTimeStamp);
    checkEnds(out.eventCategory);
    checkEnds(out.eventType);
    checkEnds(out.eventText);
    checkEnds(out.eventDevice);
    initTrap(out);
    for (const RFC1157VarBind& binding : VariableBindingslist)
      for (std::uint32_t b = 0; b < binding.value.string.length; ++b)
        check(binding.value.string.stream[b] >= 0x20 && binding.value.string.stream[b] <= 0x7e);
  }
  SNMPEvent in;
  std::memset(&in, 0, sizeof in);
  std::memcpy(in.kovraHostName, "host", 4);
  std::memcpy(in.eventText, "last", 4);
  check(queueStore(*block, in) == StoreResult::stored);
  check(queueRetrieve(*block, out) == 1);
  check(std::strcmp(out.eventText, "last") == 0);
  clearBindings();
  return 0;
}
