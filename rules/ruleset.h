#pragma once
// The rule set: the rules file kovra.rul in memory, one ordered collection of rules per kind, in
// file order. It is filled once (parseRulesFile, usually on the loading thread of
// parseRulesThread) and only read afterwards, by any thread, without a lock. Queries hand out
// plain pointers to rules that stay valid as long as the rule set; callers never free them.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "rules/rule.h"

class RuleNameTable;

// Told about the progress of a load; called on the loading thread. A load reports percentage 0
// first, then each change of the whole percentage up to 100, then finished; or, from
// parseRulesThread, failed once instead of finished.
class RulesLoadProgress {
 public:
  virtual ~RulesLoadProgress() = default;
  virtual void percentage(int percent) = 0;          // event 1804
  virtual void failed(const std::string& text) = 0;  // event 1814
  virtual void finished() = 0;                       // event 1824
};

class RuleSet {
 public:
  // Keeps the file name and where to report progress (may be null); reads nothing yet.
  RuleSet(const std::string& fileName, RulesLoadProgress* progress);
  // Reads the file at once without reporting; a failure of the parse leaves the constructor.
  explicit RuleSet(const std::string& fileName);
  RuleSet(const RuleSet&) = delete;
  RuleSet& operator=(const RuleSet&) = delete;
  ~RuleSet();

  // Reads the file (three passes) and fills the collections and the rule version. Every failure
  // is an IException; the rules of the stanzas closed before the failing line stay.
  void parseRulesFile(bool reportProgress);

  const std::string& fileName() const { return iFileName; }
  RulesLoadProgress* progress() const { return iProgress; }
  // The VERSION value of the file, e.g. "1.30"; empty until a VERSION line was read.
  const std::string& ruleVersion() const { return iRuleVersion; }

  // The collections, in file order.
  const std::vector<std::unique_ptr<DrawerRule>>& drawerRules() const { return iDrawerRules; }
  const std::vector<std::unique_ptr<PhysicalDiskRule>>& physicalDiskRules() const {
    return iPhysicalDiskRules;
  }
  const std::vector<std::unique_ptr<ConnectionRule>>& connectionRules() const {
    return iConnectionRules;
  }
  const std::vector<std::unique_ptr<ControllerRule>>& controllerRules() const {
    return iControllerRules;
  }
  const std::vector<std::unique_ptr<HostRule>>& hostRules() const { return iHostRules; }
  const std::vector<std::unique_ptr<BusRule>>& busRules() const { return iBusRules; }
  const std::vector<std::unique_ptr<LogicalDiskRule>>& logicalDiskRules() const {
    return iLogicalDiskRules;
  }
  const std::vector<std::unique_ptr<NetworkRule>>& networkRules() const { return iNetworkRules; }

  // Identification: the first rule of the kind, in file order, whose IDPARM and IDCONNECTION
  // hold for the object (Drawer rules only when SESENABLED). None: null for a network, else
  // IException "<Kind> Rule Not Found". Exceptions of the evaluation pass to the caller.
  const NetworkRule* findRule(const RuleNetworkSubject& network) const;
  const LogicalDiskRule* findRule(const RuleLogicalDiskSubject& logicalDisk) const;
  const BusRule* findRule(const RuleBusSubject& bus) const;
  const HostRule* findRule(const RuleHostSubject& host) const;
  const ControllerRule* findRule(const RuleControllerSubject& controller) const;
  const ConnectionRule* findRule(const RuleConnectionSubject& connection) const;
  const DrawerRule* findRule(const RuleDrawerSubject& drawer) const;
  const PhysicalDiskRule* findRule(const RulePhysicalDiskSubject& disk) const;

