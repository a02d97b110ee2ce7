#pragma once
// Laying out the views of one network: the default layout for a network without adapter views,
// with more than four, or with a device shown inside its enclosure; otherwise the first pattern
// of the table that the network fits and that places it, else the default layout. On the thread
// that lays out networks, one network at a time.

#include <string>
#include <vector>

#include "layout/lview.h"
#include "model/fwd.h"

namespace kovra {

// Answers the name of the pattern used; empty when the default layout placed the views.
std::string layoutNetworkViews(const Network& net, const std::vector<LayoutView*>& views);

// Clears the match state of every pattern of the table.
void resetPatternMatches();

}  // namespace kovra
