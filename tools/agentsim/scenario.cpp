#include "tools/agentsim/scenario.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <tuple>

namespace kovra::agentsim {

namespace {

// A generated enclosure: disks in its first twelve slots, blank fillers in the other four.
constexpr int kEnclosureSlots = 16;
constexpr int kEnclosureDisks = 12;

const char* const kRdeNames[64] = {
    "RDE_All",
    "RDE_Base",
    "RDE_HostSpecific",
    "RDE_Array",
    "RDE_Diagnostic",
    "RDE_Name",
    "RDE_Local",
    "RDE_DbState",
    "RDE_VPD",
    "RDE_SizeInMB",
    "RDE_RealState",
    "RDE_ExternalLabel",
    "RDE_HostLabel",
    "RDE_CacheSize",
    "RDE_LocationString",
    "RDE_QueueDepth",
    "RDE_ReserveLock",
    "RDE_PVID",
    "RDE_VGName",
    "RDE_VGID",
    "RDE_SupportedRaid",
    "RDE_UnsyncedStrips",
    "RDE_UnbuiltStrips",
    "RDE_InvalidStrips",
    "RDE_HotSpareEnabled",
    "RDE_PageSplitEnabled",
    "RDE_DiskUse",
    "RDE_PercentageRebuilt",
    "RDE_PrimaryAdapter",
    "RDE_Version",
    "RDE_Legal",
    "RDE_Identify",
    "RDE_StdDiagnostic",
    "RDE_AdvDiagnostic",
    "RDE_Ela",
    "RDE_ErrorLog",
    "RDE_PosUncertain",
    "RDE_AgentVersion",
    "RDE_SerialNumber",
    "RDE_RaidLevel",
    "RDE_OSType",
    "RDE_OSLevel",
    "RDE_OSVersion",
    "RDE_TopVersion",
    "RDE_LogVersion",
    "RDE_ErrVersion",
    "RDE_NetdMode",
    "RDE_SwTestAttr",
    "RDE_ErrEventTime",
    "RDE_AgentMajorVer",
    "RDE_AgentMinorVer",
    "RDE_AgentVerCheck",
    "RDE_SESSummaryInfo",
    "RDE_SESFullInfo",
    "RDE_Swap",
    "RDE_Fault",
    "RDE_Remove",
    "RDE_PredictFailure",
    "RDE_SrcFrames",
    "RDE_TargetFrames",
    "RDE_CTFrames",
    "RDE_CableTypeA",
    "RDE_CableTypeB",
    "RDE_EndStop",
};

// Scenario value types by name; the number is the arm of ll_attr_value.
const std::map<std::string, int>& typeNames() {
  static const std::map<std::string, int> names = {
      {"text", 0},    {"uint", 1},      {"int", 2},       {"flag", 3},     {"realstate", 4},
      {"dbstate", 5}, {"restype", 6},   {"hostlabel", 7}, {"vpd", 9},      {"uid", 10},
      {"textb", 11},  {"pvid", 12},     {"raid", 13},     {"diskuse", 14}, {"version", 15},
      {"ostype", 17}, {"uintpair", 22}, {"intpair", 23},  {"string", 24},  {"rid", 26},
      {"float", 34},  {"double", 35},   {"opaque", 36},
  };
  return names;
}

enum class Arm { unsignedInt, signedInt, flag, text, bytes, pairU, pairS, resType, real };

std::optional<Arm> armOf(int type) {
  switch (type) {
    case 1:
    case 15:
    case 18:
    case 20:
    case 38:
      return Arm::unsignedInt;
    case 2:
    case 4:
    case 5:
    case 13:
    case 14:
    case 17:
    case 19:
    case 21:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 37:
    case 40:
      return Arm::signedInt;
    case 3:
      return Arm::flag;
    case 0:
    case 7:
    case 11:
    case 12:
    case 24:
      return Arm::text;
    case 9:
    case 10:
    case 26:
    case 36:
      return Arm::bytes;
    case 22:
      return Arm::pairU;
    case 23:
      return Arm::pairS;
    case 6:
      return Arm::resType;
    case 34:
    case 35:
      return Arm::real;
    default:
      return std::nullopt;
  }
}

std::size_t byteLimit(int type) {
  switch (type) {
    case 0:
      return LL_MAX_VALUE_TEXT;
    case 10:
      return LL_MAX_UID;
    case 26:
      return LL_MAX_RID;
    case 9:
    case 36:
      return LL_MAX_BYTES;
    default:
      return LL_MAX_TEXT;
  }
}

std::optional<std::int64_t> toInteger(const std::string& s) {
  std::int64_t v = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e || b == e) return std::nullopt;
  return v;
}

std::int64_t integerIn(const std::string& s, std::int64_t lo, std::int64_t hi, const char* what) {
  auto v = toInteger(s);
  if (!v || *v < lo || *v > hi)
    throw ScenarioError(std::string(what) + " \"" + s + "\" is not a number from " +
                        std::to_string(lo) + " to " + std::to_string(hi));
  return *v;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "0x0102ab" gives the bytes; any other text gives itself.
std::string bytesOf(const std::string& s) {
  if (s.size() < 2 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return s;
  if (s.size() % 2) throw ScenarioError("hexadecimal \"" + s + "\" has an odd number of digits");
  std::string out;
  for (std::size_t i = 2; i < s.size(); i += 2) {
    int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) throw ScenarioError("\"" + s + "\" is not hexadecimal");
    out.push_back(char(hi * 16 + lo));
  }
  return out;
}

std::pair<std::string, std::string> splitAt(const std::string& s, char sep) {
  auto p = s.find(sep);
  if (p == std::string::npos) return {s, ""};
  return {s.substr(0, p), s.substr(p + 1)};
}

std::vector<std::string> splitList(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

// Splits a line into words; quotes group blanks into a word and take \" \\ \n \r \t; "#"
// outside quotes ends the line.
std::vector<std::string> tokenize(const std::string& line) {
  std::vector<std::string> words;
  std::string cur;
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      inWord = true;
      for (++i;; ++i) {
        if (i >= line.size()) throw ScenarioError("a quote is not closed");
        char q = line[i];
        if (q == '"') break;
        if (q == '\\') {
          if (++i >= line.size()) throw ScenarioError("a quote is not closed");
          switch (line[i]) {
            case 'n':
              cur.push_back('\n');
              break;
            case 'r':
              cur.push_back('\r');
              break;
            case 't':
              cur.push_back('\t');
              break;
            default:
              cur.push_back(line[i]);
              break;
          }
        } else {
          cur.push_back(q);
        }
      }
    } else if (c == '#') {
      break;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(cur);
      cur.clear();
      inWord = false;
    } else {
      cur.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(cur);
  return words;
}

class Parser {
 public:
  explicit Parser(Scenario& s) : iS(s) {}

  void line(std::vector<std::string> w) {
    const std::string& kw = w[0];
    if (kw == "agent") return agent(w);
    if (kw == "host") return host(w);
    if (kw == "adapter") return resource(w, kAdapter, 4);
    if (kw == "disk") return resource(w, kPhysicalDisk, 2);
    if (kw == "logical") return resource(w, kLogicalDisk, 0);
    if (kw == "enclosure") return resource(w, kEnclosure, 0);
    if (kw == "resource") return resource(w, -1, 0);
    if (kw == "member") return member(w);
    if (kw == "cable") return cable(w);
    if (kw == "bay") return bay(w);
    if (kw == "ses") return ses(w);
    if (kw == "attr") return attr(w);
    if (kw == "fault") return fault(w);
    throw ScenarioError("unknown keyword \"" + kw + "\"");
  }

  void finish() {
    for (auto& [ld, adapterName] : iLogicalAdapters) {
      std::size_t a = resourceIndex(adapterName);
      if (iS.resources[a].major != kAdapter)
        throw ScenarioError("logical disk " + iS.resources[ld].name + ": \"" + adapterName +
                            "\" is not an adapter");
      iS.logicalOwners.emplace_back(ld, a);
    }
    for (auto& [r, hostRef] : iResourceHosts) {
      const Host* h = iS.hostByName(hostRef);
      if (!h) h = iS.hostByAddress(hostRef);
      if (!h) throw ScenarioError(iS.resources[r].name + ": no host \"" + hostRef + "\"");
      iS.resources[r].host = h->name;
    }
    for (auto& r : iS.resources)
      for (auto& [hostName, values] : r.perHost)
        if (!iS.hostByName(hostName) && !iS.hostByAddress(hostName))
          throw ScenarioError("attribute of " + r.name + " for unknown host \"" + hostName + "\"");
    // Per-host values are keyed by the host's name, whichever way the line named it.
    for (auto& r : iS.resources) {
      std::map<std::string, AttrValues> byName;
      for (auto& [ref, values] : r.perHost) {
        const Host* h = iS.hostByName(ref) ? iS.hostByName(ref) : iS.hostByAddress(ref);
        auto& target = byName[h->name];
        for (auto& [code, list] : values)
          target[code].insert(target[code].end(), list.begin(), list.end());
      }
      r.perHost = std::move(byName);
    }
    for (auto& h : iS.hosts) {
      if (h.version.empty()) h.version = iS.agentVersion;
      Resource r;
      r.name = h.address;
      r.major = kHostResource;
      r.rid = h.address;
      r.host = h.name;
      h.resource = add(std::move(r));
    }
  }

 private:
  static std::map<std::string, std::string> options(const std::vector<std::string>& w,
                                                    std::size_t from,
                                                    std::initializer_list<const char*> allowed) {
    std::map<std::string, std::string> out;
    for (std::size_t i = from; i < w.size(); ++i) {
      auto [k, v] = splitAt(w[i], '=');
      if (w[i].find('=') == std::string::npos)
        throw ScenarioError("\"" + w[i] + "\" is not key=value");
      bool ok = false;
      for (const char* a : allowed) ok = ok || k == a;
      if (!ok) throw ScenarioError("unknown key \"" + k + "\"");
      out[k] = v;
    }
    return out;
  }

  void agent(const std::vector<std::string>& w) {
    if (w.size() != 2) throw ScenarioError("agent takes one version, for example 5.3.8");
    checkVersion(w[1]);
    iS.agentVersion = w[1];
    for (auto& h : iS.hosts)
      if (!iExplicitVersion.count(h.address)) h.version = w[1];
  }

  static void checkVersion(const std::string& v) {
    auto parts = splitList(v, '.');
    if (parts.size() != 3) throw ScenarioError("version \"" + v + "\" is not major.minor.check");
    for (auto& p : parts) integerIn(p, 0, 4294967295LL, "version part");
  }

  void host(const std::vector<std::string>& w) {
    if (w.size() < 2) throw ScenarioError("host needs an address");
    Host h;
    h.address = w[1];
    in_addr a;
    if (inet_pton(AF_INET, h.address.c_str(), &a) != 1)
      throw ScenarioError("\"" + h.address + "\" is not an IPv4 address");
    auto o = options(w, 2, {"name", "version"});
    h.name = o.count("name") ? o["name"] : h.address;
    if (h.name.empty()) throw ScenarioError("a host name is empty");
    h.version = iS.agentVersion;
    if (o.count("version")) {
      checkVersion(o["version"]);
      h.version = o["version"];
      iExplicitVersion.insert(h.address);
    }
    for (auto& other : iS.hosts)
      if (other.address == h.address || other.name == h.name || other.name == h.address ||
          other.address == h.name)
        throw ScenarioError("host " + h.address + " is given twice");
    if (iS.hosts.size() >= 4096) throw ScenarioError("more than 4096 hosts");
    iS.hosts.push_back(std::move(h));
  }

  void resource(const std::vector<std::string>& w, int major, int defaultPorts) {
    if (w.size() < 2) throw ScenarioError(w[0] + " needs a name");
    Resource r;
    r.name = w[1];
    if (r.name.empty() || r.name.find_first_of(".@") != std::string::npos)
      throw ScenarioError("resource name \"" + r.name + "\" is empty or holds . or @");
    auto o = options(w, 2, {"minor", "ports", "rid", "tech", "host", "adapter", "slots", "major"});
    r.major = major;
    if (major < 0) {
      if (!o.count("major")) throw ScenarioError("resource needs major=");
      r.major = int(integerIn(o["major"], 0, 2147483647, "major"));
      if (r.major == kHostResource) throw ScenarioError("host resources are made by host lines");
    } else if (o.count("major")) {
      throw ScenarioError("major= is for resource lines");
    }
    r.minor = o.count("minor") ? int(integerIn(o["minor"], -2147483648LL, 2147483647, "minor"))
                               : (major == kAdapter || major == kPhysicalDisk ? 2 : 0);
    r.tech = o.count("tech") ? int(integerIn(o["tech"], 0, 2147483647, "tech")) : 1;
    r.ports = o.count("ports") ? int(integerIn(o["ports"], 0, 64, "ports")) : defaultPorts;
    r.rid = o.count("rid") ? bytesOf(o["rid"]) : r.name;
    if (r.rid.empty() || r.rid.size() > LL_MAX_RID)
      throw ScenarioError(r.name + ": identifier of " + std::to_string(r.rid.size()) +
                          " bytes (1 to 15; give rid= for a longer name)");
    if (o.count("host")) iResourceHosts.emplace_back(iS.resources.size(), o["host"]);
    if (major == kAdapter && !o.count("host")) throw ScenarioError("adapter needs host=");
    if (major == kLogicalDisk) {
      if (!o.count("adapter")) throw ScenarioError("logical needs adapter=");
      iLogicalAdapters.emplace_back(iS.resources.size(), o["adapter"]);
    } else if (o.count("adapter")) {
      throw ScenarioError("adapter= is for logical lines");
    }
    if (major == kEnclosure) {
      r.ses.slotCount =
          std::uint32_t(o.count("slots") ? integerIn(o["slots"], 1, LL_SES_SLOTS, "slots") : 16);
    } else if (o.count("slots")) {
      throw ScenarioError("slots= is for enclosure lines");
    }
    add(std::move(r));
  }

  std::size_t add(Resource r) {
    if (iByName.count(r.name)) throw ScenarioError("resource " + r.name + " is given twice");
    auto key = std::make_tuple(r.tech, r.major, r.minor, r.rid);
    if (iByKey.count(key))
      throw ScenarioError(r.name + " has the type and identifier of " +
                          iS.resources[iByKey[key]].name);
    if (iS.resources.size() >= 1000000) throw ScenarioError("more than 1000000 resources");
    std::size_t index = iS.resources.size();
    iByName[r.name] = index;
    iByKey[key] = index;
    iS.resources.push_back(std::move(r));
    return index;
  }

  std::size_t resourceIndex(const std::string& name) const {
    auto it = iByName.find(name);
    if (it == iByName.end()) throw ScenarioError("no resource \"" + name + "\"");
    return it->second;
  }

  void member(const std::vector<std::string>& w) {
    if (w.size() < 3 || w.size() > 4) throw ScenarioError("member <logical> <disk> [position]");
    Member m;
    m.logical = resourceIndex(w[1]);
    m.disk = resourceIndex(w[2]);
    if (iS.resources[m.logical].major != kLogicalDisk)
      throw ScenarioError(w[1] + " is not a logical disk");
    if (iS.resources[m.disk].major != kPhysicalDisk) throw ScenarioError(w[2] + " is not a disk");
    std::uint32_t next = 1;
    for (auto& other : iS.members)
      if (other.logical == m.logical) {
        ++next;
        if (other.disk == m.disk) throw ScenarioError(w[2] + " is a member of " + w[1] + " twice");
      }
    m.position = w.size() == 4 ? std::uint32_t(integerIn(w[3], 1, 4294967295LL, "position")) : next;
    iS.members.push_back(m);
  }

  // <name>.<port>[:<kind>]
  std::tuple<std::size_t, std::uint32_t, int> end(const std::string& word) {
    auto [name, rest] = splitAt(word, '.');
    if (word.find('.') == std::string::npos)
      throw ScenarioError("\"" + word + "\" is not name.port");
    auto [port, kind] = splitAt(rest, ':');
    std::size_t r = resourceIndex(name);
    std::uint32_t p = std::uint32_t(integerIn(port, 1, 64, "port"));
    if (int(p) > iS.resources[r].ports)
      throw ScenarioError(name + " has no port " + port + " (it has " +
                          std::to_string(iS.resources[r].ports) + ")");
    int k = rest.find(':') == std::string::npos
                ? 0
                : int(integerIn(kind, -2147483648LL, 2147483647, "port kind"));
    if (!iUsedPorts.insert({r, p}).second)
      throw ScenarioError("port " + std::to_string(p) + " of " + name + " has two cables");
    return {r, p, k};
  }

  void cable(const std::vector<std::string>& w) {
    if (w.size() != 3) throw ScenarioError("cable <name>.<port> <name>.<port>");
    Cable c;
    std::tie(c.end1, c.port1, c.kind1) = end(w[1]);
    std::tie(c.end2, c.port2, c.kind2) = end(w[2]);
    iS.cables.push_back(c);
  }

  Resource& enclosure(const std::string& name) {
    std::size_t e = resourceIndex(name);
    if (iS.resources[e].major != kEnclosure) throw ScenarioError(name + " is not an enclosure");
    return iS.resources[e];
  }

  void bay(const std::vector<std::string>& w) {
    if (w.size() != 4) throw ScenarioError("bay <enclosure> <slot> <disk>|blank");
    Resource& enc = enclosure(w[1]);
    Bay b;
    b.enclosure = resourceIndex(w[1]);
    b.slot = int(integerIn(w[2], 1, enc.ses.slotCount, "slot"));
    for (auto& other : iS.bays)
      if (other.enclosure == b.enclosure && other.slot == b.slot)
        throw ScenarioError("slot " + w[2] + " of " + w[1] + " is given twice");
    if (w[3] != "blank") {
      b.device = resourceIndex(w[3]);
      if (iS.resources[*b.device].major != kPhysicalDisk)
        throw ScenarioError(w[3] + " is not a disk");
      for (auto& other : iS.bays)
        if (other.device == b.device) throw ScenarioError(w[3] + " sits in two slots");
    }
    enc.ses.bays[b.slot - 1].contents = b.device ? 2 : 1;
    iS.bays.push_back(b);
  }

  static void setInt(const std::string& v, int& field) {
    field = int(integerIn(v, -2147483648LL, 2147483647, "value"));
  }
  static void setCount(const std::string& v, std::uint32_t& field) {
    field = std::uint32_t(integerIn(v, 0, 4294967295LL, "count"));
  }
  static void setFlag(const std::string& v, bool& field) {
    field = integerIn(v, 0, 1, "flag") != 0;
  }
  static void setText(const std::string& v, std::string& field) {
    if (v.size() > LL_MAX_TEXT) throw ScenarioError("a text is longer than 65536 bytes");
    field = v;
  }

  void ses(const std::vector<std::string>& w) {
    if (w.size() < 3) throw ScenarioError("ses <enclosure> ...");
    SesBlock& s = enclosure(w[1]).ses;
    std::string part = w[2];
    if (part.find('=') != std::string::npos) return sesBlock(s, w, 2);
    if (w.size() < 4) throw ScenarioError("ses " + part + " needs an element number");
    struct Kind {
      const char* name;
      int size;
    } kinds[] = {
        {"bypass", LL_SES_BYPASSES},  {"psu", LL_SES_POWER_SUPPLIES},     {"fan", LL_SES_FANS},
        {"display", LL_SES_DISPLAYS}, {"controller", LL_SES_CONTROLLERS}, {"bay", LL_SES_SLOTS}};
    for (auto& k : kinds) {
      if (part != k.name) continue;
      int n = int(integerIn(w[3], 1, k.size, "element")) - 1;
      if (part == "bay") return sesBay(s.bays[n], w);
      SesElement* e = part == "bypass"    ? &s.bypasses[n]
                      : part == "psu"     ? &s.powerSupplies[n]
                      : part == "fan"     ? &s.fans[n]
                      : part == "display" ? &s.displays[n]
                                          : &s.controllers[n];
      for (auto& [key, v] : options(w, 4,
                                    {"slot", "mode", "state", "speed", "enumA", "failed",
                                     "installed", "vpd", "message"})) {
        if (key == "slot") setInt(v, e->slot);
        if (key == "mode") setInt(v, e->mode);
        if (key == "state") setInt(v, e->state);
        if (key == "speed") setInt(v, e->speed);
        if (key == "enumA") setInt(v, e->enumA);
        if (key == "failed") setFlag(v, e->failed);
        if (key == "installed") setFlag(v, e->installed);
        if (key == "vpd") setText(v, e->vpd);
        if (key == "message") setText(v, e->message);
      }
      return;
    }
    throw ScenarioError("unknown enclosure part \"" + part + "\"");
  }

  static void sesBay(SesBay& b, const std::vector<std::string>& w) {
    for (auto& [key, v] : options(w, 4,
                                  {"contents", "swap", "fault", "remove", "identify",
                                   "predictFailure", "cableTypeA", "cableTypeB"})) {
      if (key == "contents") setInt(v, b.contents);
      if (key == "swap") setInt(v, b.swap);
      if (key == "fault") setFlag(v, b.fault);
      if (key == "remove") setFlag(v, b.remove);
      if (key == "identify") setFlag(v, b.identify);
      if (key == "predictFailure") setFlag(v, b.predictFailure);
      if (key == "cableTypeA") setInt(v, b.cableTypeA);
      if (key == "cableTypeB") setInt(v, b.cableTypeB);
    }
  }

  static void sesBlock(SesBlock& s, const std::vector<std::string>& w, std::size_t from) {
    auto o = options(w, from,
                     {"sesInfoVersion",
                      "fanCount",
                      "powerSupplyCount",
                      "redundantPowerSupplyCount",
                      "slotCount",
                      "controllerCount",
                      "displayCount",
                      "bypassCount",
                      "vpd",
                      "uid",
                      "product1",
                      "product2",
                      "product3",
                      "product4",
                      "revisionKind",
                      "revision",
                      "realState",
                      "tempStatus",
                      "temperature",
                      "tempHighFail",
                      "tempHighWarn",
                      "tempLowFail",
                      "tempLowWarn"});
    for (auto& [key, v] : o) {
      if (key == "sesInfoVersion") setCount(v, s.sesInfoVersion);
      if (key == "fanCount") setCount(v, s.fanCount);
      if (key == "powerSupplyCount") setCount(v, s.powerSupplyCount);
      if (key == "redundantPowerSupplyCount") setCount(v, s.redundantPowerSupplyCount);
      if (key == "slotCount") setCount(v, s.slotCount);
      if (key == "controllerCount") setCount(v, s.controllerCount);
      if (key == "displayCount") setCount(v, s.displayCount);
      if (key == "bypassCount") setCount(v, s.bypassCount);
      if (key == "vpd") setText(v, s.vpd);
      if (key == "uid") {
        s.uid = bytesOf(v);
        if (s.uid.size() > LL_MAX_UID) throw ScenarioError("uid is longer than 8 bytes");
      }
      if (key == "product1") setText(v, s.product[0]);
      if (key == "product2") setText(v, s.product[1]);
      if (key == "product3") setText(v, s.product[2]);
      if (key == "product4") setText(v, s.product[3]);
      if (key == "revisionKind") setInt(v, s.revisionKind);
      if (key == "revision") setText(v, s.revision);
      if (key == "realState") setInt(v, s.realState);
      if (key == "tempStatus") setInt(v, s.tempStatus);
      if (key == "temperature") setInt(v, s.temperature);
      if (key == "tempHighFail") setInt(v, s.tempHighFail);
      if (key == "tempHighWarn") setInt(v, s.tempHighWarn);
      if (key == "tempLowFail") setInt(v, s.tempLowFail);
      if (key == "tempLowWarn") setInt(v, s.tempLowWarn);
    }
  }

  void attr(const std::vector<std::string>& w) {
    if (w.size() != 5)
      throw ScenarioError("attr <resource>[@<host>] <attribute> <type> <value> (quote blanks)");
    auto [name, hostRef] = splitAt(w[1], '@');
    Resource& r = iS.resources[resourceIndex(name)];
    auto code = attributeCode(w[2]);
    if (!code) throw ScenarioError("unknown attribute \"" + w[2] + "\"");
    Value v = parseValue(w[3], w[4]);
    if (w[1].find('@') == std::string::npos) {
      r.base[*code].push_back(std::move(v));
    } else {
      if (hostRef.empty()) throw ScenarioError("no host after @");
      r.perHost[hostRef][*code].push_back(std::move(v));
      r.hostSpecific.insert(*code);
    }
  }

  void fault(const std::vector<std::string>& w) {
    if (w.size() < 3) throw ScenarioError("fault <host> <kind> ...");
    auto it = std::find_if(iS.hosts.begin(), iS.hosts.end(),
                           [&](const Host& h) { return h.address == w[1] || h.name == w[1]; });
    if (it == iS.hosts.end()) throw ScenarioError("no host \"" + w[1] + "\"");
    Fault f;
    std::vector<std::string> rest(w.begin() + 3, w.end());
    if (!rest.empty() && rest.back().rfind("proc=", 0) == 0) {
      f.procedure = int(integerIn(rest.back().substr(5), 1, 19, "procedure"));
      rest.pop_back();
    }
    const std::string& kind = w[2];
    if (kind == "refuse" || kind == "drop" || kind == "malformed" || kind == "hang") {
      if (!rest.empty()) throw ScenarioError("fault " + kind + " takes only proc=");
      f.kind = kind == "refuse" ? FaultKind::refuse
               : kind == "drop" ? FaultKind::drop
               : kind == "hang" ? FaultKind::hang
                                : FaultKind::malformed;
      if (f.kind == FaultKind::refuse && f.procedure)
        throw ScenarioError("a refused host refuses every procedure");
    } else if (kind == "delay") {
      if (rest.size() != 1) throw ScenarioError("fault delay <milliseconds>");
      f.kind = FaultKind::delay;
      f.delayMs = std::uint32_t(integerIn(rest[0], 0, 3600000, "delay"));
    } else if (kind == "status") {
      if (rest.empty() || rest.size() > 2) throw ScenarioError("fault status <code> [text]");
      f.kind = FaultKind::status;
      f.status = int(integerIn(rest[0], -2147483648LL, 2147483647, "status"));
      if (f.status == 0) throw ScenarioError("status 0 is success, not a fault");
      f.text = rest.size() == 2 ? rest[1] : "simulated failure";
      setText(f.text, f.text);
    } else {
      throw ScenarioError("unknown fault \"" + kind + "\"");
    }
    it->faults.push_back(std::move(f));
  }

  Scenario& iS;
  std::map<std::string, std::size_t> iByName;
  std::map<std::tuple<int, int, int, std::string>, std::size_t> iByKey;
  std::set<std::pair<std::size_t, std::uint32_t>> iUsedPorts;
  std::vector<std::pair<std::size_t, std::string>> iLogicalAdapters;
  std::vector<std::pair<std::size_t, std::string>> iResourceHosts;
  std::set<std::string> iExplicitVersion;
};

}  // namespace

std::string attributeName(int code) {
  return code >= 0 && code < 64 ? kRdeNames[code] : std::string();
}

std::optional<int> attributeCode(const std::string& nameOrNumber) {
  for (int i = 0; i < 64; ++i)
    if (nameOrNumber == kRdeNames[i]) return i;
  auto v = toInteger(nameOrNumber);
  if (v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max())
    return int(*v);
  return std::nullopt;
}

Value parseValue(const std::string& typeText, const std::string& text) {
  Value v;
  auto named = typeNames().find(typeText);
  if (named != typeNames().end()) {
    v.type = named->second;
  } else {
    v.type = int(integerIn(typeText, 0, LL_VALUE_TYPE_LAST, "value type"));
  }
  auto arm = armOf(v.type);
  if (!arm)
    throw ScenarioError("value type " + std::to_string(v.type) + " cannot be given in a scenario");
  switch (*arm) {
    case Arm::unsignedInt:
      v.number = integerIn(text, 0, 4294967295LL, "value");
      break;
    case Arm::signedInt:
      v.number = integerIn(text, -2147483648LL, 2147483647LL, "value");
      break;
    case Arm::flag:
      v.number = integerIn(text, 0, 1, "flag");
      break;
    case Arm::text:
    case Arm::bytes:
      v.text = *arm == Arm::bytes ? bytesOf(text) : text;
      if (v.text.size() > byteLimit(v.type))
        throw ScenarioError("value of type " + std::to_string(v.type) + " is longer than " +
                            std::to_string(byteLimit(v.type)) + " bytes");
      if (*arm == Arm::text && v.text.find('\0') != std::string::npos)
        throw ScenarioError("a text holds a zero byte");
      break;
    case Arm::pairU:
    case Arm::pairS: {
      auto parts = splitList(text, ',');
      if (parts.size() != 2) throw ScenarioError("a pair is written first,second");
      std::int64_t lo = *arm == Arm::pairU ? 0 : -2147483648LL;
      std::int64_t hi = *arm == Arm::pairU ? 4294967295LL : 2147483647LL;
      v.number = integerIn(parts[0], lo, hi, "value");
      v.second = integerIn(parts[1], lo, hi, "value");
      break;
    }
    case Arm::resType: {
      auto parts = splitList(text, ',');
      if (parts.size() != 3) throw ScenarioError("a resource type is written tech,major,minor");
      v.number = integerIn(parts[0], -2147483648LL, 2147483647LL, "tech");
      v.second = integerIn(parts[1], -2147483648LL, 2147483647LL, "major");
      v.third = integerIn(parts[2], -2147483648LL, 2147483647LL, "minor");
      break;
    }
    case Arm::real: {
      std::size_t used = 0;
      try {
        v.real = std::stod(text, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != text.size() || !std::isfinite(v.real))
        throw ScenarioError("\"" + text + "\" is not a finite number");
      if (v.type == 34 && std::fabs(v.real) > std::numeric_limits<float>::max())
        throw ScenarioError("\"" + text + "\" does not fit a float");
      break;
    }
  }
  return v;
}

Scenario Scenario::parse(const std::string& text, const std::string& origin) {
  Scenario s;
  Parser parser(s);
  std::istringstream in(text);
  std::string line;
  int number = 0;
  try {
    while (std::getline(in, line)) {
      ++number;
      auto words = tokenize(line);
      if (!words.empty()) parser.line(std::move(words));
    }
    number = 0;
    parser.finish();
  } catch (const ScenarioError& e) {
    std::string where = number ? origin + ":" + std::to_string(number) : origin;
    throw ScenarioError(where + ": " + e.what());
  }
  if (s.hosts.empty()) throw ScenarioError(origin + ": no host");
  return s;
}

Scenario Scenario::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), path);
}

