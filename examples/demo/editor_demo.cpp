// Sample program section: a data-entry screen of four fields edited with the field editor.
//
// The screen walks from field to field with the key each edit hands back in LastKey: RETURN,
// Alt-S, Down and PgDn go to the next field, Up and PgUp to the previous one, F2 gives the notes
// field more room, ESC leaves the screen. After every edit the result text, StatusWord and the
// last key are shown at the foot of the screen.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "examples/demo/demo.h"
#include "platform/platform.h"
#include "varnolib/editor/edit_field.h"
#include "varnolib/editor/panels.h"
#include "varnolib/files/result_words.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace {

struct Field {
  const char* title;  // shown on the row above the field (or left of a one-row field)
  std::string mode;   // the mode word put into StatusWord before the edit
  int16_t row;
  int16_t length;
  int16_t column;
  std::string text;
};

constexpr int kResultRow = 21;

// A text as a person reads it: characters 254 and 0 of line-list text shown by their codes.
std::string Readable(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const auto code = static_cast<uint8_t>(ch);
    if (code == 254) {
      out += "<254>";
    } else if (code == 0) {
      out += "<0>";
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::string KeyName(const std::string& key) {
  if (key.empty()) return "(none)";
  if (key == "\r") return "RETURN";
  if (key == "\x1b") return "ESC";
  int16_t code = 0;
  varnolib::KeyCode(key, code);
  if (key.size() == 1) return "character " + std::to_string(code);
  static const struct {
    int code;
    const char* name;
  } kNames[] = {{31, "Alt-S"}, {45, "Alt-X"}, {60, "F2"},   {72, "Up"},
                {80, "Down"},  {73, "PgUp"},  {81, "PgDn"}, {18, "Ctrl-R"}};
  for (const auto& n : kNames) {
    if (n.code == code) return std::string(n.name) + " (scan code " + std::to_string(code) + ")";
  }
  return "scan code " + std::to_string(code);
}

void Line(int row, const std::string& text) {
  platform::SetColors(varnolib::ColorScheme[2], varnolib::DarkScheme[1]);
  platform::Locate(row, 1);
  varnolib::BlankRows(1);
  platform::Locate(row, 3);
  std::string shown = text;
  if (shown.size() > 77) shown.resize(77);
  platform::Print(shown);
}

bool MultiRow(const Field& f) {
  return f.column + f.length - 1 > 78;
}

// Shows a field as it stands between edits: its title and its text in the field's cells.
void ShowField(const Field& f) {
  platform::SetColors(varnolib::ColorScheme[2], varnolib::DarkScheme[1]);
  if (MultiRow(f)) {
    Line(f.row - 1, f.title);
    const int rows = (f.length + 75) / 76;
    for (int r = 0; r <= rows; ++r) {
      platform::Locate(f.row + r, 1);
      varnolib::BlankRows(1);
    }
    const std::string& t = f.text;
    if (!t.empty() && static_cast<uint8_t>(t[0]) == 254) {
      int16_t shownRow = 0;
      const int16_t last = static_cast<int16_t>(f.row + rows - 1);
      varnolib::PrintLineList(t, f.row, last, 3, 66, shownRow, "");
    } else {
      for (int r = 0; r < rows && static_cast<size_t>(r) * 76 < t.size(); ++r) {
        platform::Locate(f.row + r, f.column);
        platform::Print(t.substr(static_cast<size_t>(r) * 76, 76));
      }
    }
    return;
  }
  platform::Locate(f.row, 3);
  platform::Print(f.title);
  std::string shown = f.mode == "PASSWORD" ? std::string(f.text.size(), '*') : f.text;
  shown.resize(static_cast<size_t>(f.length), ' ');
  platform::Locate(f.row, f.column - 2);
  platform::Print("( " + shown + " )");
}

void ShowResult(const Field& f, const std::string& word, const std::string& lastKey) {
  const std::string text = f.mode == "PASSWORD" && varnolib::MaskPasswords == 1
                               ? std::to_string(f.text.size()) + " characters (hidden)"
                               : "\"" + Readable(f.text) + "\"";
  Line(kResultRow, std::string("Field:      ") + f.title);
  Line(kResultRow + 1, "Text:       " + text);
  Line(kResultRow + 2, "StatusWord: \"" + word + "\"   LastKey: " + KeyName(lastKey));
}

void EditorSection() {
  using varnolib::ColorScheme;
  using varnolib::DarkScheme;
  varnolib::ClearScreen();
  varnolib::PaintRows(1, 25, 0);
  platform::SetCursorVisible(false);
  platform::Locate(1, 3);
  varnolib::PrintHighlighted(4, "Field editor: a data-entry screen");
  Line(2, "RETURN, Alt-S, Down: next field. Up, PgUp: previous. ESC: back to the menu.");
  Line(3, "F5: editing keys, F4: clipboard keys, Ins: insert mode, Alt-X: no save.");

  std::vector<Field> fields = {
      {"Name:", "", 5, 30, 20, "Ada Lovelace"},
      {"Notes (DATA mode, legend below; F2 gives more space):", "DATA", 8, 100, 3,
       "The quick brown fox jumps over the lazy dog."},
      {"Password:", "PASSWORD", 12, 12, 20, ""},
      {"Memo (EDITOR mode, saved as line-list text):", "EDITOR", 15, 228, 3,
       std::string("\xfe") + "First line" + '\0' + "Second line" + '\0'},
  };
  varnolib::MaskPasswords = 1;
  for (const Field& f : fields) ShowField(f);
  Line(kResultRow, "Field:");
  Line(kResultRow + 1, "Text:");
  Line(kResultRow + 2, "StatusWord:");

  size_t current = 0;
  for (;;) {
    Field& f = fields[current];
    varnolib::StatusWord = f.mode;
    std::string lastKey;
    int16_t row = f.row;
    int16_t length = f.length;
    int16_t column = f.column;
    int16_t left = 2;
    int16_t right = 2;
    platform::SetColors(ColorScheme[2], DarkScheme[1]);
    varnolib::EditField(f.text, lastKey, row, length, column, left, right);
    const std::string word = varnolib::StatusWord;
    varnolib::StatusWord.clear();
    ShowField(f);
    ShowResult(f, word, lastKey);

    int16_t code = 0;
    varnolib::KeyCode(lastKey, code);
    if (lastKey.size() == 1 && code == 27) break;  // ESC, or Alt-X in a one-row field
    if (varnolib::ExtendRequest == "EXTEND") {
      varnolib::ExtendRequest.clear();
      f.length = static_cast<int16_t>(std::min(200, f.length + 76));
      ShowField(f);
      continue;  // the same field again, one row longer
    }
    const bool back = lastKey.size() == 2 && (code == 72 || code == 73);
    if (back) {
      current = (current + fields.size() - 1) % fields.size();
    } else {
      current = (current + 1) % fields.size();
    }
  }
  varnolib::MaskPasswords = 0;
}

const demo::DemoRegistration kEditorSection(50, "Field editor", EditorSection);

}  // namespace
