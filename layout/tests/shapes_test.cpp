// Every pattern of the table against a network of its shape: it matches, and its placement
// puts every device apart from the others and routes every cable between its own devices.
#include "layout/tests/shapes.h"

#include <gtest/gtest.h>

#include "layout/netlay.h"
#include "layout/pattern.h"

namespace kovra {
namespace {

using test::Cabling;
using test::PlainViews;

NetworkLayoutPattern* patternNamed(const std::string& name) {
  for (NetworkLayoutPattern* p : NetworkLayoutPattern::networkPatterns())
    if (p->iName == name) return p;
  return nullptr;
}

std::vector<LayoutDeviceView*> adapterViews(const PlainViews& v) {
  std::vector<LayoutDeviceView*> adapters;
  for (const auto& d : v.iDevices)
    if (d->iKind == LayoutViewKind::adapter) adapters.push_back(d.get());
  return adapters;
}

class ShapeOfPattern : public testing::TestWithParam<test::Shape> {
 protected:
  ShapeOfPattern() { set.open(); }
  NetworkImages set{NetworkImages::planMode};
};

TEST_P(ShapeOfPattern, MatchesItsPatternAndLaysOutApart) {
  const test::Shape& shape = GetParam();
  Cabling cabling(set, shape.adapters);
  shape.cable(cabling);
  Network& net = cabling.network();
  NetworkLayoutPattern* pattern = patternNamed(shape.pattern);
  ASSERT_NE(pattern, nullptr);
  resetPatternMatches();
  ASSERT_EQ(pattern->matchNetwork(net), 1);
  PlainViews views(net);
  ASSERT_NO_THROW(pattern->layoutOnGrid(views.views(), adapterViews(views)));
  EXPECT_EQ(test::layoutFault(views), "");
}

TEST_P(ShapeOfPattern, WholeNetworkLayoutPlacesItApart) {
  const test::Shape& shape = GetParam();
  Cabling cabling(set, shape.adapters);
  shape.cable(cabling);
  PlainViews views(cabling.network());
  const std::string used = layoutNetworkViews(cabling.network(), views.views());
  // The first pattern of the table that fits is used: the shape's own, or a row before it that
  // fits the shape as well, never the default layout nor a later row.
  const auto row = [](const std::string& name) {
    const auto& table = NetworkLayoutPattern::networkPatterns();
    for (std::size_t i = 0; i < table.size(); ++i)
      if (table[i]->iName == name) return static_cast<int>(i);
    return -1;
  };
  ASSERT_NE(used, "") << "the default layout was used";
  EXPECT_GE(row(used), 0) << used;
  EXPECT_LE(row(used), row(shape.pattern)) << used;
  EXPECT_EQ(test::layoutFault(views), "") << "by " << used;
}

TEST_P(ShapeOfPattern, DefaultLayoutAlsoPlacesItApart) {
  const test::Shape& shape = GetParam();
  Cabling cabling(set, shape.adapters);
  shape.cable(cabling);
  PlainViews views(cabling.network());
  NetworkLayoutPattern::defaultLayout(views.views());
  EXPECT_EQ(test::layoutFault(views), "");
}

std::string nameOf(const testing::TestParamInfo<test::Shape>& info) {
  std::string name;
  for (char c : info.param.pattern)
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, ShapeOfPattern, testing::ValuesIn(test::shapes()), nameOf);

}  // namespace
}  // namespace kovra
