// The model's blocks of the management-set file: written, read back, written again the same.
#include <gtest/gtest.h>

#include <string>

#include "core/attrtypes.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/alias.h"
#include "model/host.h"
#include "model/tests/helpers.h"
#include "mset/netimage.h"

namespace kovra {
namespace {

using namespace test;

TEST(AliasBlock, SavedThenLoadedGivesTheSameBlockAndNamesItsHost) {
  NetworkImages set(NetworkImages::planMode);
  set.open();
  Host* host = set.addHost("h1");
  host->setRefId("7");
  Alias alias;
  alias.iHost = host;
  alias.Ref_Id = "12";
  alias.iCompared = 1;
  alias.setAttribute(std::make_unique<StringAttribute>(5, "ssa0"));
  alias.setAttribute(std::make_unique<StringAttribute>(29, "two\nlines & more"));
  const std::string first = tempName("alias1"), second = tempName("alias2");
  {
    OutFile out(first);
    alias.saveYourself(out);
  }
  EXPECT_EQ(readWhole(first).substr(0, 40), "{\r\nobject_type: Alias\r\nRef_Id: 12\r\nLLAtt");

  InFile in(first);
  List<std::string> refs;
  std::string controller = "x";
  Alias loaded(in, refs, controller);
  EXPECT_EQ(controller, "");
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(*refs.begin(), "7");
  EXPECT_EQ(loaded.Ref_Id, "12");
  EXPECT_EQ(loaded.iCompared, 1);
  std::string value;
  loaded.attribute(value, 29);
  EXPECT_EQ(value, "two\nlines & more");
  loaded.iHost = host;
  {
    OutFile out(second);
    loaded.saveYourself(out);
  }
  EXPECT_EQ(readWhole(second), readWhole(first));
}

TEST(AliasBlock, ABlockWithoutHostLoadsWithAnEmptyReference) {
  const std::string name = tempName("alias3");
  {
    OutFile out(name);
    out.endLine("{\nobject_type: Alias\nRef_Id: 3\nLLAttrs: 0\n}\n");
  }
  InFile in(name);
  List<std::string> refs;
  Alias loaded(in, refs);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(*refs.begin(), "");
  EXPECT_EQ(loaded.iHost, nullptr);
  EXPECT_EQ(loaded.iCompared, 0);
  EXPECT_EQ(raisedText([&] {
              std::string v;
              loaded.attribute(v, 5);
            }),
            "IntController  does not have attribute 5");
}

}  // namespace
}  // namespace kovra
