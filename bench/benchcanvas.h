// A canvas for the bench programs: an offscreen Qt application made once per process and an
// empty management set on a 1280 x 1024 view, whose questions are always answered yes.
#pragma once

#include <QApplication>
#include <memory>

#include "canvas/canvas.h"

namespace kovra {

inline std::unique_ptr<Canvas> makeBenchCanvas() {
  static int argc = 1;
  static char name[] = "kovra_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!QApplication::instance()) new QApplication(argc, argv);
  auto canvas = std::make_unique<Canvas>(14, nullptr, nullptr, nullptr, nullptr);
  canvas->setQuestionHandler([](int, int) { return true; });
  canvas->viewPort().resize(1280, 1024);
  canvas->newManagementSet();
  return canvas;
}

}  // namespace kovra
