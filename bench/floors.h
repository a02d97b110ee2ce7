#pragma once
// The floors a file's open and save are measured against: its bytes read whole; written once with
// one call (made durable and summed as the checksum sums them, or written only); and replaced
// durably, which is the least any save that never destroys the previous file must do: the bytes
// written whole under another name in the same folder, made durable and summed, renamed over the
// file, and the folder made durable so that the rename is.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/checksum.h"

namespace benchfiles {

inline std::string fileBytes(const std::string& name) {
  std::string bytes;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  struct stat info {};
  if (::fstat(fd, &info) == 0) bytes.reserve(std::size_t(info.st_size));
  char block[1 << 16];
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) bytes.append(block, std::size_t(n));
  ::close(fd);
  return bytes;
}

inline void syncOrAbort(int fd) {
  if (::fsync(fd) != 0) std::abort();
}

inline void writeOnce(const std::string& bytes, const std::string& name, bool durable) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
  if (durable) {
    syncOrAbort(fd);
    FileChecksum sum;
    sum.addLines(bytes);
    benchmark::DoNotOptimize(sum.value());
  }
  ::close(fd);
}

inline void replaceDurably(const std::string& bytes, const std::string& name) {
  const std::string temp = name + ".new";
  writeOnce(bytes, temp, true);
  if (std::rename(temp.c_str(), name.c_str()) != 0) std::abort();
  const int folder =
      ::open(std::filesystem::path(name).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) std::abort();
  syncOrAbort(folder);
  ::close(folder);
}

}  // namespace benchfiles
