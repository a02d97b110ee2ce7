#pragma once
// The window lock as printing sees it: the print dialog registered as the system dialog 6010
// (the lock finds its window through PrinterSettings), the progress window, and the automatic
// refresh that waits while a job runs. GUI thread.

#include <memory>

#include "print/printcmd.h"

namespace kovra {

std::unique_ptr<PrintLock> makePrintLock();

}  // namespace kovra
