// Reads arbitrary bytes as the management set's part of a management-set file: its stanza and
// the drawers, hosts and networks after it. The load ends, with an open set or with an
// exception, and leaks nothing; the set closes cleanly either way. The first byte chooses the
// file's level (old or current) and whether the set is live.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "agent/llaccess.h"
#include "core/infile.h"
#include "model/fuzz/fuzzsetup.h"
#include "mset/netimage.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsetup::offlineOnce();
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const std::string& fileName = fuzzsetup::writeScratch("msetload", data + 1, size - 1);
  kovra::NetworkImages set(flags & 1 ? kovra::NetworkImages::liveMode
                                     : kovra::NetworkImages::planMode);
  set.setFileLoadVersion(flags & 2 ? "3.95" : "5.190");
  try {
    InFile in(fileName);
    set.open(in, 0);
  } catch (const IException&) {
  }
  if (set.isOpened()) {
    try {
      set.resolveStorageNetworks();
    } catch (const IException&) {
    }
    set.close();
  }
  return 0;
}
