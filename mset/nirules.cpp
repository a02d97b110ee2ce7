// The polling choices of the management set.
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {

namespace {

// Choices of the polling interval and their seconds; 2000 is "off".
struct PollingChoice {
  std::uint32_t text;
  int seconds;
};
constexpr PollingChoice kPollingChoices[] = {{12535, 2000}, {12530, 15},  {12528, 30}, {12531, 60},
                                             {12532, 180},  {12533, 300}, {12534, 600}};
constexpr int kPollingOff = 2000;

}  // namespace

StringColl NetworkImages::pollingTimeChoices() {
  StringColl choices;
  for (std::uint32_t id : {12530u, 12528u, 12531u, 12532u, 12533u, 12534u, 12535u})
    choices.push_back(resourceText(id));
  return choices;
}

int NetworkImages::pollingInterval() const {
  if (iMode == planMode) return kPollingOff;
  for (const PollingChoice& choice : kPollingChoices)
    if (iPollingTime == resourceText(choice.text)) return choice.seconds;
  return kPollingOff;
}

}  // namespace kovra
