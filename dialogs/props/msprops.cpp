#include "dialogs/props/msprops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "dialogs/base/dlgpics.h"
#include "dialogs/base/focuswatch.h"
#include "dialogs/base/helpreq.h"

namespace kovra {

namespace {

QPlainTextEdit* descriptionText(int id) {
  QPlainTextEdit* edit = readOnlyText();
  setControlId(edit, id);
  edit->setBackgroundRole(QPalette::Window);
  edit->setMinimumSize(130, 40);
  return edit;
}

QComboBox* dropDownList(int id) {
  auto* combo = new QComboBox;
  setControlId(combo, id);
  combo->setMinimumWidth(146);
  return combo;
}

QLabel* picture(int id, int number) {
  auto* icon = new QLabel;
  setControlId(icon, id);
  icon->setPixmap(dialogPicture(number));
  icon->setFixedSize(32, 32);
  return icon;
}

QWidget* page(int id) {
  auto* w = new QWidget;
  setControlId(w, id);
  return w;
}

}  // namespace

MSPropertiesWin::MSPropertiesWin(QWidget* owner, const QString& title)
    : BuilderWindow("MSPropertiesWin", kWindowId, owner, title) {
  GridPlacer client(this);
  iNotebook = client.place(kNotebook, new QTabWidget, 0, 0, 2);
  iNotebook->setUsesScrollButtons(false);
  iNotebook->addTab(buildSetPage(), qtext(7601));
  iDrawers = buildDevicePage(5819, 7614, 28, 7615, &iPopulate);
  iDisks = buildDevicePage(5835, 7625, 16, 7626, nullptr);
  iAdapters = buildDevicePage(5850, 7635, 27, 7644, nullptr);
  iNotebook->addTab(buildConnectionPage(), qtext(7645));
  iNotebook->addTab(buildColorPage(), qtext(7649));
  iNotebook->addTab(buildPollingPage(), qtext(7651));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  iOk = makeButton(7660);
  iCancel = makeButton(7659);
  iHelp = makeButton(7658);
  for (auto [button, id] : {std::pair{iOk, kPushButton3}, std::pair{iCancel, kPushButton2},
                            std::pair{iHelp, kPushButton1}}) {
    setControlId(button, id);
    button->setMinimumSize(67, 21);
    buttons->addWidget(button);
  }
  auto* bar = new QWidget;
  setControlId(bar, 5887);
  bar->setLayout(buttons);
  buttons->setContentsMargins(0, 0, 0, 0);
  client.place(5887, bar, 0, 1, 2);
  iOk->setDefault(true);
  makeHelpRequest(iHelp);
  client.expandColumn(0).expandRow(0);
  resize(560, 470);
}

QWidget* MSPropertiesWin::buildSetPage() {
  QWidget* p = page(5802);
  GridPlacer g(p);
  auto* nameBox = g.place(5804, makeGroupBox(7602), 0, 0);
  GridPlacer n(nameBox);
  n.place(5805, makeLabel(7603), 0, 0);
  n.place(5806, makeLabel(7604), 0, 1, 1, 1)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  iName = n.place(kEntryField1, new QLineEdit, 1, 0);
  iName->setMaxLength(80);
  iDescription = n.place(kMultiLineEdit1, new QPlainTextEdit, 1, 1);
  iDescription->setMinimumSize(209, 69);
  // A tab stop like every other field: Tab leaves it rather than typing a tab.
  iDescription->setTabChangesFocus(true);
  n.expandColumn(1).expandRow(1);
  auto* factsBox = g.place(5809, makeGroupBox(7605), 0, 1);
  GridPlacer f(factsBox);
  auto* facts = new QWidget;
  setControlId(facts, 5810);
  f.place(5810, facts, 0, 0);
  GridPlacer v(facts, 0);
  iNets = v.place(kStaticText7, makeLabel(7606), 1, 0);
  iRuleVersion = v.place(kStaticText6, makeLabel(7607), 1, 1);
  iLastSaved = v.place(kStaticText8, makeLabel(7608), 1, 2);
  iRuleCaption = v.place(kStaticText4, makeLabel(7609), 0, 1);
  iSavedCaption = v.place(kStaticText5, makeLabel(7610), 0, 2);
  iNetsCaption = v.place(kStaticText3, makeLabel(7611), 0, 0);
  v.place(5817, makeLabel(7612), 0, 3);
  iAgentVersion = v.place(kStaticText10, makeLabel(7613), 1, 3);
  v.expandColumn(1);
  g.expandColumn(0).expandRow(0);
  return p;
}

MSPropertiesWin::DevicePage MSPropertiesWin::buildDevicePage(int firstId, int tabText,
                                                             int pictureNumber, int firstText,
                                                             QCheckBox** populate) {
  // Ids and texts run in the order the page's parts are made; the adapter page makes its upper
  // group box last.
  const bool adapters = firstId == 5850;
  QWidget* p = page(firstId);
  GridPlacer g(p);
  int id = firstId + 2;  // after the page and its canvas
  int text = firstText;
  auto* upper = makeGroupBox(adapters ? 7644 : text);
  if (!adapters) {
    g.place(id++, upper, 0, 0);
    ++text;
  } else {
    g.place(5864, upper, 0, 0);
    text = 7636;
  }
  GridPlacer u(upper);
  DevicePage d{};
  u.place(id++, picture(0, pictureNumber), 0, 0);
  d.list = u.place(id++, new QListWidget, 1, 0, 1, 8);
  d.list->setSelectionMode(QAbstractItemView::MultiSelection);
  d.list->setMinimumSize(146, 70);
  for (int line = 0; line < 7; ++line) {
    d.preview[line] = u.place(id++, makeLabel(static_cast<std::uint32_t>(text++)), 0, line + 1);
    d.preview[line]->setMinimumWidth(140);
  }
  u.expandColumn(1);
  auto* lower =
      g.place(id++, makeGroupBox(static_cast<std::uint32_t>(adapters ? 7643 : text++)), 0, 1);
  GridPlacer l(lower);
  d.types = l.place(id, dropDownList(id), 0, 0);
  ++id;
  d.description = l.place(id, descriptionText(id), 1, 0);
  ++id;
  l.expandColumn(1);
  if (populate) {
    *populate = g.place(id, makeCheckBox(static_cast<std::uint32_t>(text)), 0, 2);
  }
  g.expandRow(0);
  iNotebook->addTab(p, qtext(static_cast<std::uint32_t>(tabText)));
  return d;
}

QWidget* MSPropertiesWin::buildConnectionPage() {
  QWidget* p = page(5865);
  GridPlacer g(p);
  auto* labelsBox = g.place(5871, makeGroupBox(7648), 0, 0);
  GridPlacer s(labelsBox);
  iShowLabels = s.place(kCheckBox2, makeCheckBox(7647), 0, 0);
  auto* cableBox = g.place(5867, makeGroupBox(7646), 0, 1);
  GridPlacer c(cableBox);
  iCableTypes = c.place(kComboBox3, dropDownList(kComboBox3), 0, 0);
  iCableDescription = c.place(kMultiLineEdit5, descriptionText(kMultiLineEdit5), 1, 0);
  iCableDescription->setMinimumHeight(86);
  c.expandColumn(1);
  g.expandRow(2);
  return p;
}

QWidget* MSPropertiesWin::buildColorPage() {
  QWidget* p = page(5872);
  GridPlacer g(p);
  auto* box = g.place(5874, makeGroupBox(7650), 0, 0);
  GridPlacer c(box);
  iBoxColors = c.place(kComboBox4, dropDownList(kComboBox4), 0, 0);
  c.expandColumn(1);
  g.expandRow(1);
  return p;
}

QWidget* MSPropertiesWin::buildPollingPage() {
  QWidget* p = page(5876);
  GridPlacer g(p);
  auto* domainsBox = g.place(5881, makeGroupBox(7654), 0, 0);
  GridPlacer d(domainsBox);
  iDomains = d.place(kComboBox6, new QComboBox, 0, 0, 4);
  iDomains->setEditable(true);
  iDomains->setInsertPolicy(QComboBox::NoInsert);
  // A typed name stays as typed: no completion from the names listed.
  iDomains->setCompleter(nullptr);
  iDomains->lineEdit()->setMaxLength(1000);
  iDomains->setMinimumWidth(304);
  iDomainDelete = d.place(kPushButton4, makeButton(7655), 3, 1);
  iDomainAdd = d.place(kPushButton5, makeButton(7656), 1, 1);
  iDomainUpdate = d.place(kPushButton6, makeButton(7657), 2, 1);
  for (QPushButton* b : {iDomainDelete, iDomainAdd, iDomainUpdate}) b->setMinimumWidth(67);
  d.expandColumn(0).expandRow(2);
  auto* pollingBox = g.place(5878, makeGroupBox(7652), 0, 1);
  GridPlacer t(pollingBox);
  t.place(5879, makeLabel(7653), 0, 0);
  iPollingTimes = t.place(kComboBox5, dropDownList(kComboBox5), 1, 0);
  t.expandColumn(2);
  g.expandRow(2);
  return p;
}

std::vector<ConnectionRow> MSPropertiesWin::makeConnections() {
  MSPropertiesMediator& m = iMediator;
  const auto clicked = [](QPushButton* b) { return signalOf(b, &QPushButton::clicked); };
  const auto chosen = [](QComboBox* c) { return signalOf(c, &QComboBox::activated); };
  const auto selection = [](QListWidget* l) {
    return signalOf(l, &QListWidget::itemSelectionChanged);
  };
  auto* focus = new FocusWatcher(iDomains);
  const auto gotFocus = signalOf(focus, &FocusWatcher::gotFocus);
  const auto lostFocus = signalOf(focus, &FocusWatcher::lostFocus);
  const auto text = [](QComboBox* c) { return c->currentText().toStdString(); };
  const std::string to = "(ready) to MSPropertiesMediator(";
  const auto& d = iDrawers.preview;
  const auto& k = iDisks.preview;
  const auto& a = iAdapters.preview;
  return {
      {0, to + "nameFieldPtr)", ready(), [&m, this] { m.nameFieldPtr = iName; }},
      {2, to + "descFieldPtr)", ready(), [&m, this] { m.descFieldPtr = iDescription; }},
      {4, to + "numberOfNetsPtr)", ready(), [&m, this] { m.numberOfNetsPtr = iNets; }},
      {6, to + "ruleFileVersionPtr)", ready(), [&m, this] { m.ruleFileVersionPtr = iRuleVersion; }},
      {8, to + "lastDateSavedPtr)", ready(), [&m, this] { m.lastDateSavedPtr = iLastSaved; }},
      {10, to + "diskTypesPtr)", ready(), [&m, this] { m.diskTypesPtr = iDisks.types; }},
      {12, to + "diskDescPtr)", ready(), [&m, this] { m.diskDescPtr = iDisks.description; }},
      {14, to + "adapterTypesPtr)", ready(), [&m, this] { m.adapterTypesPtr = iAdapters.types; }},
      {16, to + "adapterDescPtr)", ready(),
       [&m, this] { m.adapterDescPtr = iAdapters.description; }},
      {18, to + "cableTypesPtr)", ready(), [&m, this] { m.cableTypesPtr = iCableTypes; }},
      {20, to + "cableDescPtr)", ready(), [&m, this] { m.cableDescPtr = iCableDescription; }},
      {22, to + "boxColorsPtr)", ready(), [&m, this] { m.boxColorsPtr = iBoxColors; }},
      {28, to + "pollingTimesPtr)", ready(), [&m, this] { m.pollingTimesPtr = iPollingTimes; }},
      {30, to + "iCanvasPtr)", ready(), [&m, this] { m.iCanvasPtr = iAccess; }},
      {32, to + "iAppWindowPtr)", ready(), [&m, this] { m.iAppWindowPtr = iAppWindow; }},
      {34, "PushButton2(buttonClickEvent) to FrameWindow1(close)", clicked(iCancel),
       [this] { reject(); }},
      {35, "PushButton3(buttonClickEvent) to MSPropertiesMediator(OKPressed)", clicked(iOk),
       [&m] { m.OKPressed(); }},
      {37, "PushButton3(buttonClickEvent) to FrameWindow1(close)", clicked(iOk),
       [this] { accept(); }},
      {73, to + "iNotebookPtr)", ready(), [&m, this] { m.iNotebookPtr = iNotebook; }},
      {38, to + "planMode)", ready(), [&m, this] { m.planMode = planModeState.state(); }},
      {40, to + "kovraDefaultSettings)", ready(),
       [&m, this] { m.kovraDefaultSettings = kovraDefaultSettingsState.state(); }},
      {49, "ComboBox1(selection) to MSPropertiesMediator(diskType)", chosen(iDisks.types),
       [&m, this, text] { m.setDiskType(text(iDisks.types)); }},
      {51, "ComboBox2(selection) to MSPropertiesMediator(adapterType)", chosen(iAdapters.types),
       [&m, this, text] { m.setAdapterType(text(iAdapters.types)); }},
      {53, "ComboBox3(selection) to MSPropertiesMediator(cableType)", chosen(iCableTypes),
       [&m, this, text] { m.setCableType(text(iCableTypes)); }},
      {55, "ComboBox4(selection) to MSPropertiesMediator(boxColor)", chosen(iBoxColors),
       [&m, this, text] { m.setBoxColor(text(iBoxColors)); }},
      {60, "(ready) to StaticText3(halftone)", ready(),
       [this] { iNetsCaption->setDisabled(kovraDefaultSettingsState.state()); }},
      {61, "(ready) to StaticText4(halftone)", ready(),
       [this] { iRuleCaption->setDisabled(kovraDefaultSettingsState.state()); }},
      {62, "(ready) to StaticText5(halftone)", ready(),
       [this] { iSavedCaption->setDisabled(kovraDefaultSettingsState.state()); }},
      {63, "(ready) to StaticText7(halftone)", ready(),
       [this] { iNets->setDisabled(kovraDefaultSettingsState.state()); }},
      {64, "(ready) to StaticText6(halftone)", ready(),
       [this] { iRuleVersion->setDisabled(kovraDefaultSettingsState.state()); }},
      {65, "(ready) to StaticText8(halftone)", ready(),
       [this] { iLastSaved->setDisabled(kovraDefaultSettingsState.state()); }},
      {72, "(ready) to EntryField1(setFocus)", ready(), [this] { iName->setFocus(); }},
      {83, to + "drawerViewListBox)", ready(), [&m, this] { m.drawerViewListBox = iDrawers.list; }},
      {75, to + "drawerViewText1)", ready(), [&m, d] { m.drawerViewText[0] = d[0]; }},
      {67, to + "drawerViewText2)", ready(), [&m, d] { m.drawerViewText[1] = d[1]; }},
      {69, to + "drawerViewText3)", ready(), [&m, d] { m.drawerViewText[2] = d[2]; }},
      {81, to + "drawerViewText4)", ready(), [&m, d] { m.drawerViewText[3] = d[3]; }},
      {93, to + "drawerViewText5)", ready(), [&m, d] { m.drawerViewText[4] = d[4]; }},
      {85, to + "drawerViewText6)", ready(), [&m, d] { m.drawerViewText[5] = d[5]; }},
      {77, to + "drawerViewText7)", ready(), [&m, d] { m.drawerViewText[6] = d[6]; }},
      {79, to + "diskViewListBox)", ready(), [&m, this] { m.diskViewListBox = iDisks.list; }},
      {101, to + "diskViewText1)", ready(), [&m, k] { m.diskViewText[0] = k[0]; }},
      {113, to + "diskViewText2)", ready(), [&m, k] { m.diskViewText[1] = k[1]; }},
      {105, to + "diskViewText3)", ready(), [&m, k] { m.diskViewText[2] = k[2]; }},
      {97, to + "diskViewText4)", ready(), [&m, k] { m.diskViewText[3] = k[3]; }},
      {89, to + "diskViewText5)", ready(), [&m, k] { m.diskViewText[4] = k[4]; }},
      {111, to + "diskViewText6)", ready(), [&m, k] { m.diskViewText[5] = k[5]; }},
      {123, to + "diskViewText7)", ready(), [&m, k] { m.diskViewText[6] = k[6]; }},
      {115, to + "adapterViewListBox)", ready(),
       [&m, this] { m.adapterViewListBox = iAdapters.list; }},
      {107, to + "adapterViewText1)", ready(), [&m, a] { m.adapterViewText[0] = a[0]; }},
      {99, to + "adapterViewText2)", ready(), [&m, a] { m.adapterViewText[1] = a[1]; }},
      {121, to + "adapterViewText3)", ready(), [&m, a] { m.adapterViewText[2] = a[2]; }},
      {133, to + "adapterViewText4)", ready(), [&m, a] { m.adapterViewText[3] = a[3]; }},
      {125, to + "adapterViewText5)", ready(), [&m, a] { m.adapterViewText[4] = a[4]; }},
      {117, to + "adapterViewText6)", ready(), [&m, a] { m.adapterViewText[5] = a[5]; }},
      {109, to + "adapterViewText7)", ready(), [&m, a] { m.adapterViewText[6] = a[6]; }},
      {137, to + "domainDeleteButtonPtr)", ready(),
       [&m, this] { m.domainDeleteButtonPtr = iDomainDelete; }},
      {129, to + "domainsComboPtr)", ready(), [&m, this] { m.domainsComboPtr = iDomains; }},
      {151, "PushButton4(buttonClickEvent) to MSPropertiesMediator(domainDeletePressed)",
       clicked(iDomainDelete), [&m] { m.domainDeletePressed(); }},
      {142, "ListBox4(selection) to MSPropertiesMediator(drawerViewSelection)",
       selection(iDrawers.list), [&m] { m.drawerViewSelection(); }},
      {163, "ListBox3(selection) to MSPropertiesMediator(diskViewSelection)",
       selection(iDisks.list), [&m] { m.diskViewSelection(); }},
      {144, "PushButton5(buttonClickEvent) to MSPropertiesMediator(domainAddPressed)",
       clicked(iDomainAdd), [&m] { m.domainAddPressed(); }},
      {155, "ComboBox6(selection) to MSPropertiesMediator(domainSelected)", chosen(iDomains),
       [&m] { m.domainSelected(); }},
      {136, "ListBox2(selection) to MSPropertiesMediator(adapterViewSelection)",
       selection(iAdapters.list), [&m] { m.adapterViewSelection(); }},
      {140, to + "domainUpdateButtonPtr)", ready(),
       [&m, this] { m.domainUpdateButtonPtr = iDomainUpdate; }},
      {165, to + "domainAddButtonPtr)", ready(), [&m, this] { m.domainAddButtonPtr = iDomainAdd; }},
      {157, to + "showConnectionLabels)", ready(),
       [&m, this] { m.showConnectionLabels = iShowLabels; }},
      {152, "PushButton6(buttonClickEvent) to MSPropertiesMediator(domainUpdatePressed)",
       clicked(iDomainUpdate), [&m] { m.domainUpdatePressed(); }},
      {173, "ComboBox6(gotFocusEvent) to PushButton3(disableDefault)", gotFocus,
       [this] { iOk->setDefault(false); }},
      {138, "ComboBox6(gotFocusEvent) to PushButton5(customLogic)", gotFocus,
       [this] { iDomainAdd->setDefault(true); }},
      {162, "ComboBox6(enterEvent) to MSPropertiesMediator(domainAddPressed)",
       signalOf(iDomains->lineEdit(), &QLineEdit::returnPressed), [&m] { m.domainAddPressed(); }},
      {139, "ComboBox6(lostFocusEvent) to PushButton5(disableDefault)", lostFocus,
       [this] { iDomainAdd->setDefault(false); }},
      {183, "ComboBox6(lostFocusEvent) to PushButton3(customLogic)", lostFocus,
       [this] { iOk->setDefault(true); }},
      {154, "ComboBox6(textLength) to MSPropertiesMediator(domainKeyPressed)",
       signalOf(iDomains->lineEdit(), &QLineEdit::textEdited), [&m] { m.domainKeyPressed(); }},
      {149, to + "drawerTypesPtr)", ready(), [&m, this] { m.drawerTypesPtr = iDrawers.types; }},
      {171, to + "drawerDescPtr)", ready(), [&m, this] { m.drawerDescPtr = iDrawers.description; }},
      {193, to + "drawerPopCheckBoxPtr)", ready(),
       [&m, this] { m.drawerPopCheckBoxPtr = iPopulate; }},
      {160, to + "agentCompatiblilityVersionPtr)", ready(),
       [&m, this] { m.agentCompatiblilityVersionPtr = iAgentVersion; }},
      {36, to + "initMediator)", ready(), [&m] { m.initMediator(); }},
      {175, "ComboBox31(selection) to MSPropertiesMediator(drawerType)", chosen(iDrawers.types),
       [&m, this, text] { m.setDrawerType(text(iDrawers.types)); }},
  };
}

}  // namespace kovra
