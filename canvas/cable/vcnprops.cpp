// The cable view's properties: the cable window's reads and changes over the model cable.
#include "canvas/cable/vcnprops.h"

#include <QPoint>
#include <QScrollArea>

#include "canvas/canvas.h"
#include "canvas/base/drawarea.h"
#include "canvas/device/vdevice.h"
#include "canvas/base/viewwins.h"
#include "canvas/device/vpdtext.h"
#include "model/network/connect.h"
#include "model/network/physdev.h"
#include "mset/netimage.h"

namespace kovra {

void VConnectionProps::showProperties(Point, bool planMode) {
  const Rect box = boundingRect();
  const QPoint leftMiddle(box.minX(), (box.minY() + box.maxY()) / 2);
  viewWindows().showConnectionProperties(*this, canvas().viewPort().window(), planMode,
                                         canvas().drawingArea().mapToGlobal(leftMiddle), 0);
}

StringColl VConnectionProps::validTypes() {
  return blankOnFailure([&] { return connection()->cableTypeChoices(); });
}

std::string VConnectionProps::state() {
  return blankOnFailure([&] { return connection()->stateText(); });
}

std::string VConnectionProps::type() {
  return blankOnFailure([&] { return connection()->typeText(); });
}

VConnectionPropertiesInterface& VConnectionProps::setType(const std::string& type) {
  connection()->setType(type);
  return *this;
}

std::string VConnectionProps::typeDescription(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::cableDescription(type); });
}

VConnectionProps::Texts& VConnectionProps::texts() {
  if (!iTexts) iTexts = std::make_unique<Texts>();
  return *iTexts;
}

VConnectionPropertiesInterface& VConnectionProps::setName(const std::string& text) {
  if (iTexts || !text.empty()) texts().name = text;
  return *this;
}

VConnectionPropertiesInterface& VConnectionProps::setNotes(const std::string& text) {
  if (iTexts || !text.empty()) texts().notes = text;
  return *this;
}

std::string VConnectionProps::startText() { return endTextOf(start()); }

std::string VConnectionProps::endText() { return endTextOf(end()); }

std::string VConnectionProps::endTextOf(part* end) const {
  // The ends of a cable view are device views, each over a physical device.
  auto* device = static_cast<PhysicalDevice*>(static_cast<VDevice*>(end)->model());
  const int port = connection()->portNumber(device);
  return device->uniqueId() + " : " + end->portLabel(port);
}

}  // namespace kovra
