// The simulated agent over real TCP, with and without rpcbind, called through the protocol's
// client stubs on plain libtirpc handles.
#include "tools/agentsim/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <rpc/pmap_clnt.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace kovra::agentsim;
using kovra::llwire::adoptReply;
using kovra::llwire::Decoded;

namespace {

std::string scenarioPath(const std::string& name) {
  return std::string(KOVRA_SOURCE_DIR) + "/resources/scenarios/" + name;
}

// A plain libtirpc TCP handle; port 0 asks the host's rpcbind for the port.
class Client {
 public:
  Client(const std::string& address, std::uint16_t port, int timeoutMs = 5000) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    int sock = RPC_ANYSOCK;
    iClient = clnttcp_create(&a, LL_PROG, LL_VERS, &sock, 0, 0);
    if (iClient) {
      timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
      clnt_control(iClient, CLSET_TIMEOUT, reinterpret_cast<char*>(&tv));
    }
  }
  ~Client() {
    if (iClient) clnt_destroy(iClient);
  }
  CLIENT* get() const { return iClient; }
  explicit operator bool() const { return iClient != nullptr; }
  clnt_stat lastStatus() const {
    rpc_err e{};
    clnt_geterr(iClient, &e);
    return e.re_status;
  }

 private:
  CLIENT* iClient = nullptr;
};

bool_t noArguments(XDR*, void*) { return TRUE; }

ll_resource_type type(int major, int minor = 0) { return ll_resource_type{1, major, minor}; }

ll_resource_id wireId(const Scenario& s, const std::string& name) {
  const Resource& r = s.resources[*s.resourceByName(name)];
  ll_resource_id id;
  id.type = {r.tech, r.major, r.minor};
  id.rid.ll_rid_len = u_int(r.rid.size());
  id.rid.ll_rid_val = const_cast<char*>(r.rid.data());
  return id;
}

std::string ridOf(const ll_resource_id& id) {
  return std::string(id.rid.ll_rid_val, id.rid.ll_rid_len);
}

std::vector<std::string> names(const ll_resource_id_list& l) {
  std::vector<std::string> out;
  for (u_int i = 0; i < l.ll_resource_id_list_len; ++i)
    out.push_back(ridOf(l.ll_resource_id_list_val[i]));
  return out;
}

auto listResources(Client& c, ll_resource_type t) {
  return adoptReply(ll_listresources_1(&t, c.get()), xdr_ll_listresources_res);
}

// Reads attributes of one resource; returns the reply (status and entries).
auto getAttrs(Client& c, ll_resource_id id, std::vector<int> codes) {
  ll_getattr_args args{{1, &id}, {u_int(codes.size()), codes.data()}};
  return adoptReply(ll_getattr_1(&args, c.get()), xdr_ll_getattr_res);
}

const ll_attr* findAttr(const ll_getattr_res& r, int code) {
  const ll_resource_attrs& ra = r.ll_getattr_res_u.results.ll_resource_attrs_list_val[0];
  for (u_int i = 0; i < ra.attributes.ll_attr_list_len; ++i)
    if (ra.attributes.ll_attr_list_val[i].attribute == code)
      return &ra.attributes.ll_attr_list_val[i];
  return nullptr;
}

class AgentSimTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(ensureRpcbind()) << "rpcbind is needed"; }

  std::unique_ptr<Server> serve(const std::string& text, bool rpcbind = false) {
    ServerOptions o;
    o.registerWithRpcbind = rpcbind;
    auto s = std::make_unique<Server>(Scenario::parse(text), o);
    s->start();
    return s;
  }
  std::unique_ptr<Server> serveFile(const std::string& file, bool rpcbind = false) {
    ServerOptions o;
    o.registerWithRpcbind = rpcbind;
    auto s = std::make_unique<Server>(Scenario::load(scenarioPath(file)), o);
    s->start();
    return s;
  }
};

