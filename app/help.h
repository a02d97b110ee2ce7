#pragma once
// The help window: our own HTML pages, one per panel number (<folder>/<panel>.html), shown in a
// browser window of their own. A HelpPanelHandler makes F1 in one window (and its children)
// show that window's panel. GUI thread only.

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

 private:
  std::string iFolder;
  QTextBrowser* iBrowser;
  int iShownPanel = 0;
  std::vector<std::unique_ptr<HelpPanelHandler>> iHandlers;
};

// Answers the help request (F1) of one window and its children with one panel of a help window;
// every other event passes on.
class HelpPanelHandler : public QObject {
  Q_OBJECT
 public:
  HelpPanelHandler(HelpWindow& help, int panel);
  ~HelpPanelHandler() override;

  void handleEventsFor(QWidget* window);
  void stopHandlingEventsFor(QWidget* window);
  QWidget* window() const { return iWindow; }
  int panel() const { return iPanel; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HelpWindow& iHelp;
  int iPanel;
  QPointer<QWidget> iWindow;
};

}  // namespace kovra
