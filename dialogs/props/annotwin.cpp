#include "dialogs/props/annotwin.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "canvas/gfx/stdcolor.h"
#include "dialogs/base/builder.h"
#include "dialogs/props/infobox.h"
#include "dialogs/props/infotext.h"
#include "dialogs/base/modal.h"
#include "platform/trace.h"

namespace kovra {
namespace {

constexpr int kClientId = 32776;
constexpr int kBackgroundColor = 15;
// The gap between the annotation and its window.
constexpr int kGap = 20;

void paintBackground(QWidget* widget) {
  const Color c = standardColor(kBackgroundColor);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, QColor(c.red, c.green, c.blue));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace

QString defaultTextTitle() { return InfoText::defaultTitle(); }
QString defaultBoxTitle() { return InfoBox::defaultTitle(); }

QString selectionTitle(const QString& defaultTitle, int count) {
  return defaultTitle + qtext(15550) + QString::number(count) + qtext(15554);
}

namespace {

template <class Window, class Interface>
void showNear(Interface& edited, void (Window::*set)(Interface*), QWidget* owner, QPoint near,
              const QString& title) {
  Window window(owner, title);
  (window.*set)(&edited);
  window.initializePart();
  runModalNear(window, owner, near + QPoint(kGap, 0));
}

}  // namespace

void showTextProperties(TextPropertiesInterface& edited, QWidget* owner, QPoint near,
                        const QString& title) {
  showNear(edited, &InfoText::setTextPropertiesInterface, owner, near, title);
}

void showBoxProperties(BoxPropertiesInterface& edited, QWidget* owner, QPoint near,
                       const QString& title) {
  showNear(edited, &InfoBox::setBoxPropertiesInterface, owner, near, title);
}

NotebookFrame buildNotebookFrame(BuilderWindow& window, int windowId, int tabTextId) {
  auto* outer = new QVBoxLayout(&window);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* client = new QWidget;
  setControlId(client, kClientId);
  paintBackground(client);
  outer->addWidget(client);
  auto* clientLayout = new QVBoxLayout(client);
  clientLayout->setContentsMargins(6, 6, 6, 0);
  auto* notebook = new QTabWidget;
  setControlId(notebook, windowId + 1);
  clientLayout->addWidget(notebook, 1);
  auto* page = new QWidget;
  setControlId(page, windowId + 2);
  notebook->addTab(page, qtext(tabTextId));
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(4, 1, 4, 4);
  auto* area = new QWidget;
  setControlId(area, windowId + 3);
  pageLayout->addWidget(area);
  return {client, notebook, page, area};
}

ButtonRow buildButtonRow(const NotebookFrame& frame, int rowId, int firstButtonId,
                         int firstTextId) {
  auto* row = new QWidget;
  setControlId(row, rowId);
  paintBackground(row);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 6, 1, 6);
  layout->addStretch(1);
  ButtonRow buttons{};
  QPushButton** made[] = {&buttons.ok, &buttons.cancel, &buttons.help};
  for (int k = 0; k < 3; ++k) {
    QPushButton* button = makeButton(static_cast<std::uint32_t>(firstTextId + k));
    setControlId(button, firstButtonId + k);
    button->setMinimumSize(67, 21);
    layout->addWidget(button);
    *made[k] = button;
  }
  frame.client->layout()->addWidget(row);
  QPushButton* help = buttons.help;
  // Help asks for the window's page as F1 in it does.
  QObject::connect(help, &QPushButton::clicked, help, [help] {
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(help, &f1);
  });
  return buttons;
}

}  // namespace kovra
