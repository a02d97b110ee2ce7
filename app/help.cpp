#include "app/help.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/restext.h"

namespace kovra {

HelpWindow::HelpWindow(std::string folder, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window), iFolder(std::move(folder)) {
  setObjectName("HelpWindow");
  setWindowTitle(QString::fromStdString(resourceText(2003)));
  iBrowser = new QTextBrowser(this);
  iBrowser->setOpenLinks(true);
  iBrowser->setSearchPaths({QString::fromStdString(iFolder)});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(iBrowser);
  resize(640, 520);
  (void)mainWindow;
}

HelpWindow::~HelpWindow() { iHandlers.clear(); }

std::string HelpWindow::pageFile(int panel) const {
  std::filesystem::path page = std::filesystem::path(iFolder) / (std::to_string(panel) + ".html");
  std::error_code ignored;
  return std::filesystem::exists(page, ignored) ? page.generic_string() : std::string();
}

void HelpWindow::showPanel(int panel) {
  std::string page = pageFile(panel);
  if (page.empty()) {
    panel = Contents;
    page = pageFile(panel);
  }
  iShownPanel = panel;
  iBrowser->setSource(QUrl::fromLocalFile(QString::fromStdString(page)));
  show();
  raise();
  activateWindow();
}

void HelpWindow::attachPanel(QWidget* window, int panel) {
  iHandlers.push_back(std::make_unique<HelpPanelHandler>(*this, panel));
  iHandlers.back()->handleEventsFor(window);
}

void HelpWindow::detachPanel(QWidget* window) {
  for (auto it = iHandlers.begin(); it != iHandlers.end(); ++it) {
    if ((*it)->window() == window) {
      (*it)->stopHandlingEventsFor(window);
      iHandlers.erase(it);
      return;
    }
  }
}

HelpPanelHandler::HelpPanelHandler(HelpWindow& help, int panel) : iHelp(help), iPanel(panel) {}

HelpPanelHandler::~HelpPanelHandler() {
  if (iWindow) stopHandlingEventsFor(iWindow);
}

// The key goes to the focused control first, so the handler listens program-wide and answers
// only for its window's own controls.
void HelpPanelHandler::handleEventsFor(QWidget* window) {
  iWindow = window;
  qApp->installEventFilter(this);
}

void HelpPanelHandler::stopHandlingEventsFor(QWidget* window) {
  if (window != iWindow) return;
  qApp->removeEventFilter(this);
  iWindow = nullptr;
}

bool HelpPanelHandler::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !iWindow) return false;
  if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != iWindow->window() || widget->window() == &iHelp) return false;
  iHelp.showPanel(iPanel);
  return true;
}

}  // namespace kovra