TEST_F(AgentSimTest, ListingAndAttributeProceduresAnswerWhatTheScenarioSays) {
  auto server = serveFile("shared-loop.scn", true);
  ASSERT_TRUE(server->registered());
  Scenario s = server->scenario();
  Client alpha("127.0.0.2", 0);  // through rpcbind
  ASSERT_TRUE(alpha) << clnt_spcreateerror("rpcbind lookup");
  Client beta("127.0.0.3", 0);
  ASSERT_TRUE(beta);

  auto adapters = listResources(alpha, type(kAdapter));
  ASSERT_TRUE(adapters);
  EXPECT_EQ(adapters->status, 0);
  // Only the local adapter is an adapter to alpha; beta's is a resource it cannot identify.
  EXPECT_EQ(names(adapters->ll_listresources_res_u.resources),
            (std::vector<std::string>{"ssa0.0"}));
  auto everything = listResources(alpha, type(1));
  const auto& all = everything->ll_listresources_res_u.resources;
  ASSERT_EQ(all.ll_resource_id_list_len, 13u);  // itself, 2 adapters, 8 disks, r5, the loop
  EXPECT_EQ(ridOf(all.ll_resource_id_list_val[12]).substr(0, 4), "LOOP");
  EXPECT_EQ(all.ll_resource_id_list_val[12].type.MajorType, kBus);
  for (u_int i = 0; i < all.ll_resource_id_list_len; ++i) {
    if (ridOf(all.ll_resource_id_list_val[i]) == "ssa1.0") {
      EXPECT_EQ(all.ll_resource_id_list_val[i].type.MajorType, kUnidentified);
    }
  }
  auto disks = listResources(alpha, type(kPhysicalDisk));
  EXPECT_EQ(names(disks->ll_listresources_res_u.resources).size(), 8u);
  auto self = listResources(beta, type(kHostResource));
  EXPECT_EQ(names(self->ll_listresources_res_u.resources), (std::vector<std::string>{"127.0.0.3"}));
  auto none = listResources(alpha, type(kEnclosure));
  EXPECT_EQ(none->status, 0);
  EXPECT_EQ(none->ll_listresources_res_u.resources.ll_resource_id_list_len, 0u);

  // The agent version, read by name from the host's own resource.
  auto version = getAttrs(alpha, wireId(s, "127.0.0.2"), {49, 50, 51});
  ASSERT_EQ(version->status, 0);
  for (auto [code, expected] : {std::pair{49, 5u}, {50, 3u}, {51, 8u}}) {
    const ll_attr* a = findAttr(*version, code);
    ASSERT_TRUE(a) << code;
    EXPECT_EQ(a->values.ll_attr_value_list_val[0].type, 1);
    EXPECT_EQ(a->values.ll_attr_value_list_val[0].ll_attr_value_u.uintValue, expected);
  }

  // What each host reports of the same resources.
  auto local = getAttrs(alpha, wireId(s, "ssa1"), {kRdeLocal, kRdeHostLabel});
  EXPECT_EQ(findAttr(*local, kRdeLocal)->values.ll_attr_value_list_val[0].ll_attr_value_u.flag,
            FALSE);
  EXPECT_STREQ(
      findAttr(*local, kRdeHostLabel)->values.ll_attr_value_list_val[0].ll_attr_value_u.hostLabel,
      "127.0.0.3");
  auto localBeta = getAttrs(beta, wireId(s, "ssa1"), {kRdeLocal});
  EXPECT_EQ(findAttr(*localBeta, kRdeLocal)->values.ll_attr_value_list_val[0].ll_attr_value_u.flag,
            TRUE);
  auto nameAlpha = getAttrs(alpha, wireId(s, "d1"), {kRdeName, kRdeVpd, 99});
  auto nameBeta = getAttrs(beta, wireId(s, "d1"), {kRdeName});
  EXPECT_STREQ(
      findAttr(*nameAlpha, kRdeName)->values.ll_attr_value_list_val[0].ll_attr_value_u.text,
      "hdisk2");
  EXPECT_STREQ(findAttr(*nameBeta, kRdeName)->values.ll_attr_value_list_val[0].ll_attr_value_u.text,
               "hdisk10");
  const ll_attr* vpd = findAttr(*nameAlpha, kRdeVpd);
  ASSERT_TRUE(vpd);
  EXPECT_EQ(vpd->values.ll_attr_value_list_val[0].type, 9);
  EXPECT_EQ(std::string(vpd->values.ll_attr_value_list_val[0].ll_attr_value_u.vpd.ll_bytes_val,
                        vpd->values.ll_attr_value_list_val[0].ll_attr_value_u.vpd.ll_bytes_len),
            "FJELL-D9100 SN200001");
  EXPECT_EQ(findAttr(*nameAlpha, 99), nullptr);  // no value: not reported

  // An unknown resource.
  ll_resource_id ghost = wireId(s, "d1");
  ghost.rid.ll_rid_val = const_cast<char*>("ghost");
  ghost.rid.ll_rid_len = 5;
  auto missing = getAttrs(alpha, ghost, {kRdeName});
  EXPECT_EQ(missing->status, kNoSuchDevice);

  // Descriptions and supported attributes.
  ll_attrdesc_args descArgs{kRdeName};
  auto desc = adoptReply(ll_attrdesc_1(&descArgs, alpha.get()), xdr_ll_attrdesc_res);
  ASSERT_EQ(desc->status, 0);
  EXPECT_STREQ(desc->ll_attrdesc_res_u.description.EnglishName, "RDE_Name");
  EXPECT_EQ(desc->ll_attrdesc_res_u.description.HostSpecific, TRUE);
  ll_attrdesc_args unknownDesc{123456};
  auto noDesc = adoptReply(ll_attrdesc_1(&unknownDesc, alpha.get()), xdr_ll_attrdesc_res);
  EXPECT_EQ(noDesc->status, kUnsupported);
  ll_resource_type diskType = type(kPhysicalDisk, 2);
  auto supported = adoptReply(ll_supportedattr_1(&diskType, alpha.get()), xdr_ll_supportedattr_res);
  ASSERT_EQ(supported->status, 0);
  const auto& ids = supported->ll_supportedattr_res_u.attributes;
  std::vector<int> codes(ids.ll_attr_id_list_val,
                         ids.ll_attr_id_list_val + ids.ll_attr_id_list_len);
  // The scenario's own (size, serial number) and what every agent reports of a disk: its
  // database state, use and primary adapter for each host.
  EXPECT_EQ(codes, (std::vector<int>{kRdeName, 7 /* RDE_DbState */, kRdeVpd, 9 /* RDE_SizeInMB */,
                                     kRdeRealState, 26 /* RDE_DiskUse */,
                                     28 /* RDE_PrimaryAdapter */, 38 /* RDE_SerialNumber */}));

  // Procedure 3 names the agent version.
  auto text = adoptReply(ll_reservedtext_1(nullptr, alpha.get()), xdr_ll_error_text);
  ASSERT_TRUE(text);
  EXPECT_STREQ(*text, "5.3.8");
}

