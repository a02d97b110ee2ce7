#include "core/verinfo.h"

#include "core/buildinfo.h"
#include "core/checksum.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "platform/exception.h"
#include "platform/restext.h"

using kovra::resourceText;

VersionInfo::VersionInfo(const std::string& netMode)
    : iObjectType("VersionInfo"),
      iOSType("WIN95"),
      iOSVersion("1.0"),
      iRuleVersion(runningRuleVersion()),
      iLoadVersion(BuildInfo::instance().iVersion),
      iKovraVersion(BuildInfo::instance().iBuildLevel),
      iNetMode(netMode) {}

VersionInfo::VersionInfo(InFile& file) {
  auto lines = file.readObject();
  // Anything else where the header belongs is damage, not a file of another system.
  if (!isBlockOf(*lines, "VersionInfo"))
    throw kovra::damagedSetFile(file.fileName(), file.lineNumber(), kovra::resourceText(29006));
  iObjectType = readString(*lines, "object_type:");
  iOSType = readString(*lines, "iOSType:");
  iOSVersion = readString(*lines, "iOSVersion:");
  iRuleVersion = readString(*lines, "iRuleVersion:");
  iLoadVersion = readString(*lines, "iLoadVersion:");
  iKovraVersion = readString(*lines, "iKovraVersion:");
  iNetMode = readString(*lines, "iNetMode:");
}

void VersionInfo::saveYourself(OutFile& file) const {
  std::string text(kChecksumBlock);
  text += "{\nobject_type: VersionInfo\n";
  text += "iOSType: " + iOSType + "\n";
  text += "iOSVersion: " + iOSVersion + "\n";
  text += "iRuleVersion: " + iRuleVersion + "\n";
  text += "iLoadVersion: " + iLoadVersion + "\n";
  text += "iKovraVersion: " + iKovraVersion + "\n";
  text += "iNetMode: " + iNetMode + "\n";
  text += "}\n";
  file.endLine(text);
}

bool VersionInfo::checkCompatibility(const VersionInfo& fromFile, bool planMode) const {
  if (fromFile.iOSType != iOSType)
    throw IInvalidRequest(resourceText(12516) + fromFile.iOSType + resourceText(12517));
  if (iOSVersion < fromFile.iOSVersion)
    throw IInvalidRequest(resourceText(12518) + fromFile.iOSVersion + resourceText(12519));
  if (iRuleVersion < fromFile.iRuleVersion)
    throw IInvalidRequest(resourceText(12521) + fromFile.iRuleVersion + resourceText(12519));
  if (iLoadVersion < fromFile.iLoadVersion)
    throw IInvalidRequest(resourceText(12522) + fromFile.iLoadVersion + resourceText(12519));
  if (!planMode && fromFile.iNetMode == "Planned") throw IInvalidRequest(resourceText(12523));
  return true;
}

void VersionInfo::writeVersions(OutFile& file) const {
  file.endLine("iKovraVersion: " + iKovraVersion + "\niLoadVersion: " + iLoadVersion +
               "\niRuleVersion: " + iRuleVersion + "\niOSVersion: " + iOSVersion);
}
