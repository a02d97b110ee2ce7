#pragma once
// The simulated storage agent: an ONC RPC server for program 300667 version 1 over TCP that
// answers for every host of a scenario. Each host listens on its own address (127.0.0.2, ...)
// and the same port; a call is answered for the host whose address the connection reached
// (getsockname). A host with the fault "refuse" has no listener, so connecting fails.
//
// Use from a test: construct with a scenario, start(), point clients at host addresses and
// port(), let the destructor stop it. Threads: one acceptor, and one per open connection, which
// serves every call made on it, one after another, and then waits for the next connection (a
// client that opens and closes connections does not cost a thread each); stop() closes
// everything and joins them. With registerWithRpcbind the port is registered for 300667/1 and
// unregistered on stop; only one such server may run per machine at a time, so start() waits
// its turn in a machine-wide queue (and fails after lockTimeoutMs when that is not negative).

#include <atomic>
#include <compare>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/agentsim/answers.h"
#include "tools/agentsim/scenario.h"

namespace kovra::agentsim {

// The right to register program 300667 version 1 with rpcbind. rpcbind keeps one port per
// program, so every test server that registers it (this one, or a hand-made one) holds this lock
// from before it registers until after it unregisters. Holders take it in the order they asked;
// waits for those ahead for as long as they live (a holder that dies gives its turn up), or at
// most timeoutMs when that is not negative, and then throws std::runtime_error. Not re-entrant:
// one holder per process at a time. `waiting`, when given, is called once, as soon as the lock
// finds a holder ahead of it, so that whoever started the server can be told why it has not come
// up. The queue is a folder only its owner can make names in (made 0700 when missing); one that
// is a link, not a folder, another user's, or one others may write is refused with
// std::runtime_error saying why, and nothing is made in it. A holder that registers says so first
// (markRegistered): should it die registered (killed, or ended without stopping its server), the
// process that finds its turn ended removes what it left at rpcbind before any later turn can
// begin, so that a holder never finds another's registration, live or stale.
class RegistrationLock {
 public:
  // The queue of the running user: /run/kovra-agentsim for root, $XDG_RUNTIME_DIR/kovra-agentsim
  // for another user, else /tmp/kovra-agentsim-<uid> (checked as every queue folder is).
  static std::string queueFolder();

  explicit RegistrationLock(int timeoutMs = -1, const std::string& queue = queueFolder(),
                            const std::function<void()>& waiting = {});
  ~RegistrationLock();
  RegistrationLock(const RegistrationLock&) = delete;
  RegistrationLock& operator=(const RegistrationLock&) = delete;

  // Notes in this turn that its holder registers (or may have registered) 300667/1 until the turn
  // ends; false with errno set when the note cannot be written.
  bool markRegistered();

 private:
  int iDir = -1;
  int iFd = -1;
  std::string iName;
};

struct ServerOptions {
  std::uint16_t port = 0;  // 0: a free one
  bool registerWithRpcbind = false;
  int lockTimeoutMs = -1;         // negative: wait for as long as those ahead live
  bool log = false;               // one line per call on stderr
  bool record = false;            // every call kept for recordedCalls
  std::string name = "agentsim";  // the program's name at the start of its log lines
};

// A call as the agent read it: the address of the host it reached, the procedure and the bytes
// of its arguments.
struct RecordedCall {
  std::string address;
  int procedure = 0;
  std::string arguments;
  friend auto operator<=>(const RecordedCall&, const RecordedCall&) = default;
};

class Server {
 public:
  // The most connections one host's agent keeps open at once; a host's further connections are
  // closed as soon as they are accepted. Each host of a real site runs an agent of its own, so the
  // limit is each host's: the many hosts one server answers for do not share it.
  static constexpr std::size_t kMaxConnectionsPerHost = 64;

