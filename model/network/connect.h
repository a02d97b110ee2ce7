#pragma once
// Connection: one cable between exactly two ports (position 1 the left end, position 2 the
// right end). It belongs to at most one network, which owns it, and to at most one bus. Its kind
// is plain, backplane (both ends joined by one drawer's wiring) or resilient (the ends form a
// resilient pair of a drawer whose resiliency element holds the connection). Notifications go
// out synchronously on the caller's thread.

#include <string>

#include "core/list.h"
#include "core/states.h"
#include "model/fwd.h"
#include "platform/notifier.h"
#include "platform/shortlist.h"

class InFile;
class OutFile;

namespace kovra {

class Connection : public INotifier {
 public:
  static const INotificationId connStateChangedId;  // "Connection::connStateChangedId"
  static const INotificationId connSyncChangedId;   // "Connection::connSyncChangedId"
  static const INotificationId connTypeChangedId;   // "Connection::connTypeChangedId"

  // A cable of that type with no ends yet. With a network it joins that network (plan mode:
  // with its change flags cleared).
  Connection(const std::string& type, Network* network);
  // Reads the next "Connect" block for the network; neither joins the network nor decides the
  // kind. refs receives the bus's Ref_Id (maybe empty), then the ports' in their order.
  Connection(InFile& file, Network* network, List<std::string>& refs);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // A missing connection deletes the two ports its devices set aside for it.
  ~Connection() override;

  // Change state and sync flag. setState takes 0 (missing), 1 (new) or 2 (seen again): a
  // connection going missing leaves its ports set aside on their devices, leaves its bus and
  // moves to its network's missing connections; one seen again comes back. Either is logged.
  // Event 0 on a missing connection and 2 on a present one change nothing.
  virtual bool clearChanges();
  virtual bool setState(ConnStateEvent event);
  // As setState(kEventMissing), without the event-log line: a planned cable the user's change
  // takes away has gone, not gone missing from anything that is watched.
  bool setMissingUnlogged();
  virtual std::string stateText() const { return iConnState.changeText(); }
  virtual bool isNew() const { return iConnState.iNew != 0; }
  virtual bool setSync(bool value);
  virtual bool inSync() const { return iInSync; }
  virtual bool isMissing() const { return iConnState.iMissing != 0; }
  virtual bool isSuspect() const { return iConnState.iSuspect != 0; }
  virtual bool resiliency() const { return iResiliency != 0; }

  // Ends. addPort does not set the port's connection; removePort clears it.
  bool addPort(Port* port);
  bool removePort(Port* port);
  // Both assert that the connection has its two ends.
  PhysicalDevice* leftDevice() const;
  PhysicalDevice* rightDevice() const;
  Port* otherPort(const Port* port) const;
  // The device of the first end that is not the given one; the given one for a self loop.
  PhysicalDevice* otherDevice(const PhysicalDevice* device) const;
  // The number of the first end port on the device; IInvalidParameter when it is no end.
  int portNumber(const PhysicalDevice* device) const;
  bool connectsDevice(const PhysicalDevice* device) const;
  // Whether every end of this connection has a twin in the other connection: a device with an
  // equal resource id and, where the device knows its port numbers, the same port number.
  bool sameEnds(const Connection& other) const;

  // The drawer that holds an end (a SmartDrawer preferred).
  Drawer* enclosure() const;
  bool endsInDumbDrawer() const;
  // The chain of connections joined through Blanks, starting away from a Blank end.
  void getGroup(ConnectionRefColl& connections, DeviceRefColl& devices, PortRefColl& ports);
  void getGroup(PhysicalDevice* a, PhysicalDevice* b, ConnectionRefColl& connections,
                DeviceRefColl& devices, PortRefColl& ports);

  // The "Connect" block: ports, bus and network by Ref_Id.
  void saveYourself(OutFile& file) const;
  // The connection's line of the report: both ends (unique id, type, port), change text, type
  // text, cable description, unique id, separated by "|".
  void exportYourself(OutFile& report) const;

  // Decides the kind from where the ends sit; notifies connTypeChangedId when it changed.
  void updateType();
  // The user's choice of type from cableTypeChoices.
  void setType(const std::string& text);
  std::string typeText() const;
  StringColl cableTypeChoices() const;

  // Whether the discovery results confirm the connection: 1 when a discovered device holds a
  // connection with the same ends (a missing one is then seen again), else 0 (a present one
  // goes missing). Cables ending at Blanks of a DumbDrawer are judged as one group.
  int compareExistance(DiscoverResults& results);
  int compareGroupExistance(DiscoverResults& results);
  // The next connection name of the network's management set; nothing without a network.
  void setUniqueId();
  // The next connection name of these counters (a cable that joins no network yet).
  void setUniqueId(ResourceCounters& counters);
  bool hasUniqueId(const std::string& text) const { return iUniqueId == text; }

  int isMarked() const { return iMarked; }
  void setMark() { iMarked = 1; }
  void clearMark() { iMarked = 0; }
  Bus* bus() const { return iBus; }
  Network* network() const { return iNet; }
  const std::string& uniqueId() const { return iUniqueId; }
  const std::string& refId() const { return Ref_Id; }

  // Its two ends, held in the cable itself: every walk of a loop reads them.
  ShortList<Port*, 2> iPorts;
  Bus* iBus = nullptr;
  Network* iNet = nullptr;
  std::string Ref_Id;
  std::string iType;
  int iCompared = 0;
  bool iInSync = false;
  ConnState iConnState;
  int iMarked = 0;
  std::string iUniqueId;
  int iResiliency = 0;
  int iBackplane = 0;
  // Set when the cable came back while another cable held one of its port numbers: that end stays
  // among the device's missing ports, and the cable lets it go when it goes.
  bool iEndSetAside = false;

 private:
  // Clears the resiliency element of any drawer of the management set that holds this
  // connection; a DumbDrawer's element is opened again.
  void releaseResiliencyElement();
  // Sets the ports aside (missing) or back, moves the connection between the network's lists,
  // lets the bus go (missing) and logs the change when asked; `before` is the change text before
  // it.
  bool changeState(ConnStateEvent event, bool logged);
  void handleMissing(bool missing, const std::string& before, bool logged);
  static std::string endText(const Port* port);
};

// Logs the connection made between port portA of a and port portB of b (event type 112).
void logConnectionEvent(PhysicalDevice* a, int portA, PhysicalDevice* b, int portB,
                        Connection* connection);

}  // namespace kovra
