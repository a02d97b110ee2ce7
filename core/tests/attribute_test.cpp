#include "core/attribute.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/attrcoll.h"
#include "core/attrtypes.h"
#include "core/attrvocab.h"
#include "core/tests/attrmaps.h"
#include "platform/exception.h"
#include "platform/restext.h"

using namespace kovra;
using kovra::testing::ForgetAttributes;

namespace {

// Every test of the core program is checked for registrations it leaves behind.
const bool gMapsChecked = kovra::testing::AttributeMapsUnchanged::install();

struct Row {
  std::string name;
  AttributeId value;
  std::uint32_t text;
};

// The SDE_* part of the vocabulary worked out from its families, independently of the table.
std::vector<Row> sdeRowsByRule() {
  std::vector<Row> rows;
  const char* wide[] = {
      "PRODID",     "REVISION",   "TEMPERATURE",    "TEMPSTATUS",     "TEMPHIFAIL", "TEMPHIWARN",
      "TEMPLOWARN", "TEMPLOFAIL", "FAILURESUMMARY", "SESINFOVERSION", "MAXFAN",     "MAXPSU",
      "MAXRPSU",    "MAXSLOT",    "MAXCONTROL",     "MAXDISPLAY",     "MAXBYPASS"};
  for (int k = 0; k < 17; ++k)
    rows.push_back({std::string("SDE_") + wide[k], 10000 + 100 * k,
                    static_cast<std::uint32_t>(k < 9 ? 12600 + k : 12752 + (k - 9))});
  struct Family {
    const char* prefix;
    int count;
    AttributeId base;
    std::uint32_t text;
  };
  const Family families[] = {
      {"BYPASSSTATE", 10, 120000, 12610}, {"BYPASSVPD", 10, 120100, 12621},
      {"BYPASSID", 10, 120300, 12632},    {"BYPASSMODE", 10, 120400, 12731},
      {"PWRVPD", 10, 130000, 12643},      {"FANVPD", 10, 140000, 12654},
      {"FANSPEED", 10, 140100, 12665},    {"DISPLAYVPD", 10, 150000, 12676},
      {"DISPLAYMSG", 10, 150100, 12687},  {"CONTROLLERVPD", 10, 160000, 12698},
      {"BAYCONTENTS", 21, 170000, 12709}};
  for (const Family& f : families)
    for (int i = 0; i < f.count; ++i)
      rows.push_back({std::string("SDE_") + f.prefix + "_" + std::to_string(i), f.base + i,
                      f.text + static_cast<std::uint32_t>(i)});
  const char* flags[] = {"SWAP",       "FAULT",      "REMOVE",  "PREDICTFAILURE",
                         "CABLETYPEA", "CABLETYPEB", "IDENTIFY"};
  for (int flag = 0; flag < 7; ++flag)
    for (int bay = 1; bay <= 20; ++bay) {
      char suffix[4];
      std::snprintf(suffix, sizeof suffix, "%02d", bay);
      rows.push_back({std::string("SDE_BAY_") + flags[flag] + "_" + suffix,
                      180000 + 1000 * flag + bay,
                      static_cast<std::uint32_t>(12901 + 21 * flag + bay - 1)});
    }
  return rows;
}

}  // namespace

TEST(AttributeVocabulary, HoldsEveryNameAndValueOnce) {
  auto vocabulary = attributeVocabulary();
  ASSERT_EQ(vocabulary.size(), 342u);
  std::set<std::string> names;
  std::set<AttributeId> values;
  for (const VocabularyRow& row : vocabulary) {
    names.insert(row.name);
    values.insert(row.value);
    EXPECT_TRUE((row.value >= 0 && row.value <= 63) || (row.value >= 10000 && row.value <= 186020))
        << row.name;
    EXPECT_TRUE(hasResourceText(row.textId)) << row.name << " has no display text";
  }
  EXPECT_EQ(names.size(), 342u);
  EXPECT_EQ(values.size(), 342u);
  for (AttributeId v = 0; v <= 63; ++v) EXPECT_TRUE(values.count(v)) << v;
  for (AttributeId v = 120200; v <= 120209; ++v) EXPECT_FALSE(values.count(v)) << v;
}

