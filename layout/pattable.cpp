// The table of network layout patterns, in the order they are tried. A link is written as its
// two MBDs and its placement steps; positions are column first. Steps marked s are relative to
// the link's start MBD, e to its end MBD.

#include <initializer_list>

#include "layout/pattern.h"
#include "platform/trace.h"

namespace kovra {

namespace {

using DevSpec = DeviceSpecification;
const DevSpec k1{0.0, 0.0, 1};
const DevSpec k2{0.0, 0.0, 2};
const DevSpec k3{0.0, 0.0, 3};
const DevSpec k4{0.0, 0.0, 4};
const DevSpec kLast{1.0, 0.0, 0};
const DevSpec kA{0.0, 1.0, 0};
const DevSpec kA1{0.0, 1.0, 1};

constexpr std::uint8_t abs_ = PR_Absolute;
constexpr std::uint8_t s = PR_StartDevice;
constexpr std::uint8_t e = PR_EndDevice;

struct Step {
  std::uint8_t kind;
  int column;
  int row;
  int dc;
  int dr;
  std::uint8_t reference;
  int capacity;
  int floating;
};

Step S(int c, int r) { return {PlacementEntry::startKind, c, r, 0, 0, abs_, 0, 0}; }
Step Sf() { return {PlacementEntry::startKind, 0, 0, 0, 0, abs_, 0, 1}; }
Step P(int c, int r, std::uint8_t ref = abs_) {
  return {PlacementEntry::positionKind, c, r, 0, 0, ref, 0, 0};
}
Step M(int c, int r, int dc, int dr, std::uint8_t ref = abs_, int capacity = 20) {
  return {PlacementEntry::midpointKind, c, r, dc, dr, ref, capacity, 0};
}
Step E(int c, int r, std::uint8_t ref = abs_) {
  return {PlacementEntry::endingKind, c, r, 0, 0, ref, 0, 0};
}
Step Ef() { return {PlacementEntry::endingKind, 0, 0, 0, 0, abs_, 0, 1}; }

struct Link {
  DevSpec start;
  DevSpec end;
  bool hasEnd;
  std::vector<Step> steps;
  int maxDevices;
};

Link L(const DevSpec& from, const DevSpec& to, std::vector<Step> steps, int max = 20) {
  return {from, to, true, std::move(steps), max};
}
Link O(const DevSpec& from, std::vector<Step> steps, int max = 20) {
  return {from, DevSpec{}, false, std::move(steps), max};
}

using Bus = std::vector<Link>;

PlacementList build(const std::vector<Step>& steps) {
  PlacementList list;
  for (const Step& t : steps) {
    switch (t.kind) {
      case PlacementEntry::startKind:
        list.push_back(std::make_unique<StartDeviceEntry>(t.column, t.row, t.floating));
        break;
      case PlacementEntry::positionKind:
        list.push_back(
            std::make_unique<DevicePositionEntry>(t.column, t.row, LayoutPoint{0, 0}, t.reference));
        break;
      case PlacementEntry::midpointKind:
        list.push_back(std::make_unique<MidpointEntry>(t.capacity, t.column, t.row,
                                                       LayoutPoint{t.dc, t.dr}, t.reference));
        break;
      default:
        list.push_back(
            std::make_unique<EndingDeviceEntry>(t.column, t.row, t.reference, t.floating));
    }
  }
  return list;
}

class Builder {
 public:
  explicit Builder(const char* name) : iPattern(std::make_unique<NetworkLayoutPattern>(name)) {}
  // Appends the bus pattern `times` times over, each copy with its own records.
  Builder& bus(const Bus& links, bool optional = false, int times = 1) {
    for (int copy = 0; copy < times; ++copy) {
      auto pattern = std::make_unique<BusLayoutPattern>(optional ? 1 : 0);
      for (const Link& l : links) {
        const std::pair<int, int> devices{0, l.maxDevices};
        pattern->append(
            l.hasEnd ? std::make_unique<BusLayoutEntry>(l.start, l.end, devices, build(l.steps))
                     : std::make_unique<BusLayoutEntry>(l.start, build(l.steps), devices));
      }
      iPattern->append(std::move(pattern));
    }
    return *this;
  }
  Builder& optional(const Bus& links, int times = 1) { return bus(links, true, times); }
  NetworkLayoutPattern* done() { return iPattern.release(); }

