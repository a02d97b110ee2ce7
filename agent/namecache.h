#pragma once
// The resolver's answers while the program runs: the addresses of each host name (forward) and
// the official name of each address (reverse), each kept with the time its answer came, so that
// the resolver is asked once per question however many hosts, discoveries and reports need it.
// An answer older than refreshAge still serves while it is asked again in the background. The
// background look-ups run on threads of their own, at most maxLookUps side by side, each bounded
// by the resolver's own time-out; they use nothing but the cache, which lives as long as the
// process, so the program never waits for them to end. Any thread; nothing raises.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kovra::namecache {

enum class Question { Addresses, OfficialName };

inline constexpr int maxLookUps = 8;
// Ten minutes unless set otherwise.
std::chrono::seconds refreshAge();
void setRefreshAge(std::chrono::seconds age);

// The answer, asking the resolver on this thread when none is kept (a caller asking what another
// is asking already waits for that answer instead). Empty when the resolver knows none.
std::vector<std::string> answer(Question question, const std::string& key);
// The answer kept, or none; never waits (an old answer is asked again in the background).
std::optional<std::vector<std::string>> kept(Question question, const std::string& key);
// Asks in the background unless an answer is kept: true when it does so, and done then runs once
// the answer is kept, on the thread that asked the resolver; false (done never runs) when the
// answer is kept already.
bool ask(Question question, const std::string& key, std::function<void()> done);
// How often the resolver has been asked that question while the program ran.
int timesAsked(Question question, const std::string& key);
// How many callers of answer() wait for the answer to that question that another is asking.
int waiting(Question question, const std::string& key);

// What answers instead of the system's resolver (a test's stand-in for it); an empty one brings
// the system's back. Called on the asking threads, not under the cache's lock.
using Resolver = std::function<std::vector<std::string>(Question question, const std::string& key)>;
void setResolver(Resolver resolver);

}  // namespace kovra::namecache
