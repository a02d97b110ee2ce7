#pragma once
// What the enclosure tests share: drawer rules, management sets with rules installed, event-log
// and trace counting.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/eventlog.h"
#include "model/drawer/blank.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/drawer/empty.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/drawer/resil.h"
#include "model/drawer/slot.h"
#include "model/tests/helpers.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra::test {

// A sixteen-slot drawer in four quadrants of four slots in a row, each quadrant's ends on two
// external ports; the four pairs of boundary slots across quadrants are resiliency pairs.
inline const std::string kPlan16 = R"(
{
  CLASS         = Drawer
  NAME          = Plan16
  DESC          = Planned Sixteen
  VALIDDEVICES  = PhysicalDisk Blank EmptyDevice
  EXTERNALPORTS = J1 J2 J3 J4 J5 J6 J7 J8
  CONNECTIONS   = P1-S1:1 S1:2-S2:1 S2:2-S3:1 S3:2-S4:1 S4:2-P2
  CONNECTIONS   = P3-S5:1 S5:2-S6:1 S6:2-S7:1 S7:2-S8:1 S8:2-P4
  CONNECTIONS   = P5-S9:1 S9:2-S10:1 S10:2-S11:1 S11:2-S12:1 S12:2-P6
  CONNECTIONS   = P7-S13:1 S13:2-S14:1 S14:2-S15:1 S15:2-S16:1 S16:2-P8
  RESILIENCY    = S4:2-S5:1 S9:1-S8:2 S12:2-S13:1 S1:1-S16:2
  SLOTPOSITIONS = (0,-105) (0,-91) (0,-77) (0,-63) (0,-49) (0,-35) (0,-21) (0,-7)
  SLOTPOSITIONS = (0,7) (0,21) (0,35) (0,49) (0,63) (0,77) (0,91) (0,105)
  STATUSPOSITION  = (20,-105)
  SESIDPOSITION   = (-36,-105)
  SLOTSPERQUAD    = 1-4 5-8 9-12 13-16
  QUADPOSITIONS   = (0,-96) (0,-32) (0,32) (0,96)
  SLOTINQUADPOS   = (0,-21) (0,-7) (0,7) (0,21) (0,-21) (0,-7) (0,7) (0,21)
  SLOTINQUADPOS   = (0,-21) (0,-7) (0,7) (0,21) (0,-21) (0,-7) (0,7) (0,21)
  STATUSINQUADPOS = (20,-21)
  SESIDINQUADPOS  = (-36,-21)
  ATTRIB        = RDE_VPD [Plan-VPD, Other]
}
{
  CLASS         = Drawer
  NAME          = Eight
  DESC          = Eight In A Row
  VALIDDEVICES  = PhysicalDisk Blank EmptyDevice Controller
  EXTERNALPORTS = J1 J2
  CONNECTIONS   = P1-S1:1 S1:2-S2:1 S2:2-S3:1 S3:2-S4:1 S4:2-S5:1 S5:2-S6:1 S6:2-S7:1
  CONNECTIONS   = S7:2-S8:1 S8:2-P2
  RESILIENCY    = S1:1-S2:2 S1:1-S3:2
  SLOTPOSITIONS = (0,1) (0,2) (0,3) (0,4) (0,5) (0,6) (0,7) (0,8)
}
{
  CLASS         = Drawer
  NAME          = Wrong
  DESC          = Resilient To A Drawer Port
  VALIDDEVICES  = PhysicalDisk
  EXTERNALPORTS = J1 J2
  CONNECTIONS   = P1-S1:1 S1:2-S2:1 S2:2-P2
  RESILIENCY    = S1:1-P2
  SLOTPOSITIONS = (0,1) (0,2)
}
{
  CLASS         = Drawer
  NAME          = DisksOnly
  DESC          = Disks Only
  VALIDDEVICES  = PhysicalDisk
  EXTERNALPORTS = J1 J2
  CONNECTIONS   = P1-S1:1 S1:2-S2:1 S2:2-P2
  SLOTPOSITIONS = (0,1) (0,2)
}
{
  CLASS         = Drawer
  NAME          = SmartWrong
  IDPARM        = RDE_VPD[WRONG\*]
  SESENABLED    = 1
  VALIDDEVICES  = PhysicalDisk
  EXTERNALPORTS = J1 J2
  CONNECTIONS   = P1-S1:1 S1:2-S2:1 S2:2-P2
  RESILIENCY    = S1:1-S2:2 S2:1-P1
  SLOTPOSITIONS = (0,1) (0,2)
}
{
  CLASS         = Drawer
  NAME          = Smart16
  DESC          = Smart Sixteen
  IDPARM        = RDE_VPD[SMART16\*]
  SESENABLED    = 1
  VALIDDEVICES  = PhysicalDisk Blank EmptyDevice
  EXTERNALPORTS = J1 J2 J3 J4 J5 J6 J7 J8
  CONNECTIONS   = P1-S1:1 S1:2-S2:1 S2:2-S3:1 S3:2-S4:1 S4:2-P2
  CONNECTIONS   = P3-S5:1 S5:2-S6:1 S6:2-S7:1 S7:2-S8:1 S8:2-P4
  CONNECTIONS   = P5-S9:1 S9:2-S10:1 S10:2-S11:1 S11:2-S12:1 S12:2-P6
  CONNECTIONS   = P7-S13:1 S13:2-S14:1 S14:2-S15:1 S15:2-S16:1 S16:2-P8
  RESILIENCY    = S4:2-S5:1 S8:2-S9:1 S12:2-S13:1 S16:2-S1:1
  SLOTPOSITIONS = (0,-105) (0,-91) (0,-77) (0,-63) (0,-49) (0,-35) (0,-21) (0,-7)
  SLOTPOSITIONS = (0,7) (0,21) (0,35) (0,49) (0,63) (0,77) (0,91) (0,105)
  SLOTSPERQUAD  = 1-4 5-8 9-12 13-16
}
)";

// An open management set of the mode with the test rules installed.
class EnclosureSet : public ::testing::Test {
 protected:
  explicit EnclosureSet(int mode = NetworkImages::planMode) : set(mode) {
    set.open();
    eventLog::instance().clear();
  }
  ~EnclosureSet() override { eventLog::instance().clear(); }

  // The log's entries of one type.
  static std::vector<LoggedEvent> events(int type) {
    std::vector<LoggedEvent> found;
    for (const LoggedEvent& e : eventLog::instance().entries())
      if (e.type() == type) found.push_back(e);
    return found;
  }

  InstalledRules rules{kPlan16};
  NetworkImages set;
};

class LiveEnclosureSet : public EnclosureSet {
 protected:
  LiveEnclosureSet() : EnclosureSet(NetworkImages::liveMode) {}
};

inline bool isOpen(const SlotDirectionResults& r) { return r.state() != reachRefused; }

}  // namespace kovra::test
