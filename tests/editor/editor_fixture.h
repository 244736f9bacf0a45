// Shared set-up for the field editor tests: a fresh headless colour PC with the whole screen in
// white on blue, and a helper that runs one edit with scripted keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/snapshot.h"
#include "varnolib/varnolib.h"

namespace editor_test {

using platform::headless::Ext;
namespace hl = platform::headless;

// Field colours on the test screen: white on blue, and the cursor cell swapped (blue on grey).
inline constexpr uint8_t kFieldAttr = 0x1F;
inline constexpr uint8_t kCursorAttr = 0x71;

struct Geometry {
  int16_t row = 5;
  int16_t length = 10;
  int16_t column = 10;
  int16_t left = 2;
  int16_t right = 2;
};

struct Outcome {
  int status = 0;  // -1: the edit returned; hl::kScriptExhausted: it was still waiting for keys
  std::string text;
  std::string lastKey;
  std::string word;  // StatusWord afterwards
  Geometry geometry;
  int beeps = 0;
};

inline std::string Keys(const std::vector<std::string>& keys) {
  std::string all;
  for (const auto& k : keys) all += k;
  return all;
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Install();
    varnolib::InitSharedScreen();
    platform::SetColors(15, 1);
    platform::ClearScreen();
    varnolib::StatusWord.clear();
    varnolib::FieldLabel.clear();
    varnolib::FieldLabelOn = 0;
    varnolib::MaskPasswords = 0;
    varnolib::ExtendRequest.clear();
    varnolib::TransferMode.clear();
    for (auto& line : varnolib::ClipboardLines) line.clear();
    for (auto& marks : varnolib::SelectionMarks) {
      for (auto& v : marks) v = 0;
    }
  }

  // Runs EditField with the keys typed one by one. When the keys do not end the edit, the
  // script runs dry while the editor waits, and the screen shows the field as it is then
  // (cursor cell in swapped colours, insert markers and all).
  static Outcome Edit(Geometry g, const std::string& mode, const std::string& text,
                      const std::vector<std::string>& keys) {
    for (const auto& k : keys) hl::TypeKey(k);
    const int beepsBefore = hl::Beeps();
    varnolib::StatusWord = mode;
    Outcome o;
    o.text = text;
    o.geometry = g;
    o.status = hl::RunProgram([&] {
      varnolib::EditField(o.text, o.lastKey, o.geometry.row, o.geometry.length, o.geometry.column,
                          o.geometry.left, o.geometry.right);
    });
    o.word = varnolib::StatusWord;
    o.beeps = hl::Beeps() - beepsBefore;
    return o;
  }

  // Columns of a row whose cell has the cursor colours (the editor's cursor cell).
  static std::vector<int> CursorColumns(int row) {
    std::vector<int> cols;
    for (int c = 1; c <= 80; ++c) {
      if (hl::CellAt(row, c).attr == kCursorAttr) cols.push_back(c);
    }
    return cols;
  }

  static std::string Row(int row, int from, int to) { return hl::RowText(row, from, to); }
};

inline std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

}  // namespace editor_test
