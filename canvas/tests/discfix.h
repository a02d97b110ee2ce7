#pragma once
// What the tests of discovery on the canvas share: a live canvas whose one host's agent is the
// simulated agent of a scenario (registered with rpcbind for the length of one test), discovery
// applied to the drawing, and the checks of a readable drawing.
// clang-format off
// The agent's wire types name a member "slots": they come before Qt's keyword macros.
#include "discover/tests/simfixture.h"
// clang-format on

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "canvas/tests/canvastest.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevkind.h"
#include "canvas/enclosure/venclos.h"
#include "canvas/enclosure/vencview.h"
#include "canvas/base/viewprefs.h"
#include "core/eventlog.h"
#include "model/drawer/drawer.h"
#include "model/network/physdev.h"
#include "platform/restext.h"

namespace kovra::test {

inline bool overlap(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

class DiscoveryCanvasBase : public CanvasFixture {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(agentsim::ensureRpcbind()) << "rpcbind is needed";
    installDiscovery();
  }

  // Serves the scenario and opens a live set that knows the hosts; the views are labelled as
  // the program labels them by default.
  void serve(agentsim::Scenario scenario, const std::vector<std::string>& hosts) {
    useShippedRules();
    canvas->setPreferenceSource([] {
      CanvasPreferences prefs;
      prefs.diskLabelTypesLiveMode = {resourceText(15583), resourceText(15584)};
      prefs.adapterLabelTypesLiveMode = {resourceText(15575), resourceText(15576)};
      prefs.drawerLabelTypesLiveMode = {resourceText(15580), resourceText(15578),
                                        resourceText(15579)};
      return prefs;
    });
    setRpcTimeoutBase(5);
    setRpcTimeout(0);
    eventLog::instance().clear();
    agentsim::ServerOptions options;
    options.registerWithRpcbind = true;
    options.record = recordCalls;
    server = std::make_unique<agentsim::Server>(std::move(scenario), options);
    server->start();
    canvas->setMode(CM_Live);
    openSet(800, 600);
    for (const std::string& host : hosts) {
      ASSERT_NE(canvas->managementSet().addHost(host), nullptr);
    }
  }
  void serveFile(const std::string& file, const std::vector<std::string>& hosts) {
    serve(agentsim::Scenario::load(discovertest::scenarioPath(file)), hosts);
  }

  // The agent keeps the calls it reads (agentsim::Server::takeRecordedCalls); set before serve.
  bool recordCalls = false;

  void TearDown() override {
    if (canvas) canvas->managementSet().waitForDiscovery();
    canvas.reset();
    server.reset();
    setRpcTimeoutBase(30);
    eventLog::instance().clear();
    savedPreferences.restore();
  }

  void discoverAndDraw() {
    NetworkImages& set = canvas->managementSet();
    set.discover(true, false);
    set.waitForDiscovery();
    ASSERT_NE(set.firstPendingResults(), nullptr);
    canvas->processDiscover();
  }

  // Centre of every drawn device view by its device's unique id.
  std::map<std::string, Point> centres() const {
    std::map<std::string, Point> at;
    for (const VNetwork* store : {&canvas->visibleStore(), &canvas->rolledUpStore()}) {
      for (part* p : store->bitmaps()) {
        auto* view = static_cast<VModelDevice*>(p);
        at[view->physicalDevice()->uniqueId()] = view->center();
      }
    }
    for (part* p : canvas->visibleStore().enclosures()) {
      // A quadrant's id is its drawer's with the quadrant's number.
      at["enclosure " + p->refId() + dynamic_cast<VEnclosureView&>(*p).uniqueId() +
         std::to_string(p->partType())] = p->center();
    }
    return at;
  }

  // What a person could not read in the drawing: views left off it, two device pictures or
  // enclosures on top of each other, networks whose areas meet, a cable whose line does not join
  // its two views, a device rolled up into an enclosure that is not on the drawing or not where
  // its slot is.
  std::string drawingFault() const {
    const VNetwork& shown = canvas->visibleStore();
    const VNetwork& hidden = canvas->hiddenStore();
    if (!hidden.bitmaps().empty()) return "a device view left in the hidden store";
    if (!hidden.connections().empty()) return "a cable left in the hidden store";
    // A drawer or quadrant holding only blanks is drawn with the rest of its enclosure too.
    if (!hidden.enclosures().empty()) return "an enclosure left in the hidden store";
    std::vector<std::pair<std::string, Rect>> pictures;
    for (part* p : shown.bitmaps())
      pictures.emplace_back("device view", static_cast<VDevice*>(p)->bitmapRect());
    for (part* e : shown.enclosures())
      pictures.emplace_back("enclosure",
                            enclosureView(e).picture().boundingRect(canvas->graphicContext()));
    for (std::size_t i = 0; i < pictures.size(); ++i)
      for (std::size_t j = i + 1; j < pictures.size(); ++j)
        if (overlap(pictures[i].second, pictures[j].second))
          return pictures[i].first + " and " + pictures[j].first + " overlap at " +
                 pictures[i].second.minPoint().asString();
    std::vector<Network*> nets;
    for (Network* n : canvas->managementSet().allNetworks())
      if (!shown.viewsOfNetwork(n).empty()) nets.push_back(n);
    for (std::size_t i = 0; i < nets.size(); ++i)
      for (std::size_t j = i + 1; j < nets.size(); ++j)
        if (overlap(shown.bounds(nets[i]), shown.bounds(nets[j])))
          return "networks " + nets[i]->name() + " and " + nets[j]->name() + " overlap";
    for (part* p : shown.connections()) {
      auto* cable = static_cast<VConnectionView*>(p);
      if (cable->route().front() != cable->start()->center() ||
          cable->route().back() != cable->end()->center())
        return "a cable does not join its views";
    }
    for (part* p : canvas->rolledUpStore().bitmaps()) {
      auto* device = static_cast<VDevice*>(p);
      const auto* holder = dynamic_cast<const VEnclosureView*>(device->drawerView());
      if (!holder) return "a device rolled up into no enclosure";
      const VEnclosureView* drawn = partHolding(shown, *holder, *device);
      if (!drawn) return "a device rolled up into an enclosure that is not drawn";
      if (!drawn->outline().contains(device->center()))
        return "a rolled-up device outside its enclosure's outline";
    }
    return {};
  }

  // The enclosure part of the store, of the same drawer, that holds the device in a slot.
  static const VEnclosureView* partHolding(const VNetwork& store, const VEnclosureView& holder,
                                           const VDevice& device) {
    for (part* e : store.enclosures()) {
      const VEnclosureView& view = enclosureView(e);
      if (view.drawerView() != holder.drawerView()) continue;
      for (int slot : view.slotNumbers())
        if (view.deviceInSlot(slot) == &device) return &view;
    }
    return nullptr;
  }

  static const VEnclosureView& enclosureView(const part* p) {
    return dynamic_cast<const VEnclosureView&>(*p);
  }

  // The label preferences are the program's: they go back to what they were.
  struct SavedPreferences {
    StringColl lists[6] = {ViewPreferences::iAdapterViewPreferencesPlanMode,
                           ViewPreferences::iDiskViewPreferencesPlanMode,
                           ViewPreferences::iDrawerViewPreferencesPlanMode,
                           ViewPreferences::iAdapterViewPreferencesLiveMode,
                           ViewPreferences::iDiskViewPreferencesLiveMode,
                           ViewPreferences::iDrawerViewPreferencesLiveMode};
    void restore() const {
      ViewPreferences::iAdapterViewPreferencesPlanMode = lists[0];
      ViewPreferences::iDiskViewPreferencesPlanMode = lists[1];
      ViewPreferences::iDrawerViewPreferencesPlanMode = lists[2];
      ViewPreferences::iAdapterViewPreferencesLiveMode = lists[3];
      ViewPreferences::iDiskViewPreferencesLiveMode = lists[4];
      ViewPreferences::iDrawerViewPreferencesLiveMode = lists[5];
    }
  } savedPreferences;
  std::unique_ptr<agentsim::Server> server;
};

}  // namespace kovra::test
