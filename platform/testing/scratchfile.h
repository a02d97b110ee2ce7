#pragma once
// A fuzz target's scratch file: one per process and target, in the system's temporary folder,
// rewritten with each input and removed when the process ends.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace kovra::fuzzing {

class ScratchFile {
 public:
  explicit ScratchFile(const std::string& stem) : iOwner(::getpid()) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    iName = (base / ("kovra_fuzz_" + stem + "_" + std::to_string(iOwner))).string();
  }
  ~ScratchFile() {
    if (::getpid() != iOwner) return;
    std::error_code ignored;
    std::filesystem::remove(iName, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Replaces the file's contents with the bytes; answers its name.
  const std::string& write(const std::uint8_t* data, std::size_t size) const {
    std::ofstream out(iName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return iName;
  }
  const std::string& name() const { return iName; }

 private:
  pid_t iOwner;
  std::string iName;
};

}  // namespace kovra::fuzzing
