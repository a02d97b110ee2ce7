#include "app/help.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "dialogs/base/builder.h"
#include "platform/restext.h"

namespace kovra {

namespace {

// A help page is read and put away: Escape and Ctrl+W close its window, as in a browser.
void closeOnKeys(QWidget* window) {
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
  }
}

}  // namespace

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
  closeOnKeys(this);
  (void)mainWindow;
  qApp->installEventFilter(this);
}

HelpWindow::~HelpWindow() {
  qApp->removeEventFilter(this);
  iHandlers.clear();
}

int HelpWindow::panelFor(const QWidget* widget) const {
  for (const QWidget* w = widget ? widget->window() : nullptr; w;
       w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
    if (w == this) return 0;
    for (auto it = iActive.rbegin(); it != iActive.rend(); ++it)
      if ((*it)->window() == w) return (*it)->panel();
    const QVariant named = w->property("helpPanel");
    const int own = named.isValid() ? named.toInt() : controlId(w);
    if (own != 0 && !pageFile(own).empty()) return own;
  }
  return 0;
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
  const int panel = panelFor(qobject_cast<QWidget*>(watched));
  if (panel == 0) return false;
  showPanel(panel);
  return true;
}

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
  const QUrl source = QUrl::fromLocalFile(QString::fromStdString(page));
  // While a modal window runs, every other window is closed to the user: the page opens in a
  // reader of that window's own, which goes with it.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
    auto* reader = new QTextBrowser(modal);
    reader->setWindowFlags(Qt::Window);
    reader->setAttribute(Qt::WA_DeleteOnClose);
    reader->setObjectName("HelpReader");
    reader->setWindowTitle(windowTitle());
    reader->setOpenLinks(true);
    reader->setSearchPaths({QString::fromStdString(iFolder)});
    reader->setSource(source);
    reader->resize(560, 480);
    closeOnKeys(reader);
    reader->show();
    return;
  }
  iBrowser->setSource(source);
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

HelpPanelHandler::~HelpPanelHandler() { std::erase(iHelp.iActive, this); }

void HelpPanelHandler::handleEventsFor(QWidget* window) {
  if (iWindow) stopHandlingEventsFor(iWindow);
  // A handler whose window has gone is still listed: it moves to the end, once.
  std::erase(iHelp.iActive, this);
  iWindow = window;
  iHelp.iActive.push_back(this);
}

void HelpPanelHandler::stopHandlingEventsFor(QWidget* window) {
  if (window != iWindow) return;
  std::erase(iHelp.iActive, this);
  iWindow = nullptr;
}

}  // namespace kovra
