// The main window's file commands: New, Close, Exit and the pictures of the drawing, with the
// file dialog they share. GUI thread.

#include <QFileDialog>
#include <QStatusBar>

#include "app/appwin.h"
#include "app/filename.h"
#include "app/help.h"
#include "app/message.h"
#include "canvas/canvas.h"
#include "dialogs/base/winlock.h"
#include "dialogs/events/autorfr.h"
#include "dialogs/events/discprog.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }
QString text(const std::string& s) { return QString::fromStdString(s); }

// The file dialog of the program: it starts in the folder of the initial name with its pattern.
std::string fileDialog(QWidget* owner, const QString& title, const QString& okText,
                       const std::string& initial) {
  QFileDialog dialog(owner, title);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setLabelText(QFileDialog::Accept, okText);
  const std::string folder = folderOf(initial);
  if (!folder.empty()) dialog.setDirectory(text(folder));
  dialog.setNameFilter(text(initial.substr(folder.size())));
  WindowLockManager& locks = WindowLockManager::instance();
  QPointer<QFileDialog> open(&dialog);
  locks.setSystemDialogWindow(WindowLockManager::kFileDialogId,
                              [open] { return static_cast<QWidget*>(open.data()); });
  const auto token = locks.pushSystemDialog(WindowLockManager::kFileDialogId);
  const int result = dialog.exec();
  locks.pop(token);
  locks.setSystemDialogWindow(WindowLockManager::kFileDialogId, {});
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

std::string AppWindow::chooseFile(const QString& title, const QString& okText,
                                  const std::string& ext, int helpPanel) {
  std::unique_ptr<HelpPanelHandler> help;
  if (iHelpWindow) {
    help = std::make_unique<HelpPanelHandler>(*iHelpWindow, helpPanel);
    help->handleEventsFor(this);
  }
  const std::string initial = initialName(iCurrentFileName, ext);
  FileChooser chooser = iFileChooser ? iFileChooser : fileDialog;
  std::string chosen = chooser(this, title, okText, initial);
  if (help) help->stopHandlingEventsFor(this);
  return chosen;
}

// Close's guarded steps: the set closes after the user agreed, the countdown goes, the window
// has no set. False when the user declined (or closing failed): nothing more changed then.
bool AppWindow::closeSetAsking() {
  try {
    iCanvas->close(true);
    if (!iPlanMode) closeAutoRefresh();
    closedModeMenus();
  } catch (const IException& e) {
    ITrace::write(" AppWindow - the set stays open: " + e.text());
    return false;
  }
  return true;
}

void AppWindow::newCommand() {
  try {
    iCanvas->newManagementSet();
  } catch (const IException& e) {
    ITrace::write(" AppWindow - New ends: " + e.text());
    return;
  }
  // The new set has no file until it is saved: nothing (a page header, a report) names the
  // file of the set before it.
  iCanvas->setMSFileName("");
  if (iPlanMode) {
    planModeMenus();
    setTitleSetText(text(16612));
  } else {
    closeAutoRefresh();
    iDiscoveryRunning = false;
    iLastDiscoverFull = true;
    check(410, false);
    check(404, false);
    liveModeMenus();
    nameForwardedSet("");
    setTitleSetText(text(16613));
  }
  iCurrentFileName = folderOf(iCurrentFileName);
  // The user lists the hosts of the new live set; their discovery starts after OK.
  if (!iPlanMode && hasCommandAction(415)) command(415);
}

void AppWindow::closeCommand() {
  if (runsAfterDiscovery(130)) return;
  if (!managementSet().isOpened()) return;
  closeSetAsking();
}

// During a discovery such a command runs once its window has gone: the discovery is cut off and
// what it found is processed first, so the set closes as it does at any other time.
bool AppWindow::runsAfterDiscovery(int commandId) {
  discoverProgressWindow* progress = iDiscoverWindow.data();
  if (progress == nullptr) return false;
  iCommandAfterDiscovery = commandId;
  progress->quit();
  return true;
}

void AppWindow::exitCommand() {
  if (runsAfterDiscovery(190)) return;
  if (!closeSetAsking()) return;
  iExiting = true;
  close();
}

void AppWindow::closeWithoutAsking() {
  try {
    iCanvas->close(false);
  } catch (const IException& e) {
    ITrace::write(" AppWindow - closing the set failed: " + e.text());
  }
  iExiting = true;
  close();
}

// The chosen name (the current file name by now) must carry the extension and no other "."; a
// new file is made empty at once, an existing one is replaced only after the user agreed, and a
// name that cannot be made is refused for what it is. False when the user is to choose again.
bool AppWindow::checkNewFile(const QString& title, const std::string& ext,
                             const std::string& wrongExtension, std::uint32_t dotted,
                             std::uint32_t replace, bool& created) {
  if (!hasExtension(iCurrentFileName, ext)) {
    showMessage(this, title, text(wrongExtension));
    return false;
  }
  if (stemHasDot(iCurrentFileName, ext)) {
    showMessage(this, title, text(dotted));
    return false;
  }
  std::string failure;
  switch (createNewFile(iCurrentFileName, failure)) {
    case FileProbe::Created:
      created = true;
      return true;
    case FileProbe::Exists:
      created = false;
      return askOkCancel(this, title, text(replace));
    case FileProbe::Failed:
      showMessage(this, title, text(formatText(16690, {iCurrentFileName, failure})));
      return false;
  }
  return false;
}

void AppWindow::pictureCommand(int id) {
  const std::string ext = id == 170 ? "GIF" : "BMP";
  const QString title = text(16640);
  const std::string previous = iCurrentFileName;
  for (;;) {
    const std::string chosen = chooseFile(title, text(16638), ext, 159);
    if (chosen.empty()) break;
    iCurrentFileName = completeName(chosen, ext);
    bool created = false;
    if (!checkNewFile(title, ext, resourceText(15057) + ext + resourceText(15058), 16663, 16664,
                      created))
      continue;
    const bool replacing = !created;
    try {
      setCursor(Qt::WaitCursor);
      std::string name = chosen;
      iCanvas->exportPicture(name, id);
      unsetCursor();
      return;
    } catch (const IException& e) {
      unsetCursor();
      iCurrentFileName = previous;
      const std::uint32_t message = e.errorId() == 273 ? 16665 : e.errorId() == 261 ? 16666 : 16667;
      ITrace::write(" AppWindow - the picture failed: " + e.text());
      const bool enter = askOkCancel(this, title, text(message));
      if (enter || replacing) return;
    }
  }
  iCurrentFileName = previous;
}

}  // namespace kovra
