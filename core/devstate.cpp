#include "core/devstate.h"

#include "core/fields.h"
#include "core/outfile.h"
#include "platform/restext.h"
#include "platform/trace.h"

using kovra::resourceText;

namespace {

struct RealStateEntry {
  std::uint8_t summary;
  std::uint32_t stateText;
  std::uint32_t detailText;  // 0: chosen by the marks (the summary is good)
};

constexpr std::uint8_t kHighestRealState = 21;
constexpr std::uint32_t kTextNotKnown = 12050;

constexpr RealStateEntry kRealStates[kHighestRealState + 1] = {
    {SC_Broken, 12020, 12255},    {SC_Offline, 12021, 12256},
    {SC_Degraded, 12022, 12257},  {SC_Good, 12023, 0},
    {SC_Good, 12024, 0},          {SC_Good, 12025, 0},
    {SC_Broken, 12026, 12258},    {SC_Offline, 12027, 12256},
    {SC_Good, 12028, 0},          {SC_Good, 12029, 0},
    {SC_Degraded, 12030, 12257},  {SC_Good, 12031, 0},
    {SC_Exposed, 12032, 12259},   {SC_Degraded, 12033, 12257},
    {SC_Exposed, 12034, 12259},   {SC_Offline, 12037, 12256},
    {SC_Attention, 12038, 12265}, {SC_Broken, 12039, 12258},
    {SC_Degraded, 12040, 12257},  {SC_Degraded, 12041, 12257},
    {SC_Degraded, 12042, 12257},  {SC_Degraded, kTextNotKnown, 12257},
};

constexpr const char* kSummaryNames[8] = {"SC_Good",    "SC_Broken",   "SC_Degraded",
                                          "SC_Exposed", "SC_Offline",  "SC_Unknown",
                                          "SC_Changed", "SC_Attention"};
constexpr std::uint32_t kSummaryTexts[8] = {12260, 12258, 12257, 12259, 12256, 12254, 12561, 12265};

constexpr std::uint32_t kTextMissing = 12255;
constexpr std::uint32_t kTextUnknown = 12254;

}  // namespace

std::string summaryCodeName(std::uint8_t code) {
  return code < 8 ? kSummaryNames[code] : std::string();
}

void DeviceState::setRealState(std::uint8_t state) {
  iRealState = state;
  iRealStateInitialized = 1;
}

std::string DeviceState::stateText() const {
  if (!iRealStateInitialized || iRealState > kHighestRealState) return resourceText(kTextNotKnown);
  return resourceText(kRealStates[iRealState].stateText);
}

std::uint8_t DeviceState::summaryState() const {
  if (!iRealStateInitialized) return SC_Unknown;
  if (iRealState <= kHighestRealState) return kRealStates[iRealState].summary;
  ITrace::write(std::to_string(iRealState) + " is not a valid iRealState value");
  return SC_Degraded;
}

std::string DeviceState::detailText() const {
  if (iMissing) return resourceText(kTextMissing);
  if (summaryState() != SC_Good) {
    if (!iRealStateInitialized) return resourceText(kTextUnknown);
    if (iRealState <= kHighestRealState) return resourceText(kRealStates[iRealState].detailText);
    return resourceText(kTextNotKnown);
  }
  if (iSuspect) return resourceText(12261);
  if (iNew && iModifiedAttribute) return resourceText(12264);
  if (iNew) return resourceText(12263);
  if (iModifiedAttribute) return resourceText(12262);
  return resourceText(12260);
}

std::int32_t DeviceState::update(StateChangeEvent event, std::uint8_t realState) {
  if (event == kEventMissing) {
    iMissing = 1;
    iRealState = realState;
    return 1;
  }
  // Any sign of life but changed attributes brings a missing device back, as a suspect.
  if (iMissing && event != kEventChanged) {
    iMissing = 0;
    iSuspect = 1;
  }
  if (event == kEventNew) iNew = 1;
  if (event == kEventChanged) iModifiedAttribute = 1;
  const bool wasKnown = iRealStateInitialized != 0;
  const std::uint8_t before = summaryState();
  // A number other than the one held is a state the agent reported; owners that only mark a
  // change hand back the number they hold, which must not make a never-set state known.
  if (realState != iRealState) iRealStateInitialized = 1;
  iRealState = realState;
  const std::uint8_t after = summaryState();
  // Only a known state that comes back good makes the device suspect, not the first one heard.
  if (wasKnown && before != SC_Good && after == SC_Good) iSuspect = 1;
  return 1;
}