TEST_F(AgentSimTest, ConnectionProceduresFollowTheCables) {
  auto server = serveFile("shared-loop.scn");
  Scenario s = server->scenario();
  Client alpha("127.0.0.2", server->port());
  ASSERT_TRUE(alpha);

  // A host's primary connections: what is local to it.
  ll_primaryconnected_args ha{wireId(s, "127.0.0.2"), type(1)};
  auto hc = adoptReply(ll_primaryconnected_1(&ha, alpha.get()), xdr_ll_primaryconnected_res);
  ASSERT_EQ(hc->status, 0);
  ASSERT_EQ(hc->ll_primaryconnected_res_u.connections.ll_primary_conn_list_len, 1u);
  EXPECT_EQ(ridOf(hc->ll_primaryconnected_res_u.connections.ll_primary_conn_list_val[0].resource),
            "ssa0.0");

  // An adapter's: its loop (a bus resource) and its logical disk, marked as belonging to it.
  ll_primaryconnected_args pa{wireId(s, "ssa0"), type(1)};
  auto pc = adoptReply(ll_primaryconnected_1(&pa, alpha.get()), xdr_ll_primaryconnected_res);
  ASSERT_EQ(pc->status, 0);
  const auto& own = pc->ll_primaryconnected_res_u.connections;
  ASSERT_EQ(own.ll_primary_conn_list_len, 2u);
  const ll_primary_conn& bus = own.ll_primary_conn_list_val[0];
  EXPECT_EQ(bus.resource.type.MajorType, kBus);
  EXPECT_EQ(bus.details.ll_conn_detail_list_len, 0u);
  EXPECT_EQ(ridOf(own.ll_primary_conn_list_val[1].resource), "r5");
  ASSERT_EQ(own.ll_primary_conn_list_val[1].details.ll_conn_detail_list_len, 1u);
  EXPECT_EQ(own.ll_primary_conn_list_val[1].details.ll_conn_detail_list_val[0].kind, 21);

  // The loop's: every resource on it with its own cables; beta's adapter is unidentified here,
  // and asked about under that name alpha knows no such device.
  ll_primaryconnected_args la0{bus.resource, type(1)};
  auto lpc = adoptReply(ll_primaryconnected_1(&la0, alpha.get()), xdr_ll_primaryconnected_res);
  ASSERT_EQ(lpc->status, 0);
  const auto& list = lpc->ll_primaryconnected_res_u.connections;
  std::map<std::string, const ll_primary_conn*> byName;
  for (u_int i = 0; i < list.ll_primary_conn_list_len; ++i)
    byName[ridOf(list.ll_primary_conn_list_val[i].resource)] = &list.ll_primary_conn_list_val[i];
  EXPECT_EQ(byName.size(), 10u);  // 8 disks and the two adapters
  ASSERT_TRUE(byName.count("ssa1.0"));
  EXPECT_EQ(byName["ssa1.0"]->resource.type.MajorType, kUnidentified);
  const ll_conn_detail_list& d4 = byName["d4"]->details;
  ASSERT_EQ(d4.ll_conn_detail_list_len, 2u);
  for (u_int i = 0; i < 2; ++i) {
    const ll_conn_detail& d = d4.ll_conn_detail_list_val[i];
    ASSERT_EQ(d.kind, 3);
    EXPECT_EQ(ridOf(d.ll_conn_detail_u.loopNetConn.resource1), "d4");
  }
  const ll_connection& toSsa1 = d4.ll_conn_detail_list_val[1].ll_conn_detail_u.loopNetConn;
  EXPECT_EQ(toSsa1.port1.number, 2u);
  EXPECT_EQ(ridOf(toSsa1.resource2), "ssa1.0");
  EXPECT_EQ(toSsa1.resource2.type.MajorType, kUnidentified);
  EXPECT_EQ(toSsa1.port2.number, 1u);
  ll_primaryconnected_args ua{byName["ssa1.0"]->resource, type(1)};
  auto uc = adoptReply(ll_primaryconnected_1(&ua, alpha.get()), xdr_ll_primaryconnected_res);
  EXPECT_EQ(uc->status, kNoSuchDevice);
  // Beta names the same loop alike.
  Client beta("127.0.0.3", server->port());
  auto bpc = adoptReply(ll_primaryconnected_1(&la0, beta.get()), xdr_ll_primaryconnected_res);
  EXPECT_EQ(bpc->status, 0);

  // The logical disk's: its member disks, each with its position and the no-value record.
  ll_primaryconnected_args ra{wireId(s, "r5"), type(kPhysicalDisk)};
  auto rc = adoptReply(ll_primaryconnected_1(&ra, alpha.get()), xdr_ll_primaryconnected_res);
  ASSERT_EQ(rc->ll_primaryconnected_res_u.connections.ll_primary_conn_list_len, 4u);
  const ll_conn_detail_list& m1 =
      rc->ll_primaryconnected_res_u.connections.ll_primary_conn_list_val[0].details;
  ASSERT_EQ(m1.ll_conn_detail_list_len, 2u);
  EXPECT_EQ(m1.ll_conn_detail_list_val[0].kind, 6);
  EXPECT_EQ(m1.ll_conn_detail_list_val[1].kind, 21);

  // A disk's primary connections of one type: its logical disk with its position.
  ll_primaryconnected_args da{wireId(s, "d3"), type(kLogicalDisk)};
  auto dc = adoptReply(ll_primaryconnected_1(&da, alpha.get()), xdr_ll_primaryconnected_res);
  ASSERT_EQ(dc->ll_primaryconnected_res_u.connections.ll_primary_conn_list_len, 1u);
  const ll_primary_conn& member =
      dc->ll_primaryconnected_res_u.connections.ll_primary_conn_list_val[0];
  EXPECT_EQ(ridOf(member.resource), "r5");
  EXPECT_EQ(member.details.ll_conn_detail_list_val[0].kind, 6);
  EXPECT_EQ(member.details.ll_conn_detail_list_val[0].ll_conn_detail_u.arrayPosition, 3u);

  // Direct neighbours, and the details between two resources.
  ll_listconnected_args la{wireId(s, "d1"), type(kPhysicalDisk, 2), 0};
  auto lc = adoptReply(ll_listconnected_1(&la, alpha.get()), xdr_ll_listconnected_res);
  EXPECT_EQ(names(lc->ll_listconnected_res_u.resources),
            (std::vector<std::string>{"ssa0.0", "d2", "r5"}));
  ll_conndetails_args ca{wireId(s, "d1"), wireId(s, "d2")};
  auto cd = adoptReply(ll_conndetails_1(&ca, alpha.get()), xdr_ll_conndetails_res);
  ASSERT_EQ(cd->status, 0);
  const auto& details = cd->ll_conndetails_res_u.details;
  ASSERT_EQ(details.ll_conn_detail_list_len, 2u);
  EXPECT_EQ(details.ll_conn_detail_list_val[0].kind, 3);
  EXPECT_EQ(details.ll_conn_detail_list_val[1].kind, 4);
  EXPECT_EQ(details.ll_conn_detail_list_val[1].ll_conn_detail_u.loopUid.ll_uid_len, 8u);

  ll_resource_type adapterType = type(kAdapter);
  auto tc = adoptReply(ll_typeconnections_1(&adapterType, alpha.get()), xdr_ll_typeconnections_res);
  ASSERT_EQ(tc->status, 0);
  const auto& types = tc->ll_typeconnections_res_u.connections;
  ASSERT_EQ(types.ll_type_connection_list_len, 2u);  // disks by cable, the logical disk
  EXPECT_EQ(types.ll_type_connection_list_val[0].type.MajorType, kLogicalDisk);
  EXPECT_EQ(types.ll_type_connection_list_val[0].flag, FALSE);
  EXPECT_EQ(types.ll_type_connection_list_val[1].type.MajorType, kPhysicalDisk);
  EXPECT_EQ(types.ll_type_connection_list_val[1].count, 4u);
  EXPECT_EQ(types.ll_type_connection_list_val[1].flag, TRUE);
}