 private:
  std::unique_ptr<NetworkLayoutPattern> iPattern;
};

// One adapter: loops and strings on rows above (0, 1) and below (3, 4) the adapter's row 2.
Link loopBelow(int max = 20, int cap = 20) {
  return L(k1, k1,
           {S(0, 2), P(1, 4), M(2, 4, 1, 0, abs_, cap), P(3, 4), P(3, 3), M(2, 3, -1, 0, abs_, cap),
            P(1, 3)},
           max);
}
Link loopAbove(int max = 20, int cap = 20) {
  return L(k1, k1,
           {S(0, 2), P(1, 0), M(2, 0, 1, 0, abs_, cap), P(3, 0), P(3, 1), M(2, 1, -1, 0, abs_, cap),
            P(1, 1)},
           max);
}
Link openAt(int row, int max = 20, int cap = 20) {
  return O(k1, {S(0, 2), P(1, row), M(2, row, 1, 0, abs_, cap)}, max);
}

// Two adapters, the second at column 7: its strings run leftward in column 5, its loop
// turns in column 4.
Link loop2Below() {
  return L(k2, k2, {S(7, 2), P(6, 4), M(5, 4, -1, 0), P(4, 4), P(4, 3), M(5, 3, 1, 0), P(6, 3)});
}
Link open2At(int row) { return O(k2, {S(7, 2), P(6, row), M(5, row, -1, 0)}); }
Link link12At(int row) { return L(k1, k2, {S(0, 2), P(1, row), M(2, row, 1, 0), P(6, row)}); }
Link open1At(int row) { return O(k1, {S(0, 2), P(1, row), M(2, row, 1, 0)}); }

// Chains of MBDs left to right, each the next four or five columns on.
const Bus ring12 = {L(k1, k2, {S(0, 2), P(1, 1, s), M(2, 1, 1, 0, s), P(3, 1, s), E(4, 0, s)}),
                    L(k1, k2, {Sf(), P(1, -1, s), M(2, -1, 1, 0, s), P(3, -1, s)})};
const Bus broken12 = {O(k1, {S(0, 2), P(1, 1, s), M(2, 1, 1, 0, s)}),
                      L(k1, k2, {Sf(), P(1, -1, s), M(2, -1, 1, 0, s), P(-1, -1, e), E(5, 0, s)}),
                      O(k2, {Sf(), P(-1, 1, s), M(-2, 1, -1, 0, s)})};
const Bus outer = {L(k1, kLast, {Sf(), P(0, 2, s), M(2, 2, 1, 0, s), P(1000, 2, s), E(1000, 0, s)}),
                   L(k1, kLast, {Sf(), P(0, -2, s), M(2, -2, 1, 0, s), P(1000, -2, s)})};
const Bus outerBroken = {
    O(k1, {Sf(), P(0, 2, s), M(2, 2, 1, 0, s)}),
    L(k1, kLast, {Sf(), P(0, -2, s), M(2, -2, 1, 0, s), P(1000, -2, s), E(1000, 0, s)}),
    O(kLast, {Sf(), P(0, 2, s), M(-1, 2, -1, 0, s)})};
const Bus chain = {L(kA, kA1, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s), P(3, 1, s), E(4, 0, s)}),
                   L(kA, kA1, {Sf(), P(1, -1, s), M(2, -1, 1, 0, s), P(3, -1, s)})};
const Bus chainBroken = {
    O(kA, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s)}),
    L(kA, kA1, {Sf(), P(1, -1, s), M(2, -1, 1, 0, s), P(-1, -1, e), E(5, 0, s)}),
    O(kA1, {Sf(), P(-1, 1, s), M(-2, 1, -1, 0, s)})};
// The free pair of the first MBD, left of it, and of the last, right of it.
const Bus firstOpens = {O(k1, {Sf(), P(-1, -1, s), M(-2, -1, -1, 0, s)}),
                        O(k1, {Sf(), P(-1, 1, s), M(-2, 1, -1, 0, s)})};
const Bus firstLoop = {L(k1, k1,
                         {Sf(), P(-1, -1, s), M(-2, -1, -1, 0, s), P(-3, -1, s), P(-3, 1, s),
                          M(-2, 1, 1, 0, s), P(-1, 1, s)})};
const Bus lastOpens = {O(kLast, {Sf(), P(1, -1, s), M(2, -1, 1, 0, s)}),
                       O(kLast, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s)})};
