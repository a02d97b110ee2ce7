#pragma once
// What an adapter view answers to the adapter window (and to a selection of adapters): the
// adapter properties interface over the view's model adapter, the rules and the canvas, and the
// view's properties command. Text getters answer "" and list getters an empty list when the
// model cannot give the value; vpdText, refresh, runDiagnostics, setType, setCacheSize and the
// model steps of setHost pass the model's failure on. GUI thread, except refresh (the refresh
// worker).

#include "canvas/select/propif.h"
#include "canvas/device/vdevkind.h"

namespace kovra {

class IntController;

class VAdapterProps : public VModelDevice, public VAdapterPropertiesInterface {
 public:
  // Opens the adapter window for this view (nothing while the main window is busy).
  void showProperties(Point p, bool planMode) override;

  std::string vpdText() override;
  std::string cacheSize() override;
  StringColl supportedCacheSizes(const std::string& type) override;
  std::string host() override;
  StringColl hostNames() override;
  std::string typeDescription(const std::string& type) override;
  std::string name(const std::string& host) override;
  std::string portSpeed(const std::string& type) override;
  StringColl raidTypes() override;
  StringColl supportedRaidTypes(const std::string& type) override;
  VAdapterPropertiesInterface& refresh() override;
  bool runDiagnostics() override;
  std::string serialNumber() override;
  std::string uniqueId() override;
  VAdapterPropertiesInterface& setCacheSize(const std::string& size) override;
  // A host the set does not know is made first (hostsInNetworkChangedId goes out).
  VAdapterPropertiesInterface& setHost(const std::string& hostName) override;
  VAdapterPropertiesInterface& setType(const std::string& type) override;
  std::string slot(const std::string& host) override;
  std::string realState() override;
  std::string state() override;
  std::string status(const std::string& host) override;
  std::string type() override;
  StringColl supportedAdapterTypes() override;
  std::string vpd() override;
  bool gatheredFullAttrs() override;

 protected:
  VAdapterProps(Canvas& canvas, IntController* model);
  IntController& adapterModel() const;

 private:
  // Whether the adapter label list of the set's mode shows that label type (a text number).
  bool labelShows(std::uint32_t labelType) const;
};

}  // namespace kovra