TEST_F(AgentSimTest, BrokenLoopLeavesTwoStrings) {
  auto server = serveFile("broken-loop.scn");
  Scenario s = server->scenario();
  Client c("127.0.0.2", server->port());
  ll_conndetails_args ca{wireId(s, "d4"), wireId(s, "d5")};
  auto cd = adoptReply(ll_conndetails_1(&ca, c.get()), xdr_ll_conndetails_res);
  ASSERT_EQ(cd->status, 0);
  ASSERT_EQ(cd->ll_conndetails_res_u.details.ll_conn_detail_list_len, 1u);  // same network
  EXPECT_EQ(cd->ll_conndetails_res_u.details.ll_conn_detail_list_val[0].kind, 4);
  ll_primaryconnected_args pa{wireId(s, "d4"), type(1)};
  auto pc = adoptReply(ll_primaryconnected_1(&pa, c.get()), xdr_ll_primaryconnected_res);
  EXPECT_EQ(pc->ll_primaryconnected_res_u.connections.ll_primary_conn_list_len, 0u);  // no cables
  // The loop through the adapter still holds every disk.
  ll_primaryconnected_args aa{wireId(s, "ssa0"), type(kBus)};
  auto ac = adoptReply(ll_primaryconnected_1(&aa, c.get()), xdr_ll_primaryconnected_res);
  ASSERT_EQ(ac->ll_primaryconnected_res_u.connections.ll_primary_conn_list_len, 1u);
  ll_primaryconnected_args la{
      ac->ll_primaryconnected_res_u.connections.ll_primary_conn_list_val[0].resource, type(1)};
  auto lc = adoptReply(ll_primaryconnected_1(&la, c.get()), xdr_ll_primaryconnected_res);
  EXPECT_EQ(lc->ll_primaryconnected_res_u.connections.ll_primary_conn_list_len, 9u);
}

