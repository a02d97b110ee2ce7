// Reads arbitrary bytes as the hosts and one network of a management-set file: the load ends,
// with a network or with an exception, and leaks nothing. The first byte chooses how many host
// blocks come first (0 to 3) and whether the set is live.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "agent/llaccess.h"
#include "core/buildinfo.h"
#include "core/infile.h"
#include "core/version.h"
#include "model/alias.h"
#include "model/host.h"
#include "model/network.h"
#include "mset/netimage.h"
#include "platform/exception.h"

namespace {

const std::string& fileName() {
  static const std::string name = "/tmp/kovra_fuzz_netload_" + std::to_string(getpid());
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    // No agent is ever contacted: every host gets a facade that is not live.
    kovra::LLAccess::setFactory([](const std::string& name, bool, kovra::AgentOwner* owner) {
      return std::make_unique<kovra::LLAccess>(name, false, owner);
    });
    setLoadingSetVersion(kovra::kBuildLevel);
    return true;
  }();
  (void)once;
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  {
    std::ofstream out(fileName(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
  }
  kovra::NetworkImages set(flags & 4 ? kovra::NetworkImages::liveMode
                                     : kovra::NetworkImages::planMode);
  set.open();
  std::vector<std::unique_ptr<kovra::Host>> hosts;
  List<RefMap<kovra::Host*>> hostRefs;
  List<RefMap<kovra::Drawer*>> drawers;
  List<RefMap<kovra::Resiliency*>> resiliencies;
  List<RefMap<kovra::Alias*>> aliases;
  try {
    InFile in(fileName());
    for (int i = 0; i < (flags & 3); ++i) {
      auto refs = std::make_shared<List<std::string>>();
      hosts.push_back(std::make_unique<kovra::Host>(in, set, *refs));
      hostRefs.append(RefMap<kovra::Host*>{hosts.back().get(), refs});
    }
    kovra::Network net(set, in, &hostRefs, &drawers, &resiliencies, &aliases);
    net.rollUpState();
  } catch (const IException&) {
  }
  return 0;
}
