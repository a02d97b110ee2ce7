#include "app/filename.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace kovra {

namespace {

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string lastComponent(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

bool hasExtension(const std::string& name, const std::string& extension) {
  const std::string u = upper(name);
  const std::size_t dot = u.find_last_of('.');
  if (dot == std::string::npos) return false;
  return dot + 1 + extension.size() == u.size() && u.compare(dot + 1, std::string::npos,
                                                             upper(extension)) == 0;
}

std::string completeName(const std::string& name, const std::string& extension) {
  if (lastComponent(name).find('.') != std::string::npos) return name;
  return name + "." + upper(extension);
}

std::string folderOf(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string initialName(const std::string& current, const std::string& extension) {
  return folderOf(current) + "*." + upper(extension);
}

bool stemHasDot(const std::string& name, const std::string& extension) {
  const std::string u = upper(name);
  std::string stem = name.substr(0, std::min(u.find("." + upper(extension)), name.size()));
  return lastComponent(stem).find('.') != std::string::npos;
}

FileProbe createNewFile(const std::string& name, std::string& failure) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    return FileProbe::Created;
  }
  if (errno == EEXIST) return FileProbe::Exists;
  failure = std::strerror(errno);
  return FileProbe::Failed;
}

}  // namespace kovra
