#pragma once
// The identify lamps a window switched on, switched off again when the window closes (any way).
// The lamps are marked on before they are switched, so lamps that went on before a failure are
// switched off too; a failure to switch them off shows the window's error box. GUI thread.

#include <functional>
#include <utility>

#include "dialogs/base/modal.h"

namespace kovra {

class IdentifyLamp {
 public:
  // switchTo(true) lights the lamps, switchTo(false) puts them out; either may raise.
  explicit IdentifyLamp(std::function<void(bool)> switchTo) : iSwitch(std::move(switchTo)) {}

  void switchOn() {
    iOn = true;
    iSwitch(true);
  }
  // From the window's done(): nothing unless switchOn was called since the last close.
  void switchOffOnClose(QWidget* window) {
    if (!iOn) return;
    iOn = false;
    guarded(window, [this] { iSwitch(false); });
  }

 private:
  std::function<void(bool)> iSwitch;
  bool iOn = false;
};

}  // namespace kovra
