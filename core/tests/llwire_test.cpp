#include "core/llwire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

using namespace kovra::llwire;

namespace {

// Keeps the storage that sample records point into; records built here are only encoded,
// never released with xdr_free.
class Arena {
 public:
  char* text(const std::string& s) {
    iBlocks.emplace_back(s.begin(), s.end());
    iBlocks.back().push_back('\0');
    return iBlocks.back().data();
  }
  template <class T>
  T* array(const std::vector<T>& items) {
    iBlocks.emplace_back(sizeof(T) * items.size() + 1);
    T* p = reinterpret_cast<T*>(iBlocks.back().data());
    for (std::size_t i = 0; i < items.size(); ++i) std::memcpy(&p[i], &items[i], sizeof(T));
    return items.empty() ? nullptr : p;
  }

 private:
  std::deque<std::vector<char>> iBlocks;
};

template <class T>
T zeroed() {
  T t;
  std::memset(static_cast<void*>(&t), 0, sizeof(T));
  return t;
}

// Encodes, decodes and encodes again: the second encoding equals the first, so nothing was
// lost or changed on the way.
template <class T>
void expectRoundTrip(XdrRoutine<T> routine, const T& record, const char* what) {
  SCOPED_TRACE(what);
  std::vector<char> bytes = encode(routine, record);
  ASSERT_FALSE(bytes.empty());
  Decoded<T> back(routine);
  ASSERT_TRUE(back.decode(bytes.data(), bytes.size()));
  EXPECT_EQ(encode(routine, *back), bytes);
}

template <class T>
bool decodes(XdrRoutine<T> routine, const std::vector<char>& bytes) {
  Decoded<T> out(routine);
  return out.decode(bytes.data(), bytes.size());
}

// XDR words and strings for hand-made replies.
struct Wire {
  std::vector<char> bytes;
  Wire& word(std::uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char((w >> shift) & 0xff));
    return *this;
  }
  Wire& counted(const std::string& s) {
    word(std::uint32_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    while (bytes.size() % 4) bytes.push_back(0);
    return *this;
  }
};

class Samples {
 public:
  ll_resource_type type(int tech, int major, int minor) {
    ll_resource_type t{tech, major, minor};
    return t;
  }
  ll_resource_id id(int major, const std::string& rid) {
    ll_resource_id r = zeroed<ll_resource_id>();
    r.type = type(1, major, 2);
    r.rid.ll_rid_len = u_int(rid.size());
    r.rid.ll_rid_val = rid.empty() ? nullptr : arena.text(rid);
    return r;
  }
  ll_resource_id_list ids() {
    ll_resource_id_list l;
    std::vector<ll_resource_id> v = {id(3, "adapter-0001"), id(7, std::string("\0\1\2\3", 4)),
                                     id(15, "")};
    l.ll_resource_id_list_len = u_int(v.size());
    l.ll_resource_id_list_val = arena.array(v);
    return l;
  }
  ll_attr_id_list attrIds() {
    ll_attr_id_list l;
    std::vector<ll_attr_id> v = {0, 17, 63, 10000, 170015};
    l.ll_attr_id_list_len = u_int(v.size());
    l.ll_attr_id_list_val = arena.array(v);
    return l;
  }
  ll_bytes bytes(const std::string& s) {
    ll_bytes b;
    b.ll_bytes_len = u_int(s.size());
    b.ll_bytes_val = s.empty() ? nullptr : arena.text(s);
    return b;
  }
  ll_attr_desc desc() {
    ll_attr_desc d{};
    d.attribute = 42;
    d.EnglishName = arena.text("Location");
    d.Volatile = TRUE;
    d.Readable = TRUE;
    d.Writeable = FALSE;
    d.HostSpecific = TRUE;
    d.EnglishDescription = arena.text("Where the device is");
    d.CatalogBaseName = arena.text("kovra.cat");
    d.NameSetNo = 1;
    d.NameMsgNo = 2;
    d.DescriptionSetNo = 3;
    d.DescriptionMsgNo = 4;
    return d;
  }

