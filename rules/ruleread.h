#pragma once
// The reader of the rules file, used by RuleSet::parseRulesFile: a count pass, pass 1 (structure,
// VERSION and the names of every stanza) and pass 2 (every value; at each "}" the stanza's rule
// is appended to the rule set). Lives for one parse on the loading thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/namtable.h"
#include "rules/rule.h"

class RuleSet;

class RulesReader {
 public:
  RulesReader(RuleSet& rules, bool reportProgress);
  void run();

  // The working values of the stanza being read in pass 2.
  struct Stanza {
    std::string className, name, desc, longDesc, maxPortSpeed, category;
    std::unique_ptr<RuleParmExpression> idParm, validParm;
    std::unique_ptr<RuleConnectionExpression> idConnection, validConnection;
    std::vector<std::string> aliases;
    std::vector<std::unique_ptr<RuleAttribute>> attributes;
    std::int32_t ports = 0;
    std::vector<SbusPair> sbusPairs;
    DrawerLayout layout;
    std::size_t slotNumbers = 0;  // in all SLOTSPERQUAD lists, to bound them
  };

 private:
  long countLines();
  void pass(int number);
  std::string prepare(std::string& line);
  void pass1Line(const std::string& key, const std::string& line);
  void pass2Line(const std::string& key, const std::string& line);
  void readValue(const std::string& key, const std::string& line);
  void closeStanza();
  void report(long numerator, long scale, int offset);

  RuleSet& iRules;
  bool iReport;
  int iLastPercent = 0;
  long iTotal = 1;
  int iLine = 0;
  bool iInStanza = false;
  bool iClosing = false;
  bool iVersionSeen = false;
  // Pass 1: the names of the stanza being read.
  std::string iClass;
  std::string iName;
  std::vector<std::string> iAliases;
  RuleNameTable iNames;
  Stanza iStanza;
};
