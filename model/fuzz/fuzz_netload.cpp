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
#include "model/disk/alias.h"
#include "model/fuzz/fuzzsetup.h"
#include "model/host/host.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsetup::offlineOnce();
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const std::string& fileName = fuzzsetup::writeScratch("netload", data + 1, size - 1);
  kovra::NetworkImages set(flags & 4 ? kovra::NetworkImages::liveMode
                                     : kovra::NetworkImages::planMode);
  set.open();
  std::vector<std::unique_ptr<kovra::Host>> hosts;
  List<RefMap<kovra::Host*>> hostRefs;
  List<RefMap<kovra::Drawer*>> drawers;
  List<RefMap<kovra::Resiliency*>> resiliencies;
  List<RefMap<kovra::Alias*>> aliases;
  try {
    InFile in(fileName);
    for (int i = 0; i < (flags & 3); ++i) {
      List<std::string> refs;
      hosts.push_back(std::make_unique<kovra::Host>(in, set, refs));
      hostRefs.append(RefMap<kovra::Host*>{hosts.back().get(), std::move(refs)});
    }
    kovra::Network net(set, in, &hostRefs, &drawers, &resiliencies, &aliases);
    net.rollUpState();
  } catch (const IException&) {
  }
  return 0;
}
