#pragma once
// The folder a bench program writes its files into: its own, in the system's temporary folder,
// made on first use and removed with everything in it when the program ends.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace benchfiles {

inline const std::string& folder() {
  struct Folder {
    Folder() : owner(::getpid()) {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "kovra-bench-XXXXXX").string();
      if (!::mkdtemp(pattern.data())) std::abort();
      path = pattern;
    }
    ~Folder() {
      if (::getpid() != owner) return;
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    pid_t owner;
    std::string path;
  };
  static const Folder made;
  return made.path;
}

}  // namespace benchfiles
