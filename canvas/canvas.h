#pragma once
// Canvas: the controller of the drawing area. It owns the management set, the selection, the three
// view stores (visible: drawn; hidden: hidden networks and networks waiting to be placed;
// rolled-up: views rolled into an enclosure icon), the layer lists the drawing area paints and the
// state of the mouse tools. It is not a window: it owns the scroll area (the viewport) and the
// drawing area inside it and handles their events.
//
// One canvas lives as long as the main window. GUI thread only: notifications from other threads
// reach it and its views through queued calls (ViewMonitor).

#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/base/drawarea.h"
#include "canvas/base/mouse.h"
#include "canvas/base/part.h"
#include "canvas/base/pictures.h"
#include "canvas/base/popmenu.h"
#include "canvas/base/qtpaint.h"
#include "canvas/gfx/graphic.h"
#include "canvas/gfx/overlay.h"
#include "canvas/select/vgroup.h"
#include "canvas/vnetwork.h"
#include "core/eventlog.h"
#include "mset/netimage.h"

class InFile;
class QImage;
class QWidget;
class RuleSet;

namespace kovra {

class DrawingArea;
class Text;
class VDevice;
class VDrawer;
struct ViewRefMaps;
struct CheckedSetFile;

enum CanvasMode : std::uint8_t { CM_None = 0, CM_Plan = 1, CM_Live = 2 };

enum ToolMode : std::uint8_t {
  TM_Select = 0,
  TM_AddAdapter = 1,
  TM_AddDisk = 3,
  TM_AddDrawer = 4,
  TM_AddText = 5,
  TM_AddBox = 6,
  TM_Connect = 7,
  TM_Connecting = 8,
  TM_PlaceNetwork = 9,
  TM_DragNetwork = 10,
  TM_DragSelection = 11,
  TM_Attach = 12,
};

class Canvas;
// Hands Escape pressed on the drawing area to Canvas::cancelPending.
std::unique_ptr<QObject> makeEscapeWatcher(Canvas& canvas);

// Set while the canvas tears every view down: a drawer view destroyed meanwhile only detaches the
// device views in its slots and leaves them to the teardown.
extern int canvasClosing;

// The settings the canvas takes as defaults of a new management set (the settings object fills
// them; without one the defaults below hold).
struct CanvasPreferences {
  StringColl diskLabelTypes, diskLabelTypesLiveMode;
  std::string defaultDiskType;
  StringColl adapterLabelTypes, adapterLabelTypesLiveMode;
  std::string defaultAdapterType;
  StringColl drawerLabelTypes, drawerLabelTypesLiveMode;
  std::string defaultDrawerType;
  int populateWithDisks = 0;
  int showPortInfo = 0;
  int showPortInfoLiveMode = 0;
  std::string defaultCableType;
  std::string defaultBoxColor;
  int autoMonitor = 0;
  std::string pollingTime;
  StringColl domains;
};

class Canvas : public MouseHandler {
 public:
  static constexpr int kViewPortId = 13;
  static constexpr int kGridStep = 20;

  // The drawing-area id (14 from the main window), the status-help sink, the viewport's parent
  // (and owner) window and the rule set loaded (not owned).
  Canvas(int drawingAreaId, std::function<void(const std::string&)> statusHelp, QWidget* parent,
         QWidget* owner, const RuleSet* ruleSet);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // Tears the views down as close does (drawer views first, under canvasClosing), without asking
  // and without closing the management set through close; then destroys the members.
  ~Canvas() override;

  // --- Modes and flags
  CanvasMode mode() const { return iCanvasMode; }
  void setMode(CanvasMode mode);
  ToolMode toolMode() const { return iToolMode; }
  // A change clears the selection.
  void setToolMode(ToolMode mode);
  int snapToGrid() const { return iSnapToGrid; }
  void setSnapToGrid(int flag) { iSnapToGrid = flag; }
  int showGrid() const { return iShowGrid; }
  void setShowGrid(int flag);
  int showDrawers() const { return iShowDrawers; }
  void setShowDrawers(int flag);
  bool showPageBoundaries() const { return iShowPageBoundaries; }

