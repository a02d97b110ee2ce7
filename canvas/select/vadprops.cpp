// The adapter view's properties: the adapter window's reads and changes over the model adapter.
#include "canvas/select/vadprops.h"

#include <QPoint>
#include <QScrollArea>

#include "canvas/canvas.h"
#include "canvas/base/drawarea.h"
#include "canvas/base/viewprefs.h"
#include "canvas/base/viewwins.h"
#include "canvas/device/vpdtext.h"
#include "core/attrtypes.h"
#include "core/attrvocab.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {

VAdapterProps::VAdapterProps(Canvas& canvas, IntController* model) : VModelDevice(canvas, model) {
  // Windows observe the interface.
  VAdapterPropertiesInterface::enableNotification();
}

IntController& VAdapterProps::adapterModel() const {
  return *static_cast<IntController*>(physicalDevice());
}

void VAdapterProps::showProperties(Point, bool planMode) {
  const Point c = center();
  viewWindows().showAdapterProperties(*this, canvas().viewPort().window(), planMode,
                                      canvas().drawingArea().mapToGlobal(QPoint(c.x, c.y)), 0);
}

bool VAdapterProps::labelShows(std::uint32_t labelType) const {
  return showsLabelType(canvas().managementSet().isLive()
                            ? ViewPreferences::iAdapterViewPreferencesLiveMode
                            : ViewPreferences::iAdapterViewPreferencesPlanMode,
                        labelType);
}

std::string VAdapterProps::vpdText() { return attributeListing(adapterModel()); }

std::string VAdapterProps::cacheSize() {
  return blankOnFailure([&] { return adapterModel().cacheSizeText(); });
}

namespace {

// The rules give cache sizes as bare numbers of megabytes; the window shows them as the
// adapter's own size reads, with the unit.
const std::string& cacheUnit() {
  static const std::string unit = resourceText(12154);
  return unit;
}

}  // namespace

StringColl VAdapterProps::supportedCacheSizes(const std::string& type) {
  StringColl sizes = blankOnFailure([&] { return NetworkImages::supportedCacheSizes(type); });
  for (std::string& size : sizes) size += cacheUnit();
  return sizes;
}

std::string VAdapterProps::host() {
  return blankOnFailure([&] {
    Host* local = adapterModel().GetLocalHost();
    return local ? local->getAttribute(RDE_Name) : std::string();
  });
}

StringColl VAdapterProps::hostNames() { return canvas().managementSet().hostNames(); }

std::string VAdapterProps::typeDescription(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::adapterDescription(type); });
}

std::string VAdapterProps::name(const std::string& host) {
  return blankOnFailure([&] { return adapterModel().name(host); });
}

std::string VAdapterProps::portSpeed(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::adapterPortSpeed(type); });
}

StringColl VAdapterProps::raidTypes() {
  return blankOnFailure([&] { return adapterModel().supportedRaidLevels(); });
}

StringColl VAdapterProps::supportedRaidTypes(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::supportedRaidTypes(type); });
}

VAdapterPropertiesInterface& VAdapterProps::refresh() {
  adapterModel().refresh();
  return *this;
}

bool VAdapterProps::runDiagnostics() { return adapterModel().runStandardDiagnostics() == "0x0"; }

std::string VAdapterProps::serialNumber() {
  return blankOnFailure([&] { return adapterModel().serialNumber(); });
}

std::string VAdapterProps::uniqueId() {
  return blankOnFailure([&] { return adapterModel().uniqueId(); });
}

VAdapterPropertiesInterface& VAdapterProps::setCacheSize(const std::string& size) {
  if (size == cacheSize()) return *this;
  // The model keeps the number and adds the unit when it shows it.
  const bool withUnit = size.size() > cacheUnit().size() && size.ends_with(cacheUnit());
  adapterModel().setCacheSize(withUnit ? size.substr(0, size.size() - cacheUnit().size()) : size);
  return *this;
}

VAdapterPropertiesInterface& VAdapterProps::setHost(const std::string& hostName) {
  if (hostName == host()) return *this;
  NetworkImages& set = canvas().managementSet();
  Host* target = nullptr;
  try {
    target = set.host(hostName);
  } catch (const IException&) {
    target = set.addHost(hostName);
    if (target == nullptr) throw IException("Host " + hostName + " could not be added", 0);
    notifyObservers(INotificationEvent(hostsInNetworkChangedId, *this));
  }
  adapterModel().setAttribute(std::make_unique<FlagAttribute>(RDE_Local, 1), *target);
  if (labelShows(15575) || labelShows(15574)) updateLabel(true);
  return *this;
}

VAdapterPropertiesInterface& VAdapterProps::setType(const std::string& type) {
  if (type == this->type()) return *this;
  adapterModel().setType(type);
  if (labelShows(15576)) updateLabel(true);
  return *this;
}

std::string VAdapterProps::slot(const std::string& host) {
  return blankOnFailure([&] {
    return host == this->host() ? std::to_string(adapterModel().slotNumber()) : std::string();
  });
}

std::string VAdapterProps::realState() {
  return blankOnFailure([&] {
    return adapterModel().isMissing()
               ? std::string()
               : adapterModel().attributes().withNumber(RDE_RealState, "Adapter ").displayValue();
  });
}

std::string VAdapterProps::state() {
  return blankOnFailure([&] { return adapterModel().stateText(); });
}

std::string VAdapterProps::status(const std::string& host) {
  return blankOnFailure([&] {
    return adapterModel().isMissing() ? std::string()
                                      : shownForHost(adapterModel(), RDE_DbState, host, "Adapter ");
  });
}

std::string VAdapterProps::type() {
  return blankOnFailure([&] { return adapterModel().type(); });
}

StringColl VAdapterProps::supportedAdapterTypes() {
  return blankOnFailure([] { return NetworkImages::supportedAdapterTypes(); });
}

std::string VAdapterProps::vpd() {
  return blankOnFailure([&] { return adapterModel().VPD(); });
}

bool VAdapterProps::gatheredFullAttrs() { return adapterModel().gatheredFullAttrs(); }

}  // namespace kovra
