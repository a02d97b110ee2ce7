#include "core/states.h"

#include "core/fields.h"
#include "core/outfile.h"
#include "platform/restext.h"

namespace {

// GenericState and HostState share their marks and rules; only their texts and header differ.

template <typename R>
void foundAgain(R& r) {
  if (r.iMissing) {
    r.iMissing = 0;
    r.iSuspect = 1;
  }
}

template <typename R>
std::int32_t updateMarks(R& r, StateChangeEvent event) {
  const std::int32_t wasNew = r.iNew, wasSuspect = r.iSuspect, wasModified = r.iModifiedAttribute;
  switch (event) {
    case kEventMissing:
      r.iMissing = 1;
      return 1;
    case kEventNew:
      r.iNew = 1;
      break;
    case kEventChanged:
      r.iModifiedAttribute = 1;
      foundAgain(r);
      break;
    case kEventFoundAgain:
      foundAgain(r);
      break;
    default:
      break;
  }
  return (r.iNew != wasNew || r.iSuspect != wasSuspect || r.iModifiedAttribute != wasModified) ? 1
                                                                                               : 0;
}

template <typename R>
std::int32_t clearMarks(R& r) {
  std::int32_t any = (r.iNew || r.iSuspect || r.iModifiedAttribute) ? 1 : 0;
  r.iNew = r.iSuspect = r.iModifiedAttribute = 0;
  return any;
}

// Text numbers, in order: missing, unchanged, suspect, changed, new, new and changed.
template <typename R>
std::string marksText(const R& r, const std::uint32_t (&ids)[6]) {
  if (r.iMissing) return kovra::resourceText(ids[0]);
  if (r.iSuspect) return kovra::resourceText(ids[2]);
  if (r.iNew && r.iModifiedAttribute) return kovra::resourceText(ids[5]);
  if (r.iNew) return kovra::resourceText(ids[4]);
  if (r.iModifiedAttribute) return kovra::resourceText(ids[3]);
  return kovra::resourceText(ids[1]);
}

template <typename R, typename Lines>
void saveMarks(const R& r, Lines& out, std::string_view header) {
  out.put(header).put(": Dummy data").endLine();
  out.line("iNew: ", r.iNew);
  out.line("iSuspect: ", r.iSuspect);
  out.line("iMissing: ", r.iMissing);
  out.line("iModifiedAttribute: ", r.iModifiedAttribute);
}

template <typename Lines>
void saveConnection(const ConnState& state, Lines& out) {
  out.endLine("ConnState: Dummy data");
  out.line("iNew: ", state.iNew);
  out.line("iSuspect: ", state.iSuspect);
  out.line("iMissing: ", state.iMissing);
}

// A block without the state header gives no marks at all.
template <typename R, typename Lines>
void restoreMarks(R& r, Lines& lines, const char* header) {
  if (readString(lines, std::string(header) + ":").empty()) {
    r.iNew = r.iSuspect = r.iMissing = r.iModifiedAttribute = 0;
    return;
  }
  r.iNew = readInt(lines, "iNew:", 0);
  r.iSuspect = readInt(lines, "iSuspect:", 0);
  r.iMissing = readInt(lines, "iMissing:", 0);
  r.iModifiedAttribute = readInt(lines, "iModifiedAttribute:", 0);
}

constexpr std::uint32_t kGenericTexts[6] = {12459, 12460, 12461, 12462, 12463, 12464};
constexpr std::uint32_t kHostTexts[6] = {12270, 12271, 12272, 12273, 12274, 12275};

}  // namespace

std::int32_t GenericState::update(StateChangeEvent event) { return updateMarks(*this, event); }
std::int32_t GenericState::clearChanges() { return clearMarks(*this); }
std::string GenericState::changeText() const { return marksText(*this, kGenericTexts); }
void GenericState::saveYourself(std::string& block) const {
  TextLines lines(block);
  saveMarks(*this, lines, "GenericState");
}
void GenericState::saveYourself(OutFile& file) const { saveMarks(*this, file, "GenericState"); }
void GenericState::restore(List<std::string>& lines) {
  iInSync = 0;
  restoreMarks(*this, lines, "GenericState");
}
void GenericState::restore(const LineBlock& block) {
  iInSync = 0;
  restoreMarks(*this, block, "GenericState");
}

std::int32_t HostState::update(StateChangeEvent event) { return updateMarks(*this, event); }
std::int32_t HostState::clearChanges() { return clearMarks(*this); }
std::string HostState::changeText() const { return marksText(*this, kHostTexts); }
void HostState::saveYourself(std::string& block) const {
  TextLines lines(block);
  saveMarks(*this, lines, "HostState");
}
void HostState::saveYourself(OutFile& file) const { saveMarks(*this, file, "HostState"); }
void HostState::restore(List<std::string>& lines) { restoreMarks(*this, lines, "HostState"); }
void HostState::restore(const LineBlock& block) { restoreMarks(*this, block, "HostState"); }

std::int32_t ConnState::update(ConnStateEvent event) {
  const std::int32_t wasNew = iNew, wasSuspect = iSuspect, wasMissing = iMissing;
  switch (event) {
    case kEventMissing:
      iMissing = 1;
      return 1;
    case kEventNew:
      iNew = 1;
      break;
    case kEventChanged:
      if (iMissing) {
        iMissing = 0;
        iSuspect = 1;
      }
      break;
    default:
      break;
  }
  return (iNew != wasNew || iSuspect != wasSuspect || iMissing != wasMissing) ? 1 : 0;
}

std::int32_t ConnState::clearChanges() {
  std::int32_t any = (iNew || iSuspect) ? 1 : 0;
  iNew = iSuspect = 0;
  return any;
}

std::string ConnState::changeText() const {
  if (iMissing) return kovra::resourceText(12266);
  if (iSuspect) return kovra::resourceText(12268);
  if (iNew) return kovra::resourceText(12269);
  return kovra::resourceText(12267);
}

void ConnState::saveYourself(std::string& block) const {
  TextLines lines(block);
  saveConnection(*this, lines);
}
void ConnState::saveYourself(OutFile& file) const { saveConnection(*this, file); }

namespace {

template <class Lines>
void restoreConnection(ConnState& state, Lines& lines) {
  if (readString(lines, "ConnState:").empty()) {
    state.iNew = state.iSuspect = state.iMissing = 0;
    return;
  }
  state.iNew = readInt(lines, "iNew:", 0);
  state.iSuspect = readInt(lines, "iSuspect:", 0);
  state.iMissing = readInt(lines, "iMissing:", 0);
}

}  // namespace

void ConnState::restore(List<std::string>& lines) { restoreConnection(*this, lines); }
void ConnState::restore(const LineBlock& block) { restoreConnection(*this, block); }
