// Small helpers shared by the files module sources (not part of the library's surface).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/screen/color_slots_internal.h"
#include "varnolib/screen/shared_screen.h"

namespace varnolib::files_detail {

// Message boxes: DarkScheme[2] on ColorScheme[9].
inline void MessageColors() {
  platform::SetColors(detail::Dark(2), detail::Light(9));
}
// Ordinary text: ColorScheme[2] on DarkScheme[1].
inline void OrdinaryColors() {
  platform::SetColors(detail::Light(2), detail::Dark(1));
}

// The current drive and directory in canonical form, "" when it cannot be read.
inline std::string CurrentDir() {
  std::string dir;
  if (platform::dos::CurrentDirectory(0, dir) != 0) return {};
  return dir;
}

inline void WriteAt(int row, int col, const std::string& text) {
  platform::Locate(row, col);
  platform::Print(text);
}

}  // namespace varnolib::files_detail
