#pragma once
// The network navigator (window 6890): every network of the open set as one row of a list, with
// its state, its synchronisation (live mode) and whether it is drawn. The selected networks are
// highlighted, shown, hidden or deleted on the canvas, and one network's properties window opens
// from here. NetworkNavigatorMediator does the work over the window's controls; the window's
// connection table hands it the controls and calls its actions.
//
// Rows carry the network's name, never a pointer to it: every action takes the names of the
// selected rows first and looks each network up again in the set before acting, because the
// list is rebuilt (and a merge may replace networks) whenever the set changes. While open, the
// list follows the management set: its notifications (from any thread) post one rebuild to the
// window, addressed through a QPointer and done on the GUI thread, so a burst of notifications
// rebuilds the list once; stopping observing waits for a notification in flight. GUI thread.

#include <QImage>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/base/builder.h"
#include "dialogs/setwatch.h"
#include "model/fwd.h"

class QTreeWidget;

namespace kovra {

class Canvas;
class Network;
class NetworkCanvas;
class NetworkNavigator;

// One row of the list: what was read of one network when the list was last rebuilt.
struct NetworkContainerObject {
  std::string networkStatus;  // "State": the state's summary text
  std::string statusText;     // "Status" (live mode): the synchronisation text
  bool isHidden = false;      // not among the canvas's visible networks
  std::string displayText;    // "Display": "Visible" or "Hidden"
  int icon = 0;
  std::string name;  // "Name": the key by which every action finds the network again
  bool missing = false;
  bool isDefault = false;  // the set's default network
};

class NetworkNavigatorMediator {
 public:
  NetworkNavigatorMediator() = default;
  ~NetworkNavigatorMediator();
  NetworkNavigatorMediator(const NetworkNavigatorMediator&) = delete;
  NetworkNavigatorMediator& operator=(const NetworkNavigatorMediator&) = delete;

  // Handed over by the window's ready connections.
  Canvas* canvasPtr = nullptr;
  QPushButton* deleteButtonPtr = nullptr;
  QPushButton* propertiesButtonPtr = nullptr;
  QTreeWidget* networkContainerControlPtr = nullptr;
  NetworkNavigator* networkNavigatorWindowPtr = nullptr;
  bool planMode = false;
  QWidget* appWindowPtr = nullptr;
  QPushButton* hideButtonPtr = nullptr;
  QPushButton* showButtonPtr = nullptr;
  QPushButton* highlightButtonPtr = nullptr;

  // The actions of the window's connections.
  void initMediator();
  void networkSelection();
  void highlightButtonPressed();
  void showButtonPressed();
  void hideButtonPressed();
  void propertiesButtonPressed();
  void deleteButtonPressed();
  void closeNavigator();
  // Rebuilds the whole list from the set, keeping the selection by name; the buttons follow the
  // selection kept.
  void refreshNetworkList();

  // The picture of a network's row: one for every network in plan mode; in live mode by its
  // state and whether it is in step with the last discovery.
  int networkIconId(Network& network) const;

  bool propertiesShowing() const { return iPropertiesShowing; }
  const StringColl& selectedNets() const { return iSelectedNets; }
  const std::vector<NetworkContainerObject>& rows() const { return iRows; }
  bool observing() const { return iWatch.watching(); }
  // How often the list was rebuilt (tests count the rebuilds a burst of notifications makes).
  int rebuilds() const { return iRebuilds; }

 private:
  void buildColumns();
  void startObserving();
  void stopObserving();
  void enableButtons(bool on);
  // The ending of every canvas action: the list rebuilt.
  void endAction();
  StringColl selectedNames(const std::function<bool(const NetworkContainerObject&)>& which) const;
  // The network of that name now, or none when the set holds it no more.
  Network* findNetwork(const std::string& name) const;

  bool iPropertiesShowing = false;
  bool iHandling = false;
  StringColl iSelectedNets;
  std::vector<NetworkContainerObject> iRows;
  std::vector<std::string> iColumns;  // the data columns after the icon column
  SetWatch iWatch;
  int iRebuilds = 0;
};

class NetworkNavigator : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 6890;
  static constexpr int kClientCanvas = 32776;
  enum Control {
    kDeleteButton = 6891,
    kHideButton = 6892,
    kPropertiesButton = 6893,
    kNetworkList = 6894,
    kHelpButton = 6895,
    kShowButton = 6896,
    kCloseButton = 6897,
    kHighlightButton = 6898
  };
  static QString defaultTitle() { return qtext(8500); }

  explicit NetworkNavigator(QWidget* owner, const QString& title = defaultTitle());
  ~NetworkNavigator() override;

  // The exposed attributes, set by the opener before initializePart.
  IBool& planModeThis = addBoolPart();
  void setKovraCanvasThis(Canvas* canvas) { iCanvas = canvas; }
  void setAppWindow1This(QWidget* window) { iAppWindow = window; }
  // The canvas as the network properties window reaches it.
  void setNetworkCanvas(NetworkCanvas* canvas) { iNetworkCanvas = canvas; }
  // The pictures of the rows by id.
  void setPictures(std::function<QImage(int id)> pictures) { iPictures = std::move(pictures); }
  // Opens the properties of the named network modally over this window; the default shows the
  // network properties window (a test may drive it).
  using PropertiesOpener = std::function<void(const std::string& networkName)>;
  void setPropertiesOpener(PropertiesOpener opener) { iPropertiesOpener = std::move(opener); }

  NetworkNavigatorMediator& mediator() { return iMediator; }
  QImage picture(int id) const { return iPictures ? iPictures(id) : QImage(); }
  void openProperties(const std::string& networkName);

  void done(int result) override;

 Q_SIGNALS:
  // The frame closes (Close, the frame's own close): its close connection fires.
  void closing();

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  NetworkNavigatorMediator iMediator;
  Canvas* iCanvas = nullptr;
  QWidget* iAppWindow = nullptr;
  NetworkCanvas* iNetworkCanvas = nullptr;
  std::function<QImage(int)> iPictures;
  PropertiesOpener iPropertiesOpener;
  bool iClosing = false;

  QPushButton *iDelete, *iHide, *iProperties, *iHelp, *iShow, *iClose, *iHighlight;
  QTreeWidget* iList;
};

}  // namespace kovra
