#pragma once
// The program's build level and version, as the management-set header and the About window record
// them. The level text is frozen: stored files carry it.

namespace kovra {
inline constexpr const char* kBuildLevel = "5.190";
inline constexpr const char* kVersionSuffix = "R3N190";
}  // namespace kovra
