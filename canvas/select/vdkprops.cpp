// The disk view's properties: the disk window's reads and changes over the model disk.
#include "canvas/select/vdkprops.h"

#include <QPoint>
#include <QScrollArea>

#include "canvas/canvas.h"
#include "canvas/base/drawarea.h"
#include "canvas/base/viewprefs.h"
#include "canvas/base/viewwins.h"
#include "canvas/device/vpdtext.h"
#include "core/attrvocab.h"
#include "model/host/host.h"
#include "model/disk/physdisk.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/strings.h"

namespace kovra {

VDiskProps::VDiskProps(Canvas& canvas, PhysicalDisk* model) : VModelDevice(canvas, model) {
  // Windows observe the interface.
  VDiskInterfaceProxy::enableNotification();
}

PhysicalDisk& VDiskProps::diskModel() const {
  return *static_cast<PhysicalDisk*>(physicalDevice());
}

void VDiskProps::showProperties(Point, bool planMode) {
  const Point c = center();
  viewWindows().showDiskProperties(*this, canvas().viewPort().window(), planMode,
                                   canvas().drawingArea().mapToGlobal(QPoint(c.x, c.y)), 0);
}

bool VDiskProps::labelShows(std::uint32_t labelType) const {
  return showsLabelType(canvas().managementSet().isLive()
                            ? ViewPreferences::iDiskViewPreferencesLiveMode
                            : ViewPreferences::iDiskViewPreferencesPlanMode,
                        labelType);
}

std::string VDiskProps::vpdText() { return attributeListing(diskModel()); }

std::string VDiskProps::capacity() {
  return blankOnFailure([&] {
    const std::string size = diskModel().sizeInMB();
    return isDigits(size) ? size + resourceText(15570) : size;
  });
}

std::string VDiskProps::typeCapacity(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::diskCapacity(type); });
}

StringColl VDiskProps::hosts() {
  return blankOnFailure([&] { return diskModel().hosts(); });
}

VDiskInterfaceProxy& VDiskProps::setIdentify(bool on) {
  diskModel().setIdentify(on);
  return *this;
}

std::string VDiskProps::externalLabel() {
  return blankOnFailure([&] { return diskModel().externalLabel(); });
}

std::string VDiskProps::typeDescription(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::diskDescription(type); });
}

std::string VDiskProps::location() {
  return blankOnFailure([&] { return diskModel().locationString(); });
}

std::string VDiskProps::primaryAdapter(const std::string& host) {
  return blankOnFailure([&] { return diskModel().primaryAdapter(host); });
}

std::string VDiskProps::portSpeed(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::diskPortSpeed(type); });
}

std::string VDiskProps::name(const std::string& host) {
  return blankOnFailure([&] { return diskModel().name(host); });
}

std::string VDiskProps::logicalDiskName(const std::string& host) {
  return blankOnFailure([&] { return diskModel().logicalDiskName(host); });
}

VDiskInterfaceProxy& VDiskProps::refresh() {
  diskModel().refresh();
  return *this;
}

bool VDiskProps::runDiagnostics() { return diskModel().runStandardDiagnostics() == "0x0"; }

std::string VDiskProps::serialNumber() {
  return blankOnFailure([&] { return diskModel().serialNumber(); });
}

std::string VDiskProps::uniqueId() {
  return blankOnFailure([&] { return diskModel().uniqueId(); });
}

VDiskInterfaceProxy& VDiskProps::setLocation(const std::string& text) {
  try {
    diskModel().setLocationString(text);
  } catch (const IException&) {
    // The agents that could not take the text keep their own; the window shows nothing of it.
  }
  return *this;
}

VDiskInterfaceProxy& VDiskProps::setType(const std::string& type) {
  if (type == this->type()) return *this;
  diskModel().setType(type);
  if (labelShows(15584) || labelShows(15585)) updateLabel(true);
  return *this;
}

std::string VDiskProps::realState() {
  return blankOnFailure([&] {
    return diskModel().isMissing()
               ? std::string()
               : diskModel().attributes().withNumber(RDE_RealState, "Disk ").displayValue();
  });
}

std::string VDiskProps::state() {
  return blankOnFailure([&] { return diskModel().stateText(); });
}

std::string VDiskProps::status(const std::string& host) {
  return blankOnFailure([&] {
    return diskModel().isMissing() ? std::string()
                                   : shownForHost(diskModel(), RDE_DbState, host, "Disk ");
  });
}

std::string VDiskProps::type() {
  return blankOnFailure([&] { return diskModel().type(); });
}

StringColl VDiskProps::supportedDiskTypes() {
  return blankOnFailure([] { return NetworkImages::supportedDiskTypes(); });
}

std::string VDiskProps::diskUse() {
  return blankOnFailure([&] { return diskModel().diskUse(); });
}

std::string VDiskProps::vpd() {
  return blankOnFailure([&] { return diskModel().VPD(); });
}

bool VDiskProps::gatheredFullAttrs() { return diskModel().gatheredFullAttrs(); }

}  // namespace kovra
