#pragma once
// What the views ask of the windows above the canvas: the properties windows of an adapter, a
// disk, a cable, a text note and a box note over the interface the view (or a selection's proxy)
// implements, each returning when its window has closed, and the message box that refuses an
// annotation loop. The windows' library provides the one implementation; the main window
// installs it for its lifetime. A view that asks while none is installed raises (IASSERT).
// GUI thread only.

#include <QPoint>
#include <cstdint>
#include <string>

class QWidget;

namespace kovra {

class VAdapterPropertiesInterface;
class VDiskInterfaceProxy;
class VConnectionPropertiesInterface;
class TextPropertiesInterface;
class BoxPropertiesInterface;
class VDrawer;
class EnclosurePropertiesInterface;
class Canvas;

class ViewWindows {
 public:
  virtual ~ViewWindows() = default;
  // `selected`: 0 for one view's window; otherwise the number of members of the selection whose
  // proxy is edited, which the title shows.
  virtual void showAdapterProperties(VAdapterPropertiesInterface& adapter, QWidget* mainWindow,
                                     bool planMode, QPoint near, int selected) = 0;
  virtual void showDiskProperties(VDiskInterfaceProxy& disk, QWidget* mainWindow, bool planMode,
                                  QPoint near, int selected) = 0;
  virtual void showConnectionProperties(VConnectionPropertiesInterface& cable, QWidget* mainWindow,
                                        bool planMode, QPoint near, int selected) = 0;
  virtual void showTextProperties(TextPropertiesInterface& text, QWidget* owner, QPoint near,
                                  int selected) = 0;
  virtual void showBoxProperties(BoxPropertiesInterface& box, QWidget* owner, QPoint near,
                                 int selected) = 0;
  // The enclosure window of a drawer view (a quadrant asks for its drawer's).
  virtual void showEnclosureProperties(VDrawer& drawer, QWidget* mainWindow, bool planMode,
                                       QPoint near) = 0;
  // The enclosure window over a selection's proxy of `selected` enclosures of the canvas; `live`
  // tells whether they are smart drawers.
  virtual void showEnclosureGroupProperties(EnclosurePropertiesInterface& enclosures,
                                            Canvas& canvas, QWidget* mainWindow, bool planMode,
                                            bool live, QPoint near, int selected) = 0;
  // A message box with its title by number, registered with the window lock as every box is.
  virtual void showMessage(QWidget* owner, std::uint32_t titleId, const std::string& text) = 0;
};

// nullptr uninstalls. The caller keeps the windows alive while they are installed.
void installViewWindows(ViewWindows* windows);
ViewWindows* installedViewWindows();
// The installed windows; raises when none are.
ViewWindows& viewWindows();

// Installs windows for its lifetime and puts the previous ones back.
class ScopedViewWindows {
 public:
  explicit ScopedViewWindows(ViewWindows& windows) : iPrevious(installedViewWindows()) {
    installViewWindows(&windows);
  }
  ~ScopedViewWindows() { installViewWindows(iPrevious); }
  ScopedViewWindows(const ScopedViewWindows&) = delete;
  ScopedViewWindows& operator=(const ScopedViewWindows&) = delete;

 private:
  ViewWindows* iPrevious;
};

}  // namespace kovra
