#include "dialogs/base/builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVariant>
#include <algorithm>

#include "dialogs/base/modal.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

QString qtext(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

GridPlacer::GridPlacer(QWidget* area, int margin, int spacing) : iGrid(new QGridLayout(area)) {
  iGrid->setContentsMargins(margin, margin, margin, margin);
  iGrid->setSpacing(spacing);
}

QLabel* GridPlacer::field(int labelId, std::uint32_t textId, int valueId, int column, int row,
                          int valueSpan) {
  place(labelId, makeLabel(textId), column, row);
  auto* value = place(valueId, new QLabel, column + 1, row, valueSpan);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return value;
}

GridPlacer& GridPlacer::placeLayout(QLayout* layout, int column, int row, int columnSpan,
                                    int rowSpan) {
  iGrid->addLayout(layout, row, column, rowSpan, columnSpan);
  return *this;
}

GridPlacer& GridPlacer::fixedColumn(int column, int width) {
  iGrid->setColumnMinimumWidth(column, width);
  iGrid->setColumnStretch(column, 0);
  return *this;
}

GridPlacer& GridPlacer::expandColumn(int column, int stretch) {
  iGrid->setColumnStretch(column, stretch);
  return *this;
}

GridPlacer& GridPlacer::fixedRow(int row, int height) {
  iGrid->setRowMinimumHeight(row, height);
  iGrid->setRowStretch(row, 0);
  return *this;
}

GridPlacer& GridPlacer::expandRow(int row, int stretch) {
  iGrid->setRowStretch(row, stretch);
  return *this;
}

void fillList(QListWidget* list, const std::vector<std::string>& items) {
  QSignalBlocker quiet(list);
  list->clear();
  for (const std::string& item : items) list->addItem(QString::fromStdString(item));
}

void setText(QLabel* label, const std::string& text) {
  label->setText(QString::fromStdString(text));
}

void setPlainText(QPlainTextEdit* edit, const std::string& text) {
  QSignalBlocker quiet(edit);
  edit->setPlainText(QString::fromStdString(text));
}

void fillCombo(QComboBox* combo, const std::vector<std::string>& items,
               const std::string& current) {
  QSignalBlocker quiet(combo);
  combo->clear();
  for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
  // No current text (selected parts that differ, or nothing set yet) shows an empty field, which
  // the windows' OK leaves as it is; showing the first item would apply it unasked.
  if (current.empty()) {
    combo->setCurrentIndex(-1);
    return;
  }
  const QString text = QString::fromStdString(current);
  if (combo->findText(text) < 0) combo->addItem(text);
  combo->setCurrentIndex(combo->findText(text));
}

std::string shownOrBlank(const char* what, const std::function<std::string()>& read) {
  try {
    return read();
  } catch (const IException& e) {
    ITrace::write(std::string(" Could not show ") + what + ": " + e.text());
    return std::string();
  }
}

QPlainTextEdit* readOnlyText() {
  auto* edit = new QPlainTextEdit;
  edit->setReadOnly(true);
  return edit;
}

void limitText(QPlainTextEdit* edit, int maxChars) {
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxChars] {
    const int excess = edit->document()->characterCount() - 1 - maxChars;
    if (excess <= 0) return;
    // The characters just entered sit before the cursor: those past the limit go. A text put
    // in whole (the cursor at its start) loses its tail.
    QTextCursor cursor = edit->textCursor();
    int end = cursor.position();
    if (end < excess) end = maxChars + excess;
    cursor.setPosition(end - excess);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    edit->setTextCursor(cursor);
  });
}

QPlainTextEdit* columnedText() {
  QPlainTextEdit* edit = readOnlyText();
  edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  return edit;
}

void fitColumns(QTreeWidget* table) {
  int total = 0;
  for (int c = 0; c < table->columnCount(); ++c) {
    const int before = table->columnWidth(c);
    table->resizeColumnToContents(c);
    table->setColumnWidth(c, std::max(before, table->columnWidth(c)));
    total += table->columnWidth(c);
  }
  const int frame = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
  table->setMinimumWidth(std::max(table->minimumWidth(), total + frame));
}