  ll_ses_info ses(u_int slotCount) {
    ll_ses_info s = zeroed<ll_ses_info>();
    s.sesInfoVersion = 3;
    s.fanCount = 3;
    s.powerSupplyCount = 2;
    s.redundantPowerSupplyCount = 1;
    s.slotCount = slotCount;
    s.controllerCount = 1;
    s.displayCount = 1;
    s.bypassCount = 8;
    s.data = bytes(std::string("\x10\x00\x20", 3));
    s.vpd = arena.text("VPD of the enclosure");
    s.uid.ll_ses_uid_len = 8;
    s.uid.ll_ses_uid_val = arena.text(std::string("\x50\x05\x07\x63\x00\x12\x34\x56", 8));
    s.productId = {arena.text("VENDOR"), arena.text("7133-D40"), arena.text("t3"),
                   arena.text("t4")};
    s.revision = {2, arena.text("0042")};
    s.realState = 1;
    s.text1 = arena.text("one");
    s.tempStatus = 2;
    s.text2 = arena.text("two");
    s.temperature = 31;
    s.tempHighFail = 55;
    s.tempHighWarn = 45;
    s.tempLowFail = -5;
    s.tempLowWarn = 5;
    for (int n = 0; n < LL_SES_BYPASSES; ++n)
      s.bypasses[n] = {n, 1, 2, 3, 4, 5, n % 2, 1, bytes("b"), arena.text("bypass vpd")};
    for (int n = 0; n < LL_SES_POWER_SUPPLIES; ++n)
      s.powerSupplies[n] = {n, n, 1, bytes("p"), arena.text("psu vpd")};
    s.group3[0] = {7, 1, 0};
    for (int n = 0; n < LL_SES_FANS; ++n)
      s.fans[n] = {n + 1, 0, 1, bytes(""), arena.text("fan vpd")};
    for (int n = 0; n < LL_SES_SLOTS; ++n) s.slots[n] = {n % 3, 1, n == 4, 0, n == 5, 0, 1, 2};
    s.displays[0] = {arena.text("OK"), 9, 1, 0, 1, bytes("d"), arena.text("display vpd")};
    s.controllers[0] = {1, 1, 1, bytes("c"), arena.text("controller vpd")};
    return s;
  }

  ll_connection connection() {
    ll_connection c;
    c.resource1 = id(3, "A1");
    c.port1 = {1, 2};
    c.resource2 = id(7, "D7");
    c.port2 = {0, 1};
    return c;
  }

  ll_attr_list attrs() {
    std::vector<ll_attr> v;
    for (int type : {0, 1, 4, 39}) {
      ll_attr a;
      a.attribute = 10 + type;
      std::vector<ll_attr_value> values = {value(type), value(2)};
      a.values.ll_attr_value_list_len = u_int(values.size());
      a.values.ll_attr_value_list_val = arena.array(values);
      v.push_back(a);
    }
    ll_attr none{5, {0, nullptr}};
    v.push_back(none);
    ll_attr_list l;
    l.ll_attr_list_len = u_int(v.size());
    l.ll_attr_list_val = arena.array(v);
    return l;
  }