TEST(AttributeVocabulary, EnclosureAttributesFollowTheirFamilies) {
  std::map<std::string, Row> table;
  for (const VocabularyRow& row : attributeVocabulary())
    table[row.name] = {row.name, row.value, row.textId};
  auto byRule = sdeRowsByRule();
  ASSERT_EQ(byRule.size(), 278u);
  for (const Row& expected : byRule) {
    auto it = table.find(expected.name);
    ASSERT_NE(it, table.end()) << expected.name;
    EXPECT_EQ(it->second.value, expected.value) << expected.name;
    EXPECT_EQ(it->second.text, expected.text) << expected.name;
  }
}

TEST(AttributeVocabulary, TableOfCases) {
  struct Case {
    const char* name;
    AttributeId constant;
    AttributeId value;
    std::uint32_t text;
  };
  const Case cases[] = {
      {"RDE_All", RDE_All, 0, 12290},
      {"RDE_Name", RDE_Name, 5, 12295},
      {"RDE_SizeInMB", RDE_SizeInMB, 9, 12299},
      {"RDE_RealState", RDE_RealState, 10, 12300},
      {"RDE_ErrVersion", RDE_ErrVersion, 45, 12335},
      {"RDE_NetdMode", RDE_NetdMode, 46, 12550},
      {"RDE_SwTestAttr", RDE_SwTestAttr, 47, 12336},
      {"RDE_ErrEventTime", RDE_ErrEventTime, 48, 12551},
      {"RDE_AgentVerCheck", RDE_AgentVerCheck, 51, 12554},
      {"RDE_SESSummaryInfo", RDE_SESSummaryInfo, 52, 12337},
      {"RDE_EndStop", RDE_EndStop, 63, 12348},
      {"SDE_PRODID", SDE_PRODID, 10000, 12600},
      {"SDE_FAILURESUMMARY", SDE_FAILURESUMMARY, 10800, 12608},
      {"SDE_SESINFOVERSION", SDE_SESINFOVERSION, 10900, 12752},
      {"SDE_MAXBYPASS", SDE_MAXBYPASS, 11600, 12759},
      {"SDE_BYPASSSTATE_0", SDE_BYPASSSTATE_0, 120000, 12610},
      {"SDE_BYPASSID_9", SDE_BYPASSID_9, 120309, 12641},
      {"SDE_BYPASSMODE_0", SDE_BYPASSMODE_0, 120400, 12731},
      {"SDE_BAYCONTENTS_0", SDE_BAYCONTENTS_0, 170000, 12709},
      {"SDE_BAYCONTENTS_10", SDE_BAYCONTENTS_10, 170010, 12719},
      {"SDE_BAYCONTENTS_20", SDE_BAYCONTENTS_20, 170020, 12729},
      {"SDE_BAY_SWAP_01", SDE_BAY_SWAP_01, 180001, 12901},
      {"SDE_BAY_FAULT_05", SDE_BAY_FAULT_05, 181005, 12926},
      {"SDE_BAY_IDENTIFY_20", SDE_BAY_IDENTIFY_20, 186020, 13046},
  };
  std::map<std::string, VocabularyRow> table;
  for (const VocabularyRow& row : attributeVocabulary()) table[row.name] = row;
  for (const Case& c : cases) {
    ASSERT_TRUE(table.count(c.name)) << c.name;
    EXPECT_EQ(c.constant, c.value) << c.name;
    EXPECT_EQ(table[c.name].value, c.value) << c.name;
    EXPECT_EQ(table[c.name].textId, c.text) << c.name;
  }
  EXPECT_FALSE(table.count("SDE_BAYCONTENTS_21"));
  EXPECT_FALSE(table.count("SDE_BAY_SWAP_00"));
  EXPECT_FALSE(table.count("SDE_BAY_SWAP_1"));
}

