#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "agent/llclient.h"
#include "agent/namecache.h"
#include "fakeowner.h"
#include "platform/exception.h"
#include "simfixture.h"

using agenttest::FakeOwner;
using kovra::LLClient;
using Names = std::vector<std::string>;

TEST(HostNames, PartsOfANameWithTwoDots) {
  LLClient client("h.d.t", true, nullptr, nullptr);
  EXPECT_EQ(client.hasDomain(), 2u);
  EXPECT_EQ(client.shortHostName(), "h");
  EXPECT_EQ(client.domainName(), "d.t");
  EXPECT_FALSE(client.isIPAddress());
  EXPECT_EQ(client.qualifiedHostNames({"x.y", "z"}), Names{"h.d.t"});
}

TEST(HostNames, ANameWithoutADotIsNeverResolved) {
  LLClient client("localhost", true, nullptr, nullptr);
  EXPECT_EQ(client.hasDomain(), 0u);
  EXPECT_EQ(client.shortHostName(), "localhost");
  EXPECT_EQ(client.domainName(), "");
  EXPECT_EQ(client.ipAddress(), "");
  EXPECT_TRUE(client.ipAddresses().empty());
  EXPECT_TRUE(client.hostAliases().empty());
  EXPECT_EQ(client.qualifiedHostNames({"d1.t", "d2.t"}),
            (Names{"localhost.d1.t", "localhost.d2.t"}));
  EXPECT_TRUE(client.qualifiedHostNames({}).empty());
}

TEST(HostNames, ADottedAddressIsItsOwnNameAndAddress) {
  LLClient client("127.0.0.1", true, nullptr, nullptr);
  EXPECT_TRUE(client.isIPAddress());
  EXPECT_EQ(client.shortHostName(), "127.0.0.1");
  EXPECT_EQ(client.ipAddress(), "127.0.0.1");
  EXPECT_EQ(client.ipAddresses(), Names{"127.0.0.1"});
  // The reverse lookup names the machine; a name without a dot is its own domain.
  Names aliases = client.hostAliases();
  ASSERT_EQ(aliases.size(), 1u);
  EXPECT_EQ(client.domainName(), aliases.front().find('.') == std::string::npos
                                     ? aliases.front()
                                     : aliases.front().substr(aliases.front().find('.') + 1));
}

TEST(HostNames, TheNoAddressValueCountsAsAName) {
  LLClient client("255.255.255.255", true, nullptr, nullptr);
  EXPECT_FALSE(client.isIPAddress());
  EXPECT_EQ(client.shortHostName(), "255");
  EXPECT_EQ(client.domainName(), "255.255.255");
}

TEST(HostNames, AnEmptyNameHasNothing) {
  LLClient client("", true, nullptr, nullptr);
  EXPECT_EQ(client.hasDomain(), 0u);
  EXPECT_EQ(client.shortHostName(), "");
  EXPECT_EQ(client.domainName(), "");
  EXPECT_EQ(client.ipAddress(), "");
  EXPECT_TRUE(client.ipAddresses().empty());
  EXPECT_TRUE(client.hostAliases().empty());
  EXPECT_FALSE(client.testConnection());
  EXPECT_FALSE(client.checkConnection());
}

// A host named by its address keeps its whole name in plan mode too: the dots part no short name
// from a domain.
TEST(HostNames, AClientThatIsNotLiveTouchesNoResolver) {
  LLClient client("127.0.0.1", false, nullptr, nullptr);
  EXPECT_FALSE(client.isIPAddress());
  EXPECT_EQ(client.shortHostName(), "127.0.0.1");
  EXPECT_EQ(client.domainName(), "");
  EXPECT_EQ(client.ipAddress(), "");
  EXPECT_TRUE(client.ipAddresses().empty());
  EXPECT_TRUE(client.hostAliases().empty());
  EXPECT_EQ(client.localDomainName(), "");
  // Both address sets are empty: the names alone decide, without regard to case.
  EXPECT_TRUE(client.isSameHost("Alpha.Example.Test", "alpha.example.test"));
  EXPECT_FALSE(client.isSameHost("alpha.example.test", "beta.example.test"));
}

TEST(HostNames, AddressesDecideWhenBothNamesResolve) {
  LLClient client("x.y", true, nullptr, nullptr);
  EXPECT_TRUE(client.isSameHost("127.0.0.1", "127.0.0.1"));
  EXPECT_FALSE(client.isSameHost("127.0.0.1", "127.0.0.2"));
  // Neither resolves: case-blind comparison.
  EXPECT_TRUE(client.isSameHost("Nowhere.Invalid", "nowhere.invalid"));
}

