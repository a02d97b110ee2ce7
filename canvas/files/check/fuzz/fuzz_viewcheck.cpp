// Reads arbitrary bytes as the blocks of a management-set file after its Canvas block (the model's
// blocks, the view stores, the event log) with the check an open makes of the view blocks. The
// check ends, passing or refusing the file with an IAccessError, and leaks nothing. The first
// byte chooses whether the file has the rolled-up store and an event log, and whether it is held
// whole or read a few bytes at a time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "canvas/files/check/viewcheck.h"
#include "core/infile.h"
#include "platform/exception.h"
#include "platform/testing/scratchfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  static const kovra::fuzzing::ScratchFile scratch("viewcheck");
  const std::string& fileName = scratch.write(data + 1, size - 1);
  try {
    InFile in(fileName, flags & 4 ? 64 : InFile::kDefaultWindow);
    kovra::checkViewBlocks(in, (flags & 1) != 0, (flags & 2) != 0);
  } catch (const IAccessError&) {
  }
  return 0;
}
