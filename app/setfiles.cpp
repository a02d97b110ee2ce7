// The main window's commands on set files: Open, Merge, Save and Save As, and the host and
// topology reports. The canvas reads and writes the files; these commands choose and check the
// name, ask what must be asked and keep the window's title and current file in line. Every file
// is written beside its target and put in place only when complete, so a failed write never
// costs the previous file. GUI thread.

#include <cstdio>
#include <fstream>

#include "app/appwin.h"
#include "app/errtext.h"
#include "app/filename.h"
#include "app/message.h"
#include "canvas/canvas.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }
QString text(const std::string& s) { return QString::fromStdString(s); }

bool readable(const std::string& name) { return std::ifstream(name).good(); }

}  // namespace

void AppWindow::openCommand() {
  if (runsAfterDiscovery(125)) return;
  const QString title = text(16615);
  if (managementSet().isOpened() && !askOkCancel(this, title, text(16614))) return;
  const std::string ext = modeExtension();
  for (;;) {
    const std::string chosen = chooseFile(text(16620), text(14002), ext, 135);
    if (chosen.empty()) return;
    iCurrentFileName = completeName(chosen, ext);
    bool import = false;
    if (iPlanMode && !hasExtension(iCurrentFileName, "KPS")) {
      if (!hasExtension(iCurrentFileName, "KLS")) {
        showMessage(this, title,
                    text(resourceText(16625) + "KPS" + resourceText(16626) + "KLS" + "."));
        continue;
      }
      import = true;
    } else if (!iPlanMode && !hasExtension(iCurrentFileName, "KLS")) {
      showMessage(this, title, text(resourceText(16625) + "KLS" + "."));
      continue;
    }
    if (!readable(iCurrentFileName)) {
      showMessage(this, title, text(formatText(16617, {iCurrentFileName})));
      continue;
    }
    if (import)
      showMessage(this, title, text(resourceText(16623) + iCurrentFileName + resourceText(16624)));
    if (!iPlanMode) closeAutoRefresh();
    setCursor(Qt::WaitCursor);
    iCanvas->setFileName(iCurrentFileName);
    try {
      iCanvas->open(false);  // the question above was the only one
    } catch (const IAccessError& e) {
      unsetCursor();
      // A file refused before the open set was closed costs nothing; one that failed while
      // being read leaves the window with no set of a file.
      if (!managementSet().isOpened()) closedModeMenus();
      showError(this, text(14170), text(allTexts(e)));
      continue;
    }
    unsetCursor();
    if (iPlanMode) {
      planModeMenus();
      if (import) {
        iCurrentFileName = folderOf(iCurrentFileName);
        setTitleSetText(text(16612));
      } else {
        setTitleSetText(text(16618) + text(iCurrentFileName));
      }
    } else {
      if (iSettings->iDefaultForwardEvents == 0) updateDiscoverMenu();
      nameForwardedSet(iCurrentFileName);
      liveModeMenus();
      setTitleSetText(text(16627) + text(iCurrentFileName));
      discoverOpenedSet();
    }
    return;
  }
}

void AppWindow::mergeCommand() {
  if (runsAfterDiscovery(145)) return;
  const std::string ext = modeExtension();
  const QString title = text(17500);
  for (;;) {
    const std::string chosen = chooseFile(text(16628), text(14002), ext, 135);
    if (chosen.empty()) return;
    const std::string name = completeName(chosen, ext);
    bool fromLive = false;
    if (iPlanMode && !hasExtension(name, "KPS")) {
      if (!hasExtension(name, "KLS")) {
        showMessage(this, title,
                    text(resourceText(16625) + "KPS" + resourceText(16626) + "KLS" + "."));
        continue;
      }
      fromLive = true;
    } else if (!iPlanMode && !hasExtension(name, "KLS")) {
      showMessage(this, title, text(resourceText(16625) + "KLS" + "."));
      continue;
    }
    if (!readable(name)) {
      showMessage(this, title, text(formatText(16617, {name})));
      continue;
    }
    if (fromLive) {
      const bool noFile = iCurrentFileName.empty() || iCurrentFileName.back() == '/';
      showMessage(this, title,
                  text(resourceText(16623) + name + resourceText(16629) +
                       (noFile ? resourceText(16630) : iCurrentFileName) + "."));
    }
    // The canvas reads the file it is told; the open set keeps its own name.
    const std::string own = iCanvas->fileName();
    setCursor(Qt::WaitCursor);
    iCanvas->setFileName(name);
    try {
      iCanvas->mergeManagementSet();
    } catch (const IAccessError& e) {
      iCanvas->setFileName(own);
      unsetCursor();
      showError(this, text(14170), text(allTexts(e)));
      continue;
    }
    iCanvas->setFileName(own);
    unsetCursor();
    return;
  }
}

