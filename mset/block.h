#pragma once
// BlockList: the adapters excluded from a management set (a removed network's adapters), keyed
// by resource id, each at most once. The list owns its adapters: clear() deletes them; remove()
// hands one back to the caller. Not saved with the set; not copyable. Window thread.

#include <memory>
#include <string>

#include "model/fwd.h"
#include "model/keyed.h"

namespace kovra {

class BlockList {
 public:
  BlockList() = default;
  // Copying would leave two owners of the same adapters: both fail the assertion "false".
  BlockList(const BlockList&);
  BlockList& operator=(const BlockList&);
  ~BlockList();

  // Takes the adapter over (nothing happens when its key is held already); asserts that it is an
  // IntController.
  BlockList& add(const PhysicalDevice& adapter);
  template <class Coll>
  void addAll(const Coll& controllers) {
    for (auto* controller : controllers) add(*controller);
  }
  // Whether the element with the adapter's key went; the adapter is not deleted.
  bool remove(const PhysicalDevice& adapter);
  bool contains(const PhysicalDevice& adapter) const;
  bool isNotEmpty() const { return !iAdapters.empty(); }
  std::size_t size() const { return iAdapters.size(); }
  // The blocked adapters that a host of that RDE_Name reaches; the result owns nothing.
  std::unique_ptr<BlockList> adaptersOfHost(const std::string& hostName) const;
  std::unique_ptr<BlockList> adaptersOfHost(const Host& host) const;
  bool hasAdapterOfHost(const std::string& hostName) const;
  // Deletes every blocked adapter (each told removingController first) and empties the list.
  BlockList& clear();
  // The same for the adapters of that host only.
  BlockList& clear(Host& host);

  const std::vector<PhysicalDevice*>& adapters() const { return iAdapters.elements(); }

 private:
  // A result of adaptersOfHost: shares the adapters, deletes none of them.
  struct View {};
  explicit BlockList(View) : iOwner(false) {}

  KeyedColl<PhysicalDevice> iAdapters;
  bool iOwner = true;
};

}  // namespace kovra
