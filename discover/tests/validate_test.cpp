// Host validation against the simulated agent: the error id tells the hosts window what went
// wrong, and the texts come oldest first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discover/tests/simfixture.h"
#include "platform/restext.h"

namespace discovertest {
namespace {

class HostValidation : public SimulatedHosts {
 protected:
  // Serves two hosts: 127.0.0.2 with the given agent version, 127.0.0.3 with the default one.
  void serveVersion(const std::string& version) {
    serve(agentsim::Scenario::parse("host 127.0.0.2 version=" + version + "\nhost 127.0.0.3\n"));
  }

  // The error id and texts of the validation's failure; id 0 when the name comes back.
  struct Outcome {
    std::uint32_t id = 0;
    std::vector<std::string> texts;
  };
  Outcome validate(const std::string& name) {
    Outcome outcome;
    try {
      EXPECT_EQ(set->validateHostFQDN(name), name);
    } catch (const IAccessError& e) {
      outcome.id = e.errorId();
      for (std::size_t i = 0; i < e.textCount(); ++i) outcome.texts.push_back(e.text(i));
    }
    return outcome;
  }
};

TEST_F(HostValidation, VersionFailuresKeepTheirIdsAndNameTheHost) {
  struct Case {
    const char* version;
    std::uint32_t id;
    std::uint32_t text;
  } cases[] = {
      {"6.3.9", 12500, 12500}, {"4.3.7", 12501, 12501}, {"5.4.9", 12502, 12502},
      {"5.2.7", 12503, 12503}, {"5.3.9", 12512, 12565},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    serveVersion(c.version);
    openSet({});
    Outcome outcome = validate("127.0.0.2");
    EXPECT_EQ(outcome.id, c.id);
    EXPECT_EQ(outcome.texts, (std::vector<std::string>{kovra::resourceText(c.text),
                                                       kovra::resourceText(12536) + "127.0.0.2"}));
    EXPECT_TRUE(set->hosts().empty()) << "validation never adds a host";
    set.reset();
    server.reset();
  }
}

TEST_F(HostValidation, AFittingAgentGivesTheNameBack) {
  serveVersion("5.3.8");
  openSet({"127.0.0.3"});
  Outcome outcome = validate("127.0.0.2");
  EXPECT_EQ(outcome.id, 0u);
  EXPECT_EQ(set->hosts().size(), 1u);
}

TEST_F(HostValidation, AnUnreachableAgentIsTheGeneralFailure) {
  serveVersion("5.3.8");
  openSet({});
  Outcome outcome = validate("127.0.0.9");
  EXPECT_EQ(outcome.id, 12002u);
  ASSERT_EQ(outcome.texts.size(), 2u);
  EXPECT_EQ(outcome.texts[1], kovra::resourceText(12536) + "127.0.0.9");
}

TEST_F(HostValidation, AHostOfTheSetIsNotTakenTwice) {
  serveVersion("5.3.8");
  openSet({"127.0.0.2"});
  Outcome outcome = validate("127.0.0.2");
  EXPECT_EQ(outcome.id, 12150u);
  EXPECT_EQ(outcome.texts, (std::vector<std::string>{kovra::resourceText(12150), "127.0.0.2"}));
}

TEST_F(HostValidation, PlanModeAcceptsAnyNameWithoutAnAgent) {
  set = std::make_unique<NetworkImages>(NetworkImages::planMode);
  set->open();
  EXPECT_EQ(set->validateHostFQDN("nowhere.example"), "nowhere.example");
}

}  // namespace
}  // namespace discovertest