// Writes the set to the current file; false (after the box) when that failed. `ended` tells
// whether the user chose to end the command.
bool AppWindow::writeSet(bool& ended) {
  setCursor(Qt::WaitCursor);
  try {
    iCanvas->save(iCurrentFileName);
  } catch (const IAccessError& e) {
    unsetCursor();
    ITrace::write(" AppWindow - the save failed: " + e.text());
    ended = askOkCancel(this, text(16616), text(16632));
    return false;
  }
  unsetCursor();
  return true;
}

void AppWindow::saveCommand() {
  if (!managementSet().isOpened()) {
    showMessage(this, text(16616), text(16633));
    return;
  }
  if (!hasExtension(iCurrentFileName, modeExtension())) {
    saveAsCommand();
    return;
  }
  bool ended = false;
  if (writeSet(ended) || ended) return;
  saveAsCommand();
}

void AppWindow::saveAsCommand() {
  const QString title = text(16616);
  if (!managementSet().isOpened()) {
    showMessage(this, title, text(16633));
    return;
  }
  const std::string ext = modeExtension();
  const std::string previous = iCurrentFileName;
  for (;;) {
    const std::string chosen = chooseFile(text(16634), text(14002), ext, 155);
    if (chosen.empty()) break;
    iCurrentFileName = completeName(chosen, ext);
    bool created = false;
    if (!checkNewFile(title, ext, resourceText(16625) + ext + ".", 16635, 16636, created)) continue;
    bool ended = false;
    if (writeSet(ended)) {
      iCanvas->setMSFileName(iCurrentFileName);
      if (!iPlanMode) nameForwardedSet(iCurrentFileName);
      setTitleSetText(text(iPlanMode ? 16618 : 16631) + text(iCurrentFileName));
      return;
    }
    // Only the empty file this command made goes; a file that was there is still whole.
    if (created && ended) std::remove(iCurrentFileName.c_str());
    iCurrentFileName = previous;
    if (ended || !created) return;
  }
  iCurrentFileName = previous;
}

void AppWindow::reportCommand(std::uint32_t dialogTitle, const std::string& kind) {
  const QString title = text(16661);
  if (!managementSet().isOpened()) {
    showMessage(this, title, text(16657));
    return;
  }
  const std::string previous = iCurrentFileName;
  for (;;) {
    const std::string chosen = chooseFile(text(dialogTitle), text(14002), "RPT", 155);
    if (chosen.empty()) break;
    iCurrentFileName = completeName(chosen, "RPT");
    bool created = false;
    if (!checkNewFile(title, "RPT", resourceText(16625) + "RPT.", 16635, 16636, created)) continue;
    setCursor(Qt::WaitCursor);
    try {
      iCanvas->writeReportHeader(iCurrentFileName, kind);
      unsetCursor();
      return;
    } catch (const IAccessError& e) {
      unsetCursor();
      ITrace::write(" AppWindow - the report failed: " + e.text());
      // Only the empty file this command made goes; a report that was there is still whole.
      if (created) std::remove(iCurrentFileName.c_str());
      iCurrentFileName = previous;
      if (askOkCancel(this, title, text(16658)) || !created) return;
    }
  }
  iCurrentFileName = previous;
}

}  // namespace kovra
