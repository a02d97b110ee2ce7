#include "canvas/enclosure/enclattr.h"

namespace kovra {

namespace {

struct Lists {
  Lists() {
    enclosure.reserve(20);
    subObject.reserve(20);
    host.reserve(20);
  }
  std::vector<AttributeId> enclosure;
  std::vector<AttributeId> subObject;
  std::vector<AttributeId> host;
};

Lists& lists() {
  static Lists all;
  return all;
}

void fillSubObjects(std::vector<AttributeId>& codes) {
  for (int n = 0; n <= 20; ++n) codes.push_back(SDE_BAYCONTENTS_0 + n);
  // Seven kinds of bay state, bays 1 to 20 each; a kind's codes start 1000 above the previous.
  for (AttributeId kind = SDE_BAY_SWAP_01; kind <= SDE_BAY_IDENTIFY_01; kind += 1000)
    for (int bay = 0; bay < 20; ++bay) codes.push_back(kind + bay);
  for (int n = 0; n < 10; ++n) {
    codes.push_back(SDE_BYPASSSTATE_0 + n);
    codes.push_back(SDE_BYPASSVPD_0 + n);
    codes.push_back(SDE_BYPASSID_0 + n);
  }
  for (int n = 0; n < 10; ++n) codes.push_back(SDE_PWRVPD_0 + n);
  for (int n = 0; n < 10; ++n) {
    codes.push_back(SDE_FANVPD_0 + n);
    codes.push_back(SDE_FANSPEED_0 + n);
  }
  for (int n = 0; n < 10; ++n) {
    codes.push_back(SDE_DISPLAYMSG_0 + n);
    codes.push_back(SDE_DISPLAYVPD_0 + n);
  }
  for (int n = 0; n < 10; ++n) codes.push_back(SDE_CONTROLLERVPD_0 + n);
}

}  // namespace

void initEnclosureAttributeLists() {
  Lists& l = lists();
  if (!l.enclosure.empty()) return;
  // The temperature's status stands before the temperature, whatever their codes.
  for (AttributeId code :
       {RDE_VPD, RDE_SerialNumber, SDE_PRODID, SDE_REVISION, RDE_RealState, SDE_TEMPSTATUS,
        SDE_TEMPERATURE, SDE_TEMPHIFAIL, SDE_TEMPHIWARN, SDE_TEMPLOWARN, SDE_TEMPLOFAIL,
        SDE_SESINFOVERSION, SDE_MAXFAN, SDE_MAXPSU, SDE_MAXRPSU, SDE_MAXSLOT, SDE_MAXCONTROL,
        SDE_MAXDISPLAY, SDE_MAXBYPASS})
    l.enclosure.push_back(code);
  fillSubObjects(l.subObject);
  for (AttributeId code : {RDE_Name, RDE_DbState, RDE_LocationString}) l.host.push_back(code);
}

const std::vector<AttributeId>& enclosureAttributeList() { return lists().enclosure; }
const std::vector<AttributeId>& subObjectAttributeList() { return lists().subObject; }
const std::vector<AttributeId>& hostAttributeList() { return lists().host; }

}  // namespace kovra