  // --- Extent and scrolling
  Size size() const;
  // Never smaller than the visible part of the viewport.
  void setSize(Size size);
  void centerOn(Point p);
  Canvas& growToFit();
  Canvas& resetSize();
  // The viewport changed size (old and new size of its visible part); answers false.
  bool handleResize(Size oldSize, Size newSize);
  // The visible part of the drawing: scroll position and the size of the view now.
  Rect visibleRect() const;
  // The size the view has without scroll bars: the least size of the drawing.
  Size viewArea() const;

  // --- Networks
  StringColl visibleNetworkNames() const;
  StringColl hiddenNetworkNames() const;
  Canvas& hideNetwork(Network& network);
  Canvas& hideNetworks(const StringColl& names);
  Rect networkBounds(const std::string& name) const;
  Canvas& loadPreferences();
  // Where loadPreferences takes its values (the main window sets the settings object's reader).
  void setPreferenceSource(std::function<CanvasPreferences()> source) {
    iPreferenceSource = std::move(source);
  }
  void applyViewPreferences();

  // --- Selection and hit testing
  Graphic* graphicAt(Point p) const;
  // The part owning the topmost graphic at the point, in the visible store; none when nothing.
  part* partAt(Point p) const;
  void select(part* p);
  void addToSelection(part* p);
  void deselect(part* p);

  // --- New and close
  // Throws IException "cancel on network close" when the user declines.
  void close(bool ask);
  void newManagementSet();
  // Asks a yes/no question (title and text resource ids); the main window may replace the
  // question box, tests answer it.
  void setQuestionHandler(std::function<bool(int title, int text)> handler) {
    iQuestionHandler = std::move(handler);
  }

  // --- Pictures (canvpict.cpp)
  // Writes the drawing as a picture file: type 170 a GIF, any other a BMP. A name whose last
  // component has no "." gets ".GIF" or ".BMP" (the caller's string too). The file is replaced
  // only once complete; IException with the reason otherwise.
  void exportPicture(std::string& fileName, int type);
  // The whole drawing with the page boundaries, for the overview; the selection is empty after.
  QImage captureDrawing();
  // The drawing's layer lists (not the grid) over the background, the full extent.
  QImage renderDrawing(bool withPageBoundaries) const;

  // --- Mouse (canvmouse.cpp): the tools
  bool handleMouseClick(const MouseClickEvent& event) override;
  bool handleMouseMove(const MouseMoveEvent& event) override;
  int handlePointerChange() override;
  // The cancel operations each answer whether they ended a pending state of their kind.
  bool cancelMove();
  bool cancelSetMaster();
  bool cancelGroupSelect();
  bool cancelAttach() { return cancelSetMaster(); }
  // Escape: the first cancel operation that acts (cable, rubber band, placement, move, master).
  bool cancelPending();
  // The rubber band of the select tool while it is drawn; (0, 0, 0, 0) when none.
  Rect rubberBand() const { return iBandActive ? iBand : Rect(); }
  part* dragPart() const { return iDragPart; }

  // --- Pop-up menus and their commands (canvplan.cpp)
  // Serves a command of a menu opened on the drawing; whether it was handled here.
  bool handleMenuCommand(int commandId);
  // Shows the menu at its point and delivers the chosen command after it closed. The menu
  // handler, when set, answers the chosen id (0: closed without a choice) instead of a QMenu.
  void runMenu(const PopupMenu& menu);
  void setMenuHandler(std::function<int(const PopupMenu&)> handler) {
    iMenuHandler = std::move(handler);
  }
  void showCanvasMenu(Point p, bool planMode);
  part* menuTarget() const { return iMenuTarget; }
  void setMenuTarget(part* target) { iMenuTarget = target; }
  // Planned devices of the default types, centred at the point, shown and selected.
  VDevice* addPlannedAdapter(Point where, bool snap);
  VDevice* addPlannedDisk(Point where, bool snap);

