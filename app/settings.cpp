#include "app/settings.h"

#include <QSettings>
#include <QStringList>
#include <cstdlib>
#include <filesystem>

#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

const char* const kSection = "kovra";
const char* const kDirectoryKey = "kovradirectory";

DefaultSettings* installed = nullptr;

QString q(const std::string& s) { return QString::fromStdString(s); }

StringList textsOf(std::initializer_list<std::uint32_t> ids) {
  StringList names;
  for (std::uint32_t id : ids) names.push_back(resourceText(id));
  return names;
}

// The first name of a rules list; empty when the rules give none (or are not loaded).
template <class F>
std::string firstOf(F list) {
  try {
    StringColl names = list();
    return names.empty() ? std::string() : names.front();
  } catch (const IException& e) {
    ITrace::write(" DefaultSettings - no default: " + e.text());
    return std::string();
  }
}

// A profile text as written; a hand-edited value with bare commas reads as a list in Qt's INI
// form, so it is joined back into the text the user wrote.
bool readText(const QSettings& profile, const char* key, std::string& out) {
  if (!profile.contains(key)) return false;
  QVariant value = profile.value(key);
  if (value.typeId() == QMetaType::QStringList)
    out = value.toStringList().join(',').toStdString();
  else
    out = value.toString().toStdString();
  return true;
}

bool readInt(const QSettings& profile, const char* key, int& out) {
  std::string text;
  if (!readText(profile, key, text)) return false;
  bool ok = false;
  int value = q(text).trimmed().toInt(&ok);
  if (!ok) return false;
  out = value;
  return true;
}

struct Key {
  const char* name;
  int DefaultSettings::*number;
  std::string DefaultSettings::*text;
  StringList DefaultSettings::*list;
};

// The members in the order they are read and written.
const Key kKeys[] = {
    {"showportinfo", &DefaultSettings::iShowPortInfo, nullptr, nullptr},
    {"diskiconlabeltype", nullptr, nullptr, &DefaultSettings::iDiskLabelTypes},
    {"adaptericonlabeltype", nullptr, nullptr, &DefaultSettings::iAdapterLabelTypes},
    {"drawericonlabeltype", nullptr, nullptr, &DefaultSettings::iDrawerLabelTypes},
    {"showportinfolivemode", &DefaultSettings::iShowPortInfoLiveMode, nullptr, nullptr},
    {"diskiconlabeltypelivemode", nullptr, nullptr, &DefaultSettings::iDiskLabelTypesLiveMode},
    {"adaptericonlabeltypelivemode", nullptr, nullptr,
     &DefaultSettings::iAdapterLabelTypesLiveMode},
    {"drawericonlabeltypelivemode", nullptr, nullptr, &DefaultSettings::iDrawerLabelTypesLiveMode},
    {"kovradefaultdisk", nullptr, &DefaultSettings::iDefaultDisk, nullptr},
    {"kovradefaultadapter", nullptr, &DefaultSettings::iDefaultAdapter, nullptr},
    {"kovradefaultdrawer", nullptr, &DefaultSettings::iDefaultDrawer, nullptr},
    {"kovradefaultcable", nullptr, &DefaultSettings::iDefaultCable, nullptr},
    {"kovradefaultboxcolor", nullptr, &DefaultSettings::iDefaultBoxColor, nullptr},
    {"kovradefaultautomonitor", &DefaultSettings::iDefaultAutoMonitor, nullptr, nullptr},
    {"kovradefaultpollingtime", nullptr, &DefaultSettings::iDefaultPollingTime, nullptr},
    {"kovradefaultdomain", nullptr, nullptr, &DefaultSettings::iDefaultDomains},
    {"kovradefaultdrawerpopulate", &DefaultSettings::iDefaultDrawerPopulate, nullptr, nullptr},
    {"kovradefaultForwardEvents", &DefaultSettings::iDefaultForwardEvents, nullptr, nullptr},
};

}  // namespace

std::string profileFileName() {
  if (const char* named = std::getenv("KOVRA_INI"); named && *named) return named;
  std::filesystem::path folder;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    folder = config;
  else if (const char* home = std::getenv("HOME"); home && *home)
    folder = std::filesystem::path(home) / ".config";
  else
    folder = ".";
  return (folder / "kovra.ini").generic_string();
}

std::string readRulesDirectory(const std::string& profile) {
  if (!std::filesystem::exists(profile)) return std::string();
  QSettings settings(q(profile), QSettings::IniFormat);
  settings.beginGroup(kSection);
  std::string directory;
  readText(settings, kDirectoryKey, directory);
  return directory;
}

std::string readSNMPGroup(const std::string& profile) {
  if (!std::filesystem::exists(profile)) return std::string();
  QSettings settings(q(profile), QSettings::IniFormat);
  settings.beginGroup(kSection);
  std::string group;
  readText(settings, "kovrasnmpgroup", group);
  return group;
}