TEST_F(AgentSimTest, EnclosureReportsItsStatusBlockAndBays) {
  auto server = serveFile("enclosure.scn");
  Scenario s = server->scenario();
  Client c("127.0.0.2", server->port());
  auto r = getAttrs(c, wireId(s, "enc0"), {kRdeSesFullInfo});
  ASSERT_EQ(r->status, 0);
  const ll_attr* full = findAttr(*r, kRdeSesFullInfo);
  ASSERT_TRUE(full);
  ASSERT_EQ(full->values.ll_attr_value_list_val[0].type, 39);
  const ll_ses_info& ses = full->values.ll_attr_value_list_val[0].ll_attr_value_u.sesInfo;
  EXPECT_EQ(ses.slotCount, 16u);
  EXPECT_EQ(ses.bypassCount, 8u);
  EXPECT_STREQ(ses.productId.text1, "VEXIL-D16");
  EXPECT_EQ(std::string(ses.uid.ll_ses_uid_val, ses.uid.ll_ses_uid_len),
            std::string("\x50\x05\x07\x63\x00\x00\x12\x34", 8));
  std::string contents;
  for (int i = 0; i < 16; ++i) contents += char('0' + ses.slots[i].contents);
  EXPECT_EQ(contents, "2222221122221111");
  EXPECT_EQ(ses.bypasses[5].slot, 12);
  EXPECT_STREQ(ses.displays[0].message, "OK");

  ll_primaryconnected_args pa{wireId(s, "d10"), type(kEnclosure)};
  auto pc = adoptReply(ll_primaryconnected_1(&pa, c.get()), xdr_ll_primaryconnected_res);
  ASSERT_EQ(pc->ll_primaryconnected_res_u.connections.ll_primary_conn_list_len, 1u);
  const ll_primary_conn& e = pc->ll_primaryconnected_res_u.connections.ll_primary_conn_list_val[0];
  EXPECT_EQ(ridOf(e.resource), "enc0");
  EXPECT_EQ(e.details.ll_conn_detail_list_val[0].kind, 9);  // the enclosure slot
  EXPECT_EQ(e.details.ll_conn_detail_list_val[0].ll_conn_detail_u.uint9, 10u);
}

