#include "core/llattrs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/attrfact.h"
#include "core/attrtypes.h"
#include "core/buildinfo.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "core/tests/testfiles.h"
#include "platform/trace.h"

using namespace kovra;

namespace {

// Selects the loaded file's version for one test and restores the previous one.
class LoadingVersion {
 public:
  explicit LoadingVersion(const std::string& version) : iPrevious(loadingSetVersion()) {
    setLoadingSetVersion(version);
  }
  ~LoadingVersion() { setLoadingSetVersion(iPrevious); }

 private:
  std::string iPrevious;
};

List<std::string> linesOf(const std::string& text) {
  List<std::string> lines;
  std::size_t start = 0;
  for (auto nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    lines.append(text.substr(start, nl - start));
    start = nl + 1;
  }
  if (start < text.size()) lines.append(text.substr(start));
  return lines;
}

// The same lines as a block of views (each line copied into the block).
LineBlock lineBlockOf(const std::string& text) {
  LineBlock lines;
  for (const std::string& line : linesOf(text)) lines.add(line, false);
  return lines;
}

std::string block(const AttributeColl& attributes, const std::string& after = "iAfter: 7\n") {
  std::string text = "{\nobject_type: Test\nRef_Id: 3\n";
  writeLLAttrs(attributes, text);
  return text + after + "}\n";
}

// One attribute of every class, with values that test the line form: signed values written
// unsigned, texts holding "&", line breaks, carriage returns, colons and the separator.
AttributeColl oneOfEachClass() {
  AttributeColl c;
  c.add(std::make_unique<TempStatusAttribute>(SDE_TEMPSTATUS, -1));
  c.add(std::make_unique<BypassStateAttribute>(SDE_BYPASSSTATE_3, 2));
  c.add(std::make_unique<FanSpeedAttribute>(SDE_FANSPEED_0, -2147483647 - 1));
  c.add(std::make_unique<SesBytesAttribute>("SDE_PWRVPD_1", "A&B \n7"));
  c.add(std::make_unique<ProductIdAttribute>(SDE_PRODID, "V&1", "P\nQ", "", "S\r"));
  c.add(std::make_unique<RevisionAttribute>(SDE_REVISION, "1.2 : x", 4));
  c.add(std::make_unique<SesCodeAttribute>(RDE_SrcFrames, 3));
  c.add(std::make_unique<BayContentsAttribute>(SDE_BAYCONTENTS_10, -1));
  c.add(std::make_unique<FlagAttribute>(SDE_BAY_FAULT_05, -1));
  c.add(std::make_unique<DbStateAttribute>(RDE_DbState, 2));
  c.add(std::make_unique<UnsignedAttribute>(RDE_SizeInMB, 4294967295u));
  c.add(std::make_unique<SesValueAttribute>(SDE_TEMPERATURE, -5));
  c.add(std::make_unique<RealStateAttribute>(RDE_RealState, 13u));
  c.add(std::make_unique<IntegerAttribute>(RDE_QueueDepth, -2147483647 - 1));
  c.add(std::make_unique<UidAttribute>(RDE_VGID, std::string_view("ab&\n#c\0zz", 9)));
  c.add(std::make_unique<StringAttribute>(RDE_Name, "line 1\nline 2 & more\n#3 &#38; : x\r"));
  c.add(std::make_unique<VpdAttribute>(RDE_VPD, std::string_view("IBM\n\x01&z ", 8)));
  c.add(std::make_unique<HostLabelAttribute>(RDE_HostLabel, "hdisk&4"));
  c.add(std::make_unique<TextBAttribute>(RDE_VGName, ""));
  c.add(std::make_unique<PvidAttribute>(RDE_PVID, "0001 : 0002 "));
  c.add(std::make_unique<RaidLevelAttribute>(RDE_RaidLevel, 5u));
  c.add(std::make_unique<DiskUseAttribute>(RDE_DiskUse, 4294967295u));
  c.add(std::make_unique<OsTypeAttribute>(RDE_OSType, 10u));
  c.add(std::make_unique<VersionAttribute>(RDE_Version, 3u));
  c.add(std::make_unique<BypassModeAttribute>(SDE_BYPASSMODE_9, 4));
  c.add(std::make_unique<BaySwapAttribute>(SDE_BAY_SWAP_20, 1));
  c.add(std::make_unique<CableTypeAttribute>(SDE_BAY_CABLETYPEB_01, 3));
  return c;
}

}  // namespace

TEST(LLAttrs, EmptyCollectionIsTheCountLineAlone) {
  std::string text;
  writeLLAttrs(AttributeColl(), text);
  EXPECT_EQ(text, "LLAttrs: 0\n");
  auto lines = linesOf(block(AttributeColl()));
  AttributeColl read;
  readLLAttrs(read, lines);
  EXPECT_TRUE(read.isEmpty());
}