TEST(HostNames, TheSameHostAsAnotherHostComparesWithItsName) {
  LLClient client("x.y", true, nullptr, nullptr);
  FakeOwner other;
  other.iName = "127.0.0.1";
  EXPECT_TRUE(client.isSameHostAs("127.0.0.1", other));
  other.iHasName = false;
  EXPECT_FALSE(client.isSameHostAs("127.0.0.1", other));
}

TEST(HostNames, AMissingOwnerMakesNoLookup) {
  FakeOwner owner;
  owner.iMissing = true;
  LLClient byName("some.name.test", true, nullptr, &owner);
  EXPECT_EQ(byName.ipAddress(), "");
  LLClient byAddress("127.0.0.1", true, nullptr, &owner);
  EXPECT_EQ(byAddress.ipAddress(), "127.0.0.1");
  EXPECT_EQ(byAddress.domainName(), "");
}

TEST(HostNames, RenamingTheClientChangesItsAnswers) {
  LLClient client("", true, nullptr, nullptr);
  client.setHostName("a.b.c");
  EXPECT_EQ(client.hostName(), "a.b.c");
  EXPECT_EQ(client.shortHostName(), "a");
}

TEST(Connection, AClientThatIsNotLiveNeverConnects) {
  LLClient client("127.0.0.1", false, nullptr, nullptr);
  EXPECT_FALSE(client.testConnection());
  try {
    client.checkConnection();
    FAIL() << "no exception";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(),
              "Could not Initialize Connection with the host\n RPC - Could not "
              "communicate with the host ");
    EXPECT_EQ(e.errorId(), 0xFFFFFFFFu);
  }
}

TEST(Connection, ANameWithoutADotFailsWithTheHostMessage) {
  FakeOwner owner;
  LLClient client("myhost", true, nullptr, &owner);
  try {
    client.testConnection();
    FAIL() << "no exception";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(), "Could not Initialize Connection with the host\n");
    EXPECT_EQ(e.text(1), "Could not communicate with the host or Invalid host name. ");
  }
  EXPECT_TRUE(owner.iMissing);  // told before the exception
}

class ConnectionTest : public agenttest::Agentsim {};

TEST_F(ConnectionTest, ARunningAgentConnectsAndAStoppedOneDoesNotAndNeitherIsAnAnswer) {
  FakeOwner owner;
  owner.iMissing = true;
  LLClient client("127.0.66.2", true, nullptr, &owner);
  EXPECT_TRUE(client.testConnection());
  EXPECT_TRUE(client.checkConnection());
  // A connection is no answer (an agent that hangs takes it too): a lost owner stays lost until
  // its agent answers a call.
  EXPECT_TRUE(owner.iMissing);
  EXPECT_EQ(owner.reports(), std::vector<bool>{});
  owner.iMissing = false;
  server.reset();
  // No other test process may register the program while this one checks that none is.
  kovra::agentsim::RegistrationLock hold;
  try {
    client.checkConnection();
    FAIL() << "no exception";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(),
              "Could not Initialize Connection with the host\n Remote Program Is Not "
              "Registered ");
  }
  EXPECT_TRUE(owner.iMissing);
  try {
    client.testConnection();
    FAIL() << "no exception";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(1), "The storage network agents are not active for the host. ");
  }
}

// A resolver of the test's own in place of the system's while it lives: it answers each question
// with `answer`, but only once let (open), and counts the look-ups that reached it.
class HeldResolver {
 public:
  explicit HeldResolver(Names answer) : iState(std::make_shared<State>()) {
    iState->answer = std::move(answer);
    kovra::namecache::setResolver([state = iState](kovra::namecache::Question, const std::string&) {
      std::unique_lock<std::mutex> guard(state->lock);
      ++state->lookUps;
      state->changed.notify_all();
      state->changed.wait(guard, [&] { return state->open; });
      return state->answer;
    });
  }
  ~HeldResolver() {
    open(true);
    kovra::namecache::setResolver({});
  }
  HeldResolver(const HeldResolver&) = delete;
  HeldResolver& operator=(const HeldResolver&) = delete;

  void open(bool answering) {
    std::lock_guard<std::mutex> guard(iState->lock);
    iState->open = answering;
    iState->changed.notify_all();
  }
  // Waits (a minute at most) until that many look-ups have reached it.
  bool reached(int count) {
    std::unique_lock<std::mutex> guard(iState->lock);
    return iState->changed.wait_for(guard, std::chrono::minutes(1),
                                    [&] { return iState->lookUps >= count; });
  }
  int lookUps() {
    std::lock_guard<std::mutex> guard(iState->lock);
    return iState->lookUps;
  }

 private:
  // Shared with the look-ups, which may outlive the resolver's place.
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    Names answer;
    bool open = false;
    int lookUps = 0;
  };
  std::shared_ptr<State> iState;
};

