// Opens arbitrary bytes as a management-set file the way the opener does: the stanza count and
// checksum checks, then every block with the header, state and list readers. Nothing may crash,
// hang or leak; refusals are IAccessError.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/checksum.h"
#include "core/devstate.h"
#include "core/fields.h"
#include "core/infile.h"
#include "core/states.h"
#include "core/verinfo.h"
#include "platform/exception.h"
#include "platform/testing/scratchfile.h"

namespace {

const kovra::fuzzing::ScratchFile scratch("mset");

void readBlocks(const std::string& fileName) {
  InFile in(fileName);
  in.readObject();
  VersionInfo header(in);
  VersionInfo running("Real");
  try {
    running.checkCompatibility(header, false);
  } catch (const IInvalidRequest&) {
  }
  for (;;) {
    auto lines = in.readObject();  // ends the walk with IAccessError at the end of the file
    DeviceState device;
    device.restore(*lines);
    (void)device.detailText();
    NetState net;
    net.restore(*lines);
    GenericState generic;
    generic.restore(*lines);
    ConnState conn;
    conn.restore(*lines);
    List<std::string> items;
    splitList(readIdList(*lines, "iPorts:"), items);
    if (items.size() > lines->size() * 10000) std::abort();
    (void)readPoint(readString(*lines, "iPosition:"));
    (void)readUnsigned(*lines, "Ref_Id:", 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& name = scratch.write(data, size);
  try {
    (void)readStanzaCount(name);
  } catch (const IAccessError&) {
  }
  try {
    InFile in(name);
    std::string stored = valueAfterKey(in.findLine("checksum:"), "checksum:");
    (void)(stored == FileChecksum().digits());
    (void)in.computeChecksum();
  } catch (const IAccessError&) {
  }
  try {
    readBlocks(name);
  } catch (const IAccessError&) {
  }
  std::remove(name.c_str());
  return 0;
}
