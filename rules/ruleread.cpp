#include "rules/ruleread.h"

#include <algorithm>
#include <array>

#include "core/infile.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"
#include "rules/numlist.h"
#include "rules/rulerr.h"
#include "rules/ruleset.h"

using kovra::strip;
using kovra::throwRulesFileError;

namespace {

constexpr std::array<std::string_view, 8> kClasses = {
    "PhysicalDisk", "Drawer", "Controller", "Connection", "Host", "Bus", "LogicalDisk", "Network"};

// The keys of a stanza other than VERSION.
constexpr std::array<std::string_view, 28> kKeys = {
    "CLASS",         "NAME",           "DESC",          "LONGDESC",       "SUBSTITUTE",
    "ALIAS",         "PORTS",          "SBUS",          "MAXPORTSPEED",   "CATEGORY",
    "ATTRIB",        "IDPARM",         "VALIDPARM",     "IDCONNECTION",   "VALIDCONNECTION",
    "VALIDDEVICES",  "EXTERNALPORTS",  "CONNECTIONS",   "RESILIENCY",     "SLOTPOSITIONS",
    "QUADPOSITIONS", "SLOTSPERQUAD",   "SLOTINQUADPOS", "STATUSPOSITION", "STATUSINQUADPOS",
    "SESIDPOSITION", "SESIDINQUADPOS", "SESENABLED"};

// The most slot numbers all SLOTSPERQUAD lines of one stanza may give.
constexpr std::size_t kMaxSlotNumbers = 10000;

bool isKey(const std::string& key) {
  return std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end();
}

bool isClass(const std::string& value) {
  return std::find(kClasses.begin(), kClasses.end(), value) != kClasses.end();
}

bool contains(const std::string& text, std::string_view what) {
  return text.find(what) != std::string::npos;
}

// The value of a key line: after its first "=", stripped.
std::string valueOf(const std::string& line) {
  std::size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : strip(line.substr(equals + 1));
}

std::string rawValueOf(const std::string& line) {
  std::size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

std::vector<std::string> commaItems(const std::string& text) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  for (std::size_t sep; (sep = text.find(',', pos)) != std::string::npos; pos = sep + 1)
    items.push_back(strip(text.substr(pos, sep - pos)));
  items.push_back(strip(text.substr(pos)));
  return items;
}

// The longest leading decimal number of a text, as a floating-point value (0 without one).
double leadingDecimal(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      scale /= 10;
      value += (text[i] - '0') * scale;
    }
  }
  return negative ? -value : value;
}

void checkOnly(const std::string& text, std::string_view allowed) {
  if (text.find_first_not_of(allowed) != std::string::npos) throwRulesFileError();
}

IPoint readPoint(const std::string& item) {
  if (item.size() < 2 || item.front() != '(' || item.back() != ')') throwRulesFileError();
  std::string inner = item.substr(1, item.size() - 2);
  std::size_t comma = inner.find(',');
  if (comma == std::string::npos) throwRulesFileError();
  std::string x = inner.substr(0, comma);
  std::string y = inner.substr(comma + 1);
  checkOnly(x, "-0123456789");
  checkOnly(y, "-0123456789");
  return IPoint{kovra::toInt32(x), kovra::toInt32(y)};
}

std::vector<IPoint> readPoints(const std::string& value) {
  std::vector<IPoint> points;
  for (const std::string& item : kovra::words(value)) points.push_back(readPoint(item));
  return points;
}

std::vector<DrawerPortPair> readPortPairs(const std::string& value) {
  std::vector<DrawerPortPair> pairs;
  try {
    for (const std::string& word : kovra::words(value)) {
      std::size_t dash = word.find('-');
      if (dash == std::string::npos) throwRulesFileError();
      DrawerPortPair pair;
      pair.first = kovra::parseDrawerPort(word.substr(0, dash));
      pair.second = kovra::parseDrawerPort(word.substr(dash + 1));
      pairs.push_back(pair);
    }
  } catch (const IException&) {
    throwRulesFileError();
  }
  return pairs;
}