TEST(AttributeMaps, HoldTheVocabularyInBothDirections) {
  const auto& byName = AttributeMaps::byName();  // builds both
  const auto& byEnum = AttributeMaps::byEnum();
  EXPECT_GE(byEnum.numberOfElements(), 342u);
  EXPECT_EQ(byEnum.numberOfElements(), byName.numberOfElements());
  for (const VocabularyRow& row : attributeVocabulary()) {
    const AttributeMapEntry& e = byEnum.elementWithKey(row.value);
    EXPECT_EQ(e.iName, row.name);
    EXPECT_EQ(e.iDisplayName, resourceText(row.textId));
    EXPECT_EQ(byName.elementWithKey(row.name).iEnum, row.value);
  }
  EXPECT_THROW(byEnum.elementWithKey(-5), IException);
  EXPECT_THROW(byName.elementWithKey("rde_name"), INotContainsKeyException);  // case counts
}

TEST(Attribute, ConstructionByName) {
  struct Case {
    const char* given;
    std::string name;
    std::string displayName;
  };
  const Case cases[] = {
      {"RDE_SizeInMB", "RDE_SizeInMB", resourceText(12299)},
      {"10", "RDE_RealState", resourceText(12300)},
      {"010", "RDE_RealState", resourceText(12300)},
      {"0005", "RDE_Name", resourceText(12295)},
      {"10000", "SDE_PRODID", resourceText(12600)},
      {"NoSuchAttribute", "NoSuchAttribute", "NoSuchAttribute"},
      {"777", "777", "777"},
      {"99999999999", "99999999999", "99999999999"},
      {"", "", ""},
  };
  const std::size_t before = AttributeMaps::byName().numberOfElements();
  for (const Case& c : cases) {
    StringAttribute a(c.given, "v");
    EXPECT_EQ(a.name(), c.name) << c.given;
    EXPECT_EQ(a.displayName(), c.displayName) << c.given;
  }
  EXPECT_EQ(AttributeMaps::byName().numberOfElements(), before) << "nothing registered by name";
  EXPECT_EQ(AttributeMaps::byEnum().numberOfElements(), before);
}

TEST(Attribute, ConstructionByEnumerationValue) {
  IntegerAttribute a(SDE_PRODID, 1);
  EXPECT_EQ(a.name(), "SDE_PRODID");
  EXPECT_EQ(a.displayName(), resourceText(12600));
  EXPECT_THROW(IntegerAttribute(-77, 1), INotContainsKeyException);
}

TEST(Attribute, RegisteringANewValueMakesItKnownEverywhere) {
  const AttributeId id = 64;
  ForgetAttributes forget{id};
  const std::size_t added = 1;
  EXPECT_THROW(StringAttribute(id, "x"), IException);
  const std::size_t before = AttributeMaps::byEnum().numberOfElements();
  StringAttribute defined(id, "64", "64", "first");
  EXPECT_EQ(defined.name(), "64");
  EXPECT_EQ(AttributeMaps::byEnum().numberOfElements(), before + added);
  EXPECT_EQ(AttributeMaps::byName().numberOfElements(), before + added);

  StringAttribute byValue(id, "again");
  EXPECT_EQ(byValue.name(), "64");
  EXPECT_EQ(byValue.displayName(), "64");
  EXPECT_EQ(AttributeMaps::byName().elementWithKey("64").iEnum, 64);
  StringAttribute byName("64", "v");
  EXPECT_EQ(byName.displayName(), "64");

  // Registering the same identity again is harmless; it is how racing threads meet.
  StringAttribute twice(id, "64", "64", "second");
  EXPECT_EQ(AttributeMaps::byEnum().numberOfElements(), before + added);
}

TEST(Attribute, RegisteringAKnownValueUnderAnotherNameFails) {
  const std::size_t before = AttributeMaps::byEnum().numberOfElements();
  try {
    StringAttribute a(RDE_Name, "5", "5", "x");
    FAIL() << "registered twice";
  } catch (const IException& e) {
    EXPECT_EQ(e.text(), "Attribute Enum 5 already exists in Attribute Maps");
    EXPECT_EQ(e.errorId(), 0u);
  }
  EXPECT_THROW(StringAttribute(65, "RDE_Name", "x", "x"), IException);
  EXPECT_EQ(AttributeMaps::byEnum().numberOfElements(), before);
  EXPECT_EQ(AttributeMaps::byName().numberOfElements(), before);
  EXPECT_EQ(AttributeMaps::byEnum().elementWithKey(5).iName, "RDE_Name");
  EXPECT_FALSE(AttributeMaps::byEnum().containsElementWithKey(65));
}

