#pragma once
// Placeholder: what Blank and EmptyDevice share. Both are two-port stand-ins that sit in drawer
// slots (a blank filler module, an empty bay) so that the backplane through a drawer stays a
// chain of devices with ports and connections. They keep no attributes of their own: every text
// operation answers the device's name text. The device owns its ports (present and missing) and
// the attributes a file gave it; its network owns the device. Used on the window thread.

#include <memory>
#include <string>
#include <vector>

#include "core/attrcoll.h"
#include "core/devstate.h"
#include "core/lineblock.h"
#include "core/list.h"
#include "model/network/physdev.h"

class InFile;

namespace kovra {

class Placeholder : public PhysicalDevice {
 public:
  ~Placeholder() override;

  // Before the network destroys the device: no present port may still hold a connection.
  void removing();

  // Identity and texts.
  const std::string& typeName() const override { return iName; }
  const std::string& uniqueId() const override { return iName; }
  void setUniqueId(const std::string&) override {}
  void refresh() override {}
  void exportYourself(OutFile&, const std::string&) override {}
  void whatRuleAmI(bool) override {}
  std::string ruleName() const override { return iName; }
  std::string ruleClass() const override { return iName; }
  int parmCompare(const std::string&, const std::string&) const override { return 0; }
  bool validate(bool) override { return false; }
  StringColl ruleNameAliases() const override { return StringColl(); }
  const std::string& type() const override { return iName; }
  void setType(const std::string&) override {}
  // Numbers the present ports, then the missing ports, right after the device itself.
  void setRefId(const std::string& refId) override;

  void setAttribute(std::unique_ptr<Attribute>) override {}
  void setAttribute(std::unique_ptr<Attribute>, const std::string&) override {}
  void setAttribute(std::unique_ptr<Attribute>, Host&) override {}
  std::string getAttribute(int) const override { return iName; }
  std::string hostAttribute(int, const std::string&) const override { return iName; }
  AttributeColl& attributes() override { return iAttributes; }
  std::string displayName() const override { return std::string(); }
  bool gatheredFullAttrs() const override { return true; }

  // Device.
  std::vector<Alias*> aliases() const override { return {}; }
  HostRefColl aliasHosts() const override { return {}; }
  HostRefColl hosts() const { return {}; }
  std::string name(const std::string&) const override { return iName; }
  std::string name(Host&) const override { return iName; }
  std::string nameForHost(Host*) const override { return iName; }
  bool matchesResourceId(const std::string&) const override { return false; }
  AttributeColl& attrs(Host&) override { return iAttributes; }
  void setName(const std::string&, Host&) override {}
  std::string serialNumber() const override { return iName; }
  void setSerialNumber(const std::string&) override {}
  std::string dbState(const std::string&) const override { return iName; }
  std::string VPD() const override { return iName; }
  bool compareAttributes(Device&) override { return false; }
  bool compareAssociations(Device&) override { return false; }
  // Discovery no longer finds the device: to the network's missing devices, its connections
  // marked and set missing, one event. setFound is the way back (connections untouched).
  void setMissing() override;
  void setFound() override;
  std::string runDiagnostics() override { return iName; }

  // Ports: the checks name these classes' own expressions.
  Connection* getConnection(int portNumber) const override;
  PortRefColl portsInBus(Bus*) const override { return {}; }

 protected:
  // Two free ports numbered 1 and 2; `portFailure` is added to the text of a failure, which
  // deletes the ports made and passes on.
  Placeholder(std::string name, const char* portFailure);
  // For the load constructors: no ports yet.
  explicit Placeholder(std::string name);

  // Joins the management set's default network ("netImage.add( this )"); a failure gets the
  // text "Unable to add PhysicalDisk to network", the ports are deleted and it passes on.
  void joinDefaultNetwork(ManagementSet& netImage);

  // The text of the object_type line and the change-state block of the stanza.
  virtual const char* stanzaKind() const = 0;
  virtual void saveState(OutFile& file) const = 0;
  virtual void restoreState(const LineBlock& lines) = 0;
  // The block of the "Blank" or "EmptyDevice" stanza and its ports' blocks.
  void saveStanza(OutFile& file);
  // Reads the stanza and the Port stanzas that follow; the ports go into the network's map.
  void loadStanza(InFile& file, Network& net, ManagementSet& netImage, List<RefMap<Port*>>& portMap,
                  List<std::string>& hostRefs);
  // The text of the missing and found events (type 110 and 130).
  void logStateEvent(int type, const std::string& oldState);

  std::string iName;
  AttributeColl iAttributes;
};

}  // namespace kovra
