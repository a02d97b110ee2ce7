// The "VDrawer" and "VQuad" blocks of a management-set file: writing them, reading them back,
// and taking in the references the canvas resolves once the whole file is read.
#include <algorithm>
#include <cstdlib>

#include "canvas/annot/annotation.h"
#include "canvas/enclosure/drawmon.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/vquad.h"
#include "core/fields.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "model/drawer/drawer.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {
namespace {

// Centre and size of the outline, as both blocks write them.
void writeOutline(OutFile& file, const Rect& outline) {
  const Point c = outline.center();
  file.line("iBitmap->position().coord1(): ", c.x);
  file.line("iBitmap->position().coord2(): ", c.y);
  file.put("iBitmap->size(): ");
  writePoint(file, IPoint{outline.width(), outline.height()});
  file.endLine();
}

Rect readOutline(List<std::string>& block) {
  const int x = readInt(block, "iBitmap->position().coord1():");
  const int y = readInt(block, "iBitmap->position().coord2():");
  const IPoint size = readPoint(readString(block, "iBitmap->size():"));
  const Rect spanned(std::min(0, size.x), std::min(0, size.y), std::max(0, size.x),
                     std::max(0, size.y));
  return spanned.movedBy(Point{x, y} - spanned.center());
}

void appendItems(List<std::string>& block, const std::string& key, List<std::string>& refs) {
  splitList(readIdList(block, key), refs);
}

}  // namespace

// --- VDrawer

void VDrawer::saveYourself(OutFile& file) {
  ITrace::write("Saving VDrawer...");
  openBlock(file, "VDrawer", refId());
  file.line("iDrawer: ", refIdOrNone(iDrawer));
  ITrace::write("Drawer ref..");
  appendIdList(file, "iDevices: ", iDevices, [](const VDevice* device) {
    return device ? device->refId() : std::string("NULL");
  });
  ITrace::write("Saved iDevices...");
  appendIdList(file, "iAssociatedAnnotations: ", iAssociatedAnnotations, refIdOf);
  ITrace::write("Saved annotations...");
  appendIdList(file, "iQuads: ", iQuads, refIdOf);
  ITrace::write("Saved VQuads...");
  file.line("iSplitIntoQuads: ", iSplitIntoQuads ? 1 : 0);
  file.line("iShowDrawer: ", iShowDrawer ? 1 : 0);
  writeOutline(file, outline());
  ITrace::write("Saved everything...");
  closeBlock(file);
  ITrace::write("wrote to file...");
}

VDrawer::VDrawer(InFile& file, Canvas& canvas, NetworkImages& set, List<std::string>& refs)
    : VEnclosureView(canvas), iShowDrawer(false), iOwnShowSetting(true) {
  iQuads.reserve(100);
  iDevices.reserve(100);
  std::unique_ptr<List<std::string>> block = file.readObject();
  setRefId(readString(*block, "Ref_Id:"));
  iSplitIntoQuads = readInt(*block, "iSplitIntoQuads:") != 0;
  iShowDrawer = readInt(*block, "iShowDrawer:") != 0;
  const std::string drawerRef = readString(*block, "iDrawer:");
  Drawer* model = nullptr;
  for (Drawer* d : set.drawers()) {
    if (d->refId() == drawerRef) {
      model = d;
      break;
    }
  }
  if (!model) {
    for (Drawer* d : set.setAsideDrawers()) {
      if (d->refId() == drawerRef) {
        model = d;
        break;
      }
    }
  }
  // Nothing of the file may point at a drawer that is not there.
  if (!model) {
    throw IAccessError("The enclosure view " + refId() + " names the drawer \"" + drawerRef +
                       "\", which the management set does not hold.");
  }
  appendItems(*block, "iQuads:", refs);
  appendItems(*block, "iAssociatedAnnotations:", refs);
  appendItems(*block, "iDevices:", refs);
  iDrawer = model;
  setOutline(readOutline(*block));
  updateLabel(false);
  if (model->whatClassAmI() == CT_SmartDrawer) createIndicator();
  iMonitor = std::make_unique<DrawerMonitor>(*model, *this);
}

void VDrawer::takeReference(part* resolved) {
  if (!resolved) {
    iDevices.push_back(nullptr);
  } else if (resolved->partType() == PT_VQuad) {
    appendQuad(*static_cast<VQuad*>(resolved));
  } else if (isAnnotationType(resolved->partType())) {
    static_cast<Annotation*>(resolved)->setMaster(this);
  } else if (isDeviceViewType(resolved->partType())) {
    iDevices.push_back(static_cast<VDevice*>(resolved));
  }
}

void VDrawer::finishRestore() {
  fitDevicesToSlots();
  for (VDevice* device : iDevices) {
    if (device) device->setDrawer(this);
  }
  rebuildSlotMarkers();
  for (VQuad* quad : iQuads) quad->rebuildSlotMarkers();
}

// --- VQuad

void VQuad::saveYourself(OutFile& file) {
  ITrace::write("Saving VQuad...");
  openBlock(file, "VQuad", refId());
  file.line("iDrawer: ", refIdOrNone(iDrawer));
  appendIdList(file, "iAssociatedAnnotations: ", iAssociatedAnnotations, refIdOf);
  appendIdList(file, "iSlots: ", iSlots, [](int s) { return std::to_string(s); });
  writeOutline(file, outline());
  file.line("iID: ", iID);
  closeBlock(file);
}

VQuad::VQuad(InFile& file, Canvas& canvas, List<std::string>& refs)
    : VEnclosureView(canvas), iDrawer(nullptr) {
  iSlots.reserve(100);
  std::unique_ptr<List<std::string>> block = file.readObject();
  setRefId(readString(*block, "Ref_Id:"));
  refs.append(readString(*block, "iDrawer:"));
  appendItems(*block, "iAssociatedAnnotations:", refs);
  List<std::string> slots;
  appendItems(*block, "iSlots:", slots);
  slots.setToFirst();
  while (const std::string* item = slots.next()) iSlots.push_back(std::atoi(item->c_str()));
  iID = readInt(*block, "iID:");
  setOutline(readOutline(*block));
}

void VQuad::takeReference(part* resolved) {
  if (!resolved) return;
  if (resolved->partType() == PT_VDrawer) {
    setDrawer(static_cast<VDrawer*>(resolved));
  } else if (isAnnotationType(resolved->partType())) {
    static_cast<Annotation*>(resolved)->setMaster(this);
  }
}

}  // namespace kovra