  // --- Drawers and slots (canvslot.cpp)
  static constexpr int kPlaceInSlotCommand = 1080;
  // A planned drawer of the default type (its slots filled with planned disks when the
  // preferences ask for it in plan mode), shown and selected.
  VDrawer* addPlannedDrawer(Point where, bool snap);
  // Puts the device into the one slot the enclosure view offers it, else opens the slot menu
  // (every slot of the view; those not offered disabled). A device the drawer does not take is
  // refused with a message after a drop. Answers afterDrop.
  bool chooseSlot(VDevice& device, part& enclosure, bool afterDrop);
  // The slot commands on the enclosure views they target (the target itself or the selected
  // ones): a new blank of its own into the slot of every drawer, a slot emptied. A drawer's
  // refusal is raised as its IException; the drawers before it keep their blanks.
  bool fillSlots(part& target, int slot);
  bool emptySlots(part& target, int slot);
  // Identify (the lamps of its disks on) or Refresh (its attributes read again) for the one
  // enclosure view whose own menu offered it; a refusal of the agents is told in a message.
  void enclosureAgentCommand(part& target, int commandId);

  // --- Text and box tools (canvannot.cpp)
  bool isTextEmpty(const Text& text) const;
  // Ends the drawing of a new box (tool 6): nothing is left of it.
  bool cancelBox();
  // The box being drawn with the box tool; none between drags.
  part* newBox() const { return iNewBox.get(); }

  // --- Deleting (canvdel.cpp)
  // Deletes the selection after the user's confirmations (VGroup::deleteSelection).
  void deleteSelection();
  // Selects what the last discovery did not find and deletes it; the network states are worked
  // out again in any case.
  void deleteMissing();
  // Clears the discovery's change marks and offers to delete what is missing.
  void acknowledgeChanges();
  // A yes/no question through the question handler (or a message box); whether the answer is yes.
  bool askQuestion(int title, int text);

  // --- Drawing cables (canvconn.cpp)
  bool startConnection(part& p);
  bool finishConnection(part& p);
  bool continueConnection(part& disk, int port);
  void beginConnectionAt(part& p, int port);
  void completeConnectionAt(part& p, int port);
  bool cancelConnection();
  part* connectionStart() const { return iConnectionStart; }
  int connectionStartPort() const { return iConnectionStartPort; }
  int rubberLineState() const { return iRubberLineState; }
  const GLine& rubberLine() const { return iRubberLine; }

  // --- Highlighting and deleting networks (canvhigh.cpp)
  // The views of the named network become the selection and the view scrolls to them; a name
  // the set does not hold raises INotContainsKeyException and selects nothing.
  Canvas& highlightNetwork(const std::string& name);
  Canvas& highlightNetworks(const std::vector<Network*>& networks);
  Canvas& highlightDisks(const StringColl& keys);
  Canvas& highlightAdapters(const StringColl& keys);
  Canvas& deleteNetworks(const StringColl& names);
  // Asks first (the question handler); "no" changes nothing. The network is found again by its
  // name after the answer: one that a merge removed meanwhile, or (live) found again, is left
  // alone.
  Canvas& deleteNetwork(Network& network);
  // Deletes the parts with their cables and models: cable views first, then the others.
  void deleteParts(const PartCollection& parts);