  // A value of every arm of ll_attr_value, each carrying something distinguishable.
  ll_attr_value value(int type) {
    ll_attr_value v = zeroed<ll_attr_value>();
    v.type = type;
    auto& u = v.ll_attr_value_u;
    switch (type) {
      case 0:
        u.text = arena.text("text of type 0");
        break;
      case 1:
        u.uintValue = 4000000000u;
        break;
      case 2:
        u.intValue = -77;
        break;
      case 3:
        u.flag = TRUE;
        break;
      case 4:
        u.realState = 3;
        break;
      case 5:
        u.dbState = 2;
        break;
      case 6:
        u.resourceType = this->type(1, 15, 0);
        break;
      case 7:
        u.hostLabel = arena.text("host7.example.com");
        break;
      case 8: {
        std::vector<ll_port_entry> e = {{{1, 2}, {0, 1}, arena.text("A")},
                                        {{3, 4}, {1, 2}, arena.text("B")}};
        u.portEntries.ll_port_entry_list_len = u_int(e.size());
        u.portEntries.ll_port_entry_list_val = arena.array(e);
        break;
      }
      case 9:
        u.vpd =
            bytes(std::string("V\0P\xff"
                              "D",
                              5));
        break;
      case 10:
        u.uid.ll_uid_len = 8;
        u.uid.ll_uid_val = arena.text("01234567");
        break;
      case 11:
        u.textB = arena.text("text b");
        break;
      case 12:
        u.pvid = arena.text("00c1234d5678ef90");
        break;
      case 13:
        u.raidLevel = 5;
        break;
      case 14:
        u.diskUse = 1;
        break;
      case 15:
        u.versionNumber = 538;
        break;
      case 16:
        u.resourceEntry = {{5, 6}, id(6, "LD"), arena.text("entry")};
        break;
      case 17:
        u.osType = 4;
        break;
      case 18:
        u.uint18 = 18;
        break;
      case 19:
        u.int19 = -19;
        break;
      case 20:
        u.uint20 = 20;
        break;
      case 21:
        u.int21 = -21;
        break;
      case 22:
        u.uintPair = {1u, 4294967295u};
        break;
      case 23:
        u.intPair = {-1, 2};
        break;
      case 24:
        u.longText = arena.text(std::string(1000, 'x'));
        break;
      case 25:
        u.resourceId = id(10, "BUS");
        break;
      case 26:
        u.rid.ll_rid_len = 15;
        u.rid.ll_rid_val = arena.text("fifteen bytes!!");
        break;
      case 27:
        u.techCode = 1;
        break;
      case 28:
        u.majorType = 7;
        break;
      case 29:
        u.int29 = 29;
        break;
      case 30:
        u.attrId = 10042;
        break;
      case 31:
        u.valueType = 39;
        break;
      case 32:
        u.status = 6;
        break;
      case 33:
        u.attrDesc = desc();
        break;
      case 34:
        u.floatValue = 1.5f;
        break;
      case 35:
        u.doubleValue = -2.25e100;
        break;
      case 36:
        u.bytes.bytes_len = 3;
        u.bytes.bytes_val = arena.text("abc");
        break;
      case 37:
        u.enum37 = 37;
        break;
      case 38:
        u.uint38 = 38;
        break;
      case 39:
        u.sesInfo = ses(16);
        break;
      case 40:
        u.sesEnumE = 40;
        break;
    }
    return v;
  }

  // A detail of every arm of ll_conn_detail (kind 7 has none).
  ll_conn_detail detail(int kind) {
    ll_conn_detail d = zeroed<ll_conn_detail>();
    d.kind = kind;
    auto& u = d.ll_conn_detail_u;
    switch (kind) {
      case 0:
        u.hostBusNumber = 1;
        break;
      case 1:
        u.hostBusSlotNumber = 2;
        break;
      case 2:
        u.unused = 3;
        break;
      case 3:
        u.loopNetConn = connection();
        break;
      case 4:
        u.loopUid.ll_uid_len = 8;
        u.loopUid.ll_uid_val = arena.text("LOOPUID8");
        break;
      case 5:
        u.scsiId = 5;
        break;
      case 6:
        u.arrayPosition = 6;
        break;
      case 8:
        u.int8 = -8;
        break;
      case 9:
        u.uint9 = 9;
        break;
      case 10:
        u.intPair = {-10, 10};
        break;
      case 11:
        u.uintPair = {11, 11};
        break;
      case 12:
        u.floatValue = 0.125f;
        break;
      case 13:
        u.doubleValue = 1e-300;
        break;
      case 14:
        u.resourceId = id(7, "disk14");
        break;
      case 15:
        u.resourceType = type(1, 3, 1);
        break;
      case 16:
        u.text16 = arena.text("sixteen");
        break;
      case 17:
        u.text17 = arena.text("");
        break;
      case 18:
        u.resources = ids();
        break;
      case 19:
        u.attributes = attrs();
        break;
      case 20:
        u.bytes.bytes_len = 2;
        u.bytes.bytes_val = arena.text(std::string("\0\1", 2));
        break;
      case 21:
        u.uint21 = 21;
        break;
    }
    return d;
  }

