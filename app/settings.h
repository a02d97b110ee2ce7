#pragma once
// The program's defaults and preferences, kept in the profile kovra.ini (INI form, section
// "kovra"). One object serves the whole program; it is made after the rules are loaded (its
// defaults come from them) and is used on the GUI thread only. Every change followed by save()
// is written at once; a failing read or write is not reported (the values in memory stay).

#include <memory>
#include <string>
#include <vector>

namespace kovra {

using StringList = std::vector<std::string>;

// Where the profile is: the file KOVRA_INI names, else kovra.ini in the user's configuration
// folder ($XDG_CONFIG_HOME, else ~/.config).
std::string profileFileName();

// The profile's "kovradirectory" (folder of the rules file); empty when the profile or the key is
// missing or cannot be read.
std::string readRulesDirectory(const std::string& profile);
// Writes "kovradirectory" into the profile, leaving its other keys as they are. False when the
// profile cannot be written.
bool writeRulesDirectory(const std::string& profile, const std::string& directory);

// The profile's "kovrasnmpgroup": the group let into the event ring this program creates for the
// SNMP service (an snmpd running as its own user); empty when none is named.
std::string readSNMPGroup(const std::string& profile);

class DefaultSettings {
 public:
  // Defaults, then the profile over them. Needs the rules loaded.
  explicit DefaultSettings(std::string profile);
  DefaultSettings(const DefaultSettings&) = delete;
  DefaultSettings& operator=(const DefaultSettings&) = delete;
  // Saves nothing: every change is saved when it is made, and a run that changed nothing leaves
  // the profile as it found it.
  ~DefaultSettings();

  // The object of the running program: the one installed, else one made on first use over
  // profileFileName() that lives to the end of the program.
  static DefaultSettings& instance();
  // Makes `settings` (or, with null, none) the program's object; the caller keeps ownership and
  // uninstalls it before destroying it.
  static void install(DefaultSettings* settings);

  int showPortInfo() const { return iShowPortInfo; }
  int showPortInfoLiveMode() const { return iShowPortInfoLiveMode; }
  const StringList& diskLabelTypes() const { return iDiskLabelTypes; }
  const StringList& adapterLabelTypes() const { return iAdapterLabelTypes; }
  const StringList& drawerLabelTypes() const { return iDrawerLabelTypes; }
  const StringList& diskLabelTypesLiveMode() const { return iDiskLabelTypesLiveMode; }
  const StringList& adapterLabelTypesLiveMode() const { return iAdapterLabelTypesLiveMode; }
  const StringList& drawerLabelTypesLiveMode() const { return iDrawerLabelTypesLiveMode; }

  // Each replaces its list and saves.
  void setDiskLabelTypes(const StringList& names);
  void setAdapterLabelTypes(const StringList& names);
  void setDrawerLabelTypes(const StringList& names);
  void setDiskLabelTypesLiveMode(const StringList& names);
  void setAdapterLabelTypesLiveMode(const StringList& names);
  void setDrawerLabelTypesLiveMode(const StringList& names);
  void setDomains(const StringList& names);

  // Writes every member into the profile, in the order of the members below.
  void save();

  const std::string& profile() const { return iProfile; }

  // The list forms of the profile: "a,b,c," for a, b and c; the reader ignores what follows the
  // last comma.
  static std::string joinList(const StringList& names);
  static StringList splitList(const std::string& text);

  // Read and written directly by their users, who call save() after a change.
  int iShowPortInfo = 1;
  StringList iDiskLabelTypes;
  StringList iAdapterLabelTypes;
  StringList iDrawerLabelTypes;
  int iShowPortInfoLiveMode = 1;
  StringList iDiskLabelTypesLiveMode;
  StringList iAdapterLabelTypesLiveMode;
  StringList iDrawerLabelTypesLiveMode;
  std::string iDefaultDisk;
  std::string iDefaultAdapter;
  std::string iDefaultDrawer;
  std::string iDefaultCable;
  std::string iDefaultBoxColor;
  int iDefaultAutoMonitor = 1;
  std::string iDefaultPollingTime;
  StringList iDefaultDomains;
  int iDefaultDrawerPopulate = 1;
  int iDefaultForwardEvents = 0;

 private:
  void load();
  void replaceAndSave(StringList& member, const StringList& names);

  std::string iProfile;
};

}  // namespace kovra
