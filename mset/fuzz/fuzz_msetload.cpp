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
#include "mset/netimage.h"
#include "platform/exception.h"

namespace {

const std::string& fileName() {
  static const std::string name = "/tmp/kovra_fuzz_msetload_" + std::to_string(getpid());
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    // No agent is ever contacted: every host gets a facade that is not live.
    kovra::LLAccess::setFactory([](const std::string& name, bool, kovra::AgentOwner* owner) {
      return std::make_unique<kovra::LLAccess>(name, false, owner);
    });
    return true;
  }();
  (void)once;
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  {
    std::ofstream out(fileName(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
  }
  kovra::NetworkImages set(flags & 1 ? kovra::NetworkImages::liveMode
                                     : kovra::NetworkImages::planMode);
  set.setFileLoadVersion(flags & 2 ? "3.95" : "5.190");
  try {
    InFile in(fileName());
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