  // Lookups: the first rule of the kind whose DESC, or else NAME, equals the text exactly. None
  // throws IException "<Kind> Rule Not Found" (e.g. "Physical Disk Rule Not Found").
  const NetworkRule* findNetworkRule(const std::string& text) const;
  const LogicalDiskRule* findLogicalDiskRule(const std::string& text) const;
  const BusRule* findBusRule(const std::string& text) const;
  const HostRule* findHostRule(const std::string& text) const;
  const ControllerRule* findControllerRule(const std::string& text) const;
  const ConnectionRule* findConnectionRule(const std::string& text) const;
  const DrawerRule* findDrawerRule(const std::string& text) const;
  const PhysicalDiskRule* findPhysicalDiskRule(const std::string& text) const;

  // Type lists: the DESC of every rule of the kind, in file order, duplicates and empty texts
  // included.
  std::vector<std::string> networkTypes() const;
  std::vector<std::string> logicalDiskTypes() const;
  std::vector<std::string> busTypes() const;
  std::vector<std::string> hostTypes() const;
  std::vector<std::string> controllerTypes() const;
  std::vector<std::string> connectionTypes() const;
  // The DESC of the Connection rules whose CATEGORY equals `category`.
  std::vector<std::string> connectionTypes(const std::string& category) const;
  // Each distinct CATEGORY of the Connection rules once, in order of first occurrence.
  std::vector<std::string> connectionCategories() const;
  std::vector<std::string> drawerTypes() const;
  std::vector<std::string> physicalDiskTypes() const;

  // ATTRIB values of the rule found by its DESC or NAME; the lookup's and the rule's
  // exceptions pass to the caller.
  std::vector<std::string> networkAttributeValues(const std::string& type,
                                                  const std::string& attribute) const;
  std::vector<std::string> logicalDiskAttributeValues(const std::string& type,
                                                      const std::string& attribute) const;
  std::vector<std::string> busAttributeValues(const std::string& type,
                                              const std::string& attribute) const;
  std::vector<std::string> hostAttributeValues(const std::string& type,
                                               const std::string& attribute) const;
  std::vector<std::string> controllerAttributeValues(const std::string& type,
                                                     const std::string& attribute) const;
  std::vector<std::string> connectionAttributeValues(const std::string& type,
                                                     const std::string& attribute) const;
  std::vector<std::string> physicalDiskAttributeValues(const std::string& type,
                                                       const std::string& attribute) const;
  std::vector<std::string> drawerAttributeValues(const std::string& type,
                                                 const std::string& attribute) const;

  // The expression readers of the rules file: `line` is the whole key line (the expression is
  // what follows its first "="), `lineNumber` its number for the tokenizer's messages. Malformed
  // text throws (the rules-file error, a parenthesis error, or IEmptyException).
  static std::unique_ptr<RuleParmExpression> parseParmExpression(const std::string& line,
                                                                 int lineNumber);
  static std::unique_ptr<RuleConnectionExpression> parseConnectionExpression(
      const std::string& line, const RuleNameTable& names, int lineNumber);

 private:
  friend class RulesReader;

  std::string iFileName;
  RulesLoadProgress* iProgress;
  std::vector<std::unique_ptr<DrawerRule>> iDrawerRules;
  std::vector<std::unique_ptr<PhysicalDiskRule>> iPhysicalDiskRules;
  std::vector<std::unique_ptr<ConnectionRule>> iConnectionRules;
  std::vector<std::unique_ptr<ControllerRule>> iControllerRules;
  std::vector<std::unique_ptr<HostRule>> iHostRules;
  std::vector<std::unique_ptr<BusRule>> iBusRules;
  std::vector<std::unique_ptr<LogicalDiskRule>> iLogicalDiskRules;
  std::vector<std::unique_ptr<NetworkRule>> iNetworkRules;
  std::string iRuleVersion;
};

// The text of the last load failure; written by parseRulesThread before it reports the failure.
std::string rulesLoadErrorText();

// The body of the loading thread: waits `startDelay` (so the progress window is up), then
// parses with reporting on. Every failure, of whatever type, is caught, kept as
// rulesLoadErrorText and reported once through failed(); a success reports finished(). So the
// progress interface always hears exactly one of the two.
void parseRulesThread(RuleSet& rules,
                      std::chrono::milliseconds startDelay = std::chrono::milliseconds(1000));