TEST_F(AgentSimTest, WrittenAttributesAreReadBack) {
  auto server = serveFile("one-loop.scn");
  Scenario s = server->scenario();
  Client c("127.0.0.2", server->port());
  ll_resource_id ids[2] = {wireId(s, "d1"), wireId(s, "d2")};
  ll_setattr_args set{{2, ids}, kRdeIdentify, {}};
  set.value.type = 3;
  set.value.ll_attr_value_u.flag = TRUE;
  auto ok = adoptReply(ll_setattr_1(&set, c.get()), xdr_ll_setattr_res);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 0);
  auto back = getAttrs(c, ids[1], {kRdeIdentify});
  EXPECT_EQ(findAttr(*back, kRdeIdentify)->values.ll_attr_value_list_val[0].ll_attr_value_u.flag,
            TRUE);

  ll_setattr_args location{{1, ids}, kRdeLocationString, {}};
  location.value.type = 0;
  location.value.ll_attr_value_u.text = const_cast<char*>("rack 4, shelf 2");
  EXPECT_EQ(adoptReply(ll_setattr_1(&location, c.get()), xdr_ll_setattr_res)->status, 0);
  auto where = getAttrs(c, ids[0], {kRdeLocationString});
  EXPECT_STREQ(
      findAttr(*where, kRdeLocationString)->values.ll_attr_value_list_val[0].ll_attr_value_u.text,
      "rack 4, shelf 2");

  ll_setattr_args readOnly{{1, ids}, kRdeVpd, location.value};
  EXPECT_EQ(adoptReply(ll_setattr_1(&readOnly, c.get()), xdr_ll_setattr_res)->status, kUnsupported);
}

// The agent gives a read the answer it gave before, until a write: the same questions asked
// before and after a write, by name and as "every attribute", see the written value.
TEST_F(AgentSimTest, ReadsAskedAgainAfterAWriteSeeIt) {
  auto server = serveFile("one-loop.scn");
  Scenario s = server->scenario();
  Client c("127.0.0.2", server->port());
  ll_resource_id id = wireId(s, "d3");
  auto location = [&](std::vector<int> codes) -> std::string {
    auto reply = getAttrs(c, id, codes);
    if (!reply || reply->status != 0) return "no reply";
    const ll_attr* a = findAttr(*reply, kRdeLocationString);
    return a ? a->values.ll_attr_value_list_val[0].ll_attr_value_u.text : "none";
  };
  for (const char* text : {"rack 1", "rack 2"}) {
    SCOPED_TRACE(text);
    const std::string byName = location({kRdeLocationString});
    const std::string inAll = location({});
    EXPECT_EQ(location({kRdeLocationString}), byName);  // asked again: the same answer
    ll_setattr_args set{{1, &id}, kRdeLocationString, {}};
    set.value.type = 0;
    set.value.ll_attr_value_u.text = const_cast<char*>(text);
    auto ok = adoptReply(ll_setattr_1(&set, c.get()), xdr_ll_setattr_res);
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->status, 0);
    EXPECT_EQ(location({kRdeLocationString}), text);
    EXPECT_EQ(location({}), text);
    EXPECT_NE(byName, text);
    EXPECT_NE(inAll, text);
  }
}

TEST_F(AgentSimTest, UpdatedScenarioIsAnsweredAtOnce) {
  auto server = serveFile("one-loop.scn");
  Scenario s = server->scenario();
  Client c("127.0.0.2", server->port());
  server->update([](Scenario& sc) {
    sc.resources[*sc.resourceByName("ssa0")].base[kRdeTopVersion] = {parseValue("uint", "7")};
  });
  auto r = getAttrs(c, wireId(s, "ssa0"), {kRdeTopVersion, kRdeErrVersion});
  EXPECT_EQ(
      findAttr(*r, kRdeTopVersion)->values.ll_attr_value_list_val[0].ll_attr_value_u.uintValue, 7u);
  EXPECT_EQ(
      findAttr(*r, kRdeErrVersion)->values.ll_attr_value_list_val[0].ll_attr_value_u.uintValue, 0u);
}