TEST(Attribute, CopiesKeepNameAndDisplayName) {
  StringAttribute a(RDE_SerialNumber, "S1");
  auto copy = a.clone();
  EXPECT_EQ(copy->name(), "RDE_SerialNumber");
  EXPECT_EQ(copy->displayName(), a.displayName());
  EXPECT_EQ(copy->valueString(), "S1");
  // A name the maps do not know: the copy keeps it after the original is gone.
  auto unknown = std::make_unique<StringAttribute>("XDE_NotInTheMaps", "v");
  auto unknownCopy = unknown->clone();
  unknown.reset();
  EXPECT_EQ(unknownCopy->name(), "XDE_NotInTheMaps");
  EXPECT_EQ(unknownCopy->displayName(), "XDE_NotInTheMaps");
  EXPECT_EQ(unknownCopy->clone()->name(), "XDE_NotInTheMaps");
}

TEST(AttributeMaps, SeveralThreadsRegisterAndReadAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kValues = 50;
  ForgetAttributes forget(90000, kValues);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kValues; ++i) {
        AttributeId id = 90000 + i;
        std::string name = std::to_string(id);
        try {
          try {
            UnsignedAttribute a(id, 1u);
          } catch (const INotContainsKeyException&) {
            UnsignedAttribute a(id, name, name, 1u);
          }
          UnsignedAttribute b(RDE_SizeInMB, 2u);
          if (b.name() != "RDE_SizeInMB") ++failures;
        } catch (const IException&) {
          ++failures;
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  for (int i = 0; i < kValues; ++i)
    EXPECT_EQ(AttributeMaps::byName().elementWithKey(std::to_string(90000 + i)).iEnum, 90000 + i);
  EXPECT_EQ(AttributeMaps::byEnum().numberOfElements(), AttributeMaps::byName().numberOfElements());
}

TEST(AttributeColl, OwnsItsAttributesKeyedByName) {
  AttributeColl coll;
  EXPECT_TRUE(coll.add(std::make_unique<StringAttribute>(RDE_Name, "first")));
  EXPECT_FALSE(coll.add(std::make_unique<StringAttribute>(RDE_Name, "second")));
  EXPECT_FALSE(coll.add(nullptr));
  EXPECT_EQ(coll.elementWithKey("RDE_Name").valueString(), "first");
  coll.addOrReplace(std::make_unique<StringAttribute>(RDE_Name, "third"));
  EXPECT_EQ(coll.elementWithKey("RDE_Name").valueString(), "third");
  coll.add(std::make_unique<FlagAttribute>(RDE_Local, 1));
  EXPECT_EQ(coll.numberOfElements(), 2u);
  EXPECT_THROW(coll.elementWithKey("RDE_VPD"), INotContainsKeyException);
  EXPECT_EQ(coll.find("RDE_VPD"), nullptr);

  AttributeColl copy(coll);  // changing one leaves the other
  copy.remove("RDE_Local");
  EXPECT_TRUE(coll.containsElementWithKey("RDE_Local"));

  std::vector<std::string> names;
  for (const Attribute& a : coll) names.push_back(a.name());
  EXPECT_EQ(names, (std::vector<std::string>{"RDE_Local", "RDE_Name"}));

  std::unique_ptr<Attribute> taken = coll.take("RDE_Name");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->valueString(), "third");
  EXPECT_FALSE(coll.containsElementWithKey("RDE_Name"));
  EXPECT_EQ(coll.take("RDE_Name"), nullptr);
}

