#include "fakeowner.h"

#include <algorithm>

namespace agenttest {

EventCapture::EventCapture() : iShared(std::make_shared<Shared>()) {
  std::shared_ptr<Shared> shared = iShared;
  kovra::setAgentEventSink([shared](std::uint32_t type, const std::string& text) {
    std::lock_guard<std::mutex> guard(shared->lock);
    shared->texts.push_back(std::to_string(type) + " " + text);
  });
}

EventCapture::~EventCapture() { kovra::setAgentEventSink(nullptr); }

std::vector<std::string> EventCapture::texts() const {
  std::lock_guard<std::mutex> guard(iShared->lock);
  return iShared->texts;
}

std::size_t EventCapture::count(const std::string& text) const {
  std::vector<std::string> all = texts();
  return static_cast<std::size_t>(std::count(all.begin(), all.end(), text));
}

}  // namespace agenttest