TEST(LLAttrs, WritesNameCodeAndValuePerLine) {
  AttributeColl c;
  c.add(std::make_unique<StringAttribute>(RDE_Name, "disk 3"));
  c.add(std::make_unique<RealStateAttribute>(RDE_RealState, 13u));
  c.add(std::make_unique<ResourceEntryAttribute>(RDE_PrimaryAdapter, 1, "x"));
  c.add(std::make_unique<TextBAttribute>(RDE_VGName, ""));
  std::string text;
  writeLLAttrs(c, text);
  EXPECT_EQ(text,
            "LLAttrs: 3\n"
            "RDE_Name : 39 : disk 3\n"
            "RDE_RealState : 36 : 13\n"
            "RDE_VGName : 42 : \n");
}

TEST(LLAttrs, ReadingStopsAtTheCountAndLeavesTheNextField) {
  LoadingVersion v("5.190");
  auto lines = linesOf(
      "{\nobject_type: T\nLLAttrs: 2\nRDE_Name : 39 : a\nRDE_Local : 32 : 1\niNext: RDE_VPD : 39 : "
      "x\n}");
  AttributeColl c;
  readLLAttrs(c, lines);
  EXPECT_EQ(c.numberOfElements(), 2u);
  EXPECT_EQ(*lines.current(), "RDE_Local : 32 : 1");
  lines.next();
  EXPECT_EQ(*lines.current(), "iNext: RDE_VPD : 39 : x");
}

TEST(LLAttrs, ACountBeyondTheBlockStopsAtItsEnd) {
  LoadingVersion v("5.190");
  auto lines = linesOf("{\nLLAttrs: 2147483647\nRDE_Name : 39 : a\n}\n");
  AttributeColl c;
  readLLAttrs(c, lines);
  EXPECT_EQ(c.numberOfElements(), 1u);
  auto noEnd = linesOf("LLAttrs: 5\nRDE_Name : 39 : a");
  AttributeColl d;
  readLLAttrs(d, noEnd);
  EXPECT_EQ(d.numberOfElements(), 1u);
}

TEST(LLAttrs, LinesThatGiveNoAttributeArePassedOverAndTraced) {
  LoadingVersion v("5.190");
  ITrace::Capture trace;
  auto lines = linesOf(
      "LLAttrs: 6\nnoblank\nRDE_Name : 39 no second colon\nRDE_VPD : 99 : x\na:b : 39 : v\n"
      "RDE_Local : 32 : 1\n : 39 : nameless\n");
  AttributeColl c;
  readLLAttrs(c, lines);
  ASSERT_EQ(c.numberOfElements(), 1u);
  EXPECT_TRUE(c.containsElementWithKey("RDE_Local"));
  EXPECT_TRUE(trace.contains("RDE_VPD : 99 : x"));
  EXPECT_TRUE(trace.contains("noblank"));
}

TEST(LLAttrs, FieldsOfTheLine) {
  LoadingVersion v("5.190");
  struct Case {
    const char* line;
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"RDE_Name : 39 : a : b", "RDE_Name", "a : b"},
      {"RDE_Name : 039 : x", "RDE_Name", "x"},
      {"RDE_Name : 295 : y", "RDE_Name", "y"},  // the code's low 8 bits
      {"RDE_Name : 39 : ", "RDE_Name", ""},
      {"RDE_Name : 39 :", "RDE_Name", ""},
      {"0005 : 39 : z", "RDE_Name", "z"},
      {"RDE_Name : 39 : a&b", "RDE_Name", "a\nb"},
      {"RDE_Name : 39 : a&#38;b&#10;#&#13;", "RDE_Name", "a&b\n#\r"},
      {"RDE_Name : 39 : &#3", "RDE_Name", "\n#3"},
  };
  for (const Case& c : cases) {
    auto lines = linesOf(std::string("LLAttrs: 1\n") + c.line + "\n");
    AttributeColl coll;
    readLLAttrs(coll, lines);
    ASSERT_EQ(coll.numberOfElements(), 1u) << c.line;
    const Attribute& a = *coll.begin();
    EXPECT_EQ(a.name(), c.name) << c.line;
    EXPECT_EQ(typeid(a), typeid(StringAttribute)) << c.line;
    EXPECT_EQ(a.valueString(), c.value) << c.line;
  }
}

