#pragma once
// The enclosure properties window (window 6700) over the enclosure properties interface of a
// drawer view (a quadrant shows its whole drawer) or of a selection of drawers. Four pages:
// general (type, identity, location, state), details (the type, changeable in plan mode while
// the enclosure is empty), slots (a host, what it calls the enclosure, and the table of the
// slots with the Properties button of a disk) and advanced (attributes, Identify, Refresh).
// EncPrpMediator does the work over the window's controls; the window's connection table hands
// it the controls and calls its actions.
//
// The window reads no view of the canvas itself: the opener gives a reader that tells what a slot
// holds, and the pictures by id. While open, the table follows the management set: its
// notifications (from any thread) post one rebuild to the window, addressed through a QPointer
// and done on the GUI thread; stopping observing waits for a notification in flight. Identify
// switched on here is switched off again when the window closes, whichever way. GUI thread.

#include <QImage>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/base/builder.h"
#include "dialogs/setwatch.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kovra {

class EnclosurePropertiesInterface;
class VDiskInterfaceProxy;
class VDevice;
class NetworkImages;
class EncPrpWn;

// What the disk table needs to know of the view in one slot.
struct EnclosureSlotView {
  enum Kind { None, Empty, Blank, Disk, Other };
  Kind kind = None;
  VDiskInterfaceProxy* disk = nullptr;  // a disk view's properties
  int icon = 0;                         // a disk's row picture
};
using EnclosureSlotReader = std::function<EnclosureSlotView(VDevice*)>;
using PictureReader = std::function<QImage(int id)>;

// One row of the disk table: the contents of one slot.
struct DiskStatus {
  VDevice* deviceView = nullptr;
  int icon = 0;
  std::string status, slot, logicalDiskName, name, externalLabel, type, capacity, uniqueId;
};

class EncPrpMediator {
 public:
  static constexpr int kEmptyIcon = 9232, kBlankIcon = 9233, kUndiscoveredIcon = 9234;
  static constexpr int kDiscoveredIcon = 96;

  EncPrpMediator() = default;
  ~EncPrpMediator();
  EncPrpMediator(const EncPrpMediator&) = delete;
  EncPrpMediator& operator=(const EncPrpMediator&) = delete;

  // Handed over by the window's ready connections.
  QPushButton* oKPButtonPtr = nullptr;
  QLabel *serialNumberPtr = nullptr, *serialNumberTextPtr = nullptr, *uniqueIDPtr = nullptr,
         *uniqueIDtextPtr = nullptr;
  QLineEdit* locationFieldPtr = nullptr;
  QLabel* statePtr = nullptr;
  QComboBox* hostComboPtr = nullptr;
  QLabel *nameTextPtr = nullptr, *smartOrDumbTextPtr = nullptr, *smartOrDumbIconPtr = nullptr,
         *kovraStatePtr = nullptr, *hostStatusTextPtr = nullptr;
  QPushButton* propertiesButtonPtr = nullptr;
  QLabel* maxSpeedTextPtr = nullptr;
  QPlainTextEdit* advAttributesMLEditPtr = nullptr;
  QPushButton *advRefreshPButtonPtr = nullptr, *advIdentifyPButtonPtr = nullptr,
              *cancelPButtonPtr = nullptr;
  EnclosurePropertiesInterface* enclosurePropertiesInterface = nullptr;
  QLabel* enclosureTypeStaticTextPtr = nullptr;
  bool planMode = false;
  bool liveEnclosure = false;
  QPlainTextEdit* detailsMLEditPtr = nullptr;
  QTreeWidget* sysContainerCtrlPtr = nullptr;
  QComboBox* detailsEncTypeComboPtr = nullptr;
  QLabel* enclosureStatePtr = nullptr;
  QTabWidget* notebookPtr = nullptr;
  QGroupBox* statusGroupBox = nullptr;
  QLabel *nameFieldTextPtr = nullptr, *hostStatusFieldTextPtr = nullptr;
  QPlainTextEdit* statusMLEditPtr = nullptr;
  QLabel *displayPtr = nullptr, *displayTextPtr = nullptr;
  NetworkImages* managementSet = nullptr;
  EncPrpWn* enclosurePropertiesWindow = nullptr;

  // The actions of the window's connections.
  void initMediator();
  void OkPressed();
  void CANCELPressed();
  void AdvIdentifyPressed();
  void AdvCancelIdentify();
  void AdvRefreshPressed();
  void SysPropertiesPressed();
  void changeEnclosureType();
  void changeHostReference();
  void containerSelection();
  // Rebuilds the table's rows, keeping the selection by slot.
  void refreshContainer();

  const std::string& type() const { return iType; }
  const std::string& newType() const { return iNewType; }
  bool identifyOn() const { return iIdentifyOn; }
  bool observing() const { return iWatch.watching(); }
  const std::vector<DiskStatus>& rows() const { return iRows; }
  // How often the table was rebuilt (tests count the rebuilds a burst of notifications makes).
  int rebuilds() const { return iRebuilds; }

