#pragma once
// Opening the adapter, disk and cable properties windows for a device view's properties command:
// the view hands its properties interface, the main window, the canvas's mode and the point (on
// the desktop) near which the window goes. A live adapter or disk whose full attributes have not
// been gathered is refreshed first while the gather window shows. Nothing opens for an adapter
// or disk while the main window is busy. Each returns when its window has closed. GUI thread.

#include <QPoint>
#include <QString>

#include "dialogs/props/encprp.h"

class QWidget;

namespace kovra {

class VAdapterPropertiesInterface;
class VDiskInterfaceProxy;
class VConnectionPropertiesInterface;
class EnclosurePropertiesInterface;
class NetworkImages;

// An empty title is the window's own (a selection passes its own).
void showAdapterProperties(VAdapterPropertiesInterface& adapter, QWidget* mainWindow, bool planMode,
                           QPoint near, const QString& title = {});
void showDiskProperties(VDiskInterfaceProxy& disk, QWidget* mainWindow, bool planMode, QPoint near,
                        const QString& title = {});
void showConnectionProperties(VConnectionPropertiesInterface& cable, QWidget* mainWindow,
                              bool planMode, QPoint near, const QString& title = {});

// The enclosure window of a drawer (a quadrant passes its drawer's interface). A drawer with
// enclosure services of a live set whose full attributes have not been gathered is refreshed
// from its agent first, while the gather window shows (gatherFirst). The table follows the set.
struct EnclosureWindowSource {
  EnclosurePropertiesInterface* enclosure = nullptr;
  NetworkImages* managementSet = nullptr;
  EnclosureSlotReader slots;
  PictureReader pictures;
  bool liveEnclosure = false;  // a drawer with enclosure services, found by discovery
  bool gatherFirst = false;
};
void showEnclosureProperties(const EnclosureWindowSource& source, QWidget* mainWindow,
                             bool planMode, QPoint near, const QString& title = QString());

}  // namespace kovra
