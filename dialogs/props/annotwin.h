#pragma once
// Opening the annotation property windows, and the frame both are built in. A window for one
// annotation takes the default title; a selection's takes the longer one that names how many
// are edited. Each returns when its window has closed. GUI thread.

#include <QPoint>
#include <QString>

class QPushButton;
class QTabWidget;
class QWidget;

namespace kovra {

class BuilderWindow;
class BoxPropertiesInterface;
class TextPropertiesInterface;

QString defaultTextTitle();
QString defaultBoxTitle();
// The title of a window that edits `count` selected annotations.
QString selectionTitle(const QString& defaultTitle, int count);

// Opens the window over the interface beside the point (on the desktop), modally.
void showTextProperties(TextPropertiesInterface& edited, QWidget* owner, QPoint near,
                        const QString& title);
void showBoxProperties(BoxPropertiesInterface& edited, QWidget* owner, QPoint near,
                       const QString& title);

// The client area (id 32776) holding a one-page notebook (window id + 1), its page (+ 2) and the
// page's area (+ 3), in which the caller places its controls.
struct NotebookFrame {
  QWidget* client;
  QTabWidget* notebook;
  QWidget* page;
  QWidget* area;
};
NotebookFrame buildNotebookFrame(BuilderWindow& window, int windowId, int tabTextId);

// The button row (rowId) under the notebook: OK, Cancel and Help with consecutive ids and texts.
struct ButtonRow {
  QPushButton* ok;
  QPushButton* cancel;
  QPushButton* help;
};
ButtonRow buildButtonRow(const NotebookFrame& frame, int rowId, int firstButtonId, int firstTextId);

}  // namespace kovra
