#include "layout/lview.h"

namespace kovra {

std::string pointText(const LayoutPoint& p) {
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

void LayoutDeviceView::resetLayout() {
  iGridPositionSet = false;
  iGridAnchor = nullptr;
}

std::vector<LayoutDeviceView*> LayoutDeviceView::connectedViews() const {
  std::vector<LayoutDeviceView*> views;
  for (LayoutConnectionView* c : connectionViews()) views.push_back(c->otherEnd(this));
  return views;
}

LayoutDeviceView* LayoutConnectionView::otherEnd(const LayoutDeviceView* end) const {
  if (end == startView()) return endView();
  if (end == endView()) return startView();
  return nullptr;
}

void LayoutConnectionView::addRoutePoint(const GridRoutePoint& point, const LayoutDeviceView* end) {
  if (end == startView())
    iGridRoute.insert(iGridRoute.begin(), point);
  else
    iGridRoute.push_back(point);
}

}  // namespace kovra