  // --- Discovery results, showing networks, layout (canvdisc.cpp, canvshow.cpp, canvlay.cpp)
  // Merges the first queued discovery results into the model and brings the views in line: a
  // view per new device and cable, new networks laid out and queued for showing. A cable whose
  // end views cannot be found is left undrawn with an event-log entry.
  Canvas& processDiscover();
  // Splits or joins the drawer views the networks touch, then lays each network out.
  Canvas& layoutNetworks(const StringColl& names);
  // Puts the planned drawers' devices the cables disturb back into their slots.
  Canvas& enforceDrawerInvariant(const ConnectionRefColl& connections);
  // Takes devices out of planned drawers whose slots no longer reach both of their ports.
  Canvas& enforceDrawerInvariant(const PhysicalDeviceRefColl& devices);
  // Lays out the views of each named network (hidden and rolled-up stores), in order; a network
  // with missing devices or cables is left alone. The selection is cleared before the first
  // network laid out: laying out selects nothing, so once is enough.
  void layoutEachNetwork(const StringColl& names);
  static void resetPatternMatches();
  // Lays every network out afresh; the networks on the drawing come back onto it.
  Canvas& layoutAllNetworks();
  // Queues the names and starts showing them.
  Canvas& addToShowList(const StringColl& names);
  // Nothing with an empty show list; placement by hand only when asked and something is drawn.
  void startShowing(bool automatic);
  // Works the show list off: in place when the area is free, else in the next free row
  // (automatic) or by the user with the placement outline.
  void showNextNetwork(bool automatic);
  // Moves the network's hidden views onto the drawing with their corner near the point.
  void placeNetwork(Network& network, Point q);
  // Hands the network to the user to place: its outline from the origin, tool mode 9.
  void show(Network& network);
  // The outline of a network being placed by hand; (0, 0, 0, 0) when none.
  Rect placementOutline() const { return iPlacementRectShown ? iPlacementRect : Rect(); }
  // The network being placed by hand, found again in the set by name: null when none is, or when
  // a merge or rebuild has deleted it since the placement began.
  Network* placementNetwork() const;
  // Ends a placement by hand (tool modes 9 and 10) and clears the status text.
  bool cancelShow();
  const StringColl& showList() const { return iShowList; }
  // Tells the user of a failure (title resource id, text); the main window may replace the box,
  // tests record it.
  void setMessageHandler(std::function<void(int title, const std::string& text)> handler) {
    iMessageHandler = std::move(handler);
  }
  void showMessage(int title, const std::string& text);

  // --- Printing (canvprint.cpp)
  // Stores the switch; on, draws a line at every printed page's edge and a page label in every
  // page's corner over the drawing area (styled: each line also under a broad pale band), from
  // the page size of the printer; off, takes them away. False, with a message and the switch
  // off, when no printer can be prepared (the boundaries drawn before stay). Refreshes.
  bool drawPageBoundaries(bool show, bool styled);
  // Where the page size of the boundaries comes from: the printer's page in canvas units, none
  // when no printer can be prepared. Without a source there is no printer.
  void setPageSizeSource(std::function<std::optional<Size>()> source) {
    iPageSizeSource = std::move(source);
  }
  // The print command (187 drawing, 188 enclosures, 189 cable labels, 751 the selection's cable
  // labels) through the handler printing installs; without one, the no-printer message and 0.
  int printCanvas(const std::string& fileName, std::uint32_t command);
  void setPrintHandler(std::function<int(const std::string&, std::uint32_t)> handler) {
    iPrintHandler = std::move(handler);
  }
  // A print message by title and text ids, through the canvas's message or question handler;
  // answers whether a question was answered yes (true for a message).
  bool showPrintMessage(int title, int text, bool question);
  // A boundary graphic could not be made: the message, the switch off, the boundaries gone.
  void reportPageBoundaryFailure();
  // What a print job prints, painted on the GUI thread: the drawing's layers without the grid
  // and the page boundaries; the cables whose labels command 189 (every store) or 751 (the
  // selection) prints; the enclosures of every store.
  void drawDrawingForPrint(Painter& painter) const;
  std::vector<VConnection*> cablesToLabel(std::uint32_t command, bool& skipped) const;
  std::vector<VEnclosure*> enclosuresToPrint() const;
  // Ten cables to a page of the page size, pages side by side.
  void drawCableLabelsForPrint(Painter& painter, Size page, std::uint32_t command);
  void drawCableLabelForPrint(VConnection& cable, Painter& painter, Point at, Size cell,
                              int number);
  // One enclosure centred on each page, pages side by side.
  void drawEnclosuresForPrint(Painter& painter, Size page);
  void drawEnclosureForPrint(VEnclosure& enclosure, Painter& painter, Point origin, Size page);

