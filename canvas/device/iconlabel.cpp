// The icon labels of disk, adapter and unknown-device views, and the state update of the disk
// view that relabels it.
#include "canvas/device/iconlabel.h"

#include "canvas/canvas.h"
#include "canvas/device/vadapter.h"
#include "canvas/cable/vconnect.h"
#include "canvas/device/vdisk.h"
#include "canvas/enclosure/venclos.h"
#include "canvas/base/viewprefs.h"
#include "model/host/intcont.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/exception.h"

namespace kovra {

namespace {

// A value the model cannot give is shown as the empty text. (Disk and adapter values come
// through the views' properties interfaces, which answer so themselves.)
template <class F>
std::string blankOnFailure(F&& f) {
  try {
    return f();
  } catch (const IException&) {
    return {};
  }
}

}  // namespace

StringColl labelTypeTexts(std::initializer_list<std::uint32_t> ids) {
  StringColl texts;
  for (std::uint32_t id : ids) texts.push_back(resourceText(id));
  return texts;
}

const StringColl& diskLabelPreferences(bool live) {
  return live ? ViewPreferences::iDiskViewPreferencesLiveMode
              : ViewPreferences::iDiskViewPreferencesPlanMode;
}

const StringColl& adapterLabelPreferences(bool live) {
  return live ? ViewPreferences::iAdapterViewPreferencesLiveMode
              : ViewPreferences::iAdapterViewPreferencesPlanMode;
}

StringColl VDisk::liveLabelTypes() { return labelTypeTexts({15582, 15583, 15584, 15585, 15586}); }
StringColl VDisk::planLabelTypes() { return labelTypeTexts({15581, 15584, 15585}); }
StringColl VDisk::defaultLiveLabelTypes() { return labelTypeTexts({15583, 15584}); }
StringColl VDisk::defaultPlanLabelTypes() { return labelTypeTexts({15581}); }
StringColl VAdapter::liveLabelTypes() { return labelTypeTexts({15575, 15576}); }
StringColl VAdapter::planLabelTypes() { return labelTypeTexts({15574, 15576}); }
StringColl VAdapter::defaultLiveLabelTypes() { return labelTypeTexts({15575, 15576}); }
StringColl VAdapter::defaultPlanLabelTypes() { return labelTypeTexts({15574}); }

void VDisk::updateLabel(bool redraw) {
  const StringColl& list = diskLabelPreferences(canvas().managementSet().isLive());
  for (int k = 1; k <= kLabelLines; ++k) {
    const std::size_t at = static_cast<std::size_t>(k - 1);
    updateLabelLine(k, at < list.size() ? diskLabelValue(*this, list[at], iLabelAdapter) : "",
                    redraw);
  }
  for (VConnection* c : std::vector<VConnection*>(connections())) c->updatePortLabels();
}

void VDisk::setLabelAdapter(const std::string& hostName) {
  if (hostName == iLabelAdapter) return;
  iLabelAdapter = hostName;
  updateLabel(true);
}

void VDisk::updateState() {
  if (!setBitmap(bitmapId())) return;
  if (!isHidden() && !isRolledUp()) {
    updateLabel(true);
    invalidate(boundingRect().grownBy(1));
  }
  if (drawerView()) drawerView()->deviceStateChanged(*this);
}

void VAdapter::updateLabel(bool redraw) {
  const StringColl& list = adapterLabelPreferences(canvas().managementSet().isLive());
  for (int k = 1; k <= kLabelLines; ++k) {
    const std::size_t at = static_cast<std::size_t>(k - 1);
    updateLabelLine(k, at < list.size() ? adapterLabelValue(*this, list[at]) : "", redraw);
  }
  for (VConnection* c : std::vector<VConnection*>(connections())) c->updatePortLabels();
}

std::string VUnknown::lineOneText() const {
  auto* device = static_cast<UnknownDevice*>(physicalDevice());
  if (device == nullptr) return {};
  const std::string name = blankOnFailure([&] { return device->name(std::string()); });
  return name.empty() ? VModelDevice::lineOneText() : name;
}

}  // namespace kovra
