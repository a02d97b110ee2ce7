#pragma once
// Resiliency: a drawer's element for one RESILIENCY pair of its rule: the two slots whose
// outward slot ports a resilient cable may bridge, the drawer ports they face, the resilient
// connection registered with it (not owned) and whether the pair's resilient path is open.
// Owned by its drawer, which keys its elements by the lowest slot. Used on the drawer's thread.

#include <string>
#include <vector>

#include "core/attrcoll.h"
#include "core/devstate.h"
#include "core/list.h"
#include "model/netres.h"
#include "platform/shortlist.h"
#include "rules/drawport.h"

namespace kovra {

class Resiliency : public NetworkResource {
 public:
  // The element of one pair of slot ports of the drawer's rule.
  Resiliency(Drawer& drawer, const DrawerPort& first, const DrawerPort& second);
  // Reads the next "Resiliency" block; the discover host's and the connection's Ref_Id texts
  // are appended to `refs`, in that order (empty when absent).
  Resiliency(InFile& file, Drawer& drawer, ManagementSet& netImage, List<std::string>& refs);
  ~Resiliency() override;

  bool contains(int slot) const;
  // The other slot of the pair; the first slot for a number outside the pair.
  int otherSlot(int slot) const;
  int lowestSlot() const { return iLowestSlot; }
  Drawer& drawer() const { return *iDrawer; }
  void setDrawer(Drawer& drawer) { iDrawer = &drawer; }

  const std::string& typeName() const override { return iUniqueId; }
  ClassType whatClassAmI() const override { return CT_Resiliency; }
  void refresh() override {}
  void saveYourself(OutFile& file) override;
  void exportYourself(OutFile&, const std::string&) override {}
  void whatRuleAmI(bool) override {}
  std::string ruleName() const override { return iStringRule; }
  std::string ruleClass() const override { return iStringRule; }
  int parmCompare(const std::string&, const std::string&) const override { return 0; }
  bool validate(bool) override { return false; }
  StringColl ruleNameAliases() const override { return StringColl(); }
  const std::string& type() const override { return iStringRule; }
  void setType(const std::string&) override {}
  void setAttribute(std::unique_ptr<Attribute>) override {}
  void setAttribute(std::unique_ptr<Attribute>, const std::string&) override {}
  void setAttribute(std::unique_ptr<Attribute>, Host&) override {}
  std::string getAttribute(int) const override { return iStringRule; }
  std::string hostAttribute(int, const std::string&) const override { return iStringRule; }
  AttributeColl& attributes() override { return iAttributes; }
  // An element keeps the change flags it was built or read with.
  bool clearChanges() override { return false; }
  bool updateState(std::uint8_t, std::uint8_t) override { return false; }
  bool isModifiedAttribute() const override { return iState.iModifiedAttribute != 0; }
  bool isNew() const override { return iState.iNew != 0; }
  bool setSync(bool) override { return false; }
  std::uint8_t summaryState() const override { return iState.summaryState(); }
  std::string stateText() const override { return iState.detailText(); }
  bool inSync() const override { return iState.iInSync != 0; }
  bool isMissing() const override { return iState.iMissing != 0; }
  bool isSuspect() const override { return iState.iSuspect != 0; }
  std::string displayName() const override { return std::string(); }
  HostRefColl hosts() const { return HostRefColl(); }

  Drawer* iDrawer;
  // The pair's two slots (a file may list more), in the element itself: the drawer's look-up of
  // a slot's element reads each element's, and on a large site a block of their own elsewhere
  // was one more read from memory for each.
  ShortList<int, 2> iSlots;
  // The drawer's own ports that the pair's slot ports face.
  std::vector<int> iPorts;
  std::string iStringRule;
  Connection* iConnection = nullptr;
  // 1: the pair's resilient path is open; 0: a resilient connection bridges it.
  int iOpenFlag = 1;
  DeviceState iState;

 private:
  AttributeColl iAttributes;
  int iLowestSlot = 17;
};

}  // namespace kovra
