#pragma once
// Test support: a window that paints a host over and over on a thread of its own while another
// thread changes the host, the way a window repaints at any moment: it waits for no notification
// and takes no lock of its own.

#include <atomic>
#include <string>
#include <thread>

#include "model/host/host.h"

namespace discovertest {

// What a window shows of a host.
struct HostPicture {
  bool missing = false;
  bool suspect = false;
  bool isNew = false;
  bool modified = false;
  bool agentMissing = false;
  std::string state;
  std::string shortName;
  std::string domain;
  std::string address;
};

class HostPainter {
 public:
  // Starts painting at once; the host must outlive the painter or its stop().
  explicit HostPainter(const kovra::Host& host)
      : iThread([this, &host] {
          do paint(host);
          while (!iStopped.load());
          paint(host);  // the picture once the change is over
        }) {}
  ~HostPainter() { stop(); }
  HostPainter(const HostPainter&) = delete;
  HostPainter& operator=(const HostPainter&) = delete;

  // Ends the painting; the last picture, painted after the call began.
  const HostPicture& stop() {
    if (iThread.joinable()) {
      iStopped = true;
      iThread.join();
    }
    return iPicture;
  }

 private:
  void paint(const kovra::Host& host) {
    iPicture.missing = host.isMissing();
    iPicture.suspect = host.isSuspect();
    iPicture.isNew = host.isNew();
    iPicture.modified = host.isModifiedAttribute();
    iPicture.agentMissing = host.agentOwnerMissing();
    iPicture.state = host.stateText();
    iPicture.shortName = host.shortName();
    iPicture.domain = host.domainName();
    iPicture.address = host.ipAddress();
  }

  std::atomic<bool> iStopped{false};
  HostPicture iPicture;
  std::thread iThread;  // last: starts once the members it uses are made
};

}  // namespace discovertest