  // --- What the views use
  NetworkImages& managementSet() { return iManagementSet; }
  const NetworkImages& managementSet() const { return iManagementSet; }
  // True while close or the destructor tears every view down: the set's own close (or its
  // destruction) follows and deletes the model, so a view leaves its model object alone.
  bool tearingDown() const { return iTearingDown; }
  VGroup& selection() { return iSelection; }
  VNetwork& visibleStore() { return iVisibleStore; }
  VNetwork& hiddenStore() { return iHiddenStore; }
  VNetwork& rolledUpStore() { return iRolledUpStore; }
  const VNetwork& visibleStore() const { return iVisibleStore; }
  const VNetwork& hiddenStore() const { return iHiddenStore; }
  const VNetwork& rolledUpStore() const { return iRolledUpStore; }
  GraphicList& gridGraphic() { return iGridGraphic; }
  GraphicList& textGraphic() { return iTextGraphic; }
  GraphicList& boxGraphic() { return iBoxGraphic; }
  GraphicList& markGraphic() { return iMarkGraphic; }
  GraphicList& connectionGraphic() { return iConnectionGraphic; }
  GraphicList& bitmapGraphic() { return iBitmapGraphic; }
  GraphicList& enclosureGraphic() { return iEnclosureGraphic; }
  GraphicList& printGraphic() { return iPrintGraphic; }
  // The list the drawing area paints: the layer lists back to front.
  GraphicList& drawingGraphic() { return iDrawingGraphic; }
  Overlay& overlay() { return iOverlay; }
  const GraphicContext& graphicContext() const { return iGraphicContext; }
  const PictureSet& pictures() const { return iPictures; }
  DrawingArea& drawingArea() const { return *iDrawingArea; }
  QScrollArea& viewPort() const { return *iViewPort; }
  // Redraws an area of the drawing, or all of it.
  void invalidate(const Rect& r);
  void refresh();
  Color backgroundColor() const;
  void setStatusText(const std::string& text);
  const std::string& statusText() const { return iStatusText; }
  // Pointing at the state sign of a shown enclosure view says on the status line what the sign
  // means; moving off it takes that text away again.
  void hintStateSign(Point p);
  // Steps that take long on a large set (merging and drawing what a discovery found, laying out,
  // hiding and showing networks, reading a set file's networks) tell the sink, between networks,
  // how many of how many they have done, so that the window can show it and repaint; a step ends
  // with done equal to total. GUI thread; the sink must not change the set or the drawing.
  void setProgressSink(std::function<void(std::size_t done, std::size_t total)> sink) {
    iProgressSink = std::move(sink);
  }
  void reportProgress(std::size_t done, std::size_t total) const;
  // A command of several steps (opening a set, saving it, drawing what a discovery found,
  // laying out) told to the sink as one step from its start to its end: each step's own
  // progress moves within its share, and the end of one step does not end the command (the
  // window would take the gauge away and wait again before showing it). One made while another
  // lives divides the other's current step. GUI thread.
  class WorkSteps {
   public:
    WorkSteps(Canvas& canvas, std::size_t steps);
    // Steps of these shares of the whole, in their order.
    WorkSteps(Canvas& canvas, std::vector<double> weights);
    ~WorkSteps();
    WorkSteps(const WorkSteps&) = delete;
    WorkSteps& operator=(const WorkSteps&) = delete;
    // The next step begins.
    void next();

   private:
    friend class Canvas;
    static constexpr std::size_t kWhole = 100000;
    void tell(std::size_t done, std::size_t total) const;
    // So much of the whole of these steps is done.
    void told(double fraction) const;

    Canvas& iCanvas;
    WorkSteps* const iOuter;               // the command's steps this one divides, if any
    std::vector<double> iStarts, iShares;  // each step's, as fractions of the whole
    std::size_t iStep = 0;
  };
  // The command whose steps are told, if any, moves to its next step: for the steps of a command
  // that its members take.
  void nextWorkStep() {
    if (iWorkSteps) iWorkSteps->next();
  }
  const std::string& fileName() const { return iFileName; }
  void setFileName(const std::string& name) { iFileName = name; }
  int appPlanMode() const { return iAppPlanMode; }
  void setAppPlanMode(int planMode) { iAppPlanMode = planMode; }
  const std::string& msDefaultHostType() const { return iMSDefaultHostType; }
  void setMSDefaultHostType(const std::string& type) { iMSDefaultHostType = type; }