  ll_conn_detail_list details() {
    std::vector<ll_conn_detail> v;
    for (int kind = 0; kind <= 21; ++kind)
      if (kind != 7) v.push_back(detail(kind));
    ll_conn_detail_list l;
    l.ll_conn_detail_list_len = u_int(v.size());
    l.ll_conn_detail_list_val = arena.array(v);
    return l;
  }

  Arena arena;
};

TEST(LLWire, EveryArmOfAnAttributeValueRoundTrips) {
  Samples s;
  for (int type = 0; type <= LL_VALUE_TYPE_LAST; ++type) {
    std::string what = "value type " + std::to_string(type);
    expectRoundTrip(xdr_ll_attr_value, s.value(type), what.c_str());
  }
}

TEST(LLWire, EveryArmOfAConnectionDetailRoundTrips) {
  Samples s;
  for (int kind = 0; kind <= 21; ++kind) {
    if (kind == 7) continue;
    std::string what = "detail kind " + std::to_string(kind);
    expectRoundTrip(xdr_ll_conn_detail, s.detail(kind), what.c_str());
  }
}

TEST(LLWire, EnclosureStatusBlockRoundTripsMemberByMember) {
  Samples s;
  ll_ses_info in = s.ses(12);
  expectRoundTrip(xdr_ll_ses_info, in, "ses info");

  std::vector<char> bytes = encode(xdr_ll_ses_info, in);
  Decoded<ll_ses_info> out(xdr_ll_ses_info);
  ASSERT_TRUE(out.decode(bytes.data(), bytes.size()));
  EXPECT_EQ(out->slotCount, 12u);
  EXPECT_EQ(out->tempLowFail, -5);
  EXPECT_STREQ(out->productId.text2, "7133-D40");
  EXPECT_EQ(std::string(out->uid.ll_ses_uid_val, out->uid.ll_ses_uid_len),
            std::string("\x50\x05\x07\x63\x00\x12\x34\x56", 8));
  EXPECT_EQ(out->bypasses[7].slot, 7);
  EXPECT_EQ(out->slots[4].fault, TRUE);
  EXPECT_EQ(out->slots[5].identify, TRUE);
  EXPECT_EQ(out->slots[15].cableTypeB, 2);
  EXPECT_STREQ(out->displays[0].message, "OK");
  EXPECT_STREQ(out->controllers[0].vpd, "controller vpd");
}

TEST(LLWire, EnclosureBlockCarriesEveryElementWhateverItsCounts) {
  Samples s;
  ll_ses_info few = s.ses(0);
  few.fanCount = few.bypassCount = few.powerSupplyCount = 0;
  EXPECT_EQ(encode(xdr_ll_ses_info, few).size(), encode(xdr_ll_ses_info, s.ses(16)).size());
}

TEST(LLWire, EnclosureCountsPastTheirVectorsAreClampedOnDecoding) {
  Samples s;
  ll_ses_info in = s.ses(40);
  in.bypassCount = 9;
  in.powerSupplyCount = 1000;
  in.fanCount = 4;
  in.displayCount = 2;
  in.controllerCount = 0xffffffffu;
  in.redundantPowerSupplyCount = 77;  // counts no vector
  std::vector<char> bytes = encode(xdr_ll_ses_info, in);
  Decoded<ll_ses_info> out(xdr_ll_ses_info);
  ASSERT_TRUE(out.decode(bytes.data(), bytes.size()));
  EXPECT_EQ(out->slotCount, 16u);
  EXPECT_EQ(out->bypassCount, 8u);
  EXPECT_EQ(out->powerSupplyCount, 2u);
  EXPECT_EQ(out->fanCount, 3u);
  EXPECT_EQ(out->displayCount, 1u);
  EXPECT_EQ(out->controllerCount, 1u);
  EXPECT_EQ(out->redundantPowerSupplyCount, 77u);
}

TEST(LLWire, EveryArgumentTypeRoundTrips) {
  Samples s;
  expectRoundTrip(xdr_ll_resource_type, s.type(1, 3, -1), "resource type");
  ll_listconnected_args lc{s.id(3, "ADAPTER"), s.type(1, 7, 0), 16};
  expectRoundTrip(xdr_ll_listconnected_args, lc, "listconnected");
  ll_listconnected_args2 lc2{s.id(3, "A"), s.type(1, 6, 0), 2};
  expectRoundTrip(xdr_ll_listconnected_args2, lc2, "listconnected2");
  ll_primaryconnected_args pc{s.id(3, "ADAPTER"), s.type(1, 7, 0)};
  expectRoundTrip(xdr_ll_primaryconnected_args, pc, "primaryconnected");
  ll_primaryconnected_args2 pc2{s.id(3, "B"), s.type(0, 0, 0)};
  expectRoundTrip(xdr_ll_primaryconnected_args2, pc2, "primaryconnected2");
  ll_getattr_args ga{s.ids(), s.attrIds()};
  expectRoundTrip(xdr_ll_getattr_args, ga, "getattr");
  ll_attrdesc_args ad{10031};
  expectRoundTrip(xdr_ll_attrdesc_args, ad, "attrdesc");
  for (int type : {0, 3, 7, 39}) {
    ll_setattr_args sa{s.ids(), 12, s.value(type)};
    expectRoundTrip(xdr_ll_setattr_args, sa, "setattr");
  }
  ll_setattr_args2 sa2{s.ids(), 12, s.value(1)};
  expectRoundTrip(xdr_ll_setattr_args2, sa2, "setattr2");
  ll_conndetails_args cd{s.id(3, "A1"), s.id(7, "D1")};
  expectRoundTrip(xdr_ll_conndetails_args, cd, "conndetails");
  ll_conndetails_args2 cd2{s.id(3, "A1"), s.id(3, "A2")};
  expectRoundTrip(xdr_ll_conndetails_args2, cd2, "conndetails2");
  std::vector<ll_resource_attr_ids> rai = {{s.id(7, "D"), s.attrIds()}};
  ll_resource_attr_ids_list rail{1, s.arena.array(rai)};
  expectRoundTrip(xdr_ll_resource_attr_ids_list, rail, "resource attr ids");
  std::vector<ll_resource_type> types = {s.type(1, 3, 0), s.type(1, 15, 2)};
  ll_resource_type_list rtl{2, s.arena.array(types)};
  expectRoundTrip(xdr_ll_resource_type_list, rtl, "resource type list");
}

TEST(LLWire, EveryReplyRoundTripsWithResultAndWithError) {
  Samples s;
  const int kError = 6;
  char* text = s.arena.text("The agent could not do that");

  ll_listresources_res lr = zeroed<ll_listresources_res>();
  lr.ll_listresources_res_u.resources = s.ids();
  expectRoundTrip(xdr_ll_listresources_res, lr, "listresources");

  std::vector<ll_type_connection> tc = {{s.type(1, 3, 0), 2, TRUE}, {s.type(1, 7, 0), 8, FALSE}};
  ll_typeconnections_res tr = zeroed<ll_typeconnections_res>();
  tr.ll_typeconnections_res_u.connections = {2, s.arena.array(tc)};
  expectRoundTrip(xdr_ll_typeconnections_res, tr, "typeconnections");

  ll_listconnected_res lcr = zeroed<ll_listconnected_res>();
  lcr.ll_listconnected_res_u.resources = s.ids();
  expectRoundTrip(xdr_ll_listconnected_res, lcr, "listconnected");

  std::vector<ll_primary_conn> pcs = {{s.id(7, "D1"), s.details()}, {s.id(7, "D2"), {0, nullptr}}};
  ll_primaryconnected_res pr = zeroed<ll_primaryconnected_res>();
  pr.ll_primaryconnected_res_u.connections = {2, s.arena.array(pcs)};
  expectRoundTrip(xdr_ll_primaryconnected_res, pr, "primaryconnected");

  std::vector<ll_resource_attrs> ras = {{s.id(7, "D1"), s.attrs()}, {s.id(15, "E"), s.attrs()}};
  ll_getattr_res gr = zeroed<ll_getattr_res>();
  gr.ll_getattr_res_u.results = {2, s.arena.array(ras)};
  expectRoundTrip(xdr_ll_getattr_res, gr, "getattr");

  ll_attrdesc_res dr = zeroed<ll_attrdesc_res>();
  dr.ll_attrdesc_res_u.description = s.desc();
  expectRoundTrip(xdr_ll_attrdesc_res, dr, "attrdesc");

  ll_supportedattr_res sr = zeroed<ll_supportedattr_res>();
  sr.ll_supportedattr_res_u.attributes = s.attrIds();
  expectRoundTrip(xdr_ll_supportedattr_res, sr, "supportedattr");

  ll_setattr_res setr = zeroed<ll_setattr_res>();
  expectRoundTrip(xdr_ll_setattr_res, setr, "setattr");

  ll_conndetails_res cr = zeroed<ll_conndetails_res>();
  cr.ll_conndetails_res_u.details = s.details();
  expectRoundTrip(xdr_ll_conndetails_res, cr, "conndetails");

  ll_error_text procText = s.arena.text("5.3.8");
  expectRoundTrip(xdr_ll_error_text, procText, "procedure 3");

  // Every non-zero status carries the agent's text instead of the result.
  lr.status = kError;
  lr.ll_listresources_res_u.errorText = text;
  expectRoundTrip(xdr_ll_listresources_res, lr, "listresources error");
  tr.status = kError;
  tr.ll_typeconnections_res_u.errorText = text;
  expectRoundTrip(xdr_ll_typeconnections_res, tr, "typeconnections error");
  lcr.status = kError;
  lcr.ll_listconnected_res_u.errorText = text;
  expectRoundTrip(xdr_ll_listconnected_res, lcr, "listconnected error");
  pr.status = kError;
  pr.ll_primaryconnected_res_u.errorText = text;
  expectRoundTrip(xdr_ll_primaryconnected_res, pr, "primaryconnected error");
  gr.status = -1;
  gr.ll_getattr_res_u.errorText = text;
  expectRoundTrip(xdr_ll_getattr_res, gr, "getattr error");
  dr.status = kError;
  dr.ll_attrdesc_res_u.errorText = text;
  expectRoundTrip(xdr_ll_attrdesc_res, dr, "attrdesc error");
  sr.status = kError;
  sr.ll_supportedattr_res_u.errorText = text;
  expectRoundTrip(xdr_ll_supportedattr_res, sr, "supportedattr error");
  setr.status = kError;
  setr.ll_setattr_res_u.errorText = text;
  expectRoundTrip(xdr_ll_setattr_res, setr, "setattr error");
  cr.status = kError;
  cr.ll_conndetails_res_u.errorText = text;
  expectRoundTrip(xdr_ll_conndetails_res, cr, "conndetails error");

  std::vector<char> bytes = encode(xdr_ll_getattr_res, gr);
  Decoded<ll_getattr_res> back(xdr_ll_getattr_res);
  ASSERT_TRUE(back.decode(bytes.data(), bytes.size()));
  EXPECT_EQ(back->status, -1);
  EXPECT_STREQ(back->ll_getattr_res_u.errorText, "The agent could not do that");
}

TEST(LLWire, AnEmptyListIsOneWordAndDecodesToNoElements) {
  ll_listresources_res r = zeroed<ll_listresources_res>();
  std::vector<char> bytes = encode(xdr_ll_listresources_res, r);
  EXPECT_EQ(bytes, Wire().word(0).word(0).bytes);
  Decoded<ll_listresources_res> back(xdr_ll_listresources_res);
  ASSERT_TRUE(back.decode(bytes.data(), bytes.size()));
  EXPECT_EQ(back->ll_listresources_res_u.resources.ll_resource_id_list_len, 0u);
  EXPECT_EQ(back->ll_listresources_res_u.resources.ll_resource_id_list_val, nullptr);
}

TEST(LLWire, SetAttrReplyIsOneWordOnSuccessAndCarriesTheTextOtherwise) {
  ll_setattr_res ok = zeroed<ll_setattr_res>();
  EXPECT_EQ(encode(xdr_ll_setattr_res, ok).size(), 4u);
  ll_setattr_res failed = zeroed<ll_setattr_res>();
  failed.status = 3;
  failed.ll_setattr_res_u.errorText = const_cast<char*>("busy");
  EXPECT_EQ(encode(xdr_ll_setattr_res, failed), Wire().word(3).counted("busy").bytes);
}

TEST(LLWire, FloatArmsCarryFourBytesAndDoubleArmsEight) {
  Samples s;
  EXPECT_EQ(encode(xdr_ll_attr_value, s.value(34)).size(), 8u);
  EXPECT_EQ(encode(xdr_ll_attr_value, s.value(35)).size(), 12u);
  EXPECT_EQ(encode(xdr_ll_conn_detail, s.detail(12)).size(), 8u);
  EXPECT_EQ(encode(xdr_ll_conn_detail, s.detail(13)).size(), 12u);
}

TEST(LLWire, DiscriminantsWithoutAnArmFailBothWays) {
  Samples s;
  struct Case {
    bool attrValue;
    int discriminant;
  } cases[] = {{false, 7}, {false, 22}, {false, -1}, {true, 41}, {true, -1}, {true, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.discriminant);
    std::vector<char> bytes = Wire().word(std::uint32_t(c.discriminant)).word(1).word(1).bytes;
    if (c.attrValue) {
      ll_attr_value v = s.value(1);
      v.type = c.discriminant;
      EXPECT_TRUE(encode(xdr_ll_attr_value, v).empty());
      EXPECT_FALSE(decodes(xdr_ll_attr_value, bytes));
    } else {
      ll_conn_detail d = s.detail(0);
      d.kind = c.discriminant;
      EXPECT_TRUE(encode(xdr_ll_conn_detail, d).empty());
      EXPECT_FALSE(decodes(xdr_ll_conn_detail, bytes));
    }
  }
}

TEST(LLWire, CountedItemsAreHeldToTheirLimits) {
  struct Case {
    const char* what;
    std::vector<char> bytes;
    bool attrValue;  // else a resource id list reply
    bool accepted;
  } cases[] = {
      {"type 0 text of 255", Wire().word(0).counted(std::string(255, 'a')).bytes, true, true},
      {"type 0 text of 256", Wire().word(0).counted(std::string(256, 'a')).bytes, true, false},
      {"rid of 15", Wire().word(26).counted(std::string(15, 'r')).bytes, true, true},
      {"rid of 16", Wire().word(26).counted(std::string(16, 'r')).bytes, true, false},
      {"uid of 8", Wire().word(10).counted(std::string(8, 'u')).bytes, true, true},
      {"uid of 9", Wire().word(10).counted(std::string(9, 'u')).bytes, true, false},
      {"long text at the limit", Wire().word(24).counted(std::string(LL_MAX_TEXT, 't')).bytes, true,
       true},
      {"long text past the limit", Wire().word(24).counted(std::string(LL_MAX_TEXT + 1, 't')).bytes,
       true, false},
      {"port entries past the limit", Wire().word(8).word(LL_MAX_VALUES + 1).bytes, true, false},
      {"resources past the limit", Wire().word(0).word(LL_MAX_RESOURCES + 1).bytes, false, false},
      {"a count larger than the reply", Wire().word(0).word(1000).bytes, false, false},
      {"a string longer than the reply", Wire().word(24).word(60000).bytes, true, false},
      {"bool of 2 reads as true", Wire().word(3).word(2).bytes, true, true},
      {"trailing bytes", Wire().word(1).word(5).word(0).bytes, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool ok = c.attrValue ? decodes(xdr_ll_attr_value, c.bytes)
                          : decodes(xdr_ll_listresources_res, c.bytes);
    EXPECT_EQ(ok, c.accepted);
  }
}

TEST(LLWire, AReplyCutShortAnywhereFailsAndLeavesNothingBehind) {
  Samples s;
  std::vector<ll_resource_attrs> ras = {{s.id(15, "E"), s.attrs()}};
  ll_getattr_res gr = zeroed<ll_getattr_res>();
  gr.ll_getattr_res_u.results = {1, s.arena.array(ras)};
  std::vector<char> bytes = encode(xdr_ll_getattr_res, gr);
  ASSERT_FALSE(bytes.empty());
  for (std::size_t cut = 0; cut < bytes.size(); cut += 4) {
    std::vector<char> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
    EXPECT_FALSE(decodes(xdr_ll_getattr_res, part)) << cut;
  }
}

}  // namespace
