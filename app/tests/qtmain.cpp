// The test program's own main: the windows need one QApplication, on the offscreen platform
// unless the environment names another, and the sets discover as the program's do.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "discover/install.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  kovra::installDiscovery();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
