// Saving the management-set file: the order of its blocks, the Canvas stanza and the stanza count.
#include "canvas/base/viewprefs.h"
#include "canvas/canvas.h"
#include "canvas/files/canvfile.h"
#include "core/checksum.h"
#include "core/eventlog.h"
#include "core/fields.h"
#include "core/outfile.h"
#include "core/verinfo.h"
#include "platform/trace.h"

namespace kovra {
namespace {

void appendList(std::string& text, const std::string& key, const StringColl& items) {
  text += key;
  for (const std::string& item : items) writeIdList(text, key, item);
  writeIdList(text, key, "EndOfList");
  text += '\n';
}

}  // namespace

std::string canvasStanza(CanvasMode mode, const std::string& defaultHostType) {
  using P = ViewPreferences;
  std::string text = "{\nobject_type: Canvas\n";
  text += "iMSDefaultDiskType: " + P::iMSDefaultDiskType + "\n";
  text += "iMSDefaultAdapterType: " + P::iMSDefaultAdapterType + "\n";
  text += "iMSDefaultDrawerType: " + P::iMSDefaultDrawerType + "\n";
  text += "iMSDrawerPopulateWithDisks: " + std::to_string(P::iMSDrawerPopulateWithDisks) + "\n";
  text += "iMSDefaultHostType: " + defaultHostType + "\n";
  text += "iMSDefaultCableType: " + P::iMSDefaultCableType + "\n";
  text += "iMSDefaultBoxColor: " + P::iMSDefaultBoxColor + "\n";
  if (mode == CM_Plan) {
    ITrace::write("Saving Canvas Preferences - Plan Mode...");
    appendList(text, "iAdapterViewPreferencesPlanMode: ", P::iAdapterViewPreferencesPlanMode);
    appendList(text, "iDiskViewPreferencesPlanMode: ", P::iDiskViewPreferencesPlanMode);
    appendList(text, "iDrawerViewPreferencesPlanMode: ", P::iDrawerViewPreferencesPlanMode);
    text += "iShowPortInfoPlanMode: " + std::to_string(P::iShowPortInfoPlanMode) + "\n";
  } else {
    ITrace::write("Saving Preferences - Live Mode");
    appendList(text, "iAdapterViewPreferencesLiveMode: ", P::iAdapterViewPreferencesLiveMode);
    appendList(text, "iDiskViewPreferencesLiveMode: ", P::iDiskViewPreferencesLiveMode);
    appendList(text, "iDrawerViewPreferencesLiveMode: ", P::iDrawerViewPreferencesLiveMode);
    text += "iShowPortInfoLiveMode: " + std::to_string(P::iShowPortInfoLiveMode) + "\n";
  }
  text += "}\n";
  return text;
}

void Canvas::save(const std::string& fileName) {
  static const std::string kFunction = "Canvas::save(IString)";
  const VersionInfo version(mode() == CM_Live ? "Real" : "Planned");
  // Written beside the target and put in place only when complete: a failure at any step leaves
  // the previous file as it was, so no write failure is dropped (a store that failed to write
  // would otherwise give a complete-looking file without its views).
  AtomicSave saver(fileName);
  OutFile& out = saver.out();
  // The set, the view stores, the event log and the file put in place: the window shows how far
  // (the set takes the most of the time).
  WorkSteps steps(*this, {7, 2, 1});
  version.saveYourself(out);
  ITrace::write("+" + kFunction);
  out.endLine(canvasStanza(mode(), iMSDefaultHostType));
  iManagementSet.saveToFile(
      out, [this](std::size_t done, std::size_t total) { reportProgress(done, total); });
  steps.next();
  for (VNetwork* store : {&iRolledUpStore, &iVisibleStore, &iHiddenStore}) {
    store->assignRefIds(std::to_string(StanzaCounter::next()));
  }
  for (VNetwork* store : {&iRolledUpStore, &iVisibleStore, &iHiddenStore}) {
    store->saveYourself(out, *this);
  }
  steps.next();
  eventLog::instance().save(out);
  out.endLine("STANZA_COUNT: " + std::to_string(StanzaCounter::count()));
  saver.commit();
  ITrace::write("-" + kFunction);
  iMSFileName = fileName;
}

}  // namespace kovra
