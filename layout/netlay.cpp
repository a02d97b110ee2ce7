#include "layout/netlay.h"

#include <optional>

#include "layout/pattern.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

void resetPatternMatches() {
  for (NetworkLayoutPattern* p : NetworkLayoutPattern::networkPatterns()) p->clearMatches();
}

std::string layoutNetworkViews(const Network& net, const std::vector<LayoutView*>& views) {
  std::vector<LayoutDeviceView*> adapters;
  bool inShownEnclosure = false;
  for (LayoutView* v : views) {
    LayoutDeviceView* d = v->asDevice();
    if (d == nullptr) continue;
    if (d->layoutKind() == LayoutViewKind::adapter) adapters.push_back(d);
    LayoutEnclosureView* e = d->enclosureView();
    if (e != nullptr && e->showDrawer()) inShownEnclosure = true;
  }
  if (adapters.empty() || adapters.size() > 4 || inShownEnclosure) {
    NetworkLayoutPattern::defaultLayout(views);
    return std::string();
  }
  resetPatternMatches();
  const auto traceError = [](const IException& error) {
    ITrace::write("Error occurred during layout of network");
    ITrace::write("  Error Text (" + error.text(error.textCount() - 1) + ")");
  };
  // Read once for every pattern; a network that cannot be read fits none.
  std::optional<NetworkShape> shape;
  try {
    shape.emplace(net);
  } catch (const IException& error) {
    traceError(error);
    NetworkLayoutPattern::defaultLayout(views);
    return std::string();
  }
  for (NetworkLayoutPattern* pattern : NetworkLayoutPattern::networkPatterns()) {
    // A pattern that fails, in matching or in placing, leaves the views to the next one.
    try {
      if (!pattern->matchNetwork(*shape)) continue;
      ITrace::write("Network matched to pattern " + pattern->iName);
      pattern->layoutOnGrid(views, adapters);
      return pattern->iName;
    } catch (const IException& error) {
      traceError(error);
    }
  }
  NetworkLayoutPattern::defaultLayout(views);
  return std::string();
}

}  // namespace kovra
