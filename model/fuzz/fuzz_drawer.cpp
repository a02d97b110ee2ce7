// Reads arbitrary bytes as a drawer's stanzas (Drawer, Slot, Alias, Resiliency) followed by one
// network, whose Blanks and EmptyDevices go into the drawer's slots: the load ends, with objects
// or with an exception, and leaks nothing. The first byte chooses the drawer's kind (bit 1) and
// whether the set is live (bit 2).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "agent/llaccess.h"
#include "core/buildinfo.h"
#include "core/infile.h"
#include "core/version.h"
#include "model/disk/alias.h"
#include "model/drawer/drawer.h"
#include "model/fuzz/fuzzsetup.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsetup::offlineOnce();
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const std::string& fileName = fuzzsetup::writeScratch("drawer", data + 1, size - 1);
  kovra::NetworkImages set(flags & 2 ? kovra::NetworkImages::liveMode
                                     : kovra::NetworkImages::planMode);
  set.open();
  List<RefMap<kovra::Host*>> hosts;
  List<RefMap<kovra::Drawer*>> drawers;
  List<RefMap<kovra::Resiliency*>> resiliencies;
  List<RefMap<kovra::Alias*>> aliases;
  try {
    InFile in(fileName);
    List<std::string> hostRefs;
    kovra::Drawer* drawer = flags & 1
                                ? static_cast<kovra::Drawer*>(new kovra::SmartDrawer(
                                      set, in, resiliencies, aliases, hostRefs))
                                : new kovra::DumbDrawer(set, in, resiliencies, aliases, hostRefs);
    if (flags & 1)
      set.addSmartDrawer(drawer);
    else
      set.addDumbDrawer(drawer);
    drawers.append(RefMap<kovra::Drawer*>{drawer, std::move(hostRefs)});
    (void)drawer->displayName();
    kovra::Network net(set, in, &hosts, &drawers, &resiliencies, &aliases);
    drawer->removeAllDevices();
  } catch (const IException&) {
  }
  return 0;
}
