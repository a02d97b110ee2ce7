#pragma once
// The type choices of plan mode: the default disk, adapter and host types (rule DESC or NAME
// texts) and the lists that fill the choice controls. Holds the rule set without owning it; used
// on the window thread.

#include <string>
#include <vector>

class RuleSet;

// A list control that can be emptied and appended to (a combo box, a list box).
class ChoiceControl {
 public:
  virtual ~ChoiceControl() = default;
  virtual void removeAll() = 0;
  virtual void addAsLast(const std::string& text) = 0;
};

class PlanningDefaults {
 public:
  // Each default starts as the first DESC of its kind (empty when the kind has no rules).
  explicit PlanningDefaults(const RuleSet& rules);

  // Each checks the text with the kind's lookup first: an unknown type throws its "... Rule Not
  // Found" and the default stays; otherwise the text itself becomes the default.
  void setDiskType(const std::string& type);
  void setAdapterType(const std::string& type);
  void setHostType(const std::string& type);

  const std::string& diskType() const { return iDiskType; }
  const std::string& adapterType() const { return iAdapterType; }
  const std::string& hostType() const { return iHostType; }

  // Replace the control's items with the kind's DESC texts, in file order.
  void fillDiskTypes(ChoiceControl& control) const;
  void fillAdapterTypes(ChoiceControl& control) const;
  void fillHostTypes(ChoiceControl& control) const;
  // Replace the control's items with the adapter type's RDE_CacheSize values; a failure of the
  // query passes to the caller before the control is touched.
  void fillCacheSizes(ChoiceControl& control, const std::string& adapterType) const;
  // The adapter type's RDE_SupportedRaid values joined by ", ".
  std::string supportedRaidText(const std::string& adapterType) const;

 private:
  const RuleSet& iRules;
  std::string iDiskType;
  std::string iAdapterType;
  std::string iHostType;
};
