#pragma once
// A complete planned management set drawn through the set, with the shipped rules file: two
// hosts, three adapters, disks in two loops, a logical disk, and a planned drawer whose slots
// hold two disks of the second loop. Also the file helpers of the set's tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/infile.h"
#include "core/outfile.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "mset/netimage.h"
#include "platform/testing/testtools.h"
#include "rules/ruleset.h"

namespace kovra::test {

// The lines of a file written through OutFile (CR LF line ends).
inline std::vector<std::string> fileLines(const std::string& fileName) {
  const std::string text = readWhole(fileName);
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

// The saved text with the save time taken out, which differs from second to second.
inline std::string withoutSaveTime(std::string text) {
  const std::string label = "iLastSaveTime: ";
  for (std::size_t at = text.find(label); at != std::string::npos;
       at = text.find(label, at + label.size())) {
    const std::size_t end = text.find("\r\n", at);
    text.replace(at + label.size(), end - at - label.size(), "<time>");
  }
  return text;
}

// Saves the set's blocks alone (the canvas adds its own around them) into a new file.
inline std::string saveSet(NetworkImages& set, const std::string& stem = "set.kps") {
  const std::string name = tempName(stem);
  OutFile out(name);
  set.saveToFile(out);
  return name;
}

// Reads a file written by saveSet into the closed set.
inline void loadSet(NetworkImages& set, const std::string& name,
                    const std::string& loadVersion = "5.190") {
  InFile in(name);
  set.setFileLoadVersion(loadVersion);
  set.open(in, 0);
}

// The shipped rules file, installed for every set while alive.
class ShippedRules {
 public:
  ShippedRules() : iRules(std::string(KOVRA_SOURCE_DIR) + "/resources/kovra.rul") {
    NetworkImages::setRules(&iRules);
  }
  ~ShippedRules() { NetworkImages::setRules(nullptr); }

 private:
  RuleSet iRules;
};

// The planned set, all in the default network until it is resolved. Loop 1: adapter a1 ports
// 1-2 with disks d1, d2 and adapter a2 ports 1-2. Loop 2: adapter a3 ports 1-2 with disk d3 and
// the two disks d4, d5 in slots 1 and 2 of the drawer, joined by its backplane. The logical disk
// spans d1 and d2 on a1.
class PlanSetFixture : public ::testing::Test {
 protected:
  PlanSetFixture() {
    set.open();
    set.setName("Plan A");
    set.setDescription("Two loops\r\nand a drawer");
    alpha = set.addHost("alpha.example");
    beta = set.addHost("beta.example");
    for (int i = 0; i < 3; ++i) {
      adapters.push_back(new IntController(set));
      adapters.back()->setType("Skerry RA4 RAID Adapter");
    }
    adapters[0]->setHostAttribute("ssa0", *alpha);
    adapters[1]->setHostAttribute("ssa0", *beta);
    adapters[2]->setHostAttribute("ssa1", *alpha);
    for (int i = 0; i < 5; ++i) {
      disks.push_back(new PhysicalDisk(set));
      disks.back()->setType("Fjell 9.1 GB Disk");
    }
    cable(adapters[0], 1, disks[0], 1);
    cable(disks[0], 2, disks[1], 1);
    cable(disks[1], 2, adapters[1], 1);
    cable(adapters[1], 2, adapters[0], 2);
    drawer = new DumbDrawer(set);
    drawer->setType("Vexil 16-Slot Drawer");
    cable(adapters[2], 1, disks[2], 1);
    drawer->add(*disks[3], 1, true);
    drawer->add(*disks[4], 2, true);
    cable(disks[2], 2, disks[3], 1);
    cable(disks[4], 2, adapters[2], 2);
    logical = new LogicalDisk(set);
    logical->setType("RAID-1 Array");
    logical->addPhysicalDisk(disks[0]);
    logical->addPhysicalDisk(disks[1]);
    logical->makeConnection(*alpha, *adapters[0], "hdisk4");
    logical->setPrimaryController(adapters[0]);
    // The names under which the hosts know the disks of the first loop and the logical disk.
    disks[0]->setName("hdisk1", *alpha);
    disks[1]->setName("hdisk2", *alpha);
    disks[0]->setName("hdisk7", *beta);
    disks[1]->setName("hdisk8", *beta);
    logical->setName("hdisk4", *alpha);
  }
  Connection* cable(PhysicalDevice* a, int pa, PhysicalDevice* b, int pb) {
    return a->makeConnection(pa, b, pb);
  }

  ShippedRules rules;
  NetworkImages set{NetworkImages::planMode};
  Host* alpha = nullptr;
  Host* beta = nullptr;
  std::vector<IntController*> adapters;
  std::vector<PhysicalDisk*> disks;
  DumbDrawer* drawer = nullptr;
  LogicalDisk* logical = nullptr;
};

}  // namespace kovra::test