const Bus lastLoop = {L(kLast, kLast,
                        {Sf(), P(1, -1, s), M(2, -1, 1, 0, s), P(3, -1, s), P(3, 1, s),
                         M(2, 1, -1, 0, s), P(1, 1, s)})};

// Three MBDs in a row: the second two columns right of the first, the third three right of
// the second; loops round them above (rows -1, -2) and below (rows 1, 2).
const Bus ring3Above = {
    L(k1, k2, {S(0, 2), P(0, -1, s), M(1, -1, 1, 0, s), P(2, -1, s), E(2, 0, s)}),
    L(k2, k3, {Sf(), P(1, -1, s), M(2, -1, 1, 0, s), P(3, -1, s), E(3, 0, s)}),
    L(k1, k3,
      {Sf(), P(-1, -1, s), P(-1, -2, s), M(1, -2, 1, 0, s), P(1, -2, e), P(1, -1, e), Ef()})};
const Bus ring3Below = {
    L(k1, k2, {Sf(), P(0, 1, s), M(1, 1, 1, 0, s), P(2, 1, s), Ef()}),
    L(k2, k3, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s), P(3, 1, s), Ef()}),
    L(k1, k3, {Sf(), P(-1, 1, s), P(-1, 2, s), M(1, 2, 1, 0, s), P(1, 2, e), P(1, 1, e), Ef()})};
const Bus broken3Above = {
    L(k1, k2, {S(0, 2), P(0, -1, s), M(1, -1, 1, 0, s), P(2, -1, s), E(2, 0, s)}),
    L(k2, k3, {Sf(), P(1, -1, s), M(2, -1, 1, 0, s), P(3, -1, s), E(3, 0, s)}),
    O(k1, {Sf(), P(-1, -1, s), P(-1, -2, s), M(1, -2, 1, 0, s)}),
    O(k3, {Sf(), P(1, -1, s), P(1, -2, s), M(-1, -2, -1, 0, s)})};
const Bus broken3Below = {L(k1, k2, {Sf(), P(0, 1, s), M(1, 1, 1, 0, s), P(2, 1, s), Ef()}),
                          L(k2, k3, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s), P(3, 1, s), Ef()}),
                          O(k1, {Sf(), P(-1, 1, s), P(-1, 2, s), M(1, 2, 1, 0, s)}),
                          O(k3, {Sf(), P(1, 1, s), P(1, 2, s), M(-1, 2, -1, 0, s)})};
// Below, the first two MBDs joined, each with an open string.
const Bus broken12Below = {L(k1, k2, {Sf(), P(0, 1, s), M(1, 1, 1, 0, s), P(2, 1, s), Ef()}),
                           O(k1, {Sf(), P(-1, 1, s), P(-1, 2, s), M(1, 2, 1, 0, s)}),
                           O(k2, {Sf(), P(1, 1, s), P(1, 2, s), M(2, 2, 1, 0, s)})};
// Below, the first and third MBDs joined round the second, the second joined to the third,
// the first and second each with an open string.
const Bus ring13Below = {
    L(k1, k3, {Sf(), P(-1, 1, s), P(-1, 2, s), M(1, 2, 1, 0, s), P(1, 2, e), P(1, 1, e), Ef()}),
    L(k2, k3, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s), P(3, 1, s), Ef()}),
    O(k1, {Sf(), P(0, 1, s), M(1, 1, 1, 0, s)}), O(k2, {Sf(), P(0, 3, s), M(-1, 3, -1, 0, s)})};
const Bus link13Below = {
    L(k1, k3, {Sf(), P(-1, 1, s), P(-1, 2, s), M(1, 2, 1, 0, s), P(1, 2, e), P(1, 1, e), Ef()}),
    O(k1, {Sf(), P(0, 1, s), M(1, 1, 1, 0, s)}), O(k3, {Sf(), P(0, 1, s), M(-1, 1, -1, 0, s)})};
