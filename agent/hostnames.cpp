// The host-name services of the agent client. Names reach the resolver only from a live client
// and only when they hold a dot, and only through the program's name cache, which asks it once per
// name or address.

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "agent/agentowner.h"
#include "agent/llclient.h"
#include "agent/namecache.h"
#include "platform/exception.h"
#include "platform/strings.h"

namespace kovra {

namespace {

void addOnce(std::vector<std::string>& set, const std::string& name) {
  if (std::find(set.begin(), set.end(), name) == set.end()) set.push_back(name);
}

bool ownerMissing(const LLInterface& client) {
  AgentOwner* owner = client.owner();
  return owner != nullptr && owner->agentOwnerMissing();
}

// The official name of a dotted IPv4 address, or empty.
std::string reverseLookup(const std::string& address) {
  std::vector<std::string> names = namecache::answer(namecache::Question::OfficialName, address);
  return names.empty() ? "" : names.front();
}

std::string afterFirstDot(const std::string& name) {
  auto dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

}  // namespace

std::vector<std::string> resolveAddresses(const std::string& name) {
  if (isDottedAddress(name)) return {name};
  if (name.empty()) return {};
  return namecache::answer(namecache::Question::Addresses, name);
}

std::uint32_t LLClient::hasDomain() const {
  auto dot = hostName().find('.');
  return dot == std::string::npos ? 0 : static_cast<std::uint32_t>(dot + 1);
}

bool LLClient::isIPAddress() const { return isLive() && isDottedAddress(hostName()); }

// An address is a name of its own, in either mode: its dots part no host from a domain.
std::string LLClient::shortHostName() const {
  std::string name = hostName();
  auto dot = name.find('.');
  if (dot == std::string::npos || isDottedAddress(name)) return name;
  return name.substr(0, dot);
}

std::string LLClient::domainName() const {
  std::string name = hostName();
  auto dot = name.find('.');
  if (dot == std::string::npos) return "";
  if (!isDottedAddress(name)) return name.substr(dot + 1);
  try {
    if (ownerMissing(*this)) return "";
    std::vector<std::string> aliases = hostAliases();
    return aliases.empty() ? "" : afterFirstDot(aliases.front());
  } catch (const IException&) {
    return "";
  }
}

std::vector<std::string> LLClient::ipAddresses() const {
  if (!isLive() || hasDomain() == 0) return {};
  return resolveAddresses(hostName());
}

std::string LLClient::ipAddress() const {
  if (!isLive()) return "";
  if (isIPAddress()) return hostName();
  if (hasDomain() == 0) return "";
  try {
    if (ownerMissing(*this)) return "";
    std::vector<std::string> addresses = ipAddresses();
    return addresses.empty() ? "" : addresses.front();
  } catch (const IException&) {
    return "";
  }
}

// The one resolver question this client's names need, if any: a missing owner's names are not
// asked for, a name without a dot never reaches the resolver, an address asks for its official
// name and a name for its addresses.
std::optional<std::pair<namecache::Question, std::string>> LLClient::nameQuestion() const {
  if (!isLive() || hasDomain() == 0 || ownerMissing(*this)) return std::nullopt;
  std::string name = hostName();
  if (isDottedAddress(name)) return std::make_pair(namecache::Question::OfficialName, name);
  return std::make_pair(namecache::Question::Addresses, name);
}

bool LLClient::namesKnown() const {
  auto question = nameQuestion();
  return !question || namecache::kept(question->first, question->second).has_value();
}

bool LLClient::askNames(std::function<void()> done) const {
  auto question = nameQuestion();
  return question && namecache::ask(question->first, question->second, std::move(done));
}

std::vector<std::string> LLClient::hostAliases() const {
  if (!isLive() || hasDomain() == 0) return {};
  std::string name = hostName();
  if (!isDottedAddress(name)) return {name};
  // The resolver's reverse answer is the official name; aliases of it are not reported by it.
  std::string official = reverseLookup(name);
  if (official.empty()) return {};
  return {official};
}

std::string LLClient::localDomainName() const {
  if (!isLive()) return "";
  try {
    std::array<char, 256> buffer{};
    if (gethostname(buffer.data(), buffer.size() - 1) != 0) buffer[0] = '\0';
    std::string local = buffer.data();
    std::string domain = LLClient(local, isLive(), nullptr, nullptr).domainName();
    if (!domain.empty()) return domain;
    std::vector<std::string> addresses = resolveAddresses(local);
    if (addresses.empty()) return "";
    return LLClient(addresses.front(), isLive(), nullptr, nullptr).domainName();
  } catch (const IException&) {
    return "";
  }
}

std::vector<std::string> LLClient::qualifiedHostNames(
    const std::vector<std::string>& domains) const {
  std::string name = hostName();
  if (hasDomain() != 0) return {name};
  std::vector<std::string> names;
  for (const std::string& domain : domains) addOnce(names, name + "." + domain);
  return names;
}

bool LLClient::isSameHost(std::string first, std::string second) const {
  LLClient probe(first, isLive(), nullptr, nullptr);
  std::vector<std::string> a = probe.ipAddresses();
  probe.setHostName(second.c_str());
  std::vector<std::string> b = probe.ipAddresses();
  if (a.empty() || b.empty()) return lower(first) == lower(second);
  return std::any_of(a.begin(), a.end(), [&b](const std::string& address) {
    return std::find(b.begin(), b.end(), address) != b.end();
  });
}

bool LLClient::isSameHostAs(std::string name, const AgentOwner& other) const {
  std::string otherName;
  try {
    otherName = other.agentOwnerName();
  } catch (const IException&) {
    return false;  // a host without a name is no machine we can compare with
  }
  return isSameHost(std::move(name), otherName);
}

}  // namespace kovra
