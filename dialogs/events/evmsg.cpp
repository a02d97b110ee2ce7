#include "dialogs/events/evmsg.h"

#include <QLabel>
#include <QStyle>

#include "platform/trace.h"

namespace kovra {

QPushButton* placeMessageCells(NoticeWindow& window, QWidget* text, std::uint32_t buttonText,
                               int middleWidth, int rightWidth) {
  GridPlacer g(&window, 0, 0);
  auto* icon = new QLabel;
  icon->setPixmap(window.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  g.place(6058, icon, 2, 1);
  g.place(controlId(text), text, 4, 1, 3);
  QPushButton* button = g.place(6054, makeButton(buttonText), 5, 3);
  const int widths[] = {10, 19, 32, 16, middleWidth, 67, rightWidth, 10};
  for (int c = 0; c < 8; ++c) g.fixedColumn(c, widths[c]);
  g.expandColumn(4).expandColumn(6);
  const int heights[] = {10, 32, 10, 23, 10};
  for (int r = 0; r < 5; ++r) g.fixedRow(r, heights[r]);
  g.expandRow(2);
  return button;
}

eventMessage::eventMessage(EventWindowHost& host)
    : NoticeWindow("eventMessage", 6050, host.hostWindow(), qtext(14050), QSize(540, 120), true),
      iHost(host) {
  ITrace::write("eventMessage::eventMessage(AppWindow*)");
  auto* text = makeLabel(14051);
  text->setWordWrap(true);
  setControlId(text, 6060);
  QPushButton* ok = placeMessageCells(*this, text, 14002, 159, 226);
  connect(ok, &QPushButton::clicked, this, [this] { command(); });
  ITrace::write(" eventMessage::eventMessage - constructed eventMessage Object");
}

eventMessage::~eventMessage() {
  ITrace::write("eventMessage::~eventMessage()");
  ITrace::write(
      "eventMessage::~eventMessage - destroying eventMessage Object - setting iEventMessage = "
      "NULL");
  if (iHost.iEventMessage == this) iHost.iEventMessage = nullptr;
}

void eventMessage::command() {
  ITrace::write("eventMessage::command(ICommandEvent&)");
  ITrace::write("eventMessage::command");
  ITrace::write("eventMessage::command - cancel pressed - closing eventMessage Window");
  closeByProgram();
}

}  // namespace kovra
