#pragma once
// Port: one numbered port of a physical device, where one end of a cable attaches. The device
// owns its ports; a port owns neither its device nor its connection, and destroying it changes
// neither (the owner detaches it from its connection first when that is needed).

#include <string>

#include "core/list.h"
#include "model/fwd.h"

class InFile;
class OutFile;

namespace kovra {

// The other port of a port's pair, 1-2 and 3-4; 0 for any other number.
constexpr int pairedPort(int port) { return port >= 1 && port <= 4 ? ((port - 1) ^ 1) + 1 : 0; }

class Port {
 public:
  // A free port of the device with that type text and number.
  Port(PhysicalDevice* device, const std::string& type, int number);
  // Reads the next "Port" block. The device and the connection stay null; their Ref_Id texts are
  // appended to refs, device first, connection second (empty when absent).
  Port(InFile& file, List<std::string>& refs);
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  void saveYourself(OutFile& file) const;

  // Same device object, equal type texts, same number.
  bool operator==(const Port& other) const;

  Connection* connection() const { return iConnection; }
  const std::string& refId() const { return Ref_Id; }

  PhysicalDevice* iPhysicalDevice = nullptr;
  int iIdentifier = 0;
  int iValidPortNumber = 0;
  Connection* iConnection = nullptr;
  std::string Ref_Id;
  std::string iType;
  int iCompared = 0;
  int iDrawerSpecified = 0;
};

}  // namespace kovra
