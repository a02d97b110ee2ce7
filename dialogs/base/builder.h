#pragma once
// The base of every builder window: a QDialog whose constructor builds its controls with a
// GridPlacer, tags each control with its numeric id (tests and mediators find it with
// findControl), and whose numbered connections are one ordered table made by makeConnections.
// initializePart() connects the table in its order and then runs its "ready" rows in order;
// every firing writes its two trace lines, and no exception leaves an action (the error box
// shows it and the window stays open). GUI thread only.

#include <QDialog>
#include <QGridLayout>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/base/ctlid.h"
#include "core/ibool.h"

class QLabel;
class QListWidget;
class QComboBox;
class QPlainTextEdit;
class QTreeWidget;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QGroupBox;
class QKeyEvent;

namespace kovra {

// A text by number as a QString.
QString qtext(std::uint32_t id);

// Lays controls out on a grid of cells (column, row) of one widget (a window or a notebook page).
// Columns and rows keep their natural size unless made fixed or expandable.
class GridPlacer {
 public:
  explicit GridPlacer(QWidget* area, int margin = 8, int spacing = 6);

  // Puts the control in the cell with the spans given, tags it with its id and answers it.
  template <class W>
  W* place(int id, W* control, int column, int row, int columnSpan = 1, int rowSpan = 1) {
    setControlId(control, id);
    iGrid->addWidget(control, row, column, rowSpan, columnSpan);
    return control;
  }
  // A label with its text by number in (column, row) and a value label beside it, which it
  // answers.
  QLabel* field(int labelId, std::uint32_t textId, int valueId, int column, int row,
                int valueSpan = 1);
  // A nested grid in a cell (no id: its controls carry theirs).
  GridPlacer& placeLayout(QLayout* layout, int column, int row, int columnSpan = 1,
                          int rowSpan = 1);

  GridPlacer& fixedColumn(int column, int width);
  GridPlacer& expandColumn(int column, int stretch = 1);
  GridPlacer& fixedRow(int row, int height);
  GridPlacer& expandRow(int row, int stretch = 1);

  QGridLayout* grid() const { return iGrid; }

 private:
  QGridLayout* iGrid;
};

// The program's filling of a list and of a label (no user signal fires).
void fillList(QListWidget* list, const std::vector<std::string>& items);
void setText(QLabel* label, const std::string& text);
void setPlainText(QPlainTextEdit* edit, const std::string& text);
// The items, then the current text (added when the items lack it); no current item when empty.
void fillCombo(QComboBox* combo, const std::vector<std::string>& items, const std::string& current);
// What the reader answers, or "" with a trace line naming what when it raises: a window shows
// the rest of what it can.
std::string shownOrBlank(const char* what, const std::function<std::string()>& read);
// A read-only multi-line text.
QPlainTextEdit* readOnlyText();
// Holds a multi-line edit to at most maxChars characters, as an entry field's maximum length
// does: what is typed or pasted past the limit is dropped.
void limitText(QPlainTextEdit* edit, int maxChars);
// A read-only listing whose lines line up in columns (attribute names and values): a
// fixed-width font, lines never wrapped.
QPlainTextEdit* columnedText();
// Each column at least as wide as its heading and cells (never narrower than it was), and the
// table at least as wide as its columns, so none is cut.
void fitColumns(QTreeWidget* table);

// Makers of the usual controls with their texts by number.
QLabel* makeLabel(std::uint32_t textId);
QPushButton* makeButton(std::uint32_t textId);
QCheckBox* makeCheckBox(std::uint32_t textId);
QRadioButton* makeRadioButton(std::uint32_t textId);
QGroupBox* makeGroupBox(std::uint32_t textId);
// The label names the field: its buddy (its key letter reaches the field) and the field's
// accessible name, the label's text without the key mark and the closing colon.
void nameByLabel(QLabel* label, QWidget* field);

class BuilderWindow;

// Help on a window: F1 in a builder window (and a window's Help button) asks for the help panel
// of the window's id. The program installs the help window's answer; with none, nothing shows.
void installHelpHook(std::function<void(int panel)> hook);
void requestHelp(int panel);

// What fires a connection: a Qt signal of a control, an event of a notifier part (an IBool of
// the window), or the window's ready (an empty source).
// Rows with the same source fire in table order on one event; a failing action ends that
// event's run (the rows after it do not fire), as an exception would have.
struct ConnectionSource {
  std::string key;  // equal for the same sender and signal (or notifier and event)
  std::function<void(BuilderWindow& window, std::function<void()> fire)> attach;
  bool isReady() const { return !attach; }
};

// The window's ready: run at the end of initializePart.
inline ConnectionSource ready() { return {}; }

// A signal of a control; the action reads what it needs from the controls when it runs.
template <class Sender, class Signal>
ConnectionSource signalOf(Sender* sender, Signal signal);

// An event of a notifier that lives as long as the window (its IBool parts) and notifies on the
// GUI thread. Notification is switched on for it when the table is connected.
ConnectionSource eventOf(INotifier& notifier, INotificationId id);

// One numbered connection: the trace text is written after " firing connection : " with one
// more closing parenthesis, e.g. "PushButton2(buttonClickEvent) to FrameWindow1(close)".
struct ConnectionRow {
  int number;
  std::string trace;
  ConnectionSource source;
  std::function<void()> action;
};

class BuilderWindow : public QDialog {
  Q_OBJECT
 public:
  // className names the window in trace lines ("<className>Conn<N>::perform(...)").
  BuilderWindow(std::string className, int windowId, QWidget* owner, const QString& title);
  ~BuilderWindow() override;

  int windowId() const { return iWindowId; }
  const std::string& className() const { return iClassName; }

  // Connects the table of makeConnections in its order, then fires its ready rows in order.
  // Called once, by the opener, after it has set the window's exposed attributes.
  virtual void initializePart();
  bool isInitialized() const { return iInitialized; }

  template <class T = QWidget>
  T* findControl(int id) const {
    return kovra::findControl<T>(this, id);
  }

  // Fires one row as its source would: both trace lines, then the action, guarded. Answers
  // false when the action failed (the error box has been shown).
  bool fire(const ConnectionRow& row);
  // Fires the row with that number (tests and the window's own code).
  bool fire(int number);

  // A boolean part owned by the window; alive until the window's connections are gone.
  IBool& addBoolPart();

 protected:
  // F1 asks for the window's help panel.
  void keyPressEvent(QKeyEvent* event) override;

  // The window's connection table, in the order the connections are made and fire.
  virtual std::vector<ConnectionRow> makeConnections() = 0;

 private:
  friend ConnectionSource eventOf(INotifier&, INotificationId);
  void keepObserver(INotifier& notifier, std::unique_ptr<IObserver> observer);

  std::string iClassName;
  int iWindowId;
  bool iInitialized = false;
  // Declared before the links so that the links detach from live parts.
  std::vector<std::unique_ptr<IBool>> iParts;
  std::vector<std::pair<INotifier*, std::unique_ptr<IObserver>>> iLinks;
  std::vector<ConnectionRow> iRows;

  void fireAll(const std::vector<std::size_t>& rows);
};

template <class Sender, class Signal>
ConnectionSource signalOf(Sender* sender, Signal signal) {
  std::string key(reinterpret_cast<const char*>(&signal), sizeof(signal));
  key += std::to_string(reinterpret_cast<std::uintptr_t>(sender));
  return {key, [sender, signal](BuilderWindow& window, std::function<void()> fire) {
            QObject::connect(sender, signal, &window, [fire = std::move(fire)] { fire(); });
          }};
}

}  // namespace kovra