// Free pairs below the three MBDs: the first's to its left, the third's to its right, the
// second's straight down.
Bus opensLeftBelow(const DevSpec& k) {
  return {O(k, {Sf(), P(-1, 1, s), M(-2, 1, -1, 0, s)}),
          O(k, {Sf(), P(-1, 2, s), M(-2, 2, -1, 0, s)})};
}
Bus opensRightBelow(const DevSpec& k) {
  return {O(k, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s)}), O(k, {Sf(), P(1, 2, s), M(2, 2, 1, 0, s)})};
}
Bus loopLeftBelow(const DevSpec& k) {
  return {L(
      k, k,
      {Sf(), P(-1, 0, s), P(-1, 1, s), M(-2, 1, -1, 0, s), P(-3, 1, s), P(-3, 2, s), P(0, 2, s)})};
}
Bus loopRightBelow(const DevSpec& k) {
  return {L(k, k,
            {Sf(), P(1, 0, s), P(1, 1, s), M(2, 1, 1, 0, s), P(3, 1, s), P(3, 2, s), P(0, 2, s)})};
}
const Bus secondOpensDown = {O(k2, {Sf(), P(0, 1, s), M(0, 2, 0, 1, s)}),
                             O(k2, {Sf(), P(1, 1, s), M(1, 2, 0, 1, s)})};
const Bus secondLoopDown = {
    L(k2, k2, {Sf(), P(0, 1, s), M(0, 2, 0, 1, s), P(0, 3, s), P(1, 3, s), P(1, 1, s)})};
const Bus secondOpensTight = {O(k2, {Sf(), M(0, 1, 0, 1, s)}), O(k2, {Sf(), M(1, 1, 1, 0, s)})};
const Bus secondLoopTight = {L(k2, k2, {Sf(), M(0, 1, 0, 1, s), P(1, 2, s), P(1, 1, s)})};

// Three MBDs: the second five columns right of the first, the third below the second.
const Bus twinLinks12 = {
    L(k1, k2, {S(0, 2), P(1, -1, s), M(2, -1, 1, 0, s), P(4, -1, s), E(5, 0, s)}),
    L(k1, k2, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s), P(4, 1, s), Ef()})};
const Bus thirdOpens = {O(k3, {Sf(), P(-1, -1, s), M(-2, -1, -1, 0, s)}),
                        O(k3, {Sf(), P(-1, 1, s), M(-2, 1, -1, 0, s)})};
const Bus thirdLoop = {
    L(k3, k3,
      {Sf(), P(-1, -1, s), M(-2, -1, -1, 0, s), P(-2, 1, s), M(-2, 1, 1, 0, s), P(-1, 1, s)})};

// Four MBDs on the corners of a square: first top left, second top right, fourth bottom
// right, third bottom left; free pairs and second loops to the right of each.
const Bus square = {L(k1, k2, {S(0, 0), P(0, -2, s), M(2, -2, 1, 0, s), P(0, -2, e), E(5, 0, s)}),
                    L(k2, k4, {Sf(), M(0, 2, 0, 1, s), E(0, 5, s)}),
                    L(k4, k3, {Sf(), P(0, 2, s), M(-3, 2, -1, 0, s), P(0, 2, e), Ef()}),
                    L(k1, k3, {Sf(), M(0, 2, 0, 1, s), E(0, 5, s)})};
const Bus squareChain = {L(kA, kA1, {Sf(), P(1, -1, s), M(2, -1, 1, 0, s), P(4, -1, s), Ef()}),
                         L(kA, kA1, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s), P(4, 1, s)})};
const Bus squareChainBroken = {
    L(kA, kA1, {Sf(), P(1, -1, s), M(2, -1, 1, 0, s), P(4, -1, s), Ef()}),
    O(kA, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s)}), O(kA1, {Sf(), P(-1, 1, s), M(-2, 1, -1, 0, s)})};
const Bus squareOpens = {O(kA, {Sf(), P(1, -1, s), M(2, -1, 1, 0, s)}),
                         O(kA, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s)})};
const Bus squareLoop = {L(kA, kA,
                          {Sf(), P(1, -1, s), M(2, -1, 1, 0, s), P(3, -1, s), P(3, 1, s),
                           M(2, 1, -1, 0, s), P(1, 1, s)})};

Builder& squareExtras(Builder& b) {
  return b.optional(squareChain, 2)
      .optional(squareChainBroken, 2)
      .optional(squareOpens, 4)
      .optional(squareLoop, 4);
}

