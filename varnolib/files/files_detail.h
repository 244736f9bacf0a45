// Small helpers shared by the files module sources (not part of the library's surface).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/screen/shared_screen.h"

namespace varnolib::files_detail {

inline int16_t Slot(const std::vector<int16_t>& scheme, size_t i) {
  return i < scheme.size() ? scheme[i] : 0;
}
// Message boxes: DarkScheme[2] on ColorScheme[9].
inline void MessageColors() {
  platform::SetColors(Slot(DarkScheme, 2), Slot(ColorScheme, 9));
}
// Ordinary text: ColorScheme[2] on DarkScheme[1].
inline void OrdinaryColors() {
  platform::SetColors(Slot(ColorScheme, 2), Slot(DarkScheme, 1));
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