TEST(AttributeColl, TakesOverAnotherInNameOrderUpToAFailure) {
  auto filled = [](std::initializer_list<std::pair<AttributeId, const char*>> values) {
    AttributeColl coll;
    for (const auto& [id, text] : values) coll.add(std::make_unique<StringAttribute>(id, text));
    return coll;
  };
  auto texts = [](const AttributeColl& coll) {
    std::vector<std::string> out;
    for (const Attribute& a : coll) out.push_back(a.name() + "=" + a.valueString());
    return out;
  };
  AttributeColl held = filled({{RDE_Name, "old"}, {RDE_VPD, "kept"}});
  AttributeColl fresh = filled({{RDE_SizeInMB, "9100"}, {RDE_Name, "new"}, {RDE_Local, "1"}});
  std::vector<std::string> seen;
  held.takeOverFrom(fresh, [&seen](const Attribute& a) { seen.push_back(a.name()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"RDE_Local", "RDE_Name", "RDE_SizeInMB"}));
  EXPECT_EQ(texts(held), (std::vector<std::string>{"RDE_Local=1", "RDE_Name=new",
                                                   "RDE_SizeInMB=9100", "RDE_VPD=kept"}));
  EXPECT_TRUE(fresh.isEmpty());

  AttributeColl target;
  AttributeColl failing = filled({{RDE_Local, "1"}, {RDE_Name, "n"}, {RDE_VPD, "v"}});
  EXPECT_THROW(target.takeOverFrom(failing,
                                   [](const Attribute& a) {
                                     if (a.name() == "RDE_Name") throw IException("refused");
                                   }),
               IException);
  EXPECT_EQ(texts(target), (std::vector<std::string>{"RDE_Local=1"}));
  EXPECT_EQ(texts(failing), (std::vector<std::string>{"RDE_Name=n", "RDE_VPD=v"}));
}

// Two collections are surely the same only when they hold the same names with the same values;
// the digest of each is kept until the collection changes.
TEST(AttributeColl, IsSurelyTheSameOnlyForTheSameNamesAndValues) {
  using Make = std::function<void(AttributeColl&)>;
  auto text = [](AttributeId id, const char* value) -> Make {
    return [=](AttributeColl& c) { c.addOrReplace(std::make_unique<StringAttribute>(id, value)); };
  };
  auto size = [](std::uint32_t value) -> Make {
    return [=](AttributeColl& c) {
      c.addOrReplace(std::make_unique<UnsignedAttribute>(RDE_SizeInMB, value));
    };
  };
  auto made = [](const std::vector<Make>& parts) {
    AttributeColl coll;
    for (const Make& part : parts) part(coll);
    return coll;
  };
  struct Case {
    const char* what;
    std::vector<Make> one, other;
    bool same;
  };
  const std::vector<Case> cases = {
      {"both empty", {}, {}, true},
      {"the same texts and number", {text(RDE_Name, "d1"), text(RDE_VPD, "v"), size(9100)},
       {size(9100), text(RDE_VPD, "v"), text(RDE_Name, "d1")}, true},
      {"a text in other letters", {text(RDE_Name, "d1")}, {text(RDE_Name, "D1")}, false},
      {"another number", {size(9100)}, {size(9101)}, false},
      {"one more value", {text(RDE_Name, "d1")}, {text(RDE_Name, "d1"), size(1)}, false},
      {"one against none", {text(RDE_Name, "")}, {}, false},
      {"the values under each other's names", {text(RDE_Name, "a"), text(RDE_VPD, "b")},
       {text(RDE_Name, "b"), text(RDE_VPD, "a")}, false},
      {"a text cut elsewhere", {text(RDE_Name, "ab"), text(RDE_VPD, "c")},
       {text(RDE_Name, "a"), text(RDE_VPD, "bc")}, false},
      // Shown alike by two classes: the walk of the values tells, not the digests.
      {"one number of two classes",
       {[](AttributeColl& c) { c.add(std::make_unique<IntegerAttribute>(RDE_SizeInMB, 5)); }},
       {size(5)}, false},
  };
  for (const Case& c : cases) {
    const AttributeColl one = made(c.one);
    const AttributeColl other = made(c.other);
    EXPECT_EQ(one.surelySame(other), c.same) << c.what;
    EXPECT_EQ(other.surelySame(one), c.same) << c.what;
  }

  // Each change after a digest was made counts: adding, replacing, removing, taking over.
  const AttributeColl after = made({text(RDE_Name, "d2"), size(9100)});
  AttributeColl changed = made({text(RDE_Name, "d1")});
  changed.digest();
  changed.add(std::make_unique<UnsignedAttribute>(RDE_SizeInMB, 9100u));
  EXPECT_FALSE(changed.surelySame(after));
  changed.addOrReplace(std::make_unique<StringAttribute>(RDE_Name, "d2"));
  EXPECT_TRUE(changed.surelySame(after));
  changed.remove("RDE_SizeInMB");
  EXPECT_FALSE(changed.surelySame(after));
  // A copy keeps the original's digest while the original changes apart from it.
  AttributeColl copy = made({text(RDE_Name, "d2"), size(9100)});
  copy.digest();
  AttributeColl original(copy);
  original.addOrReplace(std::make_unique<StringAttribute>(RDE_Name, "d3"));
  EXPECT_TRUE(copy.surelySame(after));
  EXPECT_FALSE(original.surelySame(after));
  // Taken over into an empty collection the digest goes along; into a filled one it is made of
  // what both held.
  AttributeColl into;
  AttributeColl taken = made({text(RDE_Name, "d2"), size(9100)});
  taken.digest();
  into.takeOverFrom(taken, [](const Attribute&) {});
  EXPECT_TRUE(into.surelySame(after));
  AttributeColl filled = made({text(RDE_Name, "d1")});
  filled.digest();
  AttributeColl more = made({size(9100), text(RDE_Name, "d2")});
  more.digest();
  filled.takeOverFrom(more, [](const Attribute&) {});
  EXPECT_TRUE(filled.surelySame(after));
  filled.takeOverFrom(taken, [](const Attribute&) {});  // nothing left in it
  EXPECT_TRUE(filled.surelySame(after));
}