std::unique_ptr<RuleAttribute> readAttribute(const std::string& value) {
  std::size_t open = value.find('[');
  std::size_t close = value.find(']');
  if (std::count(value.begin(), value.end(), '[') != std::count(value.begin(), value.end(), ']'))
    throwRulesFileError();
  if (open == std::string::npos || close < open) throwRulesFileError();
  std::string name = strip(value.substr(0, open));
  if (name.empty()) throwRulesFileError();
  auto record = std::make_unique<RuleAttribute>(name);
  for (const std::string& item : commaItems(value.substr(open + 1, close - open - 1))) {
    if (item.empty()) throwRulesFileError();
    record->addValue(item);
  }
  return record;
}

std::int32_t readPorts(const std::string& value) {
  checkOnly(value, " 0123456789");
  return kovra::toInt32(value);
}

std::vector<SbusPair> readSbusPairs(const std::string& value) {
  std::vector<SbusPair> pairs;
  for (const std::string& item : commaItems(value)) {
    std::size_t amp = item.find('&');
    if (amp == std::string::npos) throwRulesFileError();
    std::string left = item.substr(0, amp);
    std::string right = item.substr(amp + 1);
    checkOnly(left, " 0123456789");
    checkOnly(right, " 0123456789");
    pairs.push_back(SbusPair{kovra::toInt32(strip(left)), kovra::toInt32(strip(right))});
  }
  return pairs;
}

}  // namespace

RulesReader::RulesReader(RuleSet& rules, bool reportProgress)
    : iRules(rules), iReport(reportProgress) {}

void RulesReader::run() {
  if (iReport && iRules.iProgress) iRules.iProgress->percentage(0);
  iTotal = countLines();
  pass(1);
  if (!iVersionSeen) throw IException("Incorrect Rule Input File Version.");
  pass(2);
  if (iReport && iRules.iProgress) iRules.iProgress->finished();
}

long RulesReader::countLines() {
  try {
    InFile file(iRules.iFileName);
    long count = 1;
    for (file.readLine(); !file.fail(); file.readLine()) ++count;
    return count;
  } catch (const IException&) {
    IException error = kovra::rulesFileError();
    error.appendText(kovra::formatText(19642, {iRules.iFileName}));
    throw error;
  }
}

void RulesReader::report(long numerator, long scale, int offset) {
  // A file that grew since the count pass must not report beyond 100.
  int percent = static_cast<int>(
      std::min<long long>(static_cast<long long>(scale) * numerator / iTotal + offset, 100));
  if (percent == iLastPercent) return;
  iLastPercent = percent;
  if (iReport && iRules.iProgress) iRules.iProgress->percentage(percent);
}

void RulesReader::pass(int number) {
  InFile file(iRules.iFileName);
  iLine = 1;
  for (std::string line = file.readLine(); !file.fail(); line = file.readLine()) {
    try {
      std::string key = prepare(line);
      if (number == 1)
        pass1Line(key, line);
      else
        pass2Line(key, line);
    } catch (IException& e) {
      e.appendText(kovra::formatText(19641, {std::to_string(iLine), iRules.iFileName}));
      throw;
    }
    ++iLine;
    if (number == 1)
      report(iLine, 20, 1);
    else
      report(iLine, 79, 21);
  }
}

std::string RulesReader::prepare(std::string& line) {
  if (contains(line, "#")) line.clear();
  if (std::size_t comment = line.find("//"); comment != std::string::npos) line.resize(comment);
  if (std::size_t open = line.find('{'); open != std::string::npos) {
    if (iInStanza) throwRulesFileError();
    line.erase(0, open + 1);
    iInStanza = true;
  }
  if (std::size_t close = line.find('}'); close != std::string::npos) {
    if (!iInStanza) throwRulesFileError();
    iClosing = true;
    line.resize(close);
  }
  return kovra::upper(strip(kovra::word(line, 1)));
}

