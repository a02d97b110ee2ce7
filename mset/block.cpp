#include "mset/block.h"

#include "model/check.h"
#include "model/host/controller.h"
#include "model/host/host.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

std::string hostNameOf(const Host& host) {
  try {
    return host.getAttribute(5);
  } catch (const IException&) {
    return std::string();
  }
}

bool seenByHost(PhysicalDevice* adapter, const std::string& hostName) {
  if (!isControllerClass(adapter->whatClassAmI())) return false;
  for (Host* host : static_cast<Controller*>(adapter)->hosts())
    if (host && hostNameOf(*host) == hostName) return true;
  return false;
}

// A blocked adapter was detached from its cables and logical disks when it was blocked; a
// refusal of removingController is traced and the adapter goes all the same, since nothing of
// the set refers to it any more.
void deleteAdapter(PhysicalDevice* adapter) {
  try {
    static_cast<Controller*>(adapter)->removingController();
  } catch (const IException& e) {
    ITrace::write(std::string("BlockList: removingController failed: ") + e.text());
  }
  delete adapter;
}

}  // namespace

BlockList::BlockList(const BlockList&) { KOVRA_CHECK(false, "false"); }

BlockList& BlockList::operator=(const BlockList&) {
  KOVRA_CHECK(false, "false");
  return *this;
}

BlockList::~BlockList() {
  if (iOwner) clear();
}

BlockList& BlockList::add(const PhysicalDevice& adapter) {
  KOVRA_CHECK(adapter.whatClassAmI() == CT_IntController, "pd.whatClassAmI() == CT_IntController");
  iAdapters.add(const_cast<PhysicalDevice*>(&adapter));
  return *this;
}

bool BlockList::remove(const PhysicalDevice& adapter) {
  ITrace::write("BlockList::remove(const PhysicalDevice&) entry");
  KOVRA_CHECK(adapter.whatClassAmI() == CT_IntController,
              "device.whatClassAmI() == CT_IntController");
  const bool removed = iAdapters.removeKey(adapter.resourceId());
  ITrace::write("BlockList::remove(const PhysicalDevice&) exit");
  return removed;
}

bool BlockList::contains(const PhysicalDevice& adapter) const {
  return iAdapters.containsKey(adapter.resourceId());
}

std::unique_ptr<BlockList> BlockList::adaptersOfHost(const std::string& hostName) const {
  std::unique_ptr<BlockList> result(new BlockList(View{}));
  for (PhysicalDevice* adapter : iAdapters)
    if (seenByHost(adapter, hostName)) result->iAdapters.add(adapter);
  return result;
}

std::unique_ptr<BlockList> BlockList::adaptersOfHost(const Host& host) const {
  return adaptersOfHost(hostNameOf(host));
}

bool BlockList::hasAdapterOfHost(const std::string& hostName) const {
  return adaptersOfHost(hostName)->isNotEmpty();
}

BlockList& BlockList::clear() {
  ITrace::write("BlockList::clear() entry");
  const std::vector<PhysicalDevice*> adapters = iAdapters.elements();
  iAdapters.clear();
  if (iOwner) {
    for (PhysicalDevice* adapter : adapters)
      if (adapter->whatClassAmI() == CT_IntController) deleteAdapter(adapter);
  }
  ITrace::write("BlockList::clear() exit");
  return *this;
}

BlockList& BlockList::clear(Host& host) {
  ITrace::write("BlockList::clear(Host&) entry");
  const std::unique_ptr<BlockList> ofHost = adaptersOfHost(host);
  for (PhysicalDevice* adapter : ofHost->iAdapters) {
    const bool ok = adapter->whatClassAmI() == CT_IntController && remove(*adapter);
    KOVRA_CHECK(ok, "false");
    if (iOwner) deleteAdapter(adapter);
  }
  ITrace::write("BlockList::clear(Host&) exit");
  return *this;
}

}  // namespace kovra