const char* const kFaults =
    "host 127.0.0.2\n"
    "host 127.0.0.3\nfault 127.0.0.3 refuse\n"
    "host 127.0.0.4\nfault 127.0.0.4 delay 1500\n"
    "host 127.0.0.5\nfault 127.0.0.5 drop\n"
    "host 127.0.0.6\nfault 127.0.0.6 status 6 \"disk subsystem is busy\"\n"
    "host 127.0.0.7\nfault 127.0.0.7 malformed\n"
    "host 127.0.0.8\nfault 127.0.0.8 status 8 proc=15\n"
    "adapter a host=127.0.0.8\n"
    "host 127.0.0.9\nfault 127.0.0.9 hang\n";

TEST_F(AgentSimTest, EachFaultBehavesAsStated) {
  auto server = serve(kFaults);
  std::uint16_t port = server->port();
  ll_resource_type t = type(kHostResource);

  {  // healthy
    Client c("127.0.0.2", port);
    auto r = listResources(c, t);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
  }
  {  // refuse: nobody listens on the host's address
    Client c("127.0.0.3", port);
    EXPECT_FALSE(c);
    EXPECT_EQ(rpc_createerr.cf_stat, RPC_SYSTEMERROR);
  }
  {  // delay longer than the time-out, then a patient client gets the answer
    Client impatient("127.0.0.4", port, 300);
    ASSERT_TRUE(impatient);
    EXPECT_FALSE(listResources(impatient, t));
    EXPECT_EQ(impatient.lastStatus(), RPC_TIMEDOUT);
    Client patient("127.0.0.4", port, 5000);
    auto r = listResources(patient, t);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
  }
  {  // drop: the connection closes without a reply
    Client c("127.0.0.5", port);
    ASSERT_TRUE(c);
    EXPECT_FALSE(listResources(c, t));
    EXPECT_EQ(c.lastStatus(), RPC_CANTRECV);
  }
  {  // error status with the agent's text
    Client c("127.0.0.6", port);
    auto r = listResources(c, t);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 6);
    EXPECT_STREQ(r->ll_listresources_res_u.errorText, "disk subsystem is busy");
  }
  {  // malformed reply
    Client c("127.0.0.7", port);
    EXPECT_FALSE(listResources(c, t));
    EXPECT_EQ(c.lastStatus(), RPC_CANTDECODERES);
  }
  {  // a fault for one procedure leaves the others alone
    Client c("127.0.0.8", port);
    Scenario s = server->scenario();
    EXPECT_EQ(listResources(c, t)->status, 0);
    EXPECT_EQ(getAttrs(c, wireId(s, "a"), {kRdeName})->status, 8);
  }
  {  // hang: no answer however long the client waits; lifted, the connection closes unanswered
    Client impatient("127.0.0.9", port, 300);
    ASSERT_TRUE(impatient);
    EXPECT_FALSE(listResources(impatient, t));
    EXPECT_EQ(impatient.lastStatus(), RPC_TIMEDOUT);
    Client patient("127.0.0.9", port, 60000);
    ASSERT_TRUE(patient);
    const std::uint64_t before = server->calls();
    std::thread lift([&] {
      while (server->calls() == before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      server->update([](Scenario& s) { s.hosts.back().faults.clear(); });
    });
    EXPECT_FALSE(listResources(patient, t));
    lift.join();
    EXPECT_EQ(patient.lastStatus(), RPC_CANTRECV);
    Client after("127.0.0.9", port);
    auto r = listResources(after, t);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
  }
}

TEST_F(AgentSimTest, CallsOutsideTheProtocolGetTheStandardRejections) {
  auto server = serveFile("one-loop.scn");
  Client c("127.0.0.2", server->port());
  timeval tv{5, 0};
  EXPECT_EQ(clnt_call(c.get(), 7, reinterpret_cast<xdrproc_t>(noArguments), nullptr,
                      reinterpret_cast<xdrproc_t>(noArguments), nullptr, tv),
            RPC_PROCUNAVAIL);
  EXPECT_EQ(clnt_call(c.get(), 0, reinterpret_cast<xdrproc_t>(noArguments), nullptr,
                      reinterpret_cast<xdrproc_t>(noArguments), nullptr, tv),
            RPC_SUCCESS);
  // Procedure 15 with no argument bytes at all.
  EXPECT_EQ(clnt_call(c.get(), 15, reinterpret_cast<xdrproc_t>(noArguments), nullptr,
                      reinterpret_cast<xdrproc_t>(noArguments), nullptr, tv),
            RPC_CANTDECODEARGS);
  void* nothing = ll_reserved1_1(nullptr, c.get());
  EXPECT_TRUE(nothing);
  std::free(nothing);
}