TEST(LLAttrs, OldFilesCarryOldTypeCodes) {
  struct Case {
    const char* version;
    bool old;
  };
  const Case cases[] = {{"", true},       {"4.010", true},  {"10.0", true},
                        {"4.011", false}, {"5.190", false}, {"4.1", false}};
  for (const Case& c : cases) {
    LoadingVersion v(c.version);
    auto lines = linesOf("LLAttrs: 2\nRDE_Version : 15 : 7\nRDE_Name : 39 : n\n");
    AttributeColl coll;
    readLLAttrs(coll, lines);
    if (c.old) {
      // Old code 15 is VersionAttribute; 39 is no old code.
      ASSERT_EQ(coll.numberOfElements(), 1u) << c.version;
      const Attribute& version = coll.elementWithKey("RDE_Version");
      EXPECT_EQ(typeid(version), typeid(VersionAttribute));
    } else {
      // Current code 15 has no class; 39 is a StringAttribute.
      ASSERT_EQ(coll.numberOfElements(), 1u) << c.version;
      const Attribute& name = coll.elementWithKey("RDE_Name");
      EXPECT_EQ(typeid(name), typeid(StringAttribute));
    }
  }
}

TEST(LLAttrs, BayFlagsArePassedOverInCurrentFiles) {
  const std::string text = "LLAttrs: 2\nRDE_Name : 39 : d\nRDE_Swap : 32 : 1\n";
  {
    LoadingVersion v("4.011");
    auto lines = linesOf(text);
    AttributeColl flagsSkipped;
    readLLAttrsBayFlags(flagsSkipped, lines);
    EXPECT_EQ(flagsSkipped.numberOfElements(), 1u);
    EXPECT_TRUE(flagsSkipped.containsElementWithKey("RDE_Name"));
    auto again = linesOf(text);
    AttributeColl all;
    readLLAttrs(all, again);
    EXPECT_EQ(all.numberOfElements(), 2u);
  }
  {
    LoadingVersion v("4.010");
    auto lines = linesOf("LLAttrs: 2\nRDE_Name : 0 : d\nRDE_Swap : 3 : 1\n");
    AttributeColl c;
    readLLAttrsBayFlags(c, lines);
    EXPECT_EQ(c.numberOfElements(), 2u);
  }
  EXPECT_TRUE(isBayFlagName("RDE_Fault"));
  EXPECT_TRUE(isBayFlagName("RDE_CableTypeB"));
  EXPECT_FALSE(isBayFlagName("RDE_Name"));
  EXPECT_FALSE(isBayFlagName("RDE_Faults"));
  EXPECT_FALSE(isBayFlagName("SDE_BAY_FAULT_01"));
}

TEST(LLAttrs, ExistingAttributesStayWhenReading) {
  LoadingVersion v("5.190");
  AttributeColl c;
  c.add(std::make_unique<StringAttribute>(RDE_SerialNumber, "S"));
  auto lines = linesOf("LLAttrs: 1\nRDE_Name : 39 : n\n");
  readLLAttrs(c, lines);
  EXPECT_EQ(c.numberOfElements(), 2u);
}

TEST(LLAttrs, EscapedValuesAreWrittenByteForByte) {
  const struct {
    std::unique_ptr<Attribute> attribute;
    std::string line;
  } cases[] = {
      {std::make_unique<StringAttribute>(RDE_Name, "line 1\nline 2 & more\n#3 &#38; : x\r"),
       "RDE_Name : 39 : line 1&line 2 &#38; more&#10;#3 &#38;#38; : x&#13;"},
      {std::make_unique<StringAttribute>(RDE_Name, "&\n\r\n"), "RDE_Name : 39 : &#38;&&#13;&"},
      {std::make_unique<SesBytesAttribute>("SDE_PWRVPD_1", "A&B \n7"),
       "SDE_PWRVPD_1 : 27 : A&#38;B &7"},
      {std::make_unique<ProductIdAttribute>(SDE_PRODID, "V&1", "P\nQ", "", "S\r"),
       "SDE_PRODID : 28 : V&#38;1&P&#10;Q&&S&#13;&"},
      {std::make_unique<UidAttribute>(RDE_VGID, std::string_view("ab&\n#c\0zz", 9)),
       "RDE_VGID : 38 : ab&#38;&#10;#c&9"},
      {std::make_unique<VpdAttribute>(RDE_VPD, std::string_view("IBM\n\x01&z ", 8)),
       "RDE_VPD : 40 : IBM  &#38;z &8"},
      {std::make_unique<HostLabelAttribute>(RDE_HostLabel, "hdisk4"),
       "RDE_HostLabel : 41 : hdisk4"},
  };
  for (const auto& c : cases) {
    AttributeColl one;
    one.add(c.attribute->clone());
    std::string text;
    writeLLAttrs(one, text);
    EXPECT_EQ(text, "LLAttrs: 1\n" + c.line + "\n");
  }
}