  Server(Scenario scenario, ServerOptions options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds every host's address and starts serving; throws std::runtime_error naming what
  // failed (an address that cannot be bound, rpcbind unreachable, the lock not taken).
  void start();
  // Stops serving, unregisters from rpcbind, joins every thread. Safe to call twice.
  void stop();

  std::uint16_t port() const { return iPort; }
  bool registered() const { return iRegistered; }

  // Changes the scenario while serving (for example an event counter); calls in progress
  // finish on the old one. Attribute writes made through procedure 18 are kept.
  void update(const std::function<void(Scenario&)>& change);
  // Serves another scenario from now on (the agents' side changed): the registration, the port
  // and the connections of the hosts that still answer are kept; a host that is gone or now
  // refuses stops listening and its open connections are closed, a host that is new or no
  // longer refuses starts listening on the same port. Each adapter whose new description gives
  // no topology version of its own reports one higher than it did, so a client that polls the
  // change counters sees the change. Attribute writes are kept. Throws std::runtime_error when a
  // new host's address cannot be bound (what listened before keeps listening).
  void reload(Scenario next);
  Scenario scenario() const;

  // Holds every call read from now on, unanswered, until release(): a test can keep a client
  // waiting for its reply for as long as it needs, whatever the machine's speed.
  void hold();
  void release();

  // Calls answered so far (procedures 1 to 19, faults included).
  std::uint64_t calls() const { return iCalls.load(); }
  // The calls read since the last take, in the order read (with ServerOptions::record).
  std::vector<RecordedCall> takeRecordedCalls();
  // Connections accepted so far (a client that keeps its connection makes few).
  std::uint64_t connectionsAccepted() const { return iAccepted.load(); }
  // Those made to one of the scenario's addresses: a test that counts its own client's
  // connections asks at an address no other test program uses.
  std::uint64_t connectionsAcceptedAt(const std::string& address) const;

 private:
  void acceptLoop();
  // A socket listening on the address and port (0: any); -1 with errno set when it cannot.
  static int listenOn(const std::string& address, std::uint16_t port);
  void wakeAcceptor();
  // Hands a connection accepted at the host's address to an idle connection thread, or to a new
  // one; closes it when the host has as many open as its agent allows.
  void handOver(int fd, std::string address);
  void connectionThread();
  void serve(int fd);
  bool sleepUnlessStopped(std::uint32_t ms);
  bool waitWhileHeld();
  // A call that meets the fault "hang": no answer while the fault holds, the server runs and the
  // client keeps its end open.
  void hang(int fd, const std::string& address, int procedure);
  std::shared_ptr<Answers> answers() const;

  ServerOptions iOptions;
  mutable std::mutex iAnswersLock;
  std::shared_ptr<Answers> iAnswers;

  std::uint16_t iPort = 0;
  // Listening sockets by address; changed by start, stop and reload, and read by the acceptor
  // when iListenersChanged is set.
  std::mutex iListenLock;
  std::map<std::string, int> iListeners;
  std::vector<int> iRetired;  // no longer listened on, not yet closed
  std::atomic<bool> iListenersChanged{false};
  int iWake[2] = {-1, -1};
  std::unique_ptr<RegistrationLock> iLock;
  bool iRegistered = false;
  bool iStarted = false;

  std::atomic<bool> iStopping{false};
  bool iHeld = false;  // under iStopLock
  std::mutex iStopLock;
  std::condition_variable iStopCv;
  std::thread iAcceptor;
  std::mutex iConnLock;  // guards the six below
  std::condition_variable iConnWake;
  struct Accepted {
    int fd;
    std::string address;  // the host's, where it was accepted
  };
  std::deque<Accepted> iPending;  // accepted, no thread has taken it yet
  std::vector<int> iServing;      // taken by a thread (stop shuts them down)
  std::vector<std::thread> iConnThreads;
  std::size_t iIdleThreads = 0;                // waiting for a connection
  std::map<std::string, std::size_t> iOpenAt;  // pending and served connections by host address
  std::atomic<std::uint64_t> iCalls{0};
  std::mutex iRecordLock;
  std::vector<RecordedCall> iRecorded;
  std::atomic<std::uint64_t> iAccepted{0};
  mutable std::mutex iAcceptedAtLock;
  std::map<std::string, std::uint64_t> iAcceptedAt;
};

// True when something answers on 127.0.0.1:111.
bool rpcbindRunning();
// Starts rpcbind when none is running (the tests run as root in CI) and leaves it running for the
// other processes that register with it. Returns whether rpcbind runs afterwards.
bool ensureRpcbind();

// For a program that is the only user of the rpcbind it may start (a benchmark): starts rpcbind
// when none is running, and stops the one it started (by its process id) when it goes. One that
// was running already is left alone.
class OwnRpcbind {
 public:
  OwnRpcbind();
  ~OwnRpcbind();
  OwnRpcbind(const OwnRpcbind&) = delete;
  OwnRpcbind& operator=(const OwnRpcbind&) = delete;
  // Whether rpcbind runs.
  bool running() const { return iRunning; }

 private:
  int iPid = -1;  // of the rpcbind started here
  bool iRunning = false;
};

}  // namespace kovra::agentsim
