#include "agent/callgroup.h"

#include <sys/socket.h>

namespace kovra {

namespace {
thread_local AgentCallGroup* currentGroup = nullptr;
}  // namespace

AgentCallGroup::~AgentCallGroup() = default;

void AgentCallGroup::cancel() {
  std::lock_guard<std::mutex> guard(iLock);
  iCancelled = true;
  for (InFlightCall* call : iCalls) {
    if (call->iCutOff) continue;
    call->iCutOff = true;
    // The call's read (or send) returns at once; the handle stays the caller's to close.
    if (call->iCutOffHook)
      call->iCutOffHook();
    else if (call->iFd >= 0)
      ::shutdown(call->iFd, SHUT_RDWR);
  }
}

void AgentCallGroup::reopen() {
  std::lock_guard<std::mutex> guard(iLock);
  iCancelled = false;
}

bool AgentCallGroup::cancelled() const {
  std::lock_guard<std::mutex> guard(iLock);
  return iCancelled;
}

AgentCallScope::AgentCallScope(AgentCallGroup* group) : iOuter(currentGroup) {
  currentGroup = group;
}
AgentCallScope::~AgentCallScope() { currentGroup = iOuter; }
AgentCallGroup* AgentCallScope::current() { return currentGroup; }
bool AgentCallScope::cancelled() { return currentGroup != nullptr && currentGroup->cancelled(); }

namespace {
int descriptorOf(CLIENT* handle) {
  int fd = -1;
  if (handle == nullptr || !clnt_control(handle, CLGET_FD, reinterpret_cast<char*>(&fd))) fd = -1;
  return fd;
}
}  // namespace

InFlightCall::InFlightCall(CLIENT* handle)
    : InFlightCall(AgentCallScope::current() != nullptr ? descriptorOf(handle) : -1) {}

InFlightCall::InFlightCall(int fd) { join(fd, {}); }

InFlightCall::InFlightCall(std::function<void()> cutOff) { join(-1, std::move(cutOff)); }

void InFlightCall::join(int fd, std::function<void()> cutOff) {
  AgentCallGroup* group = AgentCallScope::current();
  if (group == nullptr) return;
  std::lock_guard<std::mutex> guard(group->iLock);
  if (group->iCancelled) {
    iRefused = true;
    return;
  }
  iFd = fd;
  iCutOffHook = std::move(cutOff);
  iGroup = group;
  group->iCalls.push_back(this);
}

InFlightCall::~InFlightCall() { end(); }

bool InFlightCall::end() {
  if (iGroup != nullptr) {
    std::lock_guard<std::mutex> guard(iGroup->iLock);
    std::erase(iGroup->iCalls, this);
    iGroup = nullptr;
  }
  return iRefused || iCutOff;
}

}  // namespace kovra
