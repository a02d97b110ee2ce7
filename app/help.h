#pragma once
// The help window: our own HTML pages, one per panel number (<folder>/<panel>.html), shown in a
// browser window of their own. F1 in any window shows the panel of that window: the panel of the
// last HelpPanelHandler attached to it, else its own (the window id it carries, or its
// "helpPanel" property) when that panel has a page, else the panel of the window that owns it;
// nothing when no window of the chain has one. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

class QTextBrowser;

namespace kovra {

class HelpPanelHandler;

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  // The standard pages of the help commands.
  enum Page { General = 600, Contents = 601, UsingHelp = 604 };
  static constexpr int mainWindowPanel = 11;
  // The page of the print windows.
  static constexpr int printingPanel = 185;

  HelpWindow(std::string folder, QWidget* mainWindow);
  ~HelpWindow() override;

  // Shows the page of the panel (the contents when there is no such page) and brings the window
  // forward.
  void showPanel(int panel);
  void showPage(Page page) { showPanel(page); }
  int shownPanel() const { return iShownPanel; }
  QTextBrowser* browser() const { return iBrowser; }

  // F1 in the window (or a child) shows the panel, until the window goes or detachPanel.
  void attachPanel(QWidget* window, int panel);
  void detachPanel(QWidget* window);

  // The page file of a panel; empty when there is none.
  std::string pageFile(int panel) const;
  // The panel F1 in the widget shows; 0 when none.
  int panelFor(const QWidget* widget) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class HelpPanelHandler;
  std::string iFolder;
  QTextBrowser* iBrowser;
  int iShownPanel = 0;
  std::vector<std::unique_ptr<HelpPanelHandler>> iHandlers;
  // Handlers answering for a window now, in the order they were attached.
  std::vector<HelpPanelHandler*> iActive;
};

// Makes the help request (F1) of one window, its children and the windows it owns (a file
// dialog it opened) show one panel of a help window while it handles events for that window.
class HelpPanelHandler : public QObject {
  Q_OBJECT
 public:
  HelpPanelHandler(HelpWindow& help, int panel);
  ~HelpPanelHandler() override;

  void handleEventsFor(QWidget* window);
  void stopHandlingEventsFor(QWidget* window);
  QWidget* window() const { return iWindow; }
  int panel() const { return iPanel; }

 private:
  HelpWindow& iHelp;
  int iPanel;
  QPointer<QWidget> iWindow;
};

}  // namespace kovra
