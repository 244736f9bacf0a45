// The library's version.
#pragma once

namespace varnolib {

inline constexpr const char* kVersion = "1.0.0";

// The version text, for programs that report it.
const char* LibraryVersion();

}  // namespace varnolib