QLabel* makeLabel(std::uint32_t textId) { return new QLabel(qtext(textId)); }
QPushButton* makeButton(std::uint32_t textId) { return new QPushButton(qtext(textId)); }
QCheckBox* makeCheckBox(std::uint32_t textId) { return new QCheckBox(qtext(textId)); }
QRadioButton* makeRadioButton(std::uint32_t textId) { return new QRadioButton(qtext(textId)); }
QGroupBox* makeGroupBox(std::uint32_t textId) { return new QGroupBox(qtext(textId)); }

void nameByLabel(QLabel* label, QWidget* field) {
  label->setBuddy(field);
  QString name = label->text();
  name.remove('&');
  name = name.trimmed();
  if (name.endsWith(':')) name.chop(1);
  field->setAccessibleName(name.trimmed());
}

ConnectionSource eventOf(INotifier& notifier, INotificationId id) {
  std::string key = id + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(&notifier));
  return {key, [&notifier, id](BuilderWindow& window, std::function<void()> fire) {
            auto observer = std::make_unique<IFunctionObserver>(
                [id, fire = std::move(fire)](const INotificationEvent& event) {
                  if (event.notificationId() == id) fire();
                });
            window.keepObserver(notifier, std::move(observer));
          }};
}

namespace {
std::function<void(int)>& helpHook() {
  static std::function<void(int)> hook;
  return hook;
}
}  // namespace

void installHelpHook(std::function<void(int panel)> hook) { helpHook() = std::move(hook); }

void requestHelp(int panel) {
  if (helpHook()) helpHook()(panel);
}

void BuilderWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    requestHelp(iWindowId);
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

BuilderWindow::BuilderWindow(std::string className, int windowId, QWidget* owner,
                             const QString& title)
    : QDialog(owner), iClassName(std::move(className)), iWindowId(windowId) {
  setWindowTitle(title);
  setObjectName(QString::fromStdString(iClassName));
  setControlId(this, windowId);
}

BuilderWindow::~BuilderWindow() {
  for (auto& [notifier, observer] : iLinks) notifier->removeObserver(*observer);
}

void BuilderWindow::keepObserver(INotifier& notifier, std::unique_ptr<IObserver> observer) {
  notifier.enableNotification();
  notifier.addObserver(*observer);
  iLinks.emplace_back(&notifier, std::move(observer));
}

IBool& BuilderWindow::addBoolPart() {
  iParts.push_back(std::make_unique<IBool>());
  return *iParts.back();
}

void BuilderWindow::initializePart() {
  IASSERT(!iInitialized);
  iInitialized = true;
  iRows = makeConnections();
  // One attachment per source, in the order of the source's first row; its rows in table order.
  std::vector<std::vector<std::size_t>> groups;
  std::vector<std::string> keys;
  std::vector<std::size_t> readyRows;
  for (std::size_t i = 0; i < iRows.size(); ++i) {
    const ConnectionSource& source = iRows[i].source;
    if (source.isReady()) {
      readyRows.push_back(i);
      continue;
    }
    auto k = std::find(keys.begin(), keys.end(), source.key);
    if (k == keys.end()) {
      keys.push_back(source.key);
      groups.push_back({i});
    } else {
      groups[k - keys.begin()].push_back(i);
    }
  }
  for (const auto& group : groups) {
    iRows[group.front()].source.attach(*this, [this, group] { fireAll(group); });
  }
  fireAll(readyRows);
}

void BuilderWindow::fireAll(const std::vector<std::size_t>& rows) {
  for (std::size_t i : rows) {
    if (!fire(iRows[i])) return;
  }
}

bool BuilderWindow::fire(const ConnectionRow& row) {
  ITrace::write(iClassName + "Conn" + std::to_string(row.number) +
                "::perform(const INotificationEvent&)");
  ITrace::write(" firing connection : " + row.trace + ")");
  return !row.action || guarded(this, row.action);
}

bool BuilderWindow::fire(int number) {
  for (const ConnectionRow& row : iRows) {
    if (row.number == number) return fire(row);
  }
  IASSERT(!"no connection of that number");
  return false;
}

}  // namespace kovra
