#pragma once
// A boolean that windows keep beside their controls (OK pressed, plan mode, text entered). It
// tells its observers when it is set: stateId, then becameTrueEvent or becameFalseEvent. Used on
// the GUI thread only; notification is off until initializePart().

#include <cstdint>

#include "platform/notifier.h"

class IBool : public INotifier {
 public:
  static inline const INotificationId readyId = "IBool::readyId";
  static inline const INotificationId stateId = "IBool::state";
  static inline const INotificationId becameTrueEvent = "IBool::becameTrueEvent";
  static inline const INotificationId becameFalseEvent = "IBool::becameFalseEvent";

  IBool() = default;
  ~IBool() override = default;

  // Zero is false; any other value is true and is kept as given.
  std::int32_t state() const { return iState; }
  // Stores and notifies only when the value differs from the stored one (3 to 4 is a change).
  IBool& setState(std::int32_t state);
  // The window action "set true": the connection's value, 1 when it supplies none.
  IBool& setTrue(std::int32_t value = 1) { return setState(value); }
  // The window action "set false": stores the negation of its argument and always notifies.
  IBool& setFalse(std::int32_t fired = 1);
  // Switches notification on and announces readyId.
  IBool& initializePart();

 private:
  void notifyState();

  std::int32_t iState = 0;
};
