#include "app/printlock.h"

#include "dialogs/base/winlock.h"
#include "print/printer.h"

namespace kovra {
namespace {

class WindowLockPrintLock : public PrintLock {
 public:
  WindowLockPrintLock() {
    WindowLockManager::instance().setSystemDialogWindow(WindowLockManager::kPrintDialogId, [] {
      return PrinterSettings::exists() ? PrinterSettings::instance().printDialogWindow() : nullptr;
    });
  }
  std::uint64_t pushPrintDialog() override {
    return WindowLockManager::instance().pushSystemDialog(WindowLockManager::kPrintDialogId);
  }
  std::uint64_t pushWindow(QWidget* window) override {
    return WindowLockManager::instance().push(window, 0);
  }
  void pop(std::uint64_t token) override { WindowLockManager::instance().pop(token); }
  void suspendAutoRefresh() override { WindowLockManager::instance().suspendAutoRefresh(); }
  void resumeAutoRefresh() override { WindowLockManager::instance().resumeAutoRefresh(); }
};

}  // namespace

std::unique_ptr<PrintLock> makePrintLock() { return std::make_unique<WindowLockPrintLock>(); }

}  // namespace kovra