namespace {

// A text attribute that counts itself in a count of the test's own, so that a test sees when the
// last collection holding it lets it go.
class CountedText final : public TextAttribute {
 public:
  CountedText(AttributeId id, std::string value, std::atomic<int>& alive)
      : TextAttribute(id, std::move(value)), iAlive(alive) {
    ++iAlive;
  }
  CountedText(const CountedText& other) : TextAttribute(other), iAlive(other.iAlive) { ++iAlive; }
  ~CountedText() override { --iAlive; }
  std::unique_ptr<Attribute> clone() const override {
    return std::make_unique<CountedText>(*this);
  }

 private:
  std::atomic<int>& iAlive;
};

std::vector<std::string> textsOf(const AttributeColl& coll) {
  std::vector<std::string> out;
  for (const Attribute& a : coll) out.push_back(a.name() + "=" + a.valueString());
  return out;
}

}  // namespace

// A copy holds the attributes of the original, not copies of them; each change, to either side,
// leaves the other as it was, and an attribute lives until the last collection holding it goes.
TEST(AttributeColl, CopiesHoldTheSameAttributesAndChangeApart) {
  struct Change {
    const char* what;
    std::function<void(AttributeColl&, std::atomic<int>&)> make;
    std::vector<std::string> after;
  };
  const std::vector<Change> changes = {
      {"add", [](AttributeColl& c, std::atomic<int>& n) {
         c.add(std::make_unique<CountedText>(RDE_VPD, "v", n));
       }, {"RDE_Local=1", "RDE_Name=n", "RDE_VPD=v"}},
      {"replace", [](AttributeColl& c, std::atomic<int>& n) {
         c.addOrReplace(std::make_unique<CountedText>(RDE_Name, "m", n));
       }, {"RDE_Local=1", "RDE_Name=m"}},
      {"remove", [](AttributeColl& c, std::atomic<int>&) { c.remove("RDE_Name"); },
       {"RDE_Local=1"}},
      {"take", [](AttributeColl& c, std::atomic<int>&) { EXPECT_TRUE(c.take("RDE_Name")); },
       {"RDE_Local=1"}},
      {"remove all", [](AttributeColl& c, std::atomic<int>&) { c.removeAll(); }, {}},
      {"take over", [](AttributeColl& c, std::atomic<int>& n) {
         AttributeColl fresh;
         fresh.add(std::make_unique<CountedText>(RDE_Name, "f", n));
         c.takeOverFrom(fresh, [](const Attribute&) {});
       }, {"RDE_Local=1", "RDE_Name=f"}},
      {"assign", [](AttributeColl& c, std::atomic<int>&) { c = AttributeColl(); }, {}},
  };
  const std::vector<std::string> before = {"RDE_Local=1", "RDE_Name=n"};
  for (const Change& change : changes)
    for (bool changeTheCopy : {true, false}) {
      SCOPED_TRACE(std::string(change.what) + (changeTheCopy ? " on the copy" : " on the original"));
      std::atomic<int> alive = 0;
      {
        auto original = std::make_unique<AttributeColl>();
        original->add(std::make_unique<CountedText>(RDE_Name, "n", alive));
        original->add(std::make_unique<CountedText>(RDE_Local, "1", alive));
        auto copy = std::make_unique<AttributeColl>(*original);
        EXPECT_EQ(alive.load(), 2);
        EXPECT_EQ(copy->find("RDE_Name"), original->find("RDE_Name"));
        AttributeColl& changed = changeTheCopy ? *copy : *original;
        std::unique_ptr<AttributeColl>& other = changeTheCopy ? original : copy;
        const Attribute* staying = changed.find("RDE_Local");
        change.make(changed, alive);
        EXPECT_EQ(textsOf(changed), change.after);
        EXPECT_EQ(textsOf(*other), before);
        // The other collection gone, what the changed one still holds is still there.
        other.reset();
        if (changed.find("RDE_Local") != nullptr) {
          EXPECT_EQ(changed.find("RDE_Local"), staying);
          EXPECT_EQ(staying->valueString(), "1");
        }
        EXPECT_EQ(alive.load(), static_cast<int>(change.after.size()));
      }
      EXPECT_EQ(alive.load(), 0);
    }
}