  // --- The management-set file (canvsave.cpp, canvopen.cpp, canvmerge.cpp, canvrefs.cpp)
  // Writes the open set, the three view stores and the event log to the file. The file is
  // written beside the target and renamed over it when complete: a failed save (IAccessError)
  // leaves the old file as it was.
  void save(const std::string& fileName);
  // Reads fileName() as a plan (appPlanMode() nonzero) or a live set. The file's stanza count,
  // checksum, version and view blocks are checked before the open set is closed: a file refused
  // then (IAccessError) costs nothing. A failure while reading closes the half-read set and
  // leaves an empty open set; the IAccessError names the file and the line.
  // askToClose false: the caller has already asked whether the open set may go.
  void open(bool askToClose = true);
  // Adds the set in fileName() to the open one: its networks wait on the show list, its views
  // in the hidden store. A failure leaves the open set as it was (IAccessError).
  void mergeManagementSet();
  // Turns the references a load recorded into links between the views.
  void resolveViewReferences(ViewRefMaps& maps);
  // Measures every view of the drawing as its next paint would, telling how far.
  void measureDrawing();
  // The view showing the drawer: rolled-up, visible, then hidden store; none when no view does.
  VEnclosure* findDrawerView(const Drawer& drawer) const;
  // How the last open or merge treated its file: 0 plan as plan, 1 live as plan, 2 live as live.
  int openCase() const { return iOpenCase; }
  // The management-set file last opened or saved (the report header names it).
  const std::string& msFileName() const { return iMSFileName; }
  void setMSFileName(const std::string& name) { iMSFileName = name; }
  // --- Events and reports (canvlocate.cpp, canvreport.cpp)
  // Selects every view of the device, enclosure or cable with the identifier and scrolls to it.
  void locateDevice(const std::string& deviceId);
  // Writes a report file: the header block, then the set's sections. The file is replaced whole.
  void writeReportHeader(const std::string& reportFile, const std::string& reportType);

 private:
  void tearDownViews(const VNetwork::Progress& progress = {});
  Rect drawingExtent(bool withMargins) const;
  void sizeDrawingArea(Size size);
  void setLabelHost(part* onlySelected);
  int labelAllowance() const;
  void showPortMenu(part& p, const PortNumberList& enabled);
  void setRubberLine(Point from, Point to);
  void eraseRubberLine();
  void dropPendingPlaceholder();
  void capture(bool on);
  void endOutlineDrag(Point p, bool left);
  PartCollection moveNetworkOn(Network& network, Point offset);
  bool putIntoSlot(part& enclosure, VDevice& device, int slot);
  bool handleSlotCommand(int commandId, part& target);
  void addTextAt(Point p);
  void beginBox(Point p);
  void endBox(Point p);
  void discardNewBox();
  bool endDrag(const MouseClickEvent& e, part* under, bool& consumed);
  bool startDrag(const MouseClickEvent& e, part* under, part* target);
  // Replaces the placement outline in the overlay ((0, 0, 0, 0): none).
  void setPlacementOutline(const Rect& r);
  VDevice* requiredDeviceView(const Device* device) const;
  // The network's views for a layout: hidden store first, then rolled-up store.
  PartCollection layoutViewsOf(const Network& network) const;
  void readCanvasStanza(List<std::string>& block, bool planMode);
  // The open once the open set is closed: the file's preferences, the set read aside taken over,
  // the view stores and the event log read on from where the set's blocks end. What the reading
  // logged waits in `whileReading` and follows the entry of the set's opening.
  void readSetFile(CheckedSetFile& checked, bool planMode, List<std::string>& canvasStanza,
                   NetworkImages& read, eventLog::Deferral& whileReading);
  // Reads the set's blocks into the set (a closed one); a live file opened as a plan has its
  // changes acknowledged. Then waits for the checks still running (finishChecks), showing how far
  // they are: their refusal is raised before one of the set's own.
  void readSet(CheckedSetFile& checked, NetworkImages& set, bool acknowledge);
  // Reads the three store blocks (rolled-up, visible, hidden) that follow the set's blocks into
  // the stores given, over the set read, and links the views.
  void readViews(CheckedSetFile& checked, NetworkImages& set, std::array<VNetwork*, 3> stores,
                 bool showSecond);
  // A live set opened (or merged) as a plan: smart drawers become plain ones, what discovery
  // gathered goes, and unconnected unknown devices lose their views.
  void convertSmartDrawers();
  void convertToPlan();
  // Drawers of older types in a file saved by an older level: the model migrates each drawer
  // view's drawer and the cable views follow; the views in leaveAlone are not touched.
  void migrateDrawers(const PartCollection& leaveAlone);
  void refuseClashes(const NetworkImages& source) const;