// Whether `condition` holds within a minute.
bool within(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The resolver is asked once per address however many ask at once, and every asker gets the one
// answer; a client asked for its names without waiting learns them once that answer is kept. The
// resolver holds its answer until every other asker waits for it.
TEST(NameCache, AnAddressIsAskedOnceHoweverManyAskAtOnce) {
  using kovra::namecache::Question;
  const std::string address = "127.0.75.1";
  HeldResolver resolver({"held.example.com"});
  std::vector<std::string> answers(16);
  std::vector<std::thread> askers;
  for (std::string& answer : answers)
    askers.emplace_back(
        [&answer, &address] { answer = LLClient(address, true, nullptr, nullptr).domainName(); });
  EXPECT_TRUE(resolver.reached(1));
  EXPECT_TRUE(within([&] {
    return kovra::namecache::waiting(Question::OfficialName, address) ==
           static_cast<int>(answers.size()) - 1;
  })) << kovra::namecache::waiting(Question::OfficialName, address)
      << " wait";
  resolver.open(true);
  for (std::thread& asker : askers) asker.join();
  EXPECT_EQ(resolver.lookUps(), 1);
  EXPECT_EQ(kovra::namecache::timesAsked(Question::OfficialName, address), 1);
  for (const std::string& answer : answers) EXPECT_EQ(answer, "example.com");
  LLClient again(address, true, nullptr, nullptr);
  EXPECT_TRUE(again.namesKnown());
  EXPECT_EQ(again.domainName(), "example.com");
  EXPECT_EQ(kovra::namecache::timesAsked(Question::OfficialName, address), 1);
}

// An answer older than the refresh age is asked again when answer() is asked for it, which gives
// the old answer at once meanwhile; a second ask while that look-up is under way starts none.
TEST(NameCache, AnOldAnswerIsAskedAgainOnceHoweverOftenItIsAskedForMeanwhile) {
  using kovra::namecache::Question;
  const std::string name = "refreshed.invalid";
  HeldResolver resolver({"127.0.75.9"});
  resolver.open(true);
  ASSERT_EQ(kovra::namecache::answer(Question::Addresses, name), Names{"127.0.75.9"});
  resolver.open(false);
  const auto age = kovra::namecache::refreshAge();
  kovra::namecache::setRefreshAge(std::chrono::seconds(0));
  EXPECT_EQ(kovra::namecache::answer(Question::Addresses, name), Names{"127.0.75.9"});
  EXPECT_TRUE(resolver.reached(2));
  EXPECT_EQ(kovra::namecache::answer(Question::Addresses, name), Names{"127.0.75.9"});
  EXPECT_EQ(kovra::namecache::kept(Question::Addresses, name), Names{"127.0.75.9"});
  EXPECT_EQ(kovra::namecache::timesAsked(Question::Addresses, name), 2);
  EXPECT_EQ(resolver.lookUps(), 2);
  kovra::namecache::setRefreshAge(age);
}

TEST(NameCache, NamesAskedInTheBackgroundAreKnownWhenTheCallComes) {
  using kovra::namecache::Question;
  const std::string address = "127.0.75.2";
  LLClient client(address, true, nullptr, nullptr);
  EXPECT_FALSE(client.namesKnown());
  std::promise<bool> known;
  ASSERT_TRUE(client.askNames([&] { known.set_value(client.namesKnown()); }));
  EXPECT_TRUE(known.get_future().get());
  EXPECT_FALSE(client.askNames([] { ADD_FAILURE() << "asked again"; }));
  EXPECT_EQ(kovra::namecache::timesAsked(Question::OfficialName, address), 1);
  // A name without a dot and a client that is not live never need the resolver.
  EXPECT_TRUE(LLClient("nodot", true, nullptr, nullptr).namesKnown());
  EXPECT_TRUE(LLClient("127.0.75.3", false, nullptr, nullptr).namesKnown());
}

// An answer older than the refresh age still serves at once while it is asked again.
TEST(NameCache, AnOldAnswerServesWhileItIsAskedAgain) {
  using kovra::namecache::Question;
  const std::string name = "old-answer.invalid";
  const std::vector<std::string> first = kovra::namecache::answer(Question::Addresses, name);
  ASSERT_EQ(kovra::namecache::timesAsked(Question::Addresses, name), 1);
  const auto age = kovra::namecache::refreshAge();
  kovra::namecache::setRefreshAge(std::chrono::seconds(0));
  const auto kept = kovra::namecache::kept(Question::Addresses, name);
  kovra::namecache::setRefreshAge(age);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, first);
  EXPECT_EQ(kovra::namecache::timesAsked(Question::Addresses, name), 2);
}