TEST_F(AgentSimTest, StoppingUnregistersAndClosesEverything) {
  auto server = serveFile("one-loop.scn", true);
  std::uint16_t port = server->port();
  sockaddr_in rpcbind{};
  rpcbind.sin_family = AF_INET;
  rpcbind.sin_port = htons(111);
  rpcbind.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(pmap_getport(&rpcbind, LL_PROG, LL_VERS, IPPROTO_TCP), port);
  Client open("127.0.0.2", port);  // a connection still open when the server stops
  ASSERT_TRUE(open);
  server->stop();
  RegistrationLock hold;  // no other test process registers while this checks that none is
  EXPECT_EQ(pmap_getport(&rpcbind, LL_PROG, LL_VERS, IPPROTO_TCP), 0);
  Client late("127.0.0.2", port);
  EXPECT_FALSE(late);
  EXPECT_FALSE(listResources(open, type(kAdapter)));
}

// A reload serves the new description on the same port with the same registration: a host that
// now refuses closes its connections and takes no new ones, the other keeps its connection, and
// when the host answers again its adapter's topology version has moved on with each reload.
TEST_F(AgentSimTest, AReloadKeepsTheRegistrationAndTheConnectionsOfTheHostsThatStillAnswer) {
  const std::string text =
      "host 127.0.0.2\nhost 127.0.0.3\nadapter a host=127.0.0.3\n"
      "disk d\ncable a.1 d.1\ncable d.2 a.2\n";
  auto server = serve(text, true);
  const std::uint16_t port = server->port();
  const Scenario first = server->scenario();
  Client stays("127.0.0.2", port);
  Client goes("127.0.0.3", port);
  ASSERT_TRUE(stays && goes);
  auto counter = [&](Client& c) -> long {
    auto r = getAttrs(c, wireId(first, "a"), {kRdeTopVersion});
    if (!r || r->status != 0) return -1;
    return long(
        findAttr(*r, kRdeTopVersion)->values.ll_attr_value_list_val[0].ll_attr_value_u.uintValue);
  };
  ASSERT_EQ(counter(goes), 0);

  server->reload(Scenario::parse(text + "fault 127.0.0.3 refuse\n"));
  EXPECT_TRUE(server->registered());
  EXPECT_EQ(server->port(), port);
  EXPECT_TRUE(listResources(stays, type(kAdapter)));  // the same connection, still answered
  EXPECT_FALSE(listResources(goes, type(kAdapter)));  // closed by the reload
  EXPECT_FALSE(Client("127.0.0.3", port));            // and nothing listens any more

  server->reload(Scenario::parse(text));
  Client back("127.0.0.3", 0);  // found through rpcbind again
  ASSERT_TRUE(back);
  EXPECT_EQ(counter(back), 2);
  EXPECT_TRUE(listResources(stays, type(kAdapter)));

  // A file that names the counter itself is answered as it says.
  server->reload(Scenario::parse(text + "attr a RDE_TopVersion uint 40\n"));
  EXPECT_EQ(counter(back), 40);
}

}  // namespace

namespace {

// Each host's agent keeps as many connections as one agent of its own would, whatever the other
// hosts hold: three hosts (on addresses past 127.0.0.x too) each serve the most their agent takes,
// and only a host's own connection past its limit is closed.
TEST_F(AgentSimTest, EachHostKeepsItsOwnConnectionsUpToOneAgentsLimit) {
  std::string text;
  std::vector<std::string> addresses;
  for (int h = 0; h < 3; ++h) {
    addresses.push_back("127.0." + std::to_string(h) + "." + std::to_string(41 + h));
    text += "host " + addresses.back() + "\n";
  }
  auto server = serve(text);
  std::vector<std::unique_ptr<Client>> open;
  for (const std::string& address : addresses)
    for (std::size_t c = 0; c < Server::kMaxConnectionsPerHost; ++c) {
      open.push_back(std::make_unique<Client>(address, server->port()));
      ASSERT_TRUE(*open.back()) << address;
      // Answered: the connection is served, and counts, until it closes.
      ASSERT_TRUE(listResources(*open.back(), type(kHostResource))) << address << " #" << c;
    }
  Client beyond(addresses.front(), server->port());
  ASSERT_TRUE(beyond);  // accepted, then closed
  EXPECT_FALSE(listResources(beyond, type(kHostResource)));
  // A connection that closes makes room for the next one of its host.
  open.front().reset();
  for (int attempt = 0;; ++attempt) {
    Client next(addresses.front(), server->port());
    ASSERT_TRUE(next);
    if (listResources(next, type(kHostResource))) break;
    // The closing connection's thread may not have ended yet: another try, bounded generously.
    ASSERT_LT(attempt, 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace
