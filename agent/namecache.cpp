#include "agent/namecache.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

#include "platform/background.h"

namespace kovra::namecache {

namespace {

using Key = std::pair<Question, std::string>;
using Clock = std::chrono::steady_clock;

struct Entry {
  bool answered = false;
  bool asking = false;
  std::vector<std::string> value;
  Clock::time_point when;
  std::vector<std::function<void()>> waiting;
  int asked = 0;
  int waiters = 0;  // callers of answer() waiting for it
};

struct Cache {
  std::mutex lock;
  std::condition_variable answered;
  std::map<Key, Entry> entries;  // entries are never removed: references to them stay good
  BackgroundJobs lookUps{maxLookUps};
  std::chrono::seconds age{std::chrono::minutes(10)};
  Resolver resolver;  // a stand-in, or none
};

// Never destroyed: a look-up still running as the process ends has its cache to write into.
Cache& cache() {
  static Cache* kept = new Cache();
  return *kept;
}

void addOnce(std::vector<std::string>& set, const std::string& text) {
  for (const std::string& known : set)
    if (known == text) return;
  set.push_back(text);
}

// The IPv4 addresses the resolver gives for a name, each once, in its order.
std::vector<std::string> addressesOf(const std::string& name) {
  std::vector<std::string> addresses;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return addresses;
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    std::array<char, INET_ADDRSTRLEN> text{};
    const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text.data(), text.size()) != nullptr)
      addOnce(addresses, text.data());
  }
  freeaddrinfo(found);
  return addresses;
}

// The official name of a dotted IPv4 address, or none.
std::vector<std::string> officialNameOf(const std::string& address) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1) return {};
  std::array<char, NI_MAXHOST> name{};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress,
                  name.data(), name.size(), nullptr, 0, NI_NAMEREQD) != 0)
    return {};
  return {name.data()};
}

std::vector<std::string> lookUp(const Key& key) {
  Resolver standIn;
  {
    std::lock_guard<std::mutex> guard(cache().lock);
    standIn = cache().resolver;
  }
  if (standIn) return standIn(key.first, key.second);
  return key.first == Question::Addresses ? addressesOf(key.second) : officialNameOf(key.second);
}

void store(const Key& key, std::vector<std::string> value) {
  Cache& c = cache();
  std::vector<std::function<void()>> done;
  {
    std::lock_guard<std::mutex> guard(c.lock);
    Entry& entry = c.entries[key];
    entry.value = std::move(value);
    entry.when = Clock::now();
    entry.answered = true;
    entry.asking = false;
    done.swap(entry.waiting);
  }
  c.answered.notify_all();
  for (const auto& call : done) call();
}

// Under the cache's lock: the question goes to a background look-up unless it is being asked.
void queue(Cache& c, const Key& key, Entry& entry) {
  if (entry.asking) return;
  entry.asking = true;
  ++entry.asked;
  c.lookUps.run([key] { store(key, lookUp(key)); });
}

// Under the cache's lock.
bool old(const Entry& entry) { return Clock::now() - entry.when >= cache().age; }

}  // namespace

std::vector<std::string> answer(Question question, const std::string& key) {
  Cache& c = cache();
  const Key asked(question, key);
  std::unique_lock<std::mutex> guard(c.lock);
  Entry& entry = c.entries[asked];
  if (entry.answered) {
    if (old(entry)) queue(c, asked, entry);
    return entry.value;
  }
  if (entry.asking) {
    ++entry.waiters;
    c.answered.wait(guard, [&entry] { return entry.answered; });
    --entry.waiters;
    return entry.value;
  }
  entry.asking = true;
  ++entry.asked;
  guard.unlock();
  std::vector<std::string> value = lookUp(asked);
  store(asked, value);
  return value;
}

std::optional<std::vector<std::string>> kept(Question question, const std::string& key) {
  Cache& c = cache();
  const Key asked(question, key);
  std::lock_guard<std::mutex> guard(c.lock);
  auto found = c.entries.find(asked);
  if (found == c.entries.end() || !found->second.answered) return std::nullopt;
  if (old(found->second)) queue(c, asked, found->second);
  return found->second.value;
}

bool ask(Question question, const std::string& key, std::function<void()> done) {
  Cache& c = cache();
  const Key asked(question, key);
  std::lock_guard<std::mutex> guard(c.lock);
  Entry& entry = c.entries[asked];
  if (entry.answered) {
    if (old(entry)) queue(c, asked, entry);
    return false;
  }
  if (done) entry.waiting.push_back(std::move(done));
  queue(c, asked, entry);
  return true;
}

std::chrono::seconds refreshAge() {
  Cache& c = cache();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.age;
}

void setRefreshAge(std::chrono::seconds age) {
  Cache& c = cache();
  std::lock_guard<std::mutex> guard(c.lock);
  c.age = age;
}

int timesAsked(Question question, const std::string& key) {
  Cache& c = cache();
  std::lock_guard<std::mutex> guard(c.lock);
  auto found = c.entries.find(Key(question, key));
  return found == c.entries.end() ? 0 : found->second.asked;
}

int waiting(Question question, const std::string& key) {
  Cache& c = cache();
  std::lock_guard<std::mutex> guard(c.lock);
  auto found = c.entries.find(Key(question, key));
  return found == c.entries.end() ? 0 : found->second.waiters;
}

void setResolver(Resolver resolver) {
  Cache& c = cache();
  std::lock_guard<std::mutex> guard(c.lock);
  c.resolver = std::move(resolver);
}

}  // namespace kovra::namecache
