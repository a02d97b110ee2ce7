#pragma once
// The port operations of a test view that offers no ports to cables.

#include "canvas/base/part.h"

namespace kovra::test {

template <class Base>
class NoPorts : public Base {
 public:
  using Base::Base;
  PortNumberList availablePorts() const override { return {}; }
  PortNumberList availablePorts(int) const override { return {}; }
  std::string portLabel(int) const override { return {}; }
  std::string shortPortLabel(int) const override { return {}; }
  PortNumberList connectablePorts(part&, int) const override { return {}; }
  VConnection* connectTo(int, part&, int) override { return nullptr; }
};

}  // namespace kovra::test
