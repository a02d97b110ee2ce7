#include "core/verinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/buildinfo.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "testfiles.h"

using kovra::resourceText;

namespace {

VersionInfo fileRecord(const std::string& osType, const std::string& osVersion,
                       const std::string& ruleVersion, const std::string& loadVersion,
                       const std::string& netMode) {
  VersionInfo v(netMode);
  v.iOSType = osType;
  v.iOSVersion = osVersion;
  v.iRuleVersion = ruleVersion;
  v.iLoadVersion = loadVersion;
  v.iKovraVersion = "any";
  return v;
}

std::string refusal(const VersionInfo& running, const VersionInfo& file, bool planMode) {
  try {
    EXPECT_TRUE(running.checkCompatibility(file, planMode));
    return "ok";
  } catch (const IInvalidRequest& e) {
    return e.text();
  }
}

}  // namespace

TEST(BuildInfo, IsOneRecordWithTheVersionLineDateAndLoadLevel) {
  const BuildInfo& info = BuildInfo::instance();
  EXPECT_EQ(&info, &BuildInfo::instance());
  EXPECT_EQ(info.iVersion, "5.190");
  EXPECT_EQ(info.iBuildDate, "Fri May 28 12:37:42 1999");
  EXPECT_EQ(info.iBuildLevel, resourceText(16646) + "R3N190");
}

TEST(VersionInfo, TheRunningRecordCarriesTheBuildAndTheLoadedRules) {
  setRunningRuleVersion("1.30");
  VersionInfo v("Planned");
  EXPECT_EQ(v.iObjectType, "VersionInfo");
  EXPECT_EQ(v.iOSType, "WIN95");
  EXPECT_EQ(v.iOSVersion, "1.0");
  EXPECT_EQ(v.iRuleVersion, "1.30");
  EXPECT_EQ(v.iLoadVersion, "5.190");
  EXPECT_EQ(v.iKovraVersion, BuildInfo::instance().iBuildLevel);
  EXPECT_EQ(v.iNetMode, "Planned");
}

TEST(VersionInfo, SavesTheChecksumBlockAndTheHeaderAtTheStartOfTheFile) {
  TempFolder dir;
  setRunningRuleVersion("1.30");
  VersionInfo v("Real");
  {
    OutFile out(dir.file("h.kls"));
    v.saveYourself(out);
  }
  EXPECT_EQ(readBytes(dir.file("h.kls")),
            "\r\n{\r\n" + std::string(18, ' ') + "\r\n}\r\n\r\n{\r\nobject_type: VersionInfo\r\n" +
                "iOSType: WIN95\r\niOSVersion: 1.0\r\niRuleVersion: 1.30\r\n" +
                "iLoadVersion: 5.190\r\niKovraVersion: " + v.iKovraVersion +
                "\r\niNetMode: Real\r\n}\r\n\r\n");

  InFile in(dir.file("h.kls"));
  in.readObject();  // the checksum block
  VersionInfo back(in);
  EXPECT_EQ(back.iObjectType, "VersionInfo");
  for (auto field :
       {&VersionInfo::iOSType, &VersionInfo::iOSVersion, &VersionInfo::iRuleVersion,
        &VersionInfo::iLoadVersion, &VersionInfo::iKovraVersion, &VersionInfo::iNetMode})
    EXPECT_EQ(back.*field, v.*field);
}

TEST(VersionInfo, AbsentHeaderFieldsReadAsEmptyTexts) {
  TempFolder dir;
  writeBytes(dir.file("h"), "\r\n{\r\nobject_type: VersionInfo\r\niNetMode: Real\r\n}\r\n");
  InFile in(dir.file("h"));
  VersionInfo v(in);
  EXPECT_EQ(v.iOSType, "");
  EXPECT_EQ(v.iOSVersion, "");
  EXPECT_EQ(v.iNetMode, "Real");
  setRunningRuleVersion("1.30");
  EXPECT_EQ(refusal(VersionInfo("Real"), v, true), resourceText(12516) + "" + resourceText(12517));
}

