#include "app/rulesload.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <thread>

#include "app/message.h"
#include "app/pictures.h"
#include "core/buildinfo.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {
QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }
}  // namespace

RulesLoadProgressWindow::RulesLoadProgressWindow() : QDialog(nullptr) {
  setObjectName("RulesLoadProgressWindow");
  setWindowTitle(text(16550));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // The build record is made here, on the GUI thread, before any other reader.
  const BuildInfo& build = BuildInfo::instance();

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  const int widths[] = {10, 100, 20, 100, 10};
  for (int c = 0; c < 5; ++c) grid->setColumnMinimumWidth(c, widths[c]);
  grid->setColumnStretch(2, 1);
  const int heights[] = {6, 10, 6, 100, 22, 10, 6, 30, 6};
  for (int r = 0; r < 9; ++r) grid->setRowMinimumHeight(r, heights[r]);
  for (int r : {1, 3, 5, 7}) grid->setRowStretch(r, 1);

  iProcessText = new QLabel(text(16645) + QString::number(QCoreApplication::applicationPid()));
  iVersionText = new QLabel(QString::fromStdString(build.iBuildLevel));
  iVersionText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  iPictureArea = new QLabel;
  iPictureArea->setPixmap(logoPicture());
  iPictureArea->setAlignment(Qt::AlignCenter);
  iMessageText = new QLabel(text(16551));
  iMessageText->setAlignment(Qt::AlignCenter);
  iPercentText = new QLabel(text(16552));
  iPercentText->setAlignment(Qt::AlignCenter);
  iGauge = new QProgressBar;
  iGauge->setRange(0, 100);
  iGauge->setValue(0);
  iGauge->setTextVisible(false);

  grid->addWidget(iProcessText, 1, 1);
  grid->addWidget(iVersionText, 1, 3);
  grid->addWidget(iPictureArea, 3, 1, 1, 3);
  grid->addWidget(iMessageText, 4, 2);
  grid->addWidget(iPercentText, 5, 2);
  grid->addWidget(iGauge, 7, 1, 1, 3);
  resize(602, 510);
}

QString RulesLoadProgressWindow::percentTextOf(int percent) {
  return (percent < 10 ? "0" : "") + QString::number(percent) + " %";
}

QString RulesLoadProgressWindow::percentText() const { return iPercentText->text(); }
int RulesLoadProgressWindow::gaugeValue() const { return iGauge->value(); }

void RulesLoadProgressWindow::showPercentage(int percent) {
  iPercentText->setText(percentTextOf(percent));
  iGauge->setValue(percent);
}

void RulesLoadProgressWindow::percentage(int percent) {
  QMetaObject::invokeMethod(this, [this, percent] { showPercentage(percent); },
                            Qt::QueuedConnection);
}

void RulesLoadProgressWindow::failed(const std::string& failure) {
  QMetaObject::invokeMethod(
      this,
      [this, failure] {
        iFailed = true;
        iDone = true;
        iFailure = failure;
        done(QDialog::Rejected);
      },
      Qt::QueuedConnection);
}

void RulesLoadProgressWindow::finished() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        iDone = true;
        done(QDialog::Accepted);
      },
      Qt::QueuedConnection);
}

void RulesLoadProgressWindow::reject() {
  if (iDone) QDialog::reject();
}

std::unique_ptr<RuleSet> loadRules(QWidget* owner, const std::string& fileName,
                                   const std::string& profile,
                                   std::chrono::milliseconds startDelay) {
  try {
    RulesLoadProgressWindow window;
    auto rules = std::make_unique<RuleSet>(fileName, &window);
    std::thread worker([&rules, startDelay] { parseRulesThread(*rules, startDelay); });
    // The window is not the opener's to centre: it stands alone on the screen, before the main
    // window is shown.
    window.exec();
    worker.join();
    if (window.hasFailed()) throw IException(window.failure());
    // The program runs with these rules now: set files and reports record their version.
    setRunningRuleVersion(rules->ruleVersion());
    return rules;
  } catch (const IException& e) {
    std::string text = e.text();
    for (std::size_t i = 1; i < e.textCount(); ++i) text += "\n" + e.text(i);
    text += formatText(16603, {fileName, profile});
    ITrace::write(" AppWindow - rules not loaded: " + text);
    showMessage(owner, QString::fromStdString(resourceText(16550)), QString::fromStdString(text));
    throw IException("Rules not loaded.");
  }
}

}  // namespace kovra