const Host* Scenario::hostByAddress(const std::string& address) const {
  for (auto& h : hosts)
    if (h.address == address) return &h;
  return nullptr;
}

void Scenario::moveHost(const std::string& from, const std::string& to) {
  auto host =
      std::find_if(hosts.begin(), hosts.end(), [&](const Host& h) { return h.address == from; });
  if (host == hosts.end()) throw ScenarioError("no host at " + from);
  in_addr a;
  if (inet_pton(AF_INET, to.c_str(), &a) != 1)
    throw ScenarioError("\"" + to + "\" is not an IPv4 address");
  for (const Host& other : hosts)
    if (&other != &*host && (other.address == to || other.name == to))
      throw ScenarioError("host " + to + " is given twice");
  host->address = to;
  Resource& own = resources[host->resource];
  own.name = to;
  own.rid = to;
  if (host->name != from) return;  // named otherwise: the name stays, only the address moves
  host->name = to;
  for (Resource& r : resources) {
    if (r.host == from) r.host = to;
    auto values = r.perHost.extract(from);
    if (!values.empty()) {
      values.key() = to;
      r.perHost.insert(std::move(values));
    }
  }
}

const Host* Scenario::hostByName(const std::string& name) const {
  for (auto& h : hosts)
    if (h.name == name) return &h;
  return nullptr;
}

