#include "app/shipped.h"

#include <QCoreApplication>
#include <filesystem>

#ifndef KOVRA_DATA_FROM_BINDIR
#define KOVRA_DATA_FROM_BINDIR "../share/kovra"
#endif

namespace kovra {

std::string shippedFile(const std::string& name) {
  std::filesystem::path program = QCoreApplication::applicationDirPath().toStdString();
  for (const std::filesystem::path& place :
       {program / name, program / KOVRA_DATA_FROM_BINDIR / name}) {
    std::error_code ignored;
    if (std::filesystem::exists(place, ignored))
      return std::filesystem::absolute(place, ignored).lexically_normal().generic_string();
  }
  return std::string();
}

}  // namespace kovra
