// The header block of the host and topology reports.
#include <ctime>

#include "canvas/canvas.h"
#include "core/checksum.h"
#include "core/outfile.h"
#include "core/verinfo.h"
#include "platform/restext.h"

namespace kovra {
namespace {

// "December 13, 2026": the month's name, the day and the year without leading zeros.
std::string todayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char month[32] = {};
  std::strftime(month, sizeof month, "%B", &local);
  return std::string(month) + " " + std::to_string(local.tm_mday) + ", " +
         std::to_string(local.tm_year + 1900);
}

}  // namespace

void Canvas::writeReportHeader(const std::string& reportFile, const std::string& reportType) {
  // Written beside the old report and put in its place when whole: a failed write keeps it.
  AtomicSave save(reportFile, AtomicSave::Content::plain);
  OutFile& out = save.out();
  const bool full = iManagementSet.lastGatheredFullAttrs() != 0;
  std::string text = "[Begin ReportHeader: " + reportFile + "]\n";
  text += "KovraFileName: " + iMSFileName + "\n";
  text += std::string("KovraMode: ") + (mode() == CM_Live ? "Live" : "Plan") + "\n";
  text += "ManagementSetName: " + iManagementSet.name() + "\n";
  text += "ManagementSetDescription: " + iManagementSet.description() + "\n";
  text += "ReportType: " + reportType + "\n";
  text += "ReportDate: " + todayText() + "\n";
  text += std::string("Discover Type: ") + (full ? "Full Discover" : "Topology Discover");
  if (!full) showMessage(14191, resourceText(14192));
  out.endLine(text);
  VersionInfo(mode() == CM_Live ? "Real" : "Planned").writeVersions(out);
  out.endLine("[End ReportHeader: " + reportFile + "]\n\n");
  iManagementSet.writeReport(out, reportType);
  save.commit();
}

}  // namespace kovra
