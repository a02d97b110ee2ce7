#include "dialogs/hostswin.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <mutex>
#include <utility>

#include "dialogs/base/modal.h"
#include "platform/background.h"

namespace kovra {

struct MSHostsWin::Reply {
  std::mutex lock;
  MSHostsWin* window = nullptr;
};

namespace {

// The checks of typed host names, which may wait long for a silent resolver or port mapper.
BackgroundJobs& hostChecks() {
  static BackgroundJobs* const checks = new BackgroundJobs(4);
  return *checks;
}

}  // namespace

MSHostsWin::MSHostsWin(HostsOwner& hostsOwner, QWidget* owner, const QString& title)
    : BuilderWindow("MSHostsWin", kWindowId, owner, title),
      iHostsOwner(hostsOwner),
      iMediator(hostsOwner),
      iReply(std::make_shared<Reply>()) {
  iReply->window = this;
  GridPlacer g(this);
  QLabel* hosts = g.place(kHostsLabel, makeLabel(7401), 0, 0, 3);
  iHosts = g.place(kHostsList, new QListWidget, 0, 1, 3);
  QLabel* name = g.place(kNameLabel, makeLabel(7402), 0, 2);
  iName = g.place(kNameField, new QLineEdit, 1, 2, 2);
  QLabel* domain = g.place(kDomainLabel, makeLabel(7403), 0, 3);
  iDomain = g.place(kDomainCombo, new QComboBox, 1, 3, 2);
  nameByLabel(hosts, iHosts);
  nameByLabel(name, iName);
  nameByLabel(domain, iDomain);
  iAdd = g.place(kAddButton, makeButton(7404), 1, 4);
  iDelete = g.place(kDeleteButton, makeButton(7405), 2, 4);
  auto* group = g.place(kDiscoveryGroup, makeGroupBox(7406), 0, 5, 3);
  auto* radios = new QVBoxLayout(group);
  iFull = makeRadioButton(7407);
  iTopology = makeRadioButton(7408);
  setControlId(iFull, kFullRadio);
  setControlId(iTopology, kTopologyRadio);
  radios->addWidget(iFull);
  radios->addWidget(iTopology);
  iOk = g.place(kOkButton, makeButton(7409), 1, 6);
  iCancel = g.place(kCancelButton, makeButton(7410), 2, 6);
  iOk->setDefault(true);
  g.expandColumn(1).expandColumn(2).expandRow(1);
  resize(338, 435);
}

MSHostsWin::~MSHostsWin() {
  // A check still waiting answers no one.
  std::lock_guard<std::mutex> guard(iReply->lock);
  iReply->window = nullptr;
}

bool MSHostsWin::fullDiscoverSelected() const { return iFull->isChecked(); }

std::vector<ConnectionRow> MSHostsWin::makeConnections() {
  return {
      {1, "(ready) to oKPressed(setFalse)", ready(), [this] { oKPressed.setFalse(1); }},
      {2, "(ready) to MSHostsMediator1(initMediator)", ready(), [this] { initMediator(); }},
      {3, "(ready) to EntryField1(setFocus)", ready(), [this] { iName->setFocus(); }},
      {4, "EntryField1(textLength) to PushButton1(enable)",
       signalOf(iName, &QLineEdit::textChanged), [this] { nameTyped(); }},
      {5, "PushButton1(buttonClickEvent) to MSHostsMediator1(addHost)",
       signalOf(iAdd, &QPushButton::clicked), [this] { addHost(); }},
      {6, "PushButton2(buttonClickEvent) to MSHostsMediator1(deleteHost)",
       signalOf(iDelete, &QPushButton::clicked), [this] { deleteHost(); }},
      {7, "ListBox1(selection) to MSHostsMediator1(hostSelected)",
       signalOf(iHosts, &QListWidget::itemSelectionChanged), [this] { hostSelected(); }},
      {12, "ListBox1(doubleClick) to MSHostsMediator1(showHostProperties)",
       signalOf(iHosts, &QListWidget::itemDoubleClicked), [this] { openHost(); }},
      {11, "PushButton3(buttonClickEvent) to MSHostsMediator1(addHost)",
       signalOf(iOk, &QPushButton::clicked), [this] { addTypedHost(); }},
      {8, "PushButton3(buttonClickEvent) to oKPressed(setTrue)",
       signalOf(iOk, &QPushButton::clicked),
       [this] {
         if (!iChecking) oKPressed.setTrue();
       }},
      {9, "PushButton3(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iOk, &QPushButton::clicked),
       [this] {
         if (!iChecking) accept();
       }},
      {10, "PushButton4(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iCancel, &QPushButton::clicked), [this] { reject(); }},
  };
}

void MSHostsWin::initMediator() {
  iMediator.initMediator();
  const bool plan = iHostsOwner.isPlanMode();
  {
    QSignalBlocker quiet(iDomain);
    iDomain->clear();
    iDomain->addItem(QString());
    for (const std::string& d : iHostsOwner.domains()) iDomain->addItem(QString::fromStdString(d));
  }
  iFull->setChecked(true);
  // A planned set discovers nothing.
  iFull->setEnabled(!plan);
  iTopology->setEnabled(!plan);
  iAdd->setEnabled(false);
  iDelete->setEnabled(false);
  fillHosts();
}

void MSHostsWin::fillHosts() {
  QSignalBlocker quiet(iHosts);
  iHosts->clear();
  for (const std::string& name : iMediator.hosts()) iHosts->addItem(QString::fromStdString(name));
  iDelete->setEnabled(false);
}

void MSHostsWin::addHost() {
  checkTypedHost(false);
  iName->setFocus();
}

void MSHostsWin::checkTypedHost(bool thenOk) {
  const std::string typed = iName->text().toStdString();
  std::function<std::string()> check = iHostsOwner.hostCheck(
      MSHostsMediator::nameToCheck(typed, iDomain->currentText().toStdString()));
  // A planned set contacts nothing: its name is taken as it comes, and OK goes on at once.
  if (iHostsOwner.isPlanMode()) {
    showAdded(iMediator.addChecked(check()));
    return;
  }
  // The field is free for the next name at once; the answers join the list in the order the
  // names were typed, whichever agent answers first.
  const int number = ++iLastCheck;
  iChecks.push_back({number, typed, false, {}, {}});
  iName->clear();
  if (thenOk) iOkAfterCheck = true;
  setChecking(true);
  hostChecks().run([check = std::move(check), reply = iReply, number] {
    std::string checked;
    std::exception_ptr failure;
    try {
      checked = check();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard<std::mutex> guard(reply->lock);
    MSHostsWin* window = reply->window;
    // Queued to the window itself: a window closed before it runs takes the call with it.
    if (window != nullptr)
      QMetaObject::invokeMethod(
          window,
          [window, number, checked, failure] { window->hostChecked(number, checked, failure); },
          Qt::QueuedConnection);
  });
}

void MSHostsWin::hostChecked(int number, const std::string& name,
                             const std::exception_ptr& failure) {
  for (PendingCheck& pending : iChecks) {
    if (pending.number != number) continue;
    pending.answered = true;
    pending.checked = name;
    pending.failure = failure;
  }
  while (!iChecks.empty() && iChecks.front().answered) {
    const PendingCheck done = iChecks.front();
    iChecks.pop_front();
    const bool added = guarded(this, [&] {
      if (done.failure) std::rethrow_exception(done.failure);
      showAdded(iMediator.addChecked(done.checked));
    });
    if (added) continue;
    // A name that could not be added is not lost: it comes back to the field to be put right,
    // and OK waits for the user again.
    iOkAfterCheck = false;
    if (iName->text().isEmpty()) iName->setText(QString::fromStdString(done.typed));
  }
  if (!iChecks.empty()) return;
  setChecking(false);
  if (!std::exchange(iOkAfterCheck, false)) return;
  fire(8);
  fire(9);
}

void MSHostsWin::setChecking(bool checking) {
  iChecking = checking;
  // The name field stays open for the next name; only the controls that would change the list
  // under the answers still due are off.
  for (QWidget* control : std::initializer_list<QWidget*>{iDomain, iHosts})
    control->setEnabled(!checking);
  if (checking) {
    iDelete->setEnabled(false);
    setCursor(Qt::BusyCursor);
    return;
  }
  unsetCursor();
  nameTyped();
  updateDelete();
}

void MSHostsWin::showAdded(const std::string& added) {
  fillHosts();
  if (iHostsOwner.isPlanMode()) iName->clear();
  const auto found = iHosts->findItems(QString::fromStdString(added), Qt::MatchExactly);
  if (found.isEmpty()) return;
  {
    QSignalBlocker quiet(iHosts);
    iHosts->setCurrentItem(found.front());
  }
  hostSelected();
}

// While a name is typed, Enter adds it (Add is the default button); with the field empty,
// Enter is OK.
void MSHostsWin::nameTyped() {
  const bool typed = !iName->text().trimmed().isEmpty();
  iAdd->setEnabled(typed);
  if (typed)
    iAdd->setDefault(true);
  else
    iOk->setDefault(true);
}

// A name still typed when OK is pressed is added first, and so is every name still being checked;
// a name that cannot be added keeps the window open with its error.
void MSHostsWin::addTypedHost() {
  if (!iName->text().trimmed().isEmpty())
    checkTypedHost(true);
  else if (iChecking)
    iOkAfterCheck = true;
}

void MSHostsWin::deleteHost() {
  QListWidgetItem* item = iHosts->currentItem();
  if (!item) return;
  iMediator.deleteHost(item->text().toStdString());
  fillHosts();
}

std::string MSHostsWin::selectedHost() const {
  QListWidgetItem* item = iHosts->currentItem();
  return item && item->isSelected() ? item->text().toStdString() : "";
}

void MSHostsWin::updateDelete() {
  const std::string name = selectedHost();
  iDelete->setEnabled(!name.empty() && iMediator.canDelete(name));
}

void MSHostsWin::hostSelected() {
  updateDelete();
  const std::string name = selectedHost();
  if (name.empty()) return;
  const std::string domain = MSHostsMediator::domainOf(name, iHostsOwner.domains());
  if (!domain.empty()) {
    QSignalBlocker quiet(iDomain);
    iDomain->setCurrentText(QString::fromStdString(domain));
  }
}

void MSHostsWin::openHost() {
  QListWidgetItem* item = iHosts->currentItem();
  if (!item || !iOpenHost) return;
  iOpenHost(item->text().toStdString(), this);
}

}  // namespace kovra
