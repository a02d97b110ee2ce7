#pragma once
// What the loaders' fuzz targets share: hosts whose agent facades never go live, the current
// file version, and the input written to a scratch file of this process for the loader to open.

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "agent/llaccess.h"
#include "core/buildinfo.h"
#include "core/version.h"
#include "platform/testing/scratchfile.h"

namespace fuzzsetup {

// Once per process: no agent is ever contacted, and files read as the current version.
inline void offlineOnce() {
  static const bool once = [] {
    kovra::LLAccess::setFactory([](const std::string& name, bool, kovra::AgentOwner* owner) {
      return std::make_unique<kovra::LLAccess>(name, false, owner);
    });
    setLoadingSetVersion(kovra::kBuildLevel);
    return true;
  }();
  (void)once;
}

// Writes the bytes to this process's scratch file for the target `tag` and returns its name.
inline const std::string& writeScratch(const char* tag, const std::uint8_t* data,
                                       std::size_t size) {
  static const kovra::fuzzing::ScratchFile scratch(tag);
  return scratch.write(data, size);
}

}  // namespace fuzzsetup