TEST(LLAttrs, EveryClassReadsBackEqualThroughAFile) {
  LoadingVersion v("5.190");
  TempFolder folder;
  const std::string fileName = folder.file("attrs.kls");
  const AttributeColl original = oneOfEachClass();
  const std::string written = block(original);
  {
    OutFile out(fileName);
    out.endLine(written);
  }
  AttributeColl loaded;
  {
    InFile in(fileName);
    auto lines = in.readObject();
    readLLAttrs(loaded, *lines);
    lines->next();
    EXPECT_EQ(*lines->current(), "iAfter: 7");
  }
  ASSERT_EQ(loaded.numberOfElements(), original.numberOfElements());
  for (const Attribute& a : original) {
    const Attribute* b = loaded.find(a.name());
    ASSERT_NE(b, nullptr) << a.name();
    EXPECT_EQ(typeid(*b), typeid(a)) << a.name();
    EXPECT_EQ(b->displayName(), a.displayName()) << a.name();
    EXPECT_EQ(b->valueString(), a.valueString()) << a.name();
    EXPECT_EQ(b->displayValue(), a.displayValue()) << a.name();
    EXPECT_TRUE(b->sameValue(a)) << a.name();
    EXPECT_EQ(b->typeCode(), a.typeCode()) << a.name();
  }
  // Saved again, the loaded attributes give the same bytes.
  EXPECT_EQ(block(loaded), written);
}

TEST(LLAttrs, ClassesWithoutALineOfTheirOwn) {
  LoadingVersion v("5.190");
  AttributeColl c;
  c.add(std::make_unique<PortEntryListAttribute>(RDE_Base));
  c.add(std::make_unique<ResourceEntryAttribute>(RDE_PrimaryAdapter, 2, "r"));
  c.add(makeAttribute("RDE_Array", 0x22, "1\n2\n3\nport"));
  auto lines = linesOf(block(c));
  AttributeColl loaded;
  readLLAttrs(loaded, lines);
  // The port-entry list keeps the shared code 0x27 and so comes back as the text it shows;
  // resource entries and single port entries are not saved.
  ASSERT_EQ(loaded.numberOfElements(), 1u);
  const Attribute& list = loaded.elementWithKey("RDE_Base");
  EXPECT_EQ(typeid(list), typeid(StringAttribute));
  EXPECT_TRUE(list.sameValue(c.elementWithKey("RDE_Base")));
}

// A block of views reads the attributes a list of lines does: the count, lines passed over and
// traced, the end of the block, the bay flags, every class.
TEST(LLAttrs, ABlockOfViewsReadsWhatAListOfLinesReads) {
  LoadingVersion v("5.190");
  AttributeColl flags;
  flags.add(std::make_unique<BaySwapAttribute>(SDE_BAY_SWAP_20, 1));
  flags.add(makeAttribute("RDE_Swap", 0x20, "1"));
  flags.add(std::make_unique<StringAttribute>(RDE_Name, "d"));
  const std::string texts[] = {
      block(oneOfEachClass()),
      block(flags),
      block(AttributeColl()),
      "{\nobject_type: T\nLLAttrs: 2\nRDE_Name : 39 : a\nRDE_Local : 32 : 1\niNext: x\n}",
      "{\nLLAttrs: 2147483647\nRDE_Name : 39 : a\n}\n",
      "LLAttrs: 5\nRDE_Name : 39 : a",
      "LLAttrs: 6\nnoblank\nRDE_Name : 39 no second colon\nRDE_VPD : 99 : x\na:b : 39 : v\n"
      "RDE_Local : 32 : 1\n : 39 : nameless\n",
      "{\niNoAttributes: 1\n}",
      "{\nLLAttrs: -4\nRDE_Name : 39 : a\n}",
  };
  auto described = [](const AttributeColl& attributes, const ITrace::Capture& trace) {
    std::vector<std::string> seen;
    for (const Attribute& a : attributes)
      seen.push_back(a.name() + "=" + a.valueString() + "/" + std::to_string(a.typeCode()));
    for (const char* line : {"noblank", "RDE_VPD : 99 : x", "a:b : 39 : v"})
      if (trace.contains(line)) seen.push_back(std::string("traced ") + line);
    return seen;
  };
  for (const std::string& text : texts) {
    for (bool bayFlags : {false, true}) {
      std::vector<std::string> fromList, fromBlock;
      {
        ITrace::Capture trace;
        AttributeColl c;
        auto lines = linesOf(text);
        bayFlags ? readLLAttrsBayFlags(c, lines) : readLLAttrs(c, lines);
        fromList = described(c, trace);
      }
      {
        ITrace::Capture trace;
        AttributeColl c;
        const LineBlock lines = lineBlockOf(text);
        bayFlags ? readLLAttrsBayFlags(c, lines) : readLLAttrs(c, lines);
        fromBlock = described(c, trace);
      }
      EXPECT_EQ(fromBlock, fromList) << text.substr(0, 60) << (bayFlags ? " (bay flags)" : "");
    }
  }
}
