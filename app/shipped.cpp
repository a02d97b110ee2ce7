#include "app/shipped.h"

#include <QCoreApplication>
#include <filesystem>

namespace kovra {

std::string shippedFile(const std::string& name) {
  std::filesystem::path program = QCoreApplication::applicationDirPath().toStdString();
  for (const std::filesystem::path& place :
       {program / name, program.parent_path() / "share" / "kovra" / name}) {
    std::error_code ignored;
    if (std::filesystem::exists(place, ignored))
      return std::filesystem::absolute(place, ignored).lexically_normal().generic_string();
  }
  return std::string();
}

}  // namespace kovra
