#include "core/ibool.h"

IBool& IBool::setState(std::int32_t state) {
  if (state == iState) return *this;
  iState = state;
  notifyState();
  return *this;
}

IBool& IBool::setFalse(std::int32_t fired) {
  iState = fired == 0 ? 1 : 0;
  notifyState();
  return *this;
}

IBool& IBool::initializePart() {
  enableNotification(true);
  notifyObservers(INotificationEvent(readyId, *this, true));
  return *this;
}

void IBool::notifyState() {
  notifyObservers(INotificationEvent(stateId, *this, true));
  notifyObservers(
      INotificationEvent(iState != 0 ? becameTrueEvent : becameFalseEvent, *this, true));
}
