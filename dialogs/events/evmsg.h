#pragma once
// eventMessage: the modeless notice that the agents reported a change while automatic
// monitoring is off. One at a time (the main window keeps it in iEventMessage, which the
// destructor clears); its OK button closes it, and it deletes itself when closed.

#include <QPushButton>

#include "dialogs/events/evhost.h"
#include "dialogs/base/notice.h"

namespace kovra {

class eventMessage : public NoticeWindow {
  Q_OBJECT
 public:
  explicit eventMessage(EventWindowHost& host);
  ~eventMessage() override;
  // The OK button (6054).
  void command();

 private:
  EventWindowHost& iHost;
};

// Lays out the icon, text and button cells the message windows share; answers the button.
QPushButton* placeMessageCells(NoticeWindow& window, QWidget* text, std::uint32_t buttonText,
                               int middleWidth, int rightWidth);

}  // namespace kovra