void RulesReader::pass1Line(const std::string& key, const std::string& line) {
  if (key == "VERSION") {
    iRules.iRuleVersion = valueOf(line);
    if (!contains(line, "=") || leadingDecimal(iRules.iRuleVersion) < leadingDecimal("1.30"))
      throw IException("Incorrect Rule Input File Version.");
    iVersionSeen = true;
  } else {
    if (!iInStanza && line.find_first_not_of(' ') != std::string::npos) throwRulesFileError();
    if (!isKey(key) && !key.empty() && !iClosing && contains(line, "{")) throwRulesFileError();
    if (!contains(line, "=") && !key.empty()) throwRulesFileError();
    if (contains(line, "=") && valueOf(line).empty()) throwRulesFileError();
    if (key == "CLASS") {
      if (!isClass(valueOf(line))) throwRulesFileError();
      iClass = valueOf(line);
    } else if (key == "NAME") {
      iName = valueOf(line);
    } else if (key == "ALIAS") {
      for (std::string& alias : commaItems(valueOf(line))) iAliases.push_back(std::move(alias));
    }
  }
  if (iClosing) {
    iNames.add(iName, iClass);
    for (const std::string& alias : iAliases) iNames.add(alias, iClass);
    iName.clear();
    iClass.clear();
    iAliases.clear();
    iClosing = false;
    iInStanza = false;
  }
}

void RulesReader::pass2Line(const std::string& key, const std::string& line) {
  if (!isKey(key) && key != "VERSION" && !key.empty() && !iClosing && contains(line, "{"))
    throwRulesFileError();
  if (!contains(line, "=") && !key.empty()) throwRulesFileError();
  if (contains(line, "=") && valueOf(line).empty()) throwRulesFileError();
  if (key == "CLASS") {
    if (!isClass(valueOf(line))) throwRulesFileError();
    iStanza.className = valueOf(line);
  } else if (key != "VERSION" && isKey(key)) {
    readValue(key, line);
  }
  if (iClosing) closeStanza();
}