bool writeRulesDirectory(const std::string& profile, const std::string& directory) {
  std::error_code ignored;
  std::filesystem::path parent = std::filesystem::path(profile).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  QSettings settings(q(profile), QSettings::IniFormat);
  settings.beginGroup(kSection);
  settings.setValue(kDirectoryKey, q(directory));
  settings.endGroup();
  settings.sync();
  return settings.status() == QSettings::NoError;
}

DefaultSettings::DefaultSettings(std::string profile) : iProfile(std::move(profile)) {
  iDiskLabelTypes = textsOf({15581});
  iAdapterLabelTypes = textsOf({15574});
  iDrawerLabelTypes = textsOf({15577});
  iDiskLabelTypesLiveMode = textsOf({15583, 15584});
  iAdapterLabelTypesLiveMode = textsOf({15575, 15576});
  iDrawerLabelTypesLiveMode = textsOf({15580, 15578, 15579});
  iDefaultDisk = firstOf([] { return NetworkImages::supportedDiskTypes(); });
  iDefaultAdapter = firstOf([] { return NetworkImages::supportedAdapterTypes(); });
  iDefaultDrawer = firstOf([] { return NetworkImages::supportedDrawerTypes(); });
  iDefaultCable = firstOf([] { return NetworkImages::cableTypes(); });
  iDefaultBoxColor = resourceText(14103);
  iDefaultPollingTime = firstOf([] { return NetworkImages::pollingTimeChoices(); });
  load();
}

DefaultSettings::~DefaultSettings() {
  if (installed == this) installed = nullptr;
}

DefaultSettings& DefaultSettings::instance() {
  if (installed) return *installed;
  static DefaultSettings* programWide = new DefaultSettings(profileFileName());
  return *programWide;
}

void DefaultSettings::install(DefaultSettings* settings) { installed = settings; }

void DefaultSettings::load() {
  std::error_code ignored;
  if (!std::filesystem::exists(iProfile, ignored)) return;
  QSettings profile(q(iProfile), QSettings::IniFormat);
  profile.beginGroup(kSection);
  // Every key present is read; a key that is missing or unreadable keeps its default, so a
  // profile written by an older or newer program, or edited by hand, loses none of the others.
  for (const Key& key : kKeys) {
    if (key.number) {
      if (!readInt(profile, key.name, this->*key.number))
        ITrace::write(std::string(" DefaultSettings - default kept for ") + key.name);
    } else {
      std::string text;
      if (!readText(profile, key.name, text)) continue;
      if (key.text)
        this->*key.text = text;
      else
        this->*key.list = splitList(text);
    }
  }
}

void DefaultSettings::save() {
  std::error_code ignored;
  std::filesystem::path parent = std::filesystem::path(iProfile).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  QSettings profile(q(iProfile), QSettings::IniFormat);
  profile.beginGroup(kSection);
  for (const Key& key : kKeys) {
    if (key.number)
      profile.setValue(key.name, this->*key.number);
    else if (key.text)
      profile.setValue(key.name, q(this->*key.text));
    else
      profile.setValue(key.name, q(joinList(this->*key.list)));
  }
  profile.endGroup();
  profile.sync();
  if (profile.status() != QSettings::NoError)
    ITrace::write(" DefaultSettings - the profile " + iProfile + " could not be written");
}

void DefaultSettings::replaceAndSave(StringList& member, const StringList& names) {
  member = names;
  save();
}

void DefaultSettings::setDiskLabelTypes(const StringList& n) { replaceAndSave(iDiskLabelTypes, n); }
void DefaultSettings::setAdapterLabelTypes(const StringList& n) {
  replaceAndSave(iAdapterLabelTypes, n);
}
void DefaultSettings::setDrawerLabelTypes(const StringList& n) {
  replaceAndSave(iDrawerLabelTypes, n);
}
void DefaultSettings::setDiskLabelTypesLiveMode(const StringList& n) {
  replaceAndSave(iDiskLabelTypesLiveMode, n);
}
void DefaultSettings::setAdapterLabelTypesLiveMode(const StringList& n) {
  replaceAndSave(iAdapterLabelTypesLiveMode, n);
}
void DefaultSettings::setDrawerLabelTypesLiveMode(const StringList& n) {
  replaceAndSave(iDrawerLabelTypesLiveMode, n);
}
void DefaultSettings::setDomains(const StringList& n) { replaceAndSave(iDefaultDomains, n); }

std::string DefaultSettings::joinList(const StringList& names) {
  std::string text;
  for (const std::string& name : names) text += name + ",";
  return text;
}

StringList DefaultSettings::splitList(const std::string& text) {
  StringList names;
  std::size_t comma = text.find(',');
  if (comma == std::string::npos) {
    if (!text.empty()) names.push_back(text);
    return names;
  }
  std::size_t start = 0;
  for (; comma != std::string::npos; comma = text.find(',', start)) {
    names.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

}  // namespace kovra
