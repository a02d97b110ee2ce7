// The attribute codes of an enclosure's listing: the three lists in their order, each code once
// and known to the vocabulary, and the enclosure-services codes no listing shows.
#include "canvas/enclosure/enclattr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "core/attribute.h"

namespace kovra::test {
namespace {

std::string twoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// The names of the sub-object codes as the vocabulary spells them, in listing order.
std::vector<std::string> expectedSubObjectNames() {
  std::vector<std::string> names;
  for (int n = 0; n <= 20; ++n) names.push_back("SDE_BAYCONTENTS_" + std::to_string(n));
  for (const char* kind :
       {"SWAP", "FAULT", "REMOVE", "PREDICTFAILURE", "CABLETYPEA", "CABLETYPEB", "IDENTIFY"})
    for (int bay = 1; bay <= 20; ++bay)
      names.push_back(std::string("SDE_BAY_") + kind + "_" + twoDigits(bay));
  for (int n = 0; n < 10; ++n)
    for (const char* what : {"SDE_BYPASSSTATE_", "SDE_BYPASSVPD_", "SDE_BYPASSID_"})
      names.push_back(what + std::to_string(n));
  for (int n = 0; n < 10; ++n) names.push_back("SDE_PWRVPD_" + std::to_string(n));
  for (int n = 0; n < 10; ++n)
    for (const char* what : {"SDE_FANVPD_", "SDE_FANSPEED_"})
      names.push_back(what + std::to_string(n));
  for (int n = 0; n < 10; ++n)
    for (const char* what : {"SDE_DISPLAYMSG_", "SDE_DISPLAYVPD_"})
      names.push_back(what + std::to_string(n));
  for (int n = 0; n < 10; ++n) names.push_back("SDE_CONTROLLERVPD_" + std::to_string(n));
  return names;
}

std::map<AttributeId, std::string> vocabularyNames() {
  std::map<AttributeId, std::string> names;
  for (const VocabularyRow& row : attributeVocabulary()) names[row.value] = row.name;
  return names;
}

TEST(EnclosureAttributeLists, HoldTheirCodesInListingOrderHoweverOftenFilled) {
  initEnclosureAttributeLists();
  initEnclosureAttributeLists();
  const std::map<AttributeId, std::string> names = vocabularyNames();
  auto namesOf = [&](const std::vector<AttributeId>& codes) {
    std::vector<std::string> out;
    for (AttributeId c : codes) out.push_back(names.count(c) ? names.at(c) : "?");
    return out;
  };
  EXPECT_EQ(
      namesOf(enclosureAttributeList()),
      (std::vector<std::string>{
          "RDE_VPD", "RDE_SerialNumber", "SDE_PRODID", "SDE_REVISION", "RDE_RealState",
          "SDE_TEMPSTATUS", "SDE_TEMPERATURE", "SDE_TEMPHIFAIL", "SDE_TEMPHIWARN", "SDE_TEMPLOWARN",
          "SDE_TEMPLOFAIL", "SDE_SESINFOVERSION", "SDE_MAXFAN", "SDE_MAXPSU", "SDE_MAXRPSU",
          "SDE_MAXSLOT", "SDE_MAXCONTROL", "SDE_MAXDISPLAY", "SDE_MAXBYPASS"}));
  EXPECT_EQ(namesOf(subObjectAttributeList()), expectedSubObjectNames());
  EXPECT_EQ(subObjectAttributeList().size(), 251u);
  EXPECT_EQ(hostAttributeList(), (std::vector<AttributeId>{5, 7, 14}));
}

TEST(EnclosureAttributeLists, EachCodeOnceKnownAndOnlyElevenEnclosureCodesLeftOut) {
  initEnclosureAttributeLists();
  std::set<AttributeId> listed;
  std::size_t count = 0;
  for (const auto* list :
       {&enclosureAttributeList(), &subObjectAttributeList(), &hostAttributeList()}) {
    for (AttributeId code : *list) {
      EXPECT_TRUE(AttributeMaps::byEnum().containsElementWithKey(code)) << code;
      listed.insert(code);
      ++count;
    }
  }
  EXPECT_EQ(listed.size(), count) << "a code stands twice";
  for (AttributeId code : subObjectAttributeList()) EXPECT_GE(code, 10000) << code;
  std::vector<AttributeId> leftOut;
  for (const VocabularyRow& row : attributeVocabulary())
    if (row.value >= 10000 && !listed.count(row.value)) leftOut.push_back(row.value);
  std::vector<AttributeId> expected{SDE_FAILURESUMMARY};
  for (int n = 0; n < 10; ++n) expected.push_back(SDE_BYPASSMODE_0 + n);
  std::sort(leftOut.begin(), leftOut.end());
  EXPECT_EQ(leftOut, expected);
}

}  // namespace
}  // namespace kovra::test