TEST(VersionInfo, ADamagedHeaderIsTheCorruptionNotAnotherSystem) {
  TempFolder dir;
  const std::string header = "{\r\nobject_type: VersionInfo\r\niOSType: WIN95\r\n";
  const std::string canvas = "{\r\nobject_type: Canvas\r\niMSDefaultDiskType: \r\n}\r\n";
  const std::string cases[] = {
      canvas,                          // the header's place taken by the next block
      header + canvas,                 // its closing brace lost: it runs into the next
      "{\r\niOSType: WIN95\r\n}\r\n",  // no object type
  };
  for (const std::string& text : cases) {
    writeBytes(dir.file("h"), text);
    InFile in(dir.file("h"));
    try {
      VersionInfo v(in);
      ADD_FAILURE() << "read a damaged header: " << text;
    } catch (const IAccessError& e) {
      EXPECT_EQ(e.text(), kovra::kSetCorrupted);
      ASSERT_EQ(e.textCount(), 2u);
      EXPECT_NE(e.text(1).find(dir.file("h")), std::string::npos) << e.text(1);
    }
  }
}

TEST(VersionInfo, RefusesFilesThatAreNewerOrPlannedInLiveMode) {
  setRunningRuleVersion("1.30");
  const VersionInfo running("Real");
  const std::string newer = resourceText(12519);
  struct Case {
    VersionInfo file;
    bool planMode;
    std::string expected;
  } cases[] = {
      {fileRecord("WIN95", "1.0", "1.30", "5.190", "Real"), false, "ok"},
      {fileRecord("WIN95", "1.1", "1.30", "5.190", "Real"), false,
       resourceText(12518) + "1.1" + newer},
      {fileRecord("WINNT", "1.0", "1.30", "5.190", "Real"), false,
       resourceText(12516) + "WINNT" + resourceText(12517)},
      {fileRecord("WIN95", "1.0", "1.31", "5.190", "Real"), false,
       resourceText(12521) + "1.31" + newer},
      {fileRecord("WIN95", "1.0", "1.30", "5.2", "Real"), false,
       resourceText(12522) + "5.2" + newer},
      {fileRecord("WIN95", "1.0", "1.30", "5.1899", "Real"), false, "ok"},
      {fileRecord("WIN95", "", "", "", "Real"), false, "ok"},
      {fileRecord("WIN95", "1.0", "1.30", "5.190", "Planned"), false, resourceText(12523)},
      {fileRecord("WIN95", "1.0", "1.30", "5.190", "Planned"), true, "ok"},
      {fileRecord("WIN95", "1.0", "1.30", "5.190", "Real"), true, "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(running, c.file, c.planMode), c.expected)
        << c.file.iOSType << " " << c.file.iOSVersion << " " << c.file.iRuleVersion << " "
        << c.file.iLoadVersion << " " << c.file.iNetMode;
  }
  VersionInfo laterProgram = fileRecord("WIN95", "1.0", "1.30", "5.190", "Real");
  laterProgram.iKovraVersion = "zzz";
  EXPECT_EQ(refusal(running, laterProgram, false), "ok");
}

TEST(VersionInfo, WritesFourVersionLinesForReports) {
  TempFolder dir;
  setRunningRuleVersion("1.30");
  VersionInfo v("Real");
  {
    OutFile out(dir.file("r.txt"));
    v.writeVersions(out);
  }
  EXPECT_EQ(readBytes(dir.file("r.txt")), "iKovraVersion: " + v.iKovraVersion +
                                              "\r\niLoadVersion: 5.190\r\niRuleVersion: 1.30\r\n"
                                              "iOSVersion: 1.0\r\n");
}

TEST(Versions, TheLoadingVersionIsSharedByEveryThread) {
  setLoadingSetVersion("");
  EXPECT_EQ(loadingSetVersion(), "");
  std::thread writer([] { setLoadingSetVersion("4.011"); });
  writer.join();
  EXPECT_EQ(loadingSetVersion(), "4.011");
  setLoadingSetVersion("");
}
