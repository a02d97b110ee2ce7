#pragma once
// Opening the adapter, disk and cable properties windows for a device view's properties command:
// the view hands its properties interface, the main window, the canvas's mode and the point (on
// the desktop) near which the window goes. A live adapter or disk whose full attributes have not
// been gathered is refreshed first while the gather window shows. Nothing opens for an adapter
// or disk while the main window is busy. Each returns when its window has closed. GUI thread.

#include <QPoint>
#include <QString>

class QWidget;

namespace kovra {

class VAdapterPropertiesInterface;
class VDiskInterfaceProxy;
class VConnectionPropertiesInterface;

// An empty title is the window's own (a selection passes its own).
void showAdapterProperties(VAdapterPropertiesInterface& adapter, QWidget* mainWindow, bool planMode,
                           QPoint near, const QString& title = {});
void showDiskProperties(VDiskInterfaceProxy& disk, QWidget* mainWindow, bool planMode, QPoint near,
                        const QString& title = {});
void showConnectionProperties(VConnectionPropertiesInterface& cable, QWidget* mainWindow,
                              bool planMode, QPoint near, const QString& title = {});

}  // namespace kovra