// Four MBDs in a row, a ring round them above and one below.
const Bus row4Above = {
    L(k1, k2, {S(0, 2), P(0, -1, s), M(1, -1, 1, 0, s), P(2, -1, s), E(2, 0, s)}),
    L(k2, k3, {Sf(), P(1, -1, s), M(2, -1, 1, 0, s), P(3, -1, s), E(3, 0, s)}),
    L(k3, k4, {Sf(), P(1, -1, s), M(2, -1, 1, 0, s), P(3, -1, s), E(3, 0, s)}),
    L(k1, k4,
      {Sf(), P(-1, -1, s), P(-1, -2, s), M(1, -2, 1, 0, s), P(1, -2, e), P(1, -1, e), Ef()})};
const Bus row4Below = {
    L(k1, k2, {Sf(), P(0, 1, s), M(1, 1, 1, 0, s), P(2, 1, s), Ef()}),
    L(k2, k3, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s), P(3, 1, s), Ef()}),
    L(k3, k4, {Sf(), P(1, 1, s), M(2, 1, 1, 0, s), P(3, 1, s), E(3, 0, s)}),
    L(k1, k4, {Sf(), P(-1, 1, s), P(-1, 2, s), M(1, 2, 1, 0, s), P(1, 2, e), P(1, 1, e), Ef()})};

// MBDs in a chain from the first: closed back to the first from the last, or open with the
// free pairs of the first and the last at either end.
NetworkLayoutPattern* chainOfMbds(const char* name, const Bus& first, const Bus* closing) {
  Builder b(name);
  b.bus(first);
  if (closing != nullptr)
    b.bus(*closing);
  else
    b.optional(firstOpens).optional(firstLoop).optional(lastOpens).optional(lastLoop);
  return b.optional(chain, 5).optional(chainBroken, 5).done();
}

// Three MBDs under a ring or a broken ring: the first two joined below, the third's free pair
// to its right.
NetworkLayoutPattern* joinedBelow(const char* name, const Bus& above) {
  return Builder(name)
      .bus(above)
      .optional(broken12Below)
      .optional(opensRightBelow(k3))
      .optional(loopRightBelow(k3))
      .done();
}

// Three MBDs under a ring or a broken ring, each with its free pair below.
NetworkLayoutPattern* freePairsBelow(const char* name, const Bus& above, const Bus& secondOpens,
                                     const Bus& secondLoop) {
  return Builder(name)
      .bus(above)
      .optional(opensLeftBelow(k1))
      .optional(secondOpens)
      .optional(opensRightBelow(k3))
      .optional(loopLeftBelow(k1))
      .optional(secondLoop)
      .optional(loopRightBelow(k3))
      .done();
}