void RulesReader::readValue(const std::string& key, const std::string& line) {
  Stanza& s = iStanza;
  DrawerLayout& d = s.layout;
  std::string value = valueOf(line);
  if (key == "NAME") {
    s.name = value;
  } else if (key == "DESC") {
    s.desc = value;
  } else if (key == "LONGDESC") {
    s.longDesc = value;
  } else if (key == "MAXPORTSPEED") {
    s.maxPortSpeed = value;
  } else if (key == "CATEGORY") {
    s.category = value;
  } else if (key == "SUBSTITUTE") {
    // Recognised so that its lines pass the checks; it describes nothing the program keeps.
  } else if (key == "ALIAS") {
    for (std::string& alias : commaItems(value)) s.aliases.push_back(std::move(alias));
  } else if (key == "PORTS") {
    s.ports = readPorts(value);
  } else if (key == "SBUS") {
    for (const SbusPair& pair : readSbusPairs(value)) s.sbusPairs.push_back(pair);
  } else if (key == "ATTRIB") {
    s.attributes.push_back(readAttribute(value));
  } else if (key == "IDPARM") {
    s.idParm = RuleSet::parseParmExpression(line, iLine);
  } else if (key == "VALIDPARM") {
    s.validParm = RuleSet::parseParmExpression(line, iLine);
  } else if (key == "IDCONNECTION") {
    s.idConnection = RuleSet::parseConnectionExpression(line, iNames, iLine);
  } else if (key == "VALIDCONNECTION") {
    s.validConnection = RuleSet::parseConnectionExpression(line, iNames, iLine);
  } else if (key == "VALIDDEVICES") {
    for (std::string& word : kovra::words(rawValueOf(line))) d.validDevices.push_back(word);
  } else if (key == "EXTERNALPORTS") {
    for (std::string& word : kovra::words(rawValueOf(line))) d.externalPorts.push_back(word);
  } else if (key == "CONNECTIONS") {
    for (const DrawerPortPair& pair : readPortPairs(rawValueOf(line)))
      d.connections.push_back(pair);
  } else if (key == "RESILIENCY") {
    for (const DrawerPortPair& pair : readPortPairs(rawValueOf(line))) d.resiliency.push_back(pair);
  } else if (key == "SLOTPOSITIONS") {
    for (const IPoint& p : readPoints(rawValueOf(line))) d.slotPositions.push_back(p);
  } else if (key == "QUADPOSITIONS") {
    for (const IPoint& p : readPoints(rawValueOf(line))) {
      d.quadrantPositions.push_back(p);
      ITrace::write("--> Slot Position : " + writePoint(p));
    }
  } else if (key == "SLOTINQUADPOS") {
    for (const IPoint& p : readPoints(rawValueOf(line))) d.slotInQuadrantPositions.push_back(p);
  } else if (key == "STATUSPOSITION") {
    d.statusPosition = readPoints(rawValueOf(line)).back();
  } else if (key == "STATUSINQUADPOS") {
    d.statusInQuadrantPosition = readPoints(rawValueOf(line)).back();
  } else if (key == "SESIDPOSITION") {
    d.sesIdPosition = readPoints(rawValueOf(line)).back();
  } else if (key == "SESIDINQUADPOS") {
    d.sesIdInQuadrantPosition = readPoints(rawValueOf(line)).back();
  } else if (key == "SLOTSPERQUAD") {
    for (const std::string& word : kovra::words(rawValueOf(line))) {
      std::vector<std::int32_t> slots;
      try {
        slots = kovra::parseNumberList(word);
      } catch (const IException&) {
        throwRulesFileError();
      }
      s.slotNumbers += slots.size();
      if (s.slotNumbers > kMaxSlotNumbers) throwRulesFileError();
      d.slotsPerQuadrant.push_back(std::move(slots));
    }
  } else if (key == "SESENABLED") {
    d.sesEnabled = value == "0" ? 0 : 1;
  }
}

void RulesReader::closeStanza() {
  iInStanza = false;
  Stanza s = std::move(iStanza);
  iStanza = Stanza();
  iClosing = false;
  if (!isClass(s.className)) return;
  DeviceRule common(s.className, s.name, s.desc, s.longDesc, std::move(s.idParm),
                    std::move(s.idConnection), std::move(s.validParm), std::move(s.validConnection),
                    std::move(s.aliases), std::move(s.attributes));
  const std::string c = s.className;
  if (c == "PhysicalDisk") {
    iRules.iPhysicalDiskRules.push_back(std::make_unique<PhysicalDiskRule>(
        std::move(common), s.ports, std::move(s.sbusPairs), s.maxPortSpeed));
  } else if (c == "Drawer") {
    iRules.iDrawerRules.push_back(
        std::make_unique<DrawerRule>(std::move(common), s.maxPortSpeed, std::move(s.layout)));
  } else if (c == "Controller") {
    iRules.iControllerRules.push_back(std::make_unique<ControllerRule>(
        std::move(common), s.ports, std::move(s.sbusPairs), s.maxPortSpeed));
  } else if (c == "Connection") {
    iRules.iConnectionRules.push_back(
        std::make_unique<ConnectionRule>(std::move(common), s.maxPortSpeed, s.category));
  } else if (c == "Host") {
    iRules.iHostRules.push_back(std::make_unique<HostRule>(std::move(common)));
  } else if (c == "Bus") {
    iRules.iBusRules.push_back(std::make_unique<BusRule>(std::move(common)));
  } else if (c == "LogicalDisk") {
    iRules.iLogicalDiskRules.push_back(std::make_unique<LogicalDiskRule>(std::move(common)));
  } else {
    iRules.iNetworkRules.push_back(std::make_unique<NetworkRule>(std::move(common)));
  }
}