std::optional<std::size_t> Scenario::resourceByName(const std::string& name) const {
  for (std::size_t i = 0; i < resources.size(); ++i)
    if (resources[i].name == name) return i;
  return std::nullopt;
}

std::optional<std::size_t> Scenario::resourceByWire(const ll_resource_id& id) const {
  std::string rid(id.rid.ll_rid_val ? id.rid.ll_rid_val : "", id.rid.ll_rid_len);
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const Resource& r = resources[i];
    if (r.tech == id.type.TechCode && r.major == id.type.MajorType &&
        r.minor == id.type.MinorType && r.rid == rid)
      return i;
  }
  return std::nullopt;
}

const Fault* Scenario::faultFor(const Host& host, int procedure) const {
  for (auto& f : host.faults)
    if (f.procedure == 0 || f.procedure == procedure) return &f;
  return nullptr;
}

std::string generateScenario(int hosts, int adapters, int disks, bool inEnclosures) {
  std::ostringstream o;
  o << "# " << hosts << " hosts, " << adapters << " adapters, " << disks << " disks\n";
  for (int h = 0; h < hosts; ++h)
    o << "host 127.0." << (2 + h) / 256 << "." << (2 + h) % 256 << "\n";
  auto hostOf = [&](int a) {
    int h = a % hosts;
    return "127.0." + std::to_string((2 + h) / 256) + "." + std::to_string((2 + h) % 256);
  };
  // An adapter's identifier is its name and ".0": its second resource (".1") is then no other
  // adapter's, as "a1" would be the second resource of "a0".
  for (int a = 0; a < adapters; ++a) {
    o << "adapter a" << a << " host=" << hostOf(a) << " rid=a" << a << ".0\n";
    o << "attr a" << a << " RDE_VPD vpd \"SKERRY-RA4 SN" << 100000 + a << "\"\n";
  }
  // Adapters 2k and 2k+1 sit on neighbouring hosts and share loop k; a lone last adapter has a
  // loop of its own.
  int loops = (adapters + 1) / 2;
  int d = 0, enclosure = 0;
  for (int l = 0; l < loops; ++l) {
    int first = 2 * l, second = 2 * l + 1 < adapters ? 2 * l + 1 : -1;
    int count = disks / loops + (l < disks % loops ? 1 : 0);
    std::string prev = "a" + std::to_string(first) + ".1";
    int half = second < 0 ? count : count / 2;
    // In enclosures the second adapter's cable meets the loop between two enclosures, as an
    // external cable does: no backplane is cut.
    if (inEnclosures) half -= half % kEnclosureDisks;
    int slot = kEnclosureDisks;
    for (int i = 0; i < count; ++i, ++d) {
      std::string name = "d" + std::to_string(d);
      if (inEnclosures && (slot == kEnclosureDisks || (i == half && second >= 0))) {
        const std::string e = "e" + std::to_string(enclosure);
        o << "enclosure " << e << " slots=" << kEnclosureSlots << "\n";
        o << "ses " << e << " vpd=\"VEXIL-D16 SN" << 300000 + enclosure << "\" uid=0x" << std::hex
          << 0x5005076300000000ull + unsigned(enclosure) << std::dec
          << " product1=VEXIL-D16 product2=0001 product3=ESM product4=A revision=0042\n";
        for (int b = kEnclosureDisks + 1; b <= kEnclosureSlots; ++b)
          o << "bay " << e << " " << b << " blank\n";
        ++enclosure;
        slot = 0;
      }
      o << "disk " << name << "\n";
      if (inEnclosures) o << "bay e" << enclosure - 1 << " " << ++slot << " " << name << "\n";
      o << "attr " << name << " RDE_VPD vpd \"FJELL-D9100 SN" << 200000 + d << "\"\n";
      o << "attr " << name << " RDE_SizeInMB uint 9100\n";
      o << "attr " << name << " RDE_SerialNumber text " << 200000 + d << "\n";
      if (i == half && second >= 0) {
        o << "cable " << prev << " a" << second << ".1\n";
        prev = "a" + std::to_string(second) + ".2";
      }
      o << "cable " << prev << " " << name << ".1\n";
      prev = name + ".2";
    }
    if (second >= 0 && half >= count) {
      o << "cable " << prev << " a" << second << ".1\n";
      prev = "a" + std::to_string(second) + ".2";
    }
    o << "cable " << prev << " a" << first << ".2\n";
  }
  return o.str();
}

}  // namespace kovra::agentsim