 private:
  void createContainerColumns();
  void fillTypes(bool all);
  void fillHosts();
  void showHost();
  void animate(bool on);
  void stopObserving();
  QImage picture(int id) const;
  std::string hostText() const;

  std::string iType, iNewType;
  bool iIdentifyOn = false;
  std::vector<DiskStatus> iRows;
  std::vector<std::string> iColumns;  // the data columns after the icon column
  SetWatch iWatch;
  bool iHandling = false;
  QTimer* iAnimation = nullptr;
  int iRebuilds = 0;
};

class EncPrpWn : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 6700;
  static constexpr int kClientCanvas = 32776;
  // Control ids: the window id plus the control's number.
  enum Control {
    kOkButton = 6701,
    kCancelButton = 6702,
    kHelpButton = 6703,
    kNotebook = 6704,
    kTypeGroup = 6707,
    kTypeText = 6708,
    kIdentityGroup = 6709,
    kSerialLabel = 6710,
    kSerial = 6711,
    kUniqueIdLabel = 6712,
    kUniqueId = 6713,
    kDisplayLabel = 6714,
    kDisplay = 6715,
    kLocationLabel = 6716,
    kLocation = 6717,
    kStatusGroup = 6718,
    kStateLabel = 6719,
    kEnclosureState = 6720,
    kFailures = 6721,
    kSmartOrDumbText = 6722,
    kSmartOrDumbIcon = 6723,
    kKovraState = 6724,
    kDetailsGroup = 6727,
    kTypeChoiceLabel = 6728,
    kDescription = 6729,
    kSpeedLabel = 6730,
    kSpeed = 6731,
    kTypeChoice = 6732,
    kHostGroup = 6735,
    kPropertiesButton = 6736,
    kHostStatusLabel = 6737,
    kNameLabel = 6738,
    kHostLabel = 6739,
    kHost = 6740,
    kName = 6741,
    kHostStatus = 6742,
    kSlotTable = 6743,
    kAttributesGroup = 6746,
    kAttributes = 6747,
    kRefreshButton = 6748,
    kIdentifyButton = 6749
  };
  static QString defaultTitle() { return qtext(8300); }

  explicit EncPrpWn(QWidget* owner, const QString& title = defaultTitle());
  ~EncPrpWn() override;

  // The exposed attributes, set by the opener before initializePart.
  IBool& planModeThis = addBoolPart();
  IBool& liveEnclosureThis = addBoolPart();
  void setEnclosurePropertiesInterface(EnclosurePropertiesInterface* enclosure) {
    iEnclosure = enclosure;
  }
  void setManagementSet(NetworkImages* set) { iSet = set; }
  void setSlotReader(EnclosureSlotReader reader) { iSlotReader = std::move(reader); }
  void setPictures(PictureReader pictures) { iPictures = std::move(pictures); }
  // The modal opener of the disk window (a test may drive it); the default shows DiskPropWin.
  using DiskOpener = std::function<void(VDiskInterfaceProxy& disk, bool planMode)>;
  void setDiskOpener(DiskOpener opener) { iDiskOpener = std::move(opener); }

  EncPrpMediator& mediator() { return iMediator; }
  const EnclosureSlotReader& slotReader() const { return iSlotReader; }
  const PictureReader& pictures() const { return iPictures; }
  void openDisk(VDiskInterfaceProxy& disk, bool planMode);

  void done(int result) override;

 Q_SIGNALS:
  // The frame closes (OK, Cancel, the frame's own close): its close connections fire.
  void closing();

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  EncPrpMediator iMediator;
  EnclosurePropertiesInterface* iEnclosure = nullptr;
  NetworkImages* iSet = nullptr;
  EnclosureSlotReader iSlotReader;
  PictureReader iPictures;
  DiskOpener iDiskOpener;
  bool iClosing = false;

  QTabWidget* iNotebook;
  QPushButton *iOk, *iCancel, *iHelp, *iProperties, *iRefresh, *iIdentify;
  QLabel *iTypeText, *iSerialLabel, *iSerial, *iUniqueIdLabel, *iUniqueId, *iDisplayLabel,
      *iDisplay, *iStateLabel, *iEnclosureState, *iSmartOrDumbText, *iSmartOrDumbIcon, *iKovraState,
      *iSpeed, *iHostStatusLabel, *iNameLabel, *iName, *iHostStatus;
  QLineEdit* iLocation;
  QGroupBox* iStatusGroup;
  QPlainTextEdit *iFailures, *iDescription, *iAttributes;
  QComboBox *iTypeChoice, *iHost;
  QTreeWidget* iSlotTable;
};

}  // namespace kovra
