// The pictures drawn by code: every id the views use is there, at its size, and no two states of
// a device share a picture.
#include "canvas/base/pictures.h"

#include <gtest/gtest.h>

#include <set>

#include "canvas/tests/canvastest.h"

namespace kovra::test {
namespace {

std::vector<int> range(int first, int last) {
  std::vector<int> ids;
  for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

TEST(PictureSet, EveryIdOfTheViewsIsDrawnAtItsSize) {
  qtApp();
  PictureSet pictures;
  struct Group {
    std::vector<int> ids;
    Size size;
  };
  const Group groups[] = {{range(9000, 9031), {32, 40}},
                          {range(9050, 9081), {48, 32}},
                          {range(9100, 9103), {32, 32}},
                          {range(9120, 9123), {32, 32}},
                          {range(9150, 9157), {32, 40}},
                          {range(9170, 9177), {32, 40}},
                          {range(9400, 9407), {16, 16}},
                          {{96}, {16, 16}},
                          {range(9232, 9234), {32, 40}},
                          {range(80, 95), {32, 32}},
                          {{4097, 4099, 4100, 4102, 4105, 4106}, {32, 32}},
                          {{8194, 8196, 8197, 8199, 8200, 8201, 8208, 8209, 8210, 8211, 8212, 17,
                            18, 19, 49, 53, 54, 55},
                           {24, 24}}};
  for (const Group& g : groups) {
    for (int id : g.ids) {
      EXPECT_TRUE(PictureSet::isKnown(id)) << id;
      EXPECT_EQ(pictures.size(id), g.size) << id;
      EXPECT_EQ(pictures.image(id).size(), QSize(g.size.width, g.size.height)) << id;
    }
  }
  EXPECT_FALSE(PictureSet::isKnown(9999));
  EXPECT_EQ(pictures.image(9999).size(), QSize(32, 32));  // a placeholder, never a failure
}

// The frames of the printing animation: each differs from the one before, the last from the
// first, so the picture moves all the way round.
TEST(PictureSet, EachFrameOfThePrintingAnimationMoves) {
  qtApp();
  PictureSet pictures;
  for (int id = 80; id <= 95; ++id) {
    const int before = id == 80 ? 95 : id - 1;
    EXPECT_NE(pictures.image(id), pictures.image(before)) << id;
  }
}

TEST(PictureSet, StatesOfADeviceLookDifferent) {
  qtApp();
  PictureSet pictures;
  for (int base : {9000, 9050}) {
    std::set<QByteArray> seen;
    for (int group : {0, 1, 2, 3, 5, 6, 7}) {
      for (int variant = 0; variant < 4; ++variant) {
        const QImage& image = pictures.image(base + 4 * group + variant);
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()),
                               static_cast<qsizetype>(image.sizeInBytes()));
        EXPECT_TRUE(seen.insert(bytes).second) << base + 4 * group + variant;
      }
    }
  }
}

// The enclosure window's slot rows: empty, blank and detected-but-not-discovered each look
// their own.
TEST(PictureSet, TheSlotRowsOfTheEnclosureWindowLookDifferent) {
  qtApp();
  PictureSet pictures;
  EXPECT_NE(pictures.image(9232), pictures.image(9233));
  EXPECT_NE(pictures.image(9232), pictures.image(9234));
  EXPECT_NE(pictures.image(9233), pictures.image(9234));
}

TEST(PictureSet, KeyColourBecomesTransparent) {
  qtApp();
  PictureSet pictures;
  EXPECT_EQ(pictures.image(9001).pixelColor(0, 0), QColor(0, 255, 255));
  EXPECT_EQ(pictures.keyed(9001).pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(pictures.keyed(9000).pixelColor(0, 0).alpha(), 255);  // the selected plate
}

}  // namespace
}  // namespace kovra::test