// What take() gives the caller is the caller's alone: while another collection holds the
// attribute, a copy of it; otherwise the attribute itself.
TEST(AttributeColl, TakeGivesAnAttributeNoOtherCollectionHolds) {
  std::atomic<int> alive = 0;
  AttributeColl original;
  original.add(std::make_unique<CountedText>(RDE_Name, "n", alive));
  const Attribute* held = original.find("RDE_Name");
  {
    AttributeColl copy(original);
    std::unique_ptr<Attribute> taken = copy.take("RDE_Name");
    ASSERT_TRUE(taken);
    EXPECT_NE(taken.get(), held);
    EXPECT_EQ(alive.load(), 2);
  }
  EXPECT_EQ(alive.load(), 1);
  std::unique_ptr<Attribute> taken = original.take("RDE_Name");
  EXPECT_EQ(taken.get(), held);
  EXPECT_TRUE(original.isEmpty());
  taken.reset();
  EXPECT_EQ(alive.load(), 0);
}

// Copies made, read and dropped on other threads while the original changes: every attribute
// goes exactly once, when its last holder lets it go.
TEST(AttributeColl, CopiesOnOtherThreadsWhileTheOriginalChanges) {
  std::atomic<int> alive = 0;
  {
    AttributeColl original;
    for (AttributeId id : {RDE_Name, RDE_Local, RDE_VPD})
      original.add(std::make_unique<CountedText>(id, "0", alive));
    std::vector<std::thread> readers;
    for (int round = 0; round < 50; ++round) {
      readers.emplace_back([copy = AttributeColl(original)]() mutable {
        std::size_t length = 0;
        for (const Attribute& a : copy) length += a.valueString().size();
        EXPECT_EQ(length, 3u);
        copy.remove("RDE_VPD");
      });
      original.addOrReplace(std::make_unique<CountedText>(RDE_Name, std::to_string(round % 10), alive));
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(alive.load(), 3);
  }
  EXPECT_EQ(alive.load(), 0);
}
