#include "dialogs/props/adprop.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <charconv>
#include <optional>

#include "canvas/select/propif.h"
#include "dialogs/base/gathmsg.h"
#include "dialogs/base/modal.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

namespace {

// The RAID levels the rules give by number, by their names ("RAID level 5"); a word that is no
// level number stays as it is.
StringColl raidNames(const StringColl& levels) {
  StringColl names;
  for (const std::string& level : levels) {
    const bool number =
        !level.empty() && level.size() <= 2 &&
        std::all_of(level.begin(), level.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int n = number ? std::stoi(level) : -1;
    names.push_back(n >= 0 && n <= 13 ? resourceText(12190 + static_cast<std::uint32_t>(n))
                                      : level);
  }
  return names;
}

}  // namespace

AdapterPropWin::AdapterPropWin(QWidget* owner, const QString& title)
    : BuilderWindow("AdapterPropWin", kWindowId, owner, title) {
  GridPlacer g(this);
  auto* notebook = g.place(kNotebook, new QTabWidget, 0, 0, 4);
  auto* general = new QWidget;
  GridPlacer p(general);
  p.place(kTypeLabel, makeLabel(7703), 0, 0);
  iType = p.place(kType, new QComboBox, 1, 0);
  p.place(kDescriptionLabel, makeLabel(7704), 0, 1);
  iDescription = p.place(kDescription, readOnlyText(), 1, 1);
  iPortSpeed = p.field(kPortSpeedLabel, 7705, kPortSpeed, 0, 2);
  p.place(kCacheLabel, makeLabel(7706), 0, 3);
  iCache = p.place(kCache, new QComboBox, 1, 3);
  p.place(kRaidLabel, makeLabel(7707), 0, 4);
  iRaid = p.place(kRaid, new QListWidget, 1, 4);
  p.place(kHostLabel, makeLabel(7708), 0, 5);
  iHost = p.place(kHost, new QComboBox, 1, 5);
  iName = p.field(kNameLabel, 7709, kName, 0, 6);
  iStatus = p.field(kStatusLabel, 7710, kStatus, 0, 7);
  iSlot = p.field(kSlotLabel, 7711, kSlot, 0, 8);
  p.expandColumn(1);
  notebook->addTab(general, qtext(7701));
  auto* details = new QWidget;
  GridPlacer d(details);
  iUniqueId = d.field(kUniqueIdLabel, 7712, kUniqueId, 0, 0);
  iState = d.field(kStateLabel, 7713, kState, 0, 1);
  iRealState = d.field(kRealStateLabel, 7714, kRealState, 0, 2);
  d.place(kAttributesLabel, makeLabel(7715), 0, 3, 2);
  iAttributes = d.place(kAttributes, columnedText(), 0, 4, 2);
  d.expandColumn(1).expandRow(4);
  notebook->addTab(details, qtext(7702));
  iRefresh = g.place(kRefreshButton, makeButton(7716), 0, 1);
  iDiagnostics = g.place(kDiagnosticsButton, makeButton(7717), 1, 1);
  iOk = g.place(kOkButton, makeButton(7718), 2, 1);
  iCancel = g.place(kCancelButton, makeButton(7719), 3, 1);
  iOk->setDefault(true);
  g.expandRow(0);
  resize(300, 345);
}

std::vector<ConnectionRow> AdapterPropWin::makeConnections() {
  return {
      {1, "planMode(becameTrueEvent) to AdapterPropMediator1(initPlanMode)",
       eventOf(planMode, IBool::becameTrueEvent), [this] { fill(true); }},
      {2, "planMode(becameFalseEvent) to AdapterPropMediator1(initLiveMode)",
       eventOf(planMode, IBool::becameFalseEvent), [this] { fill(false); }},
      {3, "(ready) to planMode(setTrue)", ready(), [this] { planMode.setTrue(); }},
      {4, "ComboBox1(selection) to AdapterPropMediator1(type)",
       signalOf(iType, &QComboBox::activated), [this] { typeChosen(true); }},
      {5, "ComboBox3(selection) to AdapterPropMediator1(host)",
       signalOf(iHost, &QComboBox::activated), [this] { hostChosen(); }},
      {6, "PushButton1(buttonClickEvent) to AdapterPropMediator1(refresh)",
       signalOf(iRefresh, &QPushButton::clicked), [this] { refresh(); }},
      {7, "PushButton2(buttonClickEvent) to AdapterPropMediator1(runDiagnostics)",
       signalOf(iDiagnostics, &QPushButton::clicked), [this] { diagnostics(); }},
      {8, "PushButton3(buttonClickEvent) to AdapterPropMediator1(updatePart)",
       signalOf(iOk, &QPushButton::clicked), [this] { apply(); }},
      {9, "PushButton3(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iOk, &QPushButton::clicked), [this] { accept(); }},
      {10, "PushButton4(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iCancel, &QPushButton::clicked), [this] { reject(); }},
  };
}

namespace {

// The megabytes a size text begins with; none for a text that does not begin with a number.
std::optional<long> megabytes(const std::string& size) {
  long value = 0;
  const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), value);
  if (error != std::errc() || end == size.data()) return std::nullopt;
  return value;
}

// The sizes a type offers, with the adapter's own size among them where its number falls when
// the type does not offer it: the list reads smallest first, as the rules give it.
StringColl cacheChoices(StringColl sizes, const std::string& current) {
  if (current.empty() || std::find(sizes.begin(), sizes.end(), current) != sizes.end())
    return sizes;
  const std::optional<long> own = megabytes(current);
  auto at = sizes.end();
  if (own) {
    at = std::find_if(sizes.begin(), sizes.end(), [&](const std::string& size) {
      const std::optional<long> offered = megabytes(size);
      return offered && *offered > *own;
    });
  }
  sizes.insert(at, current);
  return sizes;
}

}  // namespace

void AdapterPropWin::fill(bool plan) {
  IASSERT(iIface != nullptr);
  VAdapterPropertiesInterface& a = *iIface;
  iPlan = plan;
  const std::string type = a.type();
  fillCombo(iType, plan ? a.supportedAdapterTypes() : StringColl{type}, type);
  const std::string cache = a.cacheSize();
  fillCombo(iCache, plan ? cacheChoices(a.supportedCacheSizes(type), cache) : StringColl{cache},
            cache);
  const std::string host = a.host();
  fillCombo(iHost, plan ? a.hostNames() : StringColl{host}, host);
  iType->setEnabled(plan);
  iCache->setEnabled(plan);
  iHost->setEnabled(plan);
  typeChosen(false);
  hostChosen();
  setText(iUniqueId, a.uniqueId());
  setText(iState, a.state());
  setText(iRealState, plan ? std::string() : a.realState());
  setPlainText(iAttributes, shownOrBlank("attributes", [&] { return a.vpdText(); }));
  iRefresh->setEnabled(!plan);
  iDiagnostics->setEnabled(!plan);
}

void AdapterPropWin::typeChosen(bool byUser) {
  VAdapterPropertiesInterface& a = *iIface;
  const std::string type = iType->currentText().toStdString();
  setPlainText(iDescription, a.typeDescription(type));
  setText(iPortSpeed, a.portSpeed(type));
  fillList(iRaid, raidNames(a.supportedRaidTypes(type)));
  if (iPlan) {
    const StringColl sizes = a.supportedCacheSizes(type);
    std::string cache = iCache->currentText().toStdString();
    // The adapter's own size stays offered as it opens; a type chosen anew takes a size of its
    // own when it does not allow the one shown.
    if (byUser && !sizes.empty() && std::find(sizes.begin(), sizes.end(), cache) == sizes.end())
      cache = sizes.front();
    fillCombo(iCache, cacheChoices(sizes, cache), cache);
  }
}

void AdapterPropWin::hostChosen() {
  VAdapterPropertiesInterface& a = *iIface;
  const std::string host = iHost->currentText().toStdString();
  setText(iName, a.name(host));
  setText(iStatus, iPlan ? std::string() : a.status(host));
  // The slot is the adapter's own: a host only proposed in plan mode does not move it.
  setText(iSlot, a.slot(iPlan ? a.host() : host));
}

void AdapterPropWin::refresh() {
  VAdapterPropertiesInterface* a = iIface;
  refreshWithMessage(this, 15593, 15591, 15592, [a] { a->refresh(); });
  fill(iPlan);
}

void AdapterPropWin::diagnostics() {
  const bool passed = iIface->runDiagnostics();
  showMessage(this, 7722, resourceText(passed ? 7720 : 7721));
}

void AdapterPropWin::apply() {
  iIface->setType(iType->currentText().toStdString());
  iIface->setCacheSize(iCache->currentText().toStdString());
  iIface->setHost(iHost->currentText().toStdString());
}

}  // namespace kovra
