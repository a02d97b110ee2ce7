// The enclosure-services status block of an enclosure's reply (GetAttrResultDrawer::addSesInfo).

#include <algorithm>
#include <string>

#include "core/attrtypes.h"
#include "core/resattrs.h"
#include "platform/strings.h"

namespace kovra {

namespace {

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// How many elements of a kind to read: the block's count, never beyond its array.
std::size_t inUse(u_int count, std::size_t arraySize) {
  return std::min<std::size_t>(count, arraySize);
}

// One line per failed part, joined by carriage return and line feed.
class FailureSummary {
 public:
  void append(const std::string& piece) {
    if (!iText.empty()) iText += "\r\n";
    iText += piece;
  }
  void appendFailure(const char* part, std::size_t element) {
    append(std::string(part) + " " + std::to_string(element + 1) + " failure");
  }
  const std::string& text() const { return iText; }

 private:
  std::string iText;
};

}  // namespace

void GetAttrResultDrawer::addSesInfo(const ll_ses_info& block) {
  AttributeColl& attrs = attributes();
  auto add = [&attrs](std::unique_ptr<Attribute> a) { attrs.add(std::move(a)); };
  auto sesValue = [&](AttributeId id, std::int32_t v) {
    add(std::make_unique<SesValueAttribute>(id, v));
  };
  auto string = [&](AttributeId id, std::string v) {
    add(std::make_unique<StringAttribute>(id, std::move(v)));
  };
  FailureSummary summary;

  string(RDE_VPD, text(block.vpd));
  const char* uid = block.uid.ll_ses_uid_val;
  string(RDE_SerialNumber,
         toHex(uid ? std::string_view(uid, block.uid.ll_ses_uid_len) : std::string_view()));
  add(std::make_unique<ProductIdAttribute>(SDE_PRODID, text(block.productId.text1),
                                           text(block.productId.text2), text(block.productId.text3),
                                           text(block.productId.text4)));
  add(std::make_unique<RevisionAttribute>(SDE_REVISION, text(block.revision.text),
                                          block.revision.kind));
  add(std::make_unique<RealStateAttribute>(RDE_RealState,
                                           static_cast<std::uint32_t>(block.realState)));
  add(std::make_unique<TempStatusAttribute>(SDE_TEMPSTATUS, block.tempStatus));
  sesValue(SDE_TEMPERATURE, block.temperature);
  sesValue(SDE_TEMPHIFAIL, block.tempHighFail);
  sesValue(SDE_TEMPHIWARN, block.tempHighWarn);
  sesValue(SDE_TEMPLOFAIL, block.tempLowFail);
  sesValue(SDE_TEMPLOWARN, block.tempLowWarn);
  sesValue(SDE_SESINFOVERSION, static_cast<std::int32_t>(block.sesInfoVersion));
  sesValue(SDE_MAXFAN, static_cast<std::int32_t>(block.fanCount));
  sesValue(SDE_MAXPSU, static_cast<std::int32_t>(block.powerSupplyCount));
  sesValue(SDE_MAXRPSU, static_cast<std::int32_t>(block.redundantPowerSupplyCount));
  sesValue(SDE_MAXSLOT, static_cast<std::int32_t>(block.slotCount));
  sesValue(SDE_MAXCONTROL, static_cast<std::int32_t>(block.controllerCount));
  sesValue(SDE_MAXDISPLAY, static_cast<std::int32_t>(block.displayCount));
  sesValue(SDE_MAXBYPASS, static_cast<std::int32_t>(block.bypassCount));

  if (block.tempStatus != 0)
    summary.append(TempStatusAttribute(SDE_TEMPSTATUS, block.tempStatus).displayValue());

  const std::size_t bypasses = inUse(block.bypassCount, LL_SES_BYPASSES);
  for (std::size_t i = 0; i < bypasses; ++i) {
    const ll_ses_group1& b = block.bypasses[i];
    const auto n = static_cast<AttributeId>(i);
    string(SDE_BYPASSVPD_0 + n, text(b.vpd));
    string(SDE_BYPASSID_0 + n, "Connects to slot " + std::to_string(b.slot));
    add(std::make_unique<BypassModeAttribute>(SDE_BYPASSMODE_0 + n, b.mode));
    add(std::make_unique<BypassStateAttribute>(SDE_BYPASSSTATE_0 + n, b.state));
    if (b.failed) summary.appendFailure("Bypass", i);
  }
  for (std::size_t k = 0; k + 1 < bypasses; k += 2) {
    const ll_ses_group1& a = block.bypasses[k];
    const ll_ses_group1& b = block.bypasses[k + 1];
    if (!a.installed || !b.installed) continue;
    const std::int32_t mode = a.mode == b.mode ? a.mode : 1;
    const std::int32_t state = a.state == b.state ? a.state : 0;
    const std::int32_t resilient = (mode == 2 || (mode == 0 && state == 1)) ? 0 : 1;
    iResilStates.push_back(ResiliencyState{resilient, std::min(a.slot, b.slot)});
  }

  for (std::size_t i = 0; i < inUse(block.powerSupplyCount, LL_SES_POWER_SUPPLIES); ++i) {
    const ll_ses_group2& p = block.powerSupplies[i];
    if (!p.installed) continue;
    string(SDE_PWRVPD_0 + static_cast<AttributeId>(i), text(p.vpd));
    if (p.failed) summary.appendFailure("Power Supply", i);
  }

  for (std::size_t i = 0; i < inUse(block.fanCount, LL_SES_FANS); ++i) {
    const ll_ses_group4& f = block.fans[i];
    if (!f.installed) continue;
    const auto n = static_cast<AttributeId>(i);
    string(SDE_FANVPD_0 + n, text(f.vpd));
    add(std::make_unique<FanSpeedAttribute>(SDE_FANSPEED_0 + n, f.speed));
    if (f.failed) summary.appendFailure("Fan", i);
  }

  for (std::size_t i = 0; i < inUse(block.slotCount, LL_SES_SLOTS); ++i) {
    const ll_ses_group5& s = block.slots[i];
    const auto n = static_cast<AttributeId>(i);
    add(std::make_unique<BayContentsAttribute>(SDE_BAYCONTENTS_0 + n, s.contents));
    iBays.push_back(BayRecord{s.contents, s.swap, s.fault, s.remove, s.identify, s.predictFailure,
                              s.cableTypeA, s.cableTypeB});
    add(std::make_unique<BaySwapAttribute>(SDE_BAY_SWAP_01 + n, s.swap));
    add(std::make_unique<FlagAttribute>(SDE_BAY_FAULT_01 + n, s.fault));
    add(std::make_unique<FlagAttribute>(SDE_BAY_REMOVE_01 + n, s.remove));
    add(std::make_unique<FlagAttribute>(SDE_BAY_IDENTIFY_01 + n, s.identify));
    add(std::make_unique<FlagAttribute>(SDE_BAY_PREDICTFAILURE_01 + n, s.predictFailure));
    add(std::make_unique<CableTypeAttribute>(SDE_BAY_CABLETYPEA_01 + n, s.cableTypeA));
    add(std::make_unique<CableTypeAttribute>(SDE_BAY_CABLETYPEB_01 + n, s.cableTypeB));
  }

  for (std::size_t i = 0; i < inUse(block.displayCount, LL_SES_DISPLAYS); ++i) {
    const ll_ses_group6& d = block.displays[i];
    if (!d.installed) continue;
    const auto n = static_cast<AttributeId>(i);
    string(SDE_DISPLAYVPD_0 + n, text(d.vpd));
    string(SDE_DISPLAYMSG_0 + n, text(d.message));
    if (d.failed) summary.appendFailure("Display", i);
  }

  for (std::size_t i = 0; i < inUse(block.controllerCount, LL_SES_CONTROLLERS); ++i) {
    const ll_ses_group7& c = block.controllers[i];
    if (!c.installed) continue;
    string(SDE_CONTROLLERVPD_0 + static_cast<AttributeId>(i), text(c.vpd));
    if (c.failed) summary.appendFailure("Controller", i);
  }

  if (!summary.text().empty()) string(SDE_FAILURESUMMARY, summary.text());
}

}  // namespace kovra
