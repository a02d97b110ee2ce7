#include "rules/drawport.h"

#include "platform/exception.h"
#include "platform/strings.h"

std::int32_t DrawerPort::portNumber() const {
  if (iPortType == drawerExternal)
    throw IException("Received a request for port number for a port");
  return iPortNumber;
}

bool DrawerPort::sameAs(const DrawerPort& other) const {
  if (iPortType != other.iPortType || iID != other.iID) return false;
  return iPortType != drawerSlot || iPortNumber == other.iPortNumber;
}

namespace kovra {

namespace {
[[noreturn]] void badPort() { throw IException("String does not contain a valid Drawer Port"); }

std::int32_t readNumber(const std::string& digits) {
  if (!digits.empty() && !isDigits(digits)) badPort();
  return toInt32(digits);
}
}  // namespace

DrawerPort parseDrawerPort(const std::string& text) {
  if (text.empty()) badPort();
  if (text[0] == 'P') {
    std::int32_t number = readNumber(text.substr(1));
    return DrawerPort(DrawerPort::drawerExternal, number, 0);
  }
  if (text[0] != 'S') badPort();
  std::size_t colon = text.find(':');
  if (colon == std::string::npos) badPort();
  std::int32_t slot = readNumber(text.substr(1, colon - 1));
  std::int32_t port = readNumber(text.substr(colon + 1));
  return DrawerPort(DrawerPort::drawerSlot, slot, port);
}

}  // namespace kovra
