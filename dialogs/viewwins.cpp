#include "dialogs/viewwins.h"

#include "canvas/canvas.h"
#include "canvas/base/pictures.h"
#include "canvas/select/vdkprops.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/base/viewwins.h"
#include "dialogs/props/adprop.h"
#include "dialogs/props/annotwin.h"
#include "dialogs/base/builder.h"
#include "dialogs/props/dkprop.h"
#include "dialogs/props/encprp.h"
#include "dialogs/props/infoconn.h"
#include "dialogs/base/modal.h"
#include "dialogs/props/propopen.h"
#include "model/drawer/drawer.h"

namespace kovra {
namespace {

// A device selection's title: the window's own, the count, then the kind's closing text.
QString deviceSelectionTitle(const QString& defaultTitle, int selected, std::uint32_t closingId) {
  return defaultTitle + qtext(15550) + QString::number(selected) + qtext(closingId);
}

// What the enclosure window reads of the canvas: the slots' views and the pictures.
EnclosureWindowSource enclosureSource(EnclosurePropertiesInterface& enclosure, Canvas& canvas) {
  EnclosureWindowSource source;
  source.enclosure = &enclosure;
  source.managementSet = &canvas.managementSet();
  source.slots = [](VDevice* view) {
    EnclosureSlotView seen;
    if (view == nullptr) return seen;
    switch (view->partType()) {
      case PT_VEmpty:
        seen.kind = EnclosureSlotView::Empty;
        break;
      case PT_VBlank:
        seen.kind = EnclosureSlotView::Blank;
        break;
      case PT_VDisk:
        seen.kind = EnclosureSlotView::Disk;
        seen.disk = static_cast<VDiskProps*>(view);
        seen.icon = view->bitmapId();
        break;
      default:
        seen.kind = EnclosureSlotView::Other;
        break;
    }
    return seen;
  };
  const PictureSet& pictures = canvas.pictures();
  source.pictures = [&pictures](int id) {
    return PictureSet::isKnown(id) ? pictures.keyed(id) : QImage();
  };
  return source;
}

class DialogViewWindows : public ViewWindows {
 public:
  void showAdapterProperties(VAdapterPropertiesInterface& adapter, QWidget* mainWindow,
                             bool planMode, QPoint near, int selected) override {
    kovra::showAdapterProperties(
        adapter, mainWindow, planMode, near,
        selected ? deviceSelectionTitle(AdapterPropWin::defaultTitle(), selected, 15551)
                 : QString());
  }
  void showEnclosureProperties(VDrawer& drawer, QWidget* mainWindow, bool planMode,
                               QPoint near) override {
    EnclosureWindowSource source = enclosureSource(drawer, drawer.canvas());
    source.liveEnclosure = drawer.isSmartDrawer();
    source.gatherFirst =
        source.liveEnclosure && drawer.drawer() != nullptr && !drawer.drawer()->gatheredFullAttrs();
    kovra::showEnclosureProperties(source, mainWindow, planMode, near);
  }
  void showEnclosureGroupProperties(EnclosurePropertiesInterface& enclosures, Canvas& canvas,
                                    QWidget* mainWindow, bool planMode, bool live, QPoint near,
                                    int selected) override {
    EnclosureWindowSource source = enclosureSource(enclosures, canvas);
    source.liveEnclosure = live;
    kovra::showEnclosureProperties(source, mainWindow, planMode, near,
                                   deviceSelectionTitle(EncPrpWn::defaultTitle(), selected, 15588));
  }
  void showDiskProperties(VDiskInterfaceProxy& disk, QWidget* mainWindow, bool planMode,
                          QPoint near, int selected) override {
    kovra::showDiskProperties(
        disk, mainWindow, planMode, near,
        selected ? deviceSelectionTitle(DiskPropWin::defaultTitle(), selected, 15552) : QString());
  }
  void showConnectionProperties(VConnectionPropertiesInterface& cable, QWidget* mainWindow,
                                bool planMode, QPoint near, int selected) override {
    kovra::showConnectionProperties(
        cable, mainWindow, planMode, near,
        selected ? deviceSelectionTitle(InfoConn::defaultTitle(), selected, 15553) : QString());
  }
  void showTextProperties(TextPropertiesInterface& text, QWidget* owner, QPoint near,
                          int selected) override {
    kovra::showTextProperties(
        text, owner, near,
        selected ? selectionTitle(defaultTextTitle(), selected) : defaultTextTitle());
  }
  void showBoxProperties(BoxPropertiesInterface& box, QWidget* owner, QPoint near,
                         int selected) override {
    kovra::showBoxProperties(
        box, owner, near,
        selected ? selectionTitle(defaultBoxTitle(), selected) : defaultBoxTitle());
  }
  void showMessage(QWidget* owner, std::uint32_t titleId, const std::string& text) override {
    kovra::showMessage(owner, titleId, text);
  }
};

}  // namespace

ViewWindows& dialogViewWindows() {
  static DialogViewWindows windows;
  return windows;
}

}  // namespace kovra
