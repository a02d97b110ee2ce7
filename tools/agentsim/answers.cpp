#include "tools/agentsim/answers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>

#include "core/resid.h"

namespace kovra::agentsim {

using kovra::llwire::Decoded;
using kovra::llwire::encode;

// Storage that a reply record points into while it is encoded.
class Reply {
 public:
  template <class T>
  T* alloc(std::size_t n) {
    if (n == 0) return nullptr;
    std::size_t words = (sizeof(T) * n + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    iBlocks.emplace_back(new std::max_align_t[words]);
    std::memset(static_cast<void*>(iBlocks.back().get()), 0, words * sizeof(std::max_align_t));
    return reinterpret_cast<T*>(iBlocks.back().get());
  }
  char* text(const std::string& s) {
    char* p = alloc<char>(s.size() + 1);
    std::memcpy(p, s.data(), s.size());
    return p;
  }
  static ll_resource_id id(const Resource& r) {
    ll_resource_id w;
    w.type.TechCode = r.tech;
    w.type.MajorType = r.major;
    w.type.MinorType = r.minor;
    w.rid.ll_rid_len = u_int(r.rid.size());
    w.rid.ll_rid_val = const_cast<char*>(r.rid.data());
    return w;
  }
  ll_ses_info ses(const SesBlock& b);
  ll_attr_value value(const Value& v, const Resource& r);

 private:
  std::deque<std::unique_ptr<std::max_align_t[]>> iBlocks;
};

namespace {

// Attribute codes the agent fills in beside those of the scenario's own.
constexpr int kRdeDbState = 7;
constexpr int kRdeDiskUse = 26;
constexpr int kRdePrimaryAdapter = 28;
constexpr int kRdeStdDiagnostic = 32;

template <class T>
T zeroed() {
  T t;
  std::memset(static_cast<void*>(&t), 0, sizeof(T));
  return t;
}

std::vector<char> failure(int status, const std::string& text) {
  ll_setattr_res r = zeroed<ll_setattr_res>();  // every reply fails the same way
  r.status = status;
  r.ll_setattr_res_u.errorText = const_cast<char*>(text.c_str());
  return encode(xdr_ll_setattr_res, r);
}

std::string rid(const ll_resource_id& id) {
  return std::string(id.rid.ll_rid_val ? id.rid.ll_rid_val : "", id.rid.ll_rid_len);
}

// The 8-byte unique id of the loop whose lowest resource index is given; a bus resource is
// named by it too.
std::string loopUid(std::size_t lowest) {
  std::string uid = "LOOP";
  for (int shift = 24; shift >= 0; shift -= 8) uid.push_back(char((lowest >> shift) & 0xff));
  return uid;
}

std::vector<std::string> versionParts(const std::string& v) {
  std::vector<std::string> out(3, "0");
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t dot = v.find('.', at);
    out[i] = v.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
  return out;
}

Value number(int type, std::int64_t n) {
  Value v;
  v.type = type;
  v.number = n;
  return v;
}

Value textValue(int type, const std::string& s) {
  Value v;
  v.type = type;
  v.text = s;
  return v;
}

// Back from the wire, for attribute writes; only what a scenario can hold.
std::optional<Value> fromWire(const ll_attr_value& w) {
  Value v;
  v.type = w.type;
  const auto& u = w.ll_attr_value_u;
  switch (w.type) {
    case 0:
      v.text = u.text ? u.text : "";
      return v;
    case 1:
      v.number = u.uintValue;
      return v;
    case 2:
      v.number = u.intValue;
      return v;
    case 3:
      v.number = u.flag ? 1 : 0;
      return v;
    case 7:
      v.text = u.hostLabel ? u.hostLabel : "";
      return v;
    case 11:
      v.text = u.textB ? u.textB : "";
      return v;
    case 12:
      v.text = u.pvid ? u.pvid : "";
      return v;
    case 24:
      v.text = u.longText ? u.longText : "";
      return v;
    default:
      return std::nullopt;
  }
}

}  // namespace

ll_ses_info Reply::ses(const SesBlock& b) {
  ll_ses_info s = zeroed<ll_ses_info>();
  s.sesInfoVersion = b.sesInfoVersion;
  s.fanCount = b.fanCount;
  s.powerSupplyCount = b.powerSupplyCount;
  s.redundantPowerSupplyCount = b.redundantPowerSupplyCount;
  s.slotCount = b.slotCount;
  s.controllerCount = b.controllerCount;
  s.displayCount = b.displayCount;
  s.bypassCount = b.bypassCount;
  s.vpd = text(b.vpd);
  s.uid.ll_ses_uid_len = u_int(b.uid.size());
  s.uid.ll_ses_uid_val = b.uid.empty() ? nullptr : text(b.uid);
  s.productId = {text(b.product[0]), text(b.product[1]), text(b.product[2]), text(b.product[3])};
  s.revision = {b.revisionKind, text(b.revision)};
  s.realState = b.realState;
  s.text1 = text("");
  s.tempStatus = b.tempStatus;
  s.text2 = text("");
  s.temperature = b.temperature;
  s.tempHighFail = b.tempHighFail;
  s.tempHighWarn = b.tempHighWarn;
  s.tempLowFail = b.tempLowFail;
  s.tempLowWarn = b.tempLowWarn;
  for (int i = 0; i < LL_SES_BYPASSES; ++i) {
    const SesElement& e = b.bypasses[i];
    s.bypasses[i] = {e.slot,   e.mode,      e.state,      0,          0, e.enumA,
                     e.failed, e.installed, {0, nullptr}, text(e.vpd)};
  }
  for (int i = 0; i < LL_SES_POWER_SUPPLIES; ++i) {
    const SesElement& e = b.powerSupplies[i];
    s.powerSupplies[i] = {e.enumA, e.failed, e.installed, {0, nullptr}, text(e.vpd)};
  }
  s.group3[0] = {0, FALSE, FALSE};
  for (int i = 0; i < LL_SES_FANS; ++i) {
    const SesElement& e = b.fans[i];
    s.fans[i] = {e.speed, e.failed, e.installed, {0, nullptr}, text(e.vpd)};
  }
  for (int i = 0; i < LL_SES_SLOTS; ++i) {
    const SesBay& e = b.bays[i];
    s.slots[i] = {e.contents, e.swap,           e.fault,      e.remove,
                  e.identify, e.predictFailure, e.cableTypeA, e.cableTypeB};
  }
  for (int i = 0; i < LL_SES_DISPLAYS; ++i) {
    const SesElement& e = b.displays[i];
    s.displays[i] = {text(e.message), 0, e.enumA, e.failed, e.installed, {0, nullptr}, text(e.vpd)};
  }
  for (int i = 0; i < LL_SES_CONTROLLERS; ++i) {
    const SesElement& e = b.controllers[i];
    s.controllers[i] = {e.enumA, e.failed, e.installed, {0, nullptr}, text(e.vpd)};
  }
  return s;
}

ll_attr_value Reply::value(const Value& v, const Resource& r) {
  ll_attr_value w = zeroed<ll_attr_value>();
  w.type = v.type;
  auto& u = w.ll_attr_value_u;
  auto bytes = [&](u_int& len, char*& val) {
    len = u_int(v.text.size());
    val = v.text.empty() ? nullptr : text(v.text);
  };
  switch (v.type) {
    case 0:
      u.text = text(v.text);
      break;
    case 7:
      u.hostLabel = text(v.text);
      break;
    case 11:
      u.textB = text(v.text);
      break;
    case 12:
      u.pvid = text(v.text);
      break;
    case 24:
      u.longText = text(v.text);
      break;
    case 9:
      bytes(u.vpd.ll_bytes_len, u.vpd.ll_bytes_val);
      break;
    case 10:
      bytes(u.uid.ll_uid_len, u.uid.ll_uid_val);
      break;
    case 26:
      bytes(u.rid.ll_rid_len, u.rid.ll_rid_val);
      break;
    case 36:
      bytes(u.bytes.bytes_len, u.bytes.bytes_val);
      break;
    case 1:
    case 15:
    case 18:
    case 20:
    case 38:
      u.uintValue = u_int(v.number);  // every unsigned arm shares the union's first word
      break;
    case 3:
      u.flag = v.number ? TRUE : FALSE;
      break;
    case 22:
      u.uintPair = {u_int(v.number), u_int(v.second)};
      break;
    case 23:
      u.intPair = {int(v.number), int(v.second)};
      break;
    case 6:
      u.resourceType = {int(v.number), int(v.second), int(v.third)};
      break;
    case 34:
      u.floatValue = float(v.real);
      break;
    case 35:
      u.doubleValue = v.real;
      break;
    case 39:
      u.sesInfo = ses(r.ses);
      break;
    default:
      u.intValue = int(v.number);
      break;  // the signed and enumeration arms
  }
  return w;
}

std::size_t Answers::WireKeyHash::operator()(const WireKey& key) const {
  std::size_t h = std::hash<std::string>()(std::get<3>(key));
  for (int part : {std::get<0>(key), std::get<1>(key), std::get<2>(key)})
    h = h * 1000003u ^ std::size_t(unsigned(part));
  return h;
}

Answers::Answers(Scenario scenario) : iScenario(std::move(scenario)) {
  const auto& res = iScenario.resources;
  for (std::size_t i = 0; i < res.size(); ++i)
    iByWire[{res[i].tech, res[i].major, res[i].minor, res[i].rid}] = i;
  for (std::size_t i = 0; i < res.size(); ++i) {
    if (res[i].major != kAdapter) continue;
    ResourceId id;
    id.Rid = res[i].rid;
    const std::tuple<int, int, int, std::string> key{res[i].tech, res[i].major, res[i].minor,
                                                     id.successor().Rid};
    if (!iByWire.count(key)) iCompanions[key] = i;
  }
  iLinks.resize(res.size());
  for (std::size_t c = 0; c < iScenario.cables.size(); ++c) {
    const Cable& k = iScenario.cables[c];
    iLinks[k.end1].push_back({k.end2, 3, 0, c});
    if (k.end1 != k.end2) iLinks[k.end2].push_back({k.end1, 3, 0, c});
  }
  for (const Bay& b : iScenario.bays)
    if (b.device) {
      iLinks[*b.device].push_back({b.enclosure, 9, std::uint32_t(b.slot), 0});
      iLinks[b.enclosure].push_back({*b.device, 9, std::uint32_t(b.slot), 0});
    }
  for (const Member& m : iScenario.members) {
    iLinks[m.disk].push_back({m.logical, 6, m.position, 0});
    iLinks[m.logical].push_back({m.disk, 6, m.position, 0});
  }
  for (auto& [ld, adapter] : iScenario.logicalOwners) {
    iLinks[ld].push_back({adapter, -1, 0, 0});
    iLinks[adapter].push_back({ld, -1, 0, 0});
  }

  iLoopOf.assign(res.size(), std::nullopt);
  const std::vector<bool> everything(res.size(), true);
  for (std::size_t i = 0; i < res.size(); ++i) {
    if (res[i].major != kAdapter || iLoopOf[i]) continue;
    std::vector<std::size_t> members = network(i, everything);
    if (members.size() < 2) continue;  // an adapter without cables to others is on no loop
    std::sort(members.begin(), members.end());
    for (std::size_t m : members) iLoopOf[m] = iLoops.size();
    iLoops.push_back({loopUid(members.front()), std::move(members)});
  }

  for (const Host& h : iScenario.hosts) {
    std::vector<bool> seen(res.size(), false);
    std::vector<std::size_t> queue;
    for (std::size_t i = 0; i < res.size(); ++i)
      if (res[i].host == h.name) {
        seen[i] = true;
        queue.push_back(i);
      }
    while (!queue.empty()) {
      std::size_t r = queue.back();
      queue.pop_back();
      if (res[r].major == kHostResource) continue;
      for (const Link& l : iLinks[r])
        if (!seen[l.other]) {
          seen[l.other] = true;
          queue.push_back(l.other);
        }
    }
    iVisible[h.name] = std::move(seen);
  }

  iHostSpecific = {kRdeName, kRdeLocal, 7, kRdeRealState, 17, 18, 19, 26, 28};
  for (int c = 0; c < 64; ++c) iKnownCodes.insert(c);
  for (const Resource& r : res) {
    iHostSpecific.insert(r.hostSpecific.begin(), r.hostSpecific.end());
    for (auto& [code, v] : r.base) iKnownCodes.insert(code);
    for (auto& [host, values] : r.perHost)
      for (auto& [code, v] : values) iKnownCodes.insert(code);
  }
}

const std::vector<bool>& Answers::visible(const Host& host) const { return iVisible.at(host.name); }

bool Answers::isHostSpecific(int code) const { return iHostSpecific.count(code) > 0; }

std::map<std::pair<std::size_t, int>, std::vector<Value>> Answers::writes() const {
  std::lock_guard<std::mutex> lock(iWritesLock);
  return iWrites;
}

void Answers::setWrites(std::map<std::pair<std::size_t, int>, std::vector<Value>> writes) {
  std::lock_guard<std::mutex> lock(iWritesLock);
  iWrites = std::move(writes);
  iAnyWrites = !iWrites.empty();
  forgetReplies();
}

std::vector<Value> Answers::defaults(std::size_t resource, const Host& host, int code) const {
  const Resource& r = iScenario.resources[resource];
  switch (code) {
    case kRdeName:
      return {textValue(0, r.major == kHostResource ? r.host : r.name)};
    case kRdeRealState:
      if (r.major == kHostResource) return {};
      return {number(4, r.major == kEnclosure ? r.ses.realState : 3)};
    case kRdeLocal:
      if (r.major != kAdapter) return {};
      return {number(3, r.host == host.name ? 1 : 0)};
    case kRdeHostLabel:
      if (r.major != kAdapter) return {};
      return {textValue(7, r.host)};
    case kRdeTopVersion:
    case kRdeLogVersion:
    case kRdeErrVersion:
      if (r.major != kAdapter) return {};
      return {number(1, 0)};
    case kRdeAgentMajorVer:
    case kRdeAgentMinorVer:
    case kRdeAgentVerCheck: {
      if (r.major != kHostResource) return {};
      const Host* owner = iScenario.hostByName(r.host);
      auto parts = versionParts(owner ? owner->version : iScenario.agentVersion);
      return {number(1, std::stoll(parts[code - kRdeAgentMajorVer]))};
    }
    case kRdeAgentVersion:
      if (r.major != kHostResource) return {};
      return {textValue(0, iScenario.hostByName(r.host)->version)};
    case kRdeSesFullInfo:
      if (r.major != kEnclosure) return {};
      return {number(39, 0)};
    case kRdeDbState:
      // Every host that sees a disk or an adapter has it in its device database.
      if (r.major != kPhysicalDisk && r.major != kAdapter) return {};
      return {number(5, 1)};
    case kRdeDiskUse: {
      if (r.major != kPhysicalDisk) return {};
      const bool member = std::any_of(iScenario.members.begin(), iScenario.members.end(),
                                      [resource](const Member& m) { return m.disk == resource; });
      return {number(14, member ? 1 : 0)};
    }
    case kRdePrimaryAdapter:
      // The host's own adapter on the disk's loop.
      if (r.major != kPhysicalDisk || !iLoopOf[resource]) return {};
      for (std::size_t m : iLoops[*iLoopOf[resource]].members) {
        const Resource& a = iScenario.resources[m];
        if (a.major == kAdapter && a.host == host.name) return {textValue(0, a.name)};
      }
      return {};
    case kRdeStdDiagnostic:
      // Run when asked: a device in its real state 3 (good) passes.
      if (r.major != kPhysicalDisk && r.major != kAdapter) return {};
      return {textValue(0, "0x0")};
    default:
      return {};
  }
}

std::vector<Value> Answers::values(std::size_t resource, const Host& host, int code) const {
  // Most scenarios are never written to: their answers take no lock per attribute.
  if (iAnyWrites.load()) {
    std::lock_guard<std::mutex> lock(iWritesLock);
    auto w = iWrites.find({resource, code});
    if (w != iWrites.end()) return w->second;
  }
  const Resource& r = iScenario.resources[resource];
  auto h = r.perHost.find(host.name);
  if (h != r.perHost.end()) {
    auto v = h->second.find(code);
    if (v != h->second.end()) return v->second;
  }
  auto b = r.base.find(code);
  if (b != r.base.end()) return b->second;
  return defaults(resource, host, code);
}

std::vector<int> Answers::codes(std::size_t resource, const Host& host) const {
  std::set<int> all;
  const Resource& r = iScenario.resources[resource];
  for (auto& [code, v] : r.base) all.insert(code);
  auto h = r.perHost.find(host.name);
  if (h != r.perHost.end())
    for (auto& [code, v] : h->second) all.insert(code);
  // The diagnostic result is no stored value: it is given only when asked for.
  for (int code : std::initializer_list<int>{
           kRdeName, kRdeRealState, kRdeLocal, kRdeHostLabel, kRdeTopVersion, kRdeLogVersion,
           kRdeErrVersion, kRdeAgentMajorVer, kRdeAgentMinorVer, kRdeAgentVerCheck,
           kRdeAgentVersion, kRdeSesFullInfo, kRdeDbState, kRdeDiskUse, kRdePrimaryAdapter})
    if (!defaults(resource, host, code).empty()) all.insert(code);
  {
    std::lock_guard<std::mutex> lock(iWritesLock);
    for (auto& [key, v] : iWrites)
      if (key.first == resource) all.insert(key.second);
  }
  return std::vector<int>(all.begin(), all.end());
}

std::optional<std::size_t> Answers::loopByRid(const std::string& rid) const {
  for (std::size_t i = 0; i < iLoops.size(); ++i)
    if (iLoops[i].rid == rid) return i;
  return std::nullopt;
}

bool Answers::matches(const Resource& r, const ll_resource_type& t) const {
  return (t.TechCode == 0 || t.TechCode == r.tech) && t.MajorType == r.major &&
         (t.MinorType == 0 || t.MinorType == r.minor);
}

// The resources reached from start over cables, start first.
std::vector<std::size_t> Answers::network(std::size_t start, const std::vector<bool>& seen) const {
  std::vector<std::size_t> order{start};
  std::vector<bool> in(iScenario.resources.size(), false);
  in[start] = true;
  for (std::size_t i = 0; i < order.size(); ++i)
    for (const Link& l : iLinks[order[i]])
      if (l.kind == 3 && !in[l.other] && seen[l.other]) {
        in[l.other] = true;
        order.push_back(l.other);
      }
  return order;
}

namespace {

// Records grouped by the resource they lead to, in the order the resources first appear.
struct Entries {
  std::vector<std::size_t> order;
  std::map<std::size_t, std::vector<ll_conn_detail>> records;
  void touch(std::size_t r) {
    if (records.emplace(r, std::vector<ll_conn_detail>()).second) order.push_back(r);
  }
  void add(std::size_t r, const ll_conn_detail& d) {
    touch(r);
    records[r].push_back(d);
  }
};

}  // namespace

namespace {

// Procedures whose reply depends on the scenario and the writes alone.
bool onlyReads(int proc) { return proc == 3 || (proc >= 11 && proc <= 17) || proc == 19; }

// Past this many bytes of replies a lock's share keeps no more.
constexpr std::size_t kKeptBytesPerShard = 32u << 20;

}  // namespace

void Answers::forgetReplies() {
  for (Kept& k : iKept) {
    std::lock_guard<std::mutex> lock(k.lock);
    k.replies.clear();
    k.bytes = 0;
    ++k.generation;
  }
}

bool Answers::answer(const Host& host, int proc, const char* args, std::size_t size,
                     std::vector<char>& out) {
  if (!onlyReads(proc)) return compute(host, proc, args, size, out);
  std::string key;
  key.reserve(host.name.size() + 2 + size);
  key.append(host.name);
  key.push_back('\0');
  key.push_back(char(proc));
  key.append(args, size);
  Kept& kept = iKept[std::hash<std::string>()(key) % kKeptShards];
  std::uint64_t generation;
  {
    std::lock_guard<std::mutex> lock(kept.lock);
    auto found = kept.replies.find(key);
    if (found != kept.replies.end()) {
      out.assign(found->second->begin(), found->second->end());
      return true;
    }
    generation = kept.generation;
  }
  if (!compute(host, proc, args, size, out)) return false;
  std::lock_guard<std::mutex> lock(kept.lock);
  if (kept.generation == generation && kept.bytes + out.size() <= kKeptBytesPerShard &&
      kept.replies.emplace(std::move(key), std::make_shared<const std::vector<char>>(out)).second)
    kept.bytes += out.size();
  return true;
}

bool Answers::compute(const Host& host, int proc, const char* args, std::size_t size,
                      std::vector<char>& out) {
  const auto& res = iScenario.resources;
  const std::vector<bool>& seen = visible(host);
  Reply reply;
  auto lookup = [&](const ll_resource_id& id) -> std::optional<std::size_t> {
    auto it = iByWire.find({id.type.TechCode, id.type.MajorType, id.type.MinorType, rid(id)});
    if (it == iByWire.end() || !seen[it->second]) return std::nullopt;
    return it->second;
  };
  // Entries of a list: a resource index, or res.size() + i for loop i (a bus resource).
  auto isLoop = [&](std::size_t e) { return e >= res.size(); };
  auto loopVisible = [&](std::size_t loop) {
    for (std::size_t m : iLoops[loop].members)
      if (seen[m]) return true;
    return false;
  };
  // How this host's agent names an entry: an adapter of minor type 2 local to another host is a
  // resource it cannot identify (major type 11; asked about under that name it knows no such
  // device); one of another minor type stays an adapter, whose host label names its host.
  auto idOf = [&](std::size_t e) {
    ll_resource_id w;
    if (isLoop(e)) {
      const Loop& loop = iLoops[e - res.size()];
      w.type = {1, kBus, 0};
      w.rid.ll_rid_len = u_int(loop.rid.size());
      w.rid.ll_rid_val = const_cast<char*>(loop.rid.data());
      return w;
    }
    w = Reply::id(res[e]);
    if (res[e].major == kAdapter && res[e].host != host.name && res[e].minor == 2)
      w.type.MajorType = kUnidentified;
    return w;
  };
  auto entryMatches = [&](std::size_t e, const ll_resource_type& t) {
    if (!isLoop(e)) return matches(res[e], t) && idOf(e).type.MajorType == res[e].major;
    return t.MajorType == kBus && (t.TechCode == 0 || t.TechCode == 1);
  };
  auto idList = [&](const std::vector<std::size_t>& items) {
    ll_resource_id_list l{u_int(items.size()), reply.alloc<ll_resource_id>(items.size())};
    for (std::size_t i = 0; i < items.size(); ++i) l.ll_resource_id_list_val[i] = idOf(items[i]);
    return l;
  };
  auto cableRecord = [&](std::size_t from, const Cable& c) {
    ll_conn_detail d = zeroed<ll_conn_detail>();
    d.kind = 3;
    bool forward = c.end1 == from;
    auto& n = d.ll_conn_detail_u.loopNetConn;
    n.resource1 = idOf(forward ? c.end1 : c.end2);
    n.port1 = {forward ? c.kind1 : c.kind2, forward ? c.port1 : c.port2};
    n.resource2 = idOf(forward ? c.end2 : c.end1);
    n.port2 = {forward ? c.kind2 : c.kind1, forward ? c.port2 : c.port1};
    return d;
  };
  auto linkRecord = [&](std::size_t from, const Link& l) -> std::optional<ll_conn_detail> {
    if (l.kind == 3) return cableRecord(from, iScenario.cables[l.cable]);
    if (l.kind < 0) return std::nullopt;
    ll_conn_detail d = zeroed<ll_conn_detail>();
    d.kind = l.kind;
    if (l.kind == 1) d.ll_conn_detail_u.hostBusSlotNumber = l.value;
    if (l.kind == 6) d.ll_conn_detail_u.arrayPosition = l.value;
    if (l.kind == 9) d.ll_conn_detail_u.uint9 = l.value;
    return d;
  };
  auto noneRecord = [] {
    ll_conn_detail d = zeroed<ll_conn_detail>();
    d.kind = 21;  // no value: the two belong together
    return d;
  };
  // Neighbours of r as Entries: every link becomes a record, plain ownership an empty entry.
  auto direct = [&](std::size_t r) {
    Entries e;
    for (const Link& l : iLinks[r]) {
      if (!seen[l.other] || l.other == r) continue;
      auto d = linkRecord(r, l);
      if (d) {
        e.add(l.other, *d);
      } else {
        e.touch(l.other);
      }
    }
    return e;
  };
  auto noDevice = [&] {
    out = failure(kNoSuchDevice, "no such resource on " + host.name);
    return true;
  };

  switch (proc) {
    case 1:
    case 2:
      out.clear();
      return true;
    case 3: {
      ll_error_text t = const_cast<char*>(host.version.c_str());
      out = encode(xdr_ll_error_text, t);
      return true;
    }
    case 11: {
      Decoded<ll_resource_type> a(xdr_ll_resource_type);
      if (!a.decode(args, size)) return false;
      // MajorType 1 asks for every kind.
      bool any = a->MajorType == 1;
      std::vector<std::size_t> found;
      for (std::size_t i = 0; i < res.size(); ++i)
        if (seen[i] && (any || entryMatches(i, *a))) found.push_back(i);
      for (std::size_t i = 0; i < iLoops.size(); ++i)
        if (loopVisible(i) && (any || entryMatches(res.size() + i, *a)))
          found.push_back(res.size() + i);
      ll_listresources_res r = zeroed<ll_listresources_res>();
      r.ll_listresources_res_u.resources = idList(found);
      out = encode(xdr_ll_listresources_res, r);
      return true;
    }
    case 12: {
      Decoded<ll_resource_type> a(xdr_ll_resource_type);
      if (!a.decode(args, size)) return false;
      std::map<std::tuple<int, int, int>, std::pair<std::set<std::size_t>, bool>> byType;
      for (std::size_t i = 0; i < res.size(); ++i) {
        if (!seen[i] || !matches(res[i], *a)) continue;
        for (const Link& l : iLinks[i]) {
          if (!seen[l.other]) continue;
          auto& slot = byType[{res[l.other].tech, res[l.other].major, res[l.other].minor}];
          slot.first.insert(l.other);
          slot.second = slot.second || l.kind == 3;
        }
      }
      ll_typeconnections_res r = zeroed<ll_typeconnections_res>();
      auto& list = r.ll_typeconnections_res_u.connections;
      list.ll_type_connection_list_len = u_int(byType.size());
      list.ll_type_connection_list_val = reply.alloc<ll_type_connection>(byType.size());
      std::size_t i = 0;
      for (auto& [t, v] : byType)
        list.ll_type_connection_list_val[i++] = {{std::get<0>(t), std::get<1>(t), std::get<2>(t)},
                                                 u_int(v.first.size()),
                                                 v.second ? TRUE : FALSE};
      out = encode(xdr_ll_typeconnections_res, r);
      return true;
    }
    case 13: {
      Decoded<ll_listconnected_args> a(xdr_ll_listconnected_args);
      if (!a.decode(args, size)) return false;
      auto r0 = lookup(a->resource);
      if (!r0) return noDevice();
      const ll_resource_type& t = a->connectedType;
      bool any = t.MajorType == 1 || t.MajorType == res[*r0].major;
      std::vector<std::size_t> found;
      for (std::size_t e : direct(*r0).order)
        if (any || matches(res[e], t)) found.push_back(e);
      if (a->count && found.size() > a->count) found.resize(a->count);
      ll_listconnected_res r = zeroed<ll_listconnected_res>();
      r.ll_listconnected_res_u.resources = idList(found);
      out = encode(xdr_ll_listconnected_res, r);
      return true;
    }
    case 14: {
      Decoded<ll_primaryconnected_args> a(xdr_ll_primaryconnected_args);
      if (!a.decode(args, size)) return false;
      Entries entries;
      if (a->resource.type.MajorType == kBus) {
        // A loop's primary connections: every resource on it, each with its own cables.
        auto loop = loopByRid(rid(a->resource));
        if (!loop || !loopVisible(*loop)) return noDevice();
        for (std::size_t m : iLoops[*loop].members) {
          if (!seen[m]) continue;
          entries.touch(m);
          for (const Link& l : iLinks[m])
            if (l.kind == 3 && seen[l.other])
              entries.add(m, cableRecord(m, iScenario.cables[l.cable]));
        }
      } else {
        auto r0 = lookup(a->resource);
        if (!r0) return noDevice();
        const Resource& q = res[*r0];
        if (q.major == kHostResource) {
          // A host's: the resources local to it.
          for (std::size_t i = 0; i < res.size(); ++i)
            if (i != *r0 && seen[i] && res[i].host == q.host) entries.touch(i);
        } else if (q.major == kAdapter) {
          // An adapter's: its loop, and the logical disks it owns.
          if (iLoopOf[*r0]) entries.touch(res.size() + *iLoopOf[*r0]);
          for (const Link& l : iLinks[*r0])
            if (l.kind < 0 && seen[l.other]) entries.add(l.other, noneRecord());
        } else if (q.major == kPhysicalDisk || q.major == kLogicalDisk || q.major == kEnclosure) {
          // A disk's, a logical disk's or an enclosure's: the slots, memberships and owners it
          // belongs to; its cables belong to its loop.
          for (const Link& l : iLinks[*r0]) {
            if (l.kind == 3 || !seen[l.other] || l.other == *r0) continue;
            auto d = linkRecord(*r0, l);
            if (d) {
              entries.add(l.other, *d);
            } else {
              entries.touch(l.other);
            }
            if (q.major == kLogicalDisk && l.kind == 6) entries.add(l.other, noneRecord());
          }
        } else {
          entries = direct(*r0);
        }
      }
      const ll_resource_type& t = a->connectedType;
      std::vector<std::size_t> chosen;
      for (std::size_t e : entries.order)
        if (t.MajorType == 1 || entryMatches(e, t)) chosen.push_back(e);
      ll_primaryconnected_res r = zeroed<ll_primaryconnected_res>();
      auto& list = r.ll_primaryconnected_res_u.connections;
      list.ll_primary_conn_list_len = u_int(chosen.size());
      list.ll_primary_conn_list_val = reply.alloc<ll_primary_conn>(chosen.size());
      for (std::size_t i = 0; i < chosen.size(); ++i) {
        auto& recs = entries.records[chosen[i]];
        ll_primary_conn& pc = list.ll_primary_conn_list_val[i];
        pc.resource = idOf(chosen[i]);
        pc.details.ll_conn_detail_list_len = u_int(recs.size());
        pc.details.ll_conn_detail_list_val = reply.alloc<ll_conn_detail>(recs.size());
        std::copy(recs.begin(), recs.end(), pc.details.ll_conn_detail_list_val);
      }
      out = encode(xdr_ll_primaryconnected_res, r);
      return true;
    }
    case 15: {
      Decoded<ll_getattr_args> a(xdr_ll_getattr_args);
      if (!a.decode(args, size)) return false;
      std::vector<std::size_t> found;
      std::vector<const ll_resource_id*> companionIds;  // null: the resource itself
      for (u_int i = 0; i < a->resources.ll_resource_id_list_len; ++i) {
        const ll_resource_id& asked = a->resources.ll_resource_id_list_val[i];
        if (auto r0 = lookup(asked)) {
          found.push_back(*r0);
          companionIds.push_back(nullptr);
          continue;
        }
        auto c = iCompanions.find(
            {asked.type.TechCode, asked.type.MajorType, asked.type.MinorType, rid(asked)});
        if (c != iCompanions.end() && seen[c->second]) {
          found.push_back(c->second);
          companionIds.push_back(&asked);
        }
      }
      if (found.empty()) return noDevice();
      ll_getattr_res r = zeroed<ll_getattr_res>();
      auto& list = r.ll_getattr_res_u.results;
      list.ll_resource_attrs_list_len = u_int(found.size());
      list.ll_resource_attrs_list_val = reply.alloc<ll_resource_attrs>(found.size());
      for (std::size_t i = 0; i < found.size(); ++i) {
        std::vector<int> wanted(
            a->attributes.ll_attr_id_list_val,
            a->attributes.ll_attr_id_list_val + a->attributes.ll_attr_id_list_len);
        if (wanted.empty()) wanted = codes(found[i], host);
        std::vector<std::pair<int, std::vector<Value>>> got;
        for (int code : wanted) {
          const bool counter =
              code == kRdeTopVersion || code == kRdeLogVersion || code == kRdeErrVersion;
          if (companionIds[i] != nullptr) {
            if (counter) got.emplace_back(code, std::vector<Value>{number(1, 0)});
            continue;
          }
          auto v = values(found[i], host, code);
          if (!v.empty()) got.emplace_back(code, std::move(v));
        }
        ll_resource_attrs& ra = list.ll_resource_attrs_list_val[i];
        ra.resource = companionIds[i] ? *companionIds[i] : Reply::id(res[found[i]]);
        ra.attributes.ll_attr_list_len = u_int(got.size());
        ra.attributes.ll_attr_list_val = reply.alloc<ll_attr>(got.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
          ll_attr& at = ra.attributes.ll_attr_list_val[k];
          at.attribute = got[k].first;
          at.values.ll_attr_value_list_len = u_int(got[k].second.size());
          at.values.ll_attr_value_list_val = reply.alloc<ll_attr_value>(got[k].second.size());
          for (std::size_t v = 0; v < got[k].second.size(); ++v)
            at.values.ll_attr_value_list_val[v] = reply.value(got[k].second[v], res[found[i]]);
        }
      }
      out = encode(xdr_ll_getattr_res, r);
      return true;
    }
    case 16: {
      Decoded<ll_attrdesc_args> a(xdr_ll_attrdesc_args);
      if (!a.decode(args, size)) return false;
      int code = a->attribute;
      if (!iKnownCodes.count(code)) {
        out = failure(kUnsupported, "attribute " + std::to_string(code) + " is not supported");
        return true;
      }
      std::string name = attributeName(code);
      if (name.empty()) name = "Attribute " + std::to_string(code);
      ll_attrdesc_res r = zeroed<ll_attrdesc_res>();
      ll_attr_desc& d = r.ll_attrdesc_res_u.description;
      d.attribute = code;
      d.EnglishName = reply.text(name);
      d.Volatile =
          (code == kRdeRealState || code == 7 || (code >= 43 && code <= 45)) ? TRUE : FALSE;
      d.Readable = TRUE;
      d.Writeable = (code == kRdeLocationString || code == kRdeIdentify) ? TRUE : FALSE;
      d.HostSpecific = isHostSpecific(code) ? TRUE : FALSE;
      d.EnglishDescription = reply.text("The " + name + " of a resource");
      d.CatalogBaseName = reply.text("kovraagent.cat");
      d.NameSetNo = 1;
      d.NameMsgNo = u_int(code) + 1;
      d.DescriptionSetNo = 2;
      d.DescriptionMsgNo = u_int(code) + 1;
      out = encode(xdr_ll_attrdesc_res, r);
      return true;
    }
    case 17: {
      Decoded<ll_resource_type> a(xdr_ll_resource_type);
      if (!a.decode(args, size)) return false;
      std::set<int> all;
      for (std::size_t i = 0; i < res.size(); ++i)
        if (seen[i] && matches(res[i], *a))
          for (int c : codes(i, host)) all.insert(c);
      std::vector<int> list(all.begin(), all.end());
      ll_supportedattr_res r = zeroed<ll_supportedattr_res>();
      r.ll_supportedattr_res_u.attributes = {u_int(list.size()),
                                             list.empty() ? nullptr : list.data()};
      out = encode(xdr_ll_supportedattr_res, r);
      return true;
    }
    case 18: {
      Decoded<ll_setattr_args> a(xdr_ll_setattr_args);
      if (!a.decode(args, size)) return false;
      std::vector<std::size_t> found;
      for (u_int i = 0; i < a->resources.ll_resource_id_list_len; ++i) {
        auto r0 = lookup(a->resources.ll_resource_id_list_val[i]);
        if (!r0) return noDevice();
        found.push_back(*r0);
      }
      if (a->attribute != kRdeLocationString && a->attribute != kRdeIdentify) {
        out = failure(kUnsupported, "attribute " + std::to_string(a->attribute) + " is read only");
        return true;
      }
      auto v = fromWire(a->value);
      if (!v) {
        out = failure(kIllegal, "value type " + std::to_string(a->value.type) + " cannot be set");
        return true;
      }
      {
        std::lock_guard<std::mutex> lock(iWritesLock);
        for (std::size_t r0 : found) iWrites[{r0, a->attribute}] = {*v};
        iAnyWrites = true;
      }
      forgetReplies();
      ll_setattr_res r = zeroed<ll_setattr_res>();
      out = encode(xdr_ll_setattr_res, r);
      return true;
    }
    case 19: {
      Decoded<ll_conndetails_args> a(xdr_ll_conndetails_args);
      if (!a.decode(args, size)) return false;
      auto first = lookup(a->first);
      auto second = lookup(a->second);
      if (!first || !second) return noDevice();
      std::vector<ll_conn_detail> recs;
      for (const Link& l : iLinks[*first])
        if (l.other == *second) {
          auto d = linkRecord(*first, l);
          if (d) recs.push_back(*d);
        }
      std::vector<std::size_t> net = network(*first, seen);
      if (*first != *second && std::find(net.begin(), net.end(), *second) != net.end()) {
        std::string uid = loopUid(*std::min_element(net.begin(), net.end()));
        ll_conn_detail d = zeroed<ll_conn_detail>();
        d.kind = 4;
        d.ll_conn_detail_u.loopUid = {8, reply.text(uid)};
        recs.push_back(d);
      }
      ll_conndetails_res r = zeroed<ll_conndetails_res>();
      auto& list = r.ll_conndetails_res_u.details;
      list.ll_conn_detail_list_len = u_int(recs.size());
      list.ll_conn_detail_list_val = reply.alloc<ll_conn_detail>(recs.size());
      std::copy(recs.begin(), recs.end(), list.ll_conn_detail_list_val);
      out = encode(xdr_ll_conndetails_res, r);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kovra::agentsim
