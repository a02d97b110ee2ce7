#pragma once
// Reading the rules file at start-up: a worker thread parses it while a small modal window shows
// how far it has come. The worker only posts to the window (queued calls); the window's modal
// run is the wait, and it always ends: the worker reports either the end or its failure, and is
// joined before loadRules returns. GUI thread.

#include <QDialog>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "rules/ruleset.h"

class QLabel;
class QProgressBar;

namespace kovra {

class RulesLoadProgressWindow : public QDialog, public RulesLoadProgress {
  Q_OBJECT
 public:
  static constexpr int windowId = 5200;
  RulesLoadProgressWindow();

  // Called by the worker; each posts to the window's thread.
  void percentage(int percent) override;
  void failed(const std::string& text) override;
  void finished() override;

  bool hasFailed() const { return iFailed; }
  const std::string& failure() const { return iFailure; }
  // The progress as shown: "00 %" ... "100 %".
  QString percentText() const;
  int gaugeValue() const;

  // The text shown for a percentage: two digits at least, then " %".
  static QString percentTextOf(int percent);

 public Q_SLOTS:
  void reject() override;  // the user cannot close it while the rules are read

 private:
  void showPercentage(int percent);

  QProgressBar* iGauge;
  QLabel* iMessageText;
  QLabel* iPercentText;
  QLabel* iVersionText;
  QLabel* iProcessText;
  QLabel* iPictureArea;
  bool iFailed = false;
  bool iDone = false;
  std::string iFailure;
};

// Reads the rules file with its progress window over `owner`. On any failure it tells the user
// (owner's message box: the failure's text, then text 16603 naming the file and the profile) and
// raises IException "Rules not loaded.". `startDelay` lets the window come up before the work.
std::unique_ptr<RuleSet> loadRules(QWidget* owner, const std::string& fileName,
                                   const std::string& profile,
                                   std::chrono::milliseconds startDelay = std::chrono::milliseconds(1000));

}  // namespace kovra
