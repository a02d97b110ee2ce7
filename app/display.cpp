#include "app/display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace kovra {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The value of one of Qt's own options (-name value, --name value or -name=value), or empty.
std::string qtOption(int argc, const char* const* argv, const std::string& name) {
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.rfind("--", 0) == 0) argument.erase(0, 1);
    if (argument == "-" + name && i + 1 < argc) return argv[i + 1];
    if (argument.rfind("-" + name + "=", 0) == 0) return argument.substr(name.size() + 2);
  }
  return std::string();
}

bool xServerAnswers(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

bool waylandSocketThere() {
  std::string name = environment("WAYLAND_DISPLAY");
  if (name.empty()) return false;
  std::filesystem::path socket(name);
  if (socket.is_relative()) {
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    socket = std::filesystem::path(runtime) / socket;
  }
  std::error_code error;
  return std::filesystem::is_socket(socket, error);
}

}  // namespace

bool displayReachable(int argc, const char* const* argv) {
  std::string platforms = qtOption(argc, argv, "platform");
  if (platforms.empty()) platforms = environment("QT_QPA_PLATFORM");
  if (platforms.empty()) {
    platforms = "xcb";
    if (environment("XDG_SESSION_TYPE") == "wayland" || !environment("WAYLAND_DISPLAY").empty())
      platforms = "wayland;xcb";
  }
  std::istringstream list(platforms);
  for (std::string platform; std::getline(list, platform, ';');) {
    // Options of a platform follow its name after a colon (xcb:...).
    platform = platform.substr(0, platform.find(':'));
    if (platform.empty()) continue;
    if (platform == "xcb") {
      std::string display = qtOption(argc, argv, "display");
      if (display.empty()) display = environment("DISPLAY");
      if (!display.empty() && xServerAnswers(display)) return true;
    } else if (platform.rfind("wayland", 0) == 0) {
      if (waylandSocketThere()) return true;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace kovra
