// Shared set-up of the screen tests: a fresh headless PC, the shared screen state initialised
// for a chosen video mode, and the saved window and WAIT marker forgotten.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/snapshot.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace screen_test {

namespace hl = platform::headless;

// A string of the given character codes.
inline std::string Codes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}
// n copies of one code.
inline std::string Rep(int n, int code) {
  return std::string(static_cast<size_t>(n), static_cast<char>(code));
}

using Snapshot = std::array<platform::Cell, platform::kRows * platform::kCols>;
inline Snapshot TakeSnapshot() {
  return platform::Screen().cells;
}
// The characters of one row of a snapshot.
inline std::string SnapshotRow(const Snapshot& s, int row) {
  std::string out;
  for (int c = 1; c <= platform::kCols; ++c)
    out.push_back(static_cast<char>(s[(row - 1) * platform::kCols + c - 1].ch));
  return out;
}

// Fills the screen with a pattern of characters and attributes that differ from cell to cell.
inline void FillPattern() {
  for (int r = 1; r <= platform::kRows; ++r) {
    for (int c = 1; c <= platform::kCols; ++c) {
      platform::WriteCell(r, c, static_cast<uint8_t>('A' + (r * 7 + c) % 26),
                          static_cast<uint8_t>((r * 31 + c * 17) % 256));
    }
  }
}

inline void ResetScreenGlobals() {
  varnolib::WindowRow = varnolib::WindowCol = varnolib::WindowHeight = varnolib::WindowWidth = 0;
  varnolib::WindowChars.clear();
  varnolib::WindowAttrs.clear();
  varnolib::WaitRow = varnolib::WaitCol = 0;
  varnolib::WaitSaved.clear();
}

// Installs the headless PC with the video mode and runs InitSharedScreen.
inline void StartMachine(uint8_t videoMode) {
  hl::Install();
  hl::SetVideoMode(videoMode);
  ResetScreenGlobals();
  ASSERT_EQ(hl::RunProgram([] { varnolib::InitSharedScreen(); }), -1);
}

class ColourScreen : public ::testing::Test {
 protected:
  void SetUp() override { StartMachine(3); }
};

class MonoScreen : public ::testing::Test {
 protected:
  void SetUp() override { StartMachine(7); }
};

}  // namespace screen_test