  NetworkImages iManagementSet;
  VGroup iSelection;
  VNetwork iVisibleStore;
  VNetwork iHiddenStore;
  VNetwork iRolledUpStore;
  part* iDragPart = nullptr;
  std::unique_ptr<part> iNewBox;            // the box being drawn with the box tool
  std::unique_ptr<part> iPlacementOutline;  // the outline box of a network being placed
  StringColl iShowList;
  std::string iPlacementNetworkName;  // of the network being placed by hand; empty when none
  Point iPlacementOrigin;
  Rect iPlacementRect;
  bool iPlacementRectShown = false;
  part* iConnectionStart = nullptr;
  int iConnectionStartPort = 0;
  part* iMenuTarget = nullptr;
  Point iLastDragPoint;
  Point iButtonDownPoint;
  ToolMode iToolMode = TM_Select;
  ToolMode iSavedToolMode = TM_Select;
  GraphicList iGridGraphic;
  GraphicList iTextGraphic;
  GraphicList iBoxGraphic;
  GraphicList iMarkGraphic;
  GraphicList iConnectionGraphic;
  GraphicList iBitmapGraphic;
  GraphicList iEnclosureGraphic;
  PictureSet iPictures;
  QtGraphicContext iGraphicContext;
  Overlay iOverlay;
  GraphicList iDrawingGraphic;
  GraphicList iPrintGraphic;
  QPointer<QScrollArea> iViewPort;      // deleted with the canvas (or before, by its parent window)
  DrawingArea* iDrawingArea = nullptr;  // owned by the viewport
  std::unique_ptr<QObject> iResizeWatcher;
  std::unique_ptr<QObject> iEscapeWatcher;
  CanvasMode iCanvasMode = CM_Plan;
  std::function<void(const std::string&)> iStatusHelp;
  std::string iStatusText;
  bool iStateSignHinted = false;  // the status line holds the meaning of a state sign
  int iRubberLineState = 0;
  GLine iRubberLine;
  int iSnapToGrid = 0;
  int iShowGrid = 0;
  std::string iMSDefaultHostType;
  int iAppPlanMode = 1;
  int iFileMode = 0;
  bool iShowPageBoundaries = false;
  bool iTearingDown = false;
  int iShowDrawers = 1;
  bool iScrolledDuringDrag = false;
  std::string iFileName;
  const RuleSet* iRuleSet;
  std::function<CanvasPreferences()> iPreferenceSource;
  std::function<void(std::size_t, std::size_t)> iProgressSink;
  WorkSteps* iWorkSteps = nullptr;  // the command whose steps are told, if any
  std::function<bool(int, int)> iQuestionHandler;
  std::function<void(int, const std::string&)> iMessageHandler;
  std::function<int(const PopupMenu&)> iMenuHandler;
  std::function<std::optional<Size>()> iPageSizeSource;
  std::function<int(const std::string&, std::uint32_t)> iPrintHandler;
  Rect iBand;
  bool iBandActive = false;
  std::string iMSFileName;
  int iOpenCase = 0;
};

}  // namespace kovra