std::vector<NetworkLayoutPattern*>* buildTable() {
  auto* t = new std::vector<NetworkLayoutPattern*>();
  t->reserve(100);
  t->push_back(
      Builder("Single Adapter #1").bus({loopBelow(48, 24)}).bus({loopAbove(48, 24)}).done());
  t->push_back(Builder("Single Adapter #2")
                   .bus({loopBelow(48, 24)})
                   .bus({openAt(0, 48, 24), openAt(1, 48, 24)})
                   .done());
  t->push_back(Builder("Single Adapter #3")
                   .bus({openAt(4, 48, 24), openAt(3, 48, 24)})
                   .bus({openAt(0, 48, 24), openAt(1, 48, 24)})
                   .done());
  t->push_back(
      Builder("Single Adapter #4")
          .bus({openAt(0),
                L(k1, k1,
                  {S(0, 2), P(1, 1), M(2, 1, 1, 0), P(3, 1), P(3, 3), M(2, 3, -1, 0), P(1, 3)}),
                openAt(4)})
          .done());
  t->push_back(Builder("Single Adapter #5").bus({loopBelow(), loopAbove()}).done());
  t->push_back(Builder("Two Adapter #6")
                   .bus({L(k1, k2, {S(0, 2), P(1, 4), M(2, 4, 1, 0), P(3, 4), E(4, 2)}),
                         L(k1, k2, {S(0, 2), P(1, 3), M(2, 3, 1, 0), P(3, 3)})})
                   .bus({L(k1, k2, {S(0, 2), P(1, 1), M(2, 1, 1, 0), P(3, 1)}),
                         L(k1, k2, {S(0, 2), P(1, 0), M(2, 0, 1, 0), P(3, 0)})})
                   .done());
  t->push_back(
      Builder("Two Adapter #7")
          .bus({open1At(4), L(k1, k2, {S(0, 2), P(1, 3), M(2, 3, 1, 0), P(4, 3), P(4, 2), E(5, 2)}),
                O(k2, {S(5, 2), P(6, 4), M(7, 4, 1, 0)})})
          .bus({L(k1, k2, {S(0, 2), P(1, 1), M(2, 1, 1, 0), P(4, 1)}),
                L(k1, k2, {S(0, 2), P(1, 0), M(2, 0, 1, 0), P(4, 0)})})
          .done());
  t->push_back(Builder("Two Adapter #8")
                   .bus({open1At(0), open1At(4)})
                   .bus({open2At(0), open2At(4)})
                   .bus({link12At(1), link12At(3)})
                   .done());
  t->push_back(Builder("Two Adapter #9")
                   .bus({open1At(0), open1At(4)})
                   .bus({open2At(0), open2At(4)})
                   .bus({open1At(3), link12At(1), open2At(3)})
                   .done());
  t->push_back(Builder("Two Adapter #10")
                   .bus({loopBelow()})
                   .bus({loop2Below()})
                   .bus({link12At(1), link12At(0)})
                   .done());
  t->push_back(Builder("Two Adapter #11")
                   .bus({loopBelow()})
                   .bus({open2At(4), open2At(3)})
                   .bus({link12At(1), link12At(0)})
                   .done());
  t->push_back(Builder("Two Adapter #12")
                   .bus({loopBelow()})
                   .bus({open2At(4), open2At(3)})
                   .bus({open1At(0), link12At(1), open2At(0)})
                   .done());
  t->push_back(Builder("Two Adapter #13")
                   .bus({loopBelow()})
                   .bus({loop2Below()})
                   .bus({open1At(0), link12At(1), open2At(0)})
                   .done());
  t->push_back(chainOfMbds("2-way #1", ring12, &outer));
  t->push_back(chainOfMbds("2-way #2", ring12, &outerBroken));
  t->push_back(chainOfMbds("2-way #3", ring12, nullptr));
  t->push_back(chainOfMbds("2-way #4", broken12, &outerBroken));
  t->push_back(chainOfMbds("2-way #5", broken12, nullptr));
  t->push_back(Builder("Quillmoor 3-way #1").bus(ring3Above).optional(ring3Below).done());
  t->push_back(Builder("Quillmoor 3-way #2").bus(ring3Above).bus(broken3Below).done());
  t->push_back(joinedBelow("Quillmoor 3-way #3", ring3Above));
  t->push_back(freePairsBelow("Quillmoor 3-way #4", ring3Above, secondOpensDown, secondLoopDown));
  t->push_back(
      freePairsBelow("Quillmoor 3-way #5", broken3Above, secondOpensTight, secondLoopTight));
  t->push_back(joinedBelow("Quillmoor 3-way #6", broken3Above));
  t->push_back(Builder("Quillmoor 3-way #7").bus(broken3Above).bus(broken3Below).done());
  t->push_back(Builder("Quillmoor 3-way #8").bus(broken3Above).bus(ring13Below).done());
  t->push_back(Builder("Quillmoor 3-way #9")
                   .bus(broken3Above)
                   .bus(link13Below)
                   .optional(secondOpensTight)
                   .optional(secondLoopTight)
                   .done());
  t->push_back(Builder("Tarrock 3-way #1")
                   .bus(twinLinks12)
                   .bus({L(k1, k2, {Sf(), P(0, -2, s), M(2, -2, 1, 0, s), P(5, -2, s), Ef()}),
                         L(k2, k3, {Sf(), M(0, 2, 0, 1, s), E(0, 4, s)}),
                         L(k1, k3, {Sf(), M(0, 2, 0, 1, s), P(0, 6, s), P(5, 6, s), Ef()})})
                   .optional(thirdOpens)
                   .optional(thirdLoop)
                   .done());
  t->push_back(
      Builder("Tarrock 3-way #2")
          .bus(twinLinks12)
          .bus({L(k1, k2, {Sf(), P(0, -2, s), M(2, -2, 1, 0, s), P(5, -2, s), Ef()}),
                L(k2, k3, {Sf(), M(0, 2, 0, 1, s), E(0, 4, s)}), O(k1, {Sf(), M(0, 2, 0, 1, s)}),
                O(k3, {Sf(), P(0, 2, s), P(-1, 2, s), M(-2, 2, -1, 0, s), Ef()})})
          .optional(thirdOpens)
          .optional(thirdLoop)
          .done());
  t->push_back(Builder("Tarrock 3-way #3")
                   .bus(twinLinks12)
                   .bus({L(k1, k3, {Sf(), M(0, 2, 0, 1, s), P(0, 6, s), P(5, 6, s), Ef()}),
                         L(k2, k3, {Sf(), M(0, 2, 0, 1, s), E(0, 4, s)}),
                         O(k1, {Sf(), P(0, -2, s), M(2, -2, 1, 0, s)}),
                         O(k2, {Sf(), P(0, -2, s), M(-1, -2, -1, 0, s)})})
                   .optional(thirdOpens)
                   .optional(thirdLoop)
                   .done());
  {
    Builder b("Tarrock 4-way #1");
    t->push_back(squareExtras(b.bus(square)).done());
  }
  {
    Builder b("Tarrock 4-way #2");
    b.bus({O(k1, {S(0, 0), P(0, -2, s), M(2, -2, 1, 0, s)}),
           O(k2, {S(5, 0), P(0, -2, s), M(-2, -2, -1, 0, s)}),
           L(k2, k4, {Sf(), M(0, 2, 0, 1, s), E(0, 5, s)}),
           L(k4, k3, {Sf(), P(0, 2, s), M(-3, 2, -1, 0, s), P(0, 2, e), Ef()}),
           L(k1, k3, {Sf(), M(0, 2, 0, 1, s), E(0, 5, s)})});
    t->push_back(squareExtras(b).done());
  }
  {
    Builder b("Tarrock 4-way #3");
    b.bus({L(k1, k2, {S(0, 0), P(0, -2, s), M(2, -2, 1, 0, s), P(0, -2, e), E(5, 0, s)}),
           L(k2, k4, {Sf(), M(0, 2, 0, 1, s), E(0, 5, s)}),
           L(k4, k3, {Sf(), P(0, 2, s), M(-3, 2, -1, 0, s), P(0, 2, e), E(-5, 0, s)}),
           O(k1, {Sf(), M(0, 2, 0, 1, s)}), O(k3, {Sf(), M(0, -2, 0, -1, s)})});
    t->push_back(squareExtras(b).done());
  }
  {
    Builder b("Tarrock 4-way #4");
    b.bus({O(k2, {S(5, 0), P(0, -2, s), M(-2, -2, -1, 0, s)}),
           L(k2, k4, {Sf(), M(0, 2, 0, 1, s), E(0, 5, s)}),
           L(k4, k3, {Sf(), P(0, 2, s), M(-3, 2, -1, 0, s), P(0, 2, e), E(-5, 0, s)}),
           O(k3, {Sf(), M(0, -2, 0, -1, s)})});
    b.bus({O(k1, {S(0, 0), M(0, 2, 0, 1, s)}), O(k1, {Sf(), P(0, -2, s), M(2, -2, 1, 0, s)})});
    t->push_back(squareExtras(b).done());
  }
  {
    Builder b("Tarrock 4-way #5");
    b.bus({O(k1, {S(0, 0), P(0, -2, s), M(2, -2, 1, 0, s)}),
           L(k1, k3, {Sf(), M(0, 2, 0, 1, s), E(0, 5, s)}),
           O(k3, {Sf(), P(0, 2, s), M(2, 2, 1, 0, s)})});
    b.optional({O(k2, {S(5, 0), P(0, -2, s), M(-2, -2, -1, 0, s)}),
                L(k2, k4, {Sf(), M(0, 2, 0, 1, s), E(0, 5, s)}),
                O(k4, {Sf(), P(0, 2, s), M(-1, 2, -1, 0, s)})});
    t->push_back(squareExtras(b).done());
  }
  t->push_back(Builder("Quillmoor 4-way #1").bus(row4Above).optional(row4Below).done());
  return t;
}

}  // namespace

const std::vector<NetworkLayoutPattern*>& NetworkLayoutPattern::networkPatterns() {
  ITrace::write("NetworkLayoutPattern::networkPatterns() entry");
  // Built once, on the first request, and kept until the program ends.
  static std::vector<NetworkLayoutPattern*>* table = [] {
    ITrace::write("GENERATING PATTERNS");
    return buildTable();
  }();
  ITrace::write("NetworkLayoutPattern::networkPatterns() exit");
  return *table;
}

}  // namespace kovra