std::int32_t DeviceState::clearChanges() {
  std::int32_t any = (iNew || iModifiedAttribute || iSuspect) ? 1 : 0;
  iNew = iModifiedAttribute = iSuspect = 0;
  return any;
}

std::int32_t DeviceState::setFlag(std::uint8_t mark) {
  switch (mark) {
    case 0:
      iMissing = 1;
      break;
    case 1:
      iNew = 1;
      break;
    case 2:
      iModifiedAttribute = 1;
      break;
    case 3:
      iSuspect = 1;
      break;
    default:
      break;
  }
  return 1;
}

namespace {

template <class Lines>
void saveDevice(const DeviceState& state, Lines& out) {
  out.endLine("DeviceState: Dummy data");
  out.line("iRealState: ", state.iRealState);
  out.line("iRealStateInitialized: ", state.iRealStateInitialized);
  out.line("iNew: ", state.iNew);
  out.line("iModifiedAttribute: ", state.iModifiedAttribute);
  out.line("iSuspect: ", state.iSuspect);
  out.line("iMissing: ", state.iMissing);
}

}  // namespace

void DeviceState::saveYourself(std::string& block) const {
  TextLines lines(block);
  saveDevice(*this, lines);
}

void DeviceState::saveYourself(OutFile& file) const { saveDevice(*this, file); }

namespace {

template <class Lines>
void restoreDevice(DeviceState& state, Lines& lines) {
  if (readString(lines, "DeviceState:").empty()) {
    state.iRealState = 8;
    state.iRealStateInitialized = state.iInSync = state.iNew = state.iModifiedAttribute =
        state.iSuspect = state.iMissing = 0;
    return;
  }
  state.iInSync = 0;
  state.iRealState = static_cast<std::uint8_t>(readInt(lines, "iRealState:", 0) & 0xff);
  state.iRealStateInitialized = readInt(lines, "iRealStateInitialized:", 0);
  state.iNew = readInt(lines, "iNew:", 0);
  state.iSuspect = readInt(lines, "iSuspect:", 0);
  state.iModifiedAttribute = readInt(lines, "iModifiedAttribute:", 0);
  state.iMissing = readInt(lines, "iMissing:", 0);
}

template <class Lines>
std::uint8_t netStateOf(Lines& lines, std::uint8_t held) {
  const std::string name = readString(lines, "iNetState:");
  for (std::uint8_t code = 0; code < 8; ++code) {
    if (name == kSummaryNames[code]) held = code;
  }
  return held;
}

}  // namespace

void DeviceState::restore(List<std::string>& lines) { restoreDevice(*this, lines); }
void DeviceState::restore(const LineBlock& block) { restoreDevice(*this, block); }

std::string DeviceState::summaryText() const {
  if (iMissing) return resourceText(kTextMissing);
  std::uint8_t code = summaryState();
  return resourceText(code < 8 ? kSummaryTexts[code] : kTextUnknown);
}

std::string NetState::detailText() const { return summaryText(); }

std::int32_t NetState::clearChanges() {
  std::int32_t any = (iNew || iModifiedAttribute || iSuspect) ? 1 : 0;
  iNew = iModifiedAttribute = iSuspect = iMissing = 0;
  return any;
}

void NetState::saveYourself(std::string& block) const {
  block += "iNetState: " + summaryCodeName(iNetState) + "\n";
}

void NetState::saveYourself(OutFile& file) const {
  file.line("iNetState: ", summaryCodeName(iNetState));
}

void NetState::restore(List<std::string>& lines) { iNetState = netStateOf(lines, iNetState); }
void NetState::restore(const LineBlock& block) { iNetState = netStateOf(block, iNetState); }
