// Help panels, selection mode and clipboard of the field editor, and the short error panels of
// the text store files.
#include "varnolib/editor/panels.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"
#include "varnolib/textstore/text_store.h"

namespace varnolib {

namespace scan = platform::scan;

namespace {

// Draws pop-up panels over the text screen and lets the user mark, copy and paste text whose
// source is the screen cells themselves. EditorPanels dispatches on a code; its pop-ups snapshot
// the screen, open a window, wait, and put the cells back. SelectText runs a Selection, which
// writes row and column ranges into the shared marks array and calls ClipboardOps to copy the
// cells or remove the highlight. PasteText later joins the clipboard lines and flows them into
// blank cells from the cursor on. The marks and clipboard belong to the caller and link these
// calls, so a highlight can be removed only while both still describe the screen.
constexpr int kMaxLines = 4;  // selection lines 1..4

uint8_t CharAt(int row, int col) {
  return platform::ReadCell(row, col).ch;
}
bool IsBlank(int row, int col) {
  return CharAt(row, col) == ' ';
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The two arrays are dimensioned by InitSharedScreen; a program that skipped it still gets
// arrays of the right size instead of a crash.
void EnsureArrays(std::vector<std::string>& clipboard, std::vector<std::vector<int16_t>>& marks) {
  // Index 0 stays unused in both arrays, so selection lines are addressed as 1 to 4. In marks,
  // [1][n] is the row of line n, [2][n] its first column and [3][n] its last; a row of 0 means the
  // line is not in use. Resizing happens only when an array is too short, so existing contents
  // survive.
  if (clipboard.size() < kMaxLines + 2) clipboard.resize(kMaxLines + 2);
  if (marks.size() < 4) marks.resize(4);
  for (auto& line : marks) {
    if (line.size() < kMaxLines + 2) line.resize(kMaxLines + 2, 0);
  }
}

// Clears the values but keeps the sizes, because Selection and ClipboardOps index the arrays
// directly after EnsureArrays has run.
void EmptyArrays(std::vector<std::string>& clipboard, std::vector<std::vector<int16_t>>& marks) {
  for (auto& s : clipboard) s.clear();
  for (auto& line : marks) {
    for (auto& v : line) v = 0;
  }
}

// The colours of the cell at (row, col) with reverse video undone; the cursor is put back.
void TextColorsAt(int row, int col, int16_t& fg, int16_t& bg) {
  const int curRow = platform::CursorRow();
  const int curCol = platform::CursorCol();
  // ReadTextColors takes no position and works at the cursor, so the cursor has to visit the cell
  // first.
  platform::Locate(row, col);
  ReadTextColors(fg, bg);
  platform::Locate(curRow, curCol);
}

// A number with one leading blank (or minus sign) and one trailing blank.
std::string Number(long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  return (value < 0 ? "-" : " ") + digits + " ";
}

// ---- Pop-up panels -------------------------------------------------------------------------

struct Window {
  int16_t row;
  int16_t col;
  int16_t height;
  int16_t width;
};

// The whole screen as it was when the open panel's window was opened. A panel's lines may run
// past its window's right edge (panel 1's "Program tried to read passed" ends one column beyond
// the frame, panel 2 prints the database title at any length), and the window itself saves only
// its own cells; closing the panel therefore gives back every other cell it changed as well.
std::vector<platform::Cell> screenUnderPanel;

// Opens a window centred across the screen in the current colours.
Window OpenWindow(int16_t top, int16_t height, int16_t width) {
  // The snapshot must be taken before PopupWindow draws anything. There is one snapshot for all
  // panels, so a second panel may be opened only after the first has been closed.
  screenUnderPanel.clear();
  for (int r = 1; r <= platform::kRows; ++r) {
    for (int c = 1; c <= platform::kCols; ++c) screenUnderPanel.push_back(platform::ReadCell(r, c));
  }
  Window w{top, 0, height, width};
  const int16_t open = 1;
  // The window goes in with column 0 and gets its centred column from this call; Title and Line
  // read w.col afterwards, so they cannot be used earlier.
  PopupWindow(open, w.row, w.col, w.height, w.width);
  return w;
}

void CloseWindow() {
  const int16_t close = 2;
  int16_t zero[4] = {0, 0, 0, 0};
  // The window's own restore comes first; the loop below then compares the result with the
  // snapshot and rewrites just the cells that still differ.
  PopupWindow(close, zero[0], zero[1], zero[2], zero[3]);
  // The index runs in the same row-by-row order in which OpenWindow filled the snapshot. The size
  // checks make an empty snapshot restore nothing.
  size_t i = 0;
  for (int r = 1; r <= platform::kRows && i < screenUnderPanel.size(); ++r) {
    for (int c = 1; c <= platform::kCols && i < screenUnderPanel.size(); ++c, ++i) {
      const platform::Cell before = screenUnderPanel[i];
      const platform::Cell now = platform::ReadCell(r, c);
      if (now != before) platform::WriteCell(r, c, before.ch, before.attr);
    }
  }
  screenUnderPanel.clear();
}

// Centres text within the window's width on an absolute screen row, not a row counted from the
// window's top.
void Title(const Window& w, int row, const std::string& text) {
  platform::Locate(row, w.col);
  int16_t column = 0;
  int16_t left = w.col;
  const int16_t print = 1;
  CenterText(print, text, column, left, w.width);
}

// Starts three columns right of the window's left edge and does not clip, so long text can run
// past the frame. The cursor stays behind the text, which lets a caller print more on the same
// row.
void Line(const Window& w, int row, const std::string& text) {
  platform::Locate(row, w.col + 3);
  platform::Print(text);
}

void SetPanelColors() {
  platform::SetColors(DarkScheme[2], ColorScheme[7]);
}
void SetPanelTextColors() {
  platform::SetColors(DarkScheme[6], ColorScheme[7]);
}

void EditingKeysPanel(int32_t row, std::string& key) {
  SetPanelColors();
  // The panel is 12 rows high: a field in row 16 or below puts it in rows 2 to 13, any other row
  // in rows 12 to 23. The ten help lines fill the rows between the title and the footer.
  const Window w = OpenWindow(row >= 16 ? 2 : 12, 12, 42);
  Title(w, w.row, " EDITING KEYS ");
  Title(w, w.row + 11, " ESC KEY=Exit ");
  SetPanelTextColors();
  static const char* const kAltLines[] = {
      "S  SAVE and EXIT", "X  EXIT, NO SAVE", "C  CLEAR ALL TEXT",       "D  DELETE to end of line",
      "A  ADD LINE",      "R  REMOVE LINE",   "L  convert to LOWERCASE", "U  convert to UPPERCASE",
  };
  int r = w.row + 1;
  for (const char* text : kAltLines) Line(w, r++, std::string("ALT-") + text);
  Line(w, r++, "Ctrl-R  RESTORE original text");
  Line(w, r, "(F4)  Clipboard HELP");
  // The key goes back to EditorPanels, which opens the clipboard help if it was F4. The window is
  // closed before that happens, as the single snapshot requires.
  GetKey(key);
  CloseWindow();
}

void ClipboardKeysPanel(int32_t row) {
  SetPanelColors();
  // The panel is placed so that one row stays free between it and the given row. Row 14 gives rows
  // 3 to 12, above it; row 13 gives rows 15 to 24, below it.
  const Window w = OpenWindow(row >= 14 ? row - 11 : row + 2, 10, 42);
  const std::string hl = "highlight";
  const std::string clip = "CLIPBOARD";
  const std::string chr = "CHARACTER";
  const std::string lr = std::string("(") + '\x1a' + '\x1b' + ")";
  Title(w, w.row, " " + clip + " KEYS ");
  Title(w, w.row + 9, " ESC KEY=Exit ");
  SetPanelTextColors();
  const std::string lines[] = {
      "Ctrl-End   " + hl + " to END",
      "Ctrl-Home  " + hl + " to BEGINNING",
      "Ctrl " + lr + "  " + hl + " one WORD",
      lr + "       " + hl + " one " + chr,
      std::string("(") + '\x18' + '\x19' + ")       ADD LINE",
      "Shift " + lr + " de-" + hl + " one " + chr,
      "RETURN key SAVE to " + clip,
      "ALT-I      PASTE from " + clip,
  };
  int r = w.row + 1;
  for (const std::string& text : lines) Line(w, r++, text);
  platform::WaitKey();
  CloseWindow();
}

// Clears the screen and draws straight onto it without OpenWindow, so there is no snapshot and
// nothing to close.
void KeyReference(const std::string& title) {
  ClearScreen();
  platform::SetColors(DarkScheme[7], ColorScheme[6]);
  platform::Locate(1, 1);
  const int16_t one = 1;
  BlankRows(one);
  {
    int16_t column = 0;
    int16_t left = 1;
    const int16_t width = 80;
    CenterText(one, title, column, left, width);
  }
  SetStyleColor(one, one);
  int16_t top = 2;
  DrawDoubleBox(11, top, "");
  SetPanelColors();
  top = 15;
  DrawDoubleBox(8, top, "");
  platform::Locate(22, 1);
  // One joint character, 78 line characters and another joint make exactly 80 columns, dividing
  // the lower box across its full width.
  platform::Print(std::string(1, '\xc7') + std::string(78, '\xc4') + '\xb6');
  platform::Locate(15, 32);
  platform::Print("( EDITING KEYS )");
  platform::Locate(22, 28);
  platform::Print("( OTHER FUNCTIONAL KEYS )");
  SetPanelTextColors();
  static const char* const kRows[] = {
      "ALT-S    EXIT EDITOR, SAVE TEXT AS SHOWN ABOVE          ALT-A  ADD LINE",
      "ALT-X    EXIT EDITOR, DO NOT SAVE CHANGES               ALT-L  LOWERCASE",
      "ALT-D    DELETE TO END                                  ALT-U  UPPERCASE",
      "ALT-C    CLEAR ALL TEXT                                Ctrl-R  RESTORE",
      "ALT-R    REMOVE LINE                                     (F4)  CLIPBOARD",
  };
  int r = 16;
  for (const char* text : kRows) {
    platform::Locate(r++, 3);
    platform::Print(text);
  }
  platform::Locate(23, 3);
  platform::Print("RETURN, HOME, END, ARROW KEYS, TAB / SHIFT TAB, DEL, BACK-SPACE");
  // Leaves the ordinary style set for whatever the caller prints next, since EditorPanels does not
  // reset the colours after this screen.
  SetStyleColor(one, one);
}

void SetErrorColors() {
  platform::SetColors(ColorScheme[2], DarkScheme[9]);
}

void LineInLinePanel(const std::string& record, int32_t& width) {
  SetErrorColors();
  const Window w = OpenWindow(14, 4, 30);
  Title(w, w.row, "(ERROR IN LINE " + record + " )");
  Line(w, 15, "Program tried to read passed");
  Line(w, 16, "passed end of file.");
  WaitKeyOrTimeout(2.0f);
  CloseWindow();
  // Reports the panel's width to the caller through the in/out parameter; SaveErrorPanel does the
  // same with 38.
  width = 30;
}

void SizeMismatchPanel(int32_t strSize, int32_t datSize) {
  SetErrorColors();
  const Window w = OpenWindow(10, 10, 50);
  platform::SetColors(DarkScheme[2], ColorScheme[6]);
  Title(w, w.row, " FILE SIZE MATCH ERROR ");
  SetErrorColors();
  Line(w, 11, "File (" + DatabaseFile + ".STR) size = " + Number(strSize));
  Line(w, 12, "File (" + DatabaseFile + ".DAT) size = " + Number(datSize));
  Line(w, 14, "Database (");
  // Continues on the row begun by the Line call above, at the cursor position it left; the closing
  // words follow the title in the same way. These three prints must stay together and in this
  // order.
  PrintHighlighted(4, DatabaseTitle);
  platform::Print(") can not be read");
  Line(w, 15, "because of the size discrepancy noted above.");
  Line(w, 17, "Load DATABASE.EXE program and edit " + DatabaseTitle + ".");
  std::string key;
  GetKey(key);
  CloseWindow();
}

void SaveErrorPanel(int32_t& width) {
  SetErrorColors();
  const Window w = OpenWindow(12, 3, 38);
  Line(w, 13, "Record save error, SAVE ABORTED");
  WaitKeyOrTimeout(3.0f);
  CloseWindow();
  width = 38;
}

// ---- Selection ---------------------------------------------------------------------------------

class Selection {
 public:
  Selection(int startRow, int lastRow, int firstColumn, int lastColumn,
            std::vector<std::string>& clipboard, std::vector<std::vector<int16_t>>& marks)
      : startRow_(startRow),
        lastRow_(lastRow),
        firstColumn_(firstColumn),
        lastColumn_(lastColumn),
        clipboard_(clipboard),
        marks_(marks) {}

  void Run(const std::string& firstKey, int cursorRow, int cursorColumn) {
    // The colours are read at the cursor, which SelectText has already placed, and before any
    // highlight is drawn. Draw depends on them both to reverse a cell and to turn it back.
    ReadTextColors(normalFg_, normalBg_);
    // Entering selection mode discards the previous clipboard, whatever key ends the session.
    EmptyArrays(clipboard_, marks_);
    current_ = 1;
    Row() = static_cast<int16_t>(cursorRow);
    First() = static_cast<int16_t>(cursorColumn);
    Last() = static_cast<int16_t>(cursorColumn);
    // The key that started the mode is handled as the first selection command, before another key
    // is read.
    std::string key = firstKey;
    while (!Handle(key)) GetKey(key);
    platform::SetColors(normalFg_, normalBg_);
    platform::Locate(cursorRow, cursorColumn);
  }

 private:
  // These three accessors follow current_. Code that changes current_ must copy the values it
  // still needs beforehand, as AddLine does.
  int16_t& Row() { return marks_[1][current_]; }
  int16_t& First() { return marks_[2][current_]; }
  int16_t& Last() { return marks_[3][current_]; }

  void Draw(int row, int col, bool highlight) const {
    const uint8_t attr = highlight ? platform::MakeAttr(normalBg_, normalFg_)
                                   : platform::MakeAttr(normalFg_, normalBg_);
    // Rewrites the character already in the cell, so highlighting changes colours and never the
    // text being edited.
    platform::WriteCell(row, col, CharAt(row, col), attr);
  }
  void Highlight(int row, int from, int to) const {
    for (int c = from; c <= to; ++c) Draw(row, c, true);
  }

  void Escape() {
    int16_t copy = 1;
    ClipboardOps(copy, marks_, clipboard_);
    int16_t remove = 2;
    ClipboardOps(remove, marks_, clipboard_);
    EmptyArrays(clipboard_, marks_);
  }

  // Handles one key; true when the key ended the selection mode.
  bool Handle(const std::string& key) {
    // Taken by value before the switch, so it still names the old row after AddLine has moved
    // current_ on.
    const int row = Row();
    if (key.size() == 1) {
      switch (key[0]) {
        case 27:
          Escape();
          return true;
        case 13: {
          // Ends the mode with the clipboard filled and the marks kept. The highlight stays on
          // screen, and a later ClipboardOps call with code 2 or 3 can take it away using those
          // marks.
          int16_t copy = 1;
          ClipboardOps(copy, marks_, clipboard_);
          return true;
        }
        // A shifted arrow on the numeric keypad arrives as a digit. 6 gives up the leftmost cell
        // and 4 the rightmost: columns 10 to 14 become 11 to 14 with 6, or 10 to 13 with 4.
        case '6':
          if (First() == Last()) {
            platform::Beep();
          } else {
            Draw(row, First(), false);
            ++First();
          }
          return false;
        case '4':
          if (First() == Last()) {
            platform::Beep();
          } else {
            Draw(row, Last(), false);
            --Last();
          }
          return false;
        default:
          return false;
      }
    }
    if (key.size() < 2) return false;
    // Char may be signed, so without the cast a scan code above 127 would turn negative and match
    // no case.
    switch (static_cast<uint8_t>(key[1])) {
      case scan::kRight:
        if (Last() == lastColumn_) {
          platform::Beep();
        } else {
          ++Last();
          Draw(row, Last(), true);
        }
        return false;
      case scan::kLeft:
        if (First() == firstColumn_) {
          platform::Beep();
        } else {
          --First();
          Draw(row, First(), true);
        }
        return false;
      case scan::kCtrlRight:
        WordRight(row);
        return false;
      case scan::kCtrlLeft:
        WordLeft(row);
        return false;
      case scan::kCtrlEnd:
        ToEnd(row);
        return false;
      case scan::kCtrlHome:
        ToBeginning(row);
        return false;
      case scan::kDown:
        AddLine(row);
        return false;
      case scan::kUp:
        if (startRow_ == lastRow_) {
          platform::Beep();
          return false;
        }
        // Moving up from the first selected line leaves nothing to select, so it acts like ESC:
        // highlight removed, clipboard emptied, mode ended.
        if (current_ == 1) {
          Escape();
          return true;
        }
        for (int c = First(); c <= Last(); ++c) Draw(row, c, false);
        // A zero row marks the line as unused. ClipboardOps and PasteText stop at the first such
        // row, so a dropped line must be zeroed before current_ steps back.
        Row() = 0;
        First() = 0;
        Last() = 0;
        --current_;
        return false;
      default:
        return false;
    }
  }

  // Skips blanks after the selection, then runs to the end of the next word. With "ab  cd e"
  // starting in column 10 and Last() at 11, the scan stops at 14, extends to 15, and columns 12 to
  // 15 are added. From inside a word it takes the rest of that word. With only blanks ahead it
  // beeps and changes nothing.
  void WordRight(int row) {
    if (Last() == lastColumn_) {
      platform::Beep();
      return;
    }
    int j = Last() + 1;
    while (j <= lastColumn_ && IsBlank(row, j)) ++j;
    if (j > lastColumn_) {
      platform::Beep();
      return;
    }
    while (j + 1 <= lastColumn_ && !IsBlank(row, j + 1)) ++j;
    Highlight(row, Last() + 1, j);
    Last() = static_cast<int16_t>(j);
  }

  // The mirror of WordRight: blanks are skipped leftwards, then the word is followed to its first
  // character. In the same example, First() at 17 moves to 14 and columns 14 to 16 are
  // highlighted.
  void WordLeft(int row) {
    if (First() == firstColumn_) {
      platform::Beep();
      return;
    }
    int j = First() - 1;
    while (j >= firstColumn_ && IsBlank(row, j)) --j;
    if (j < firstColumn_) {
      platform::Beep();
      return;
    }
    while (j - 1 >= firstColumn_ && !IsBlank(row, j - 1)) --j;
    Highlight(row, j, First() - 1);
    First() = static_cast<int16_t>(j);
  }

  // Scans back from the right edge to the last character in the row, so trailing blanks stay
  // unselected. If text ends in column 45 and Last() is 20, the selection grows to 45; with
  // nothing but blanks beyond Last() it beeps.
  void ToEnd(int row) {
    int j = lastColumn_;
    while (j > Last() && IsBlank(row, j)) --j;
    if (j <= Last()) {
      platform::Beep();
      return;
    }
    Last() = static_cast<int16_t>(j);
    Highlight(row, First(), j);
  }

  void ToBeginning(int row) {
    if (Last() == lastColumn_) return;
    int j = firstColumn_;
    while (j < First() && IsBlank(row, j)) ++j;
    if (j >= First()) {
      platform::Beep();
      return;
    }
    Highlight(row, j, First());
    First() = static_cast<int16_t>(j);
  }

  void AddLine(int row) {
    // Refuses a fifth line, for which the arrays have no usable slot, and a row below the field's
    // last one.
    if (current_ == kMaxLines || row + 1 > lastRow_) {
      platform::Beep();
      return;
    }
    // The new line inherits the column range of the one above. If its last cell falls inside a
    // word, the range is stretched towards the word's end: with columns 10 to 15 above and a word
    // in columns 13 to 18 below, the new line covers 10 to 18.
    const int16_t first = First();
    int16_t last = Last();
    const int newRow = row + 1;
    if (!IsBlank(newRow, last)) {
      while (last + 1 < lastColumn_ && !IsBlank(newRow, last + 1)) ++last;
    }
    ++current_;
    Row() = static_cast<int16_t>(newRow);
    First() = first;
    Last() = last;
    Highlight(newRow, first, last);
  }

  int startRow_;
  int lastRow_;
  int firstColumn_;
  int lastColumn_;
  std::vector<std::string>& clipboard_;
  std::vector<std::vector<int16_t>>& marks_;
  int current_ = 1;
  int16_t normalFg_ = 0;
  int16_t normalBg_ = 0;
};

}  // namespace

void EditorPanels(const int16_t& code, const std::string& text, const int32_t& row,
                  int32_t& width) {
  // A return inside this lambda leaves only the lambda. Code 3 and unknown codes use that to skip
  // the cursor and colour restore at the end.
  detail::Guarded([&] {
    const int curRow = platform::CursorRow();
    const int curCol = platform::CursorCol();
    switch (code) {
      case 1:
        LineInLinePanel(text, width);
        break;
      case 2:
        // For this code the two parameters change meaning: row carries the size of the .STR file
        // and width the size of the .DAT file. Width is read here, not set.
        SizeMismatchPanel(row, width);
        break;
      case 3:
        KeyReference(text);
        return;  // the reference stays on screen with the ordinary colours set
      case 4:
        ClipboardKeysPanel(row);
        break;
      case 5: {
        std::string key;
        EditingKeysPanel(row, key);
        // The length test comes first because key[1] is a scan code only in a two-character key.
        if (key.size() == 2 && static_cast<uint8_t>(key[1]) == scan::kF4) ClipboardKeysPanel(row);
        break;
      }
      case 6:
        SaveErrorPanel(width);
        break;
      default:
        return;
    }
    // Back to where the caller was, in the colours of the cell there.
    platform::Locate(curRow, curCol);
    int16_t fg = 0;
    int16_t bg = 0;
    ReadCellColors(fg, bg);
    platform::SetColors(fg, bg);
  });
}

void SelectText(std::string& key, int16_t& cursorRow, int16_t& cursorColumn, int16_t& StartRow,
                int16_t& LastRow, int16_t& FirstColumn, int16_t& LastColumn,
                std::vector<std::string>& ClipboardLines,
                std::vector<std::vector<int16_t>>& SelectionMarks) {
  detail::Guarded([&] {
    EnsureArrays(ClipboardLines, SelectionMarks);
    // Selection reads the normal colours at the cursor, so it has to stand on the field's cell
    // before Run starts.
    platform::Locate(cursorRow, cursorColumn);
    Selection selection(StartRow, LastRow, FirstColumn, LastColumn, ClipboardLines, SelectionMarks);
    selection.Run(key, cursorRow, cursorColumn);
  });
}

void ClipboardOps(int16_t& code, std::vector<std::vector<int16_t>>& SelectionMarks,
                  std::vector<std::string>& ClipboardLines) {
  detail::Guarded([&] {
    EnsureArrays(ClipboardLines, SelectionMarks);
    auto& marks = SelectionMarks;
    if (code == 1) {
      for (auto& s : ClipboardLines) s.clear();
      // Lines are copied cell by cell exactly as marked, trailing blanks included; PasteText does
      // the trimming. The marks are not changed, so they can still be used to remove the
      // highlight.
      for (int n = 1; n <= kMaxLines && marks[1][n] != 0; ++n) {
        std::string s;
        for (int c = marks[2][n]; c <= marks[3][n]; ++c)
          s.push_back(static_cast<char>(CharAt(marks[1][n], c)));
        ClipboardLines[n] = s;
      }
      return;
    }
    if (code != 2 && code != 3) return;
    // A copy, because it is shortened below and the clipboard line must stay whole.
    std::string head = ClipboardLines[1];
    const int row = marks[1][1];
    const int first = marks[2][1];
    const int last = marks[3][1];
    if (head.empty() || row == 0 || first == 0 || last == 0) return;
    // Ten characters of the first line are enough for the comparison: a 14-character line is
    // checked by its first 10, a 4-character line in full.
    if (head.size() > 10) head.resize(10);
    std::string onScreen;
    for (int c = first; c < first + static_cast<int>(head.size()) && c <= 80; ++c) {
      onScreen.push_back(static_cast<char>(CharAt(row, c)));
    }
    if (onScreen != head) return;  // the text under the selection has changed: leave it
    int16_t fg = 0;
    int16_t bg = 0;
    // The first selected cell supplies the ordinary colours for every line. They must be read
    // before the loop recolours that cell.
    TextColorsAt(row, first, fg, bg);
    const uint8_t attr = platform::MakeAttr(fg, bg);
    for (int n = 1; n <= kMaxLines && marks[1][n] != 0; ++n) {
      for (int c = marks[2][n]; c <= marks[3][n]; ++c) {
        platform::WriteCell(marks[1][n], c, CharAt(marks[1][n], c), attr);
      }
    }
  });
}

void PasteText(std::string& key, int16_t& cursorRow, int16_t& cursorColumn, int16_t& StartRow,
               int16_t& LastRow, int16_t& FirstColumn, int16_t& LastColumn,
               std::vector<std::string>& ClipboardLines,
               std::vector<std::vector<int16_t>>& SelectionMarks) {
  detail::Guarded([&] {
    (void)key;
    (void)StartRow;
    EnsureArrays(ClipboardLines, SelectionMarks);
    const int r0 = cursorRow;
    const int k0 = cursorColumn;
    platform::Locate(r0, k0);
    int16_t fg = 0;
    int16_t bg = 0;
    ReadTextColors(fg, bg);
    platform::SetColors(fg, bg);
    const uint8_t attr = platform::MakeAttr(fg, bg);

    // In the last column there is no second cell to test or fill. Apart from this case, pasting
    // needs two blank cells at the cursor, so it never overwrites text; otherwise it returns
    // without a sound.
    if (k0 == LastColumn) {
      platform::Beep();
      return;
    }
    if (!IsBlank(r0, k0) || !IsBlank(r0, k0 + 1)) return;

    // A working copy that is used up while the text flows, so the clipboard itself can be pasted
    // again. Lines are joined by one blank: "one  " and "two" become "one two".
    std::string rest;
    for (int n = 1; n <= kMaxLines && SelectionMarks[1][n] != 0; ++n) {
      if (n > 1) rest.push_back(' ');
      rest += TrimRight(ClipboardLines[n]);
    }
    if (rest.empty()) {
      platform::Beep();
      return;
    }

    int row = r0;
    int col = k0;
    for (;;) {
      // The run of blank cells from (row, col).
      int count = 0;
      int c = col;
      while (c <= LastColumn && IsBlank(row, c)) {
        ++count;
        ++c;
      }
      const bool lastRun = c <= LastColumn;  // a character ends the run: keep one blank before it
      // With 8 blank cells before a character, 7 may be filled; with 8 blank cells up to the last
      // column, all 8 may be.
      const size_t room = static_cast<size_t>(lastRun ? count - 1 : count);

      std::string piece;
      if (rest.size() <= room) {
        piece = rest;
        rest.clear();
      } else {
        // Since rest is longer than room, rest[room] exists, and a blank there means the text
        // before it fits exactly. For "hello world again" and room 10 the scan goes from index 10
        // back to 5: "hello" is written and "world again" is kept for the next row.
        size_t i = room;  // position room + 1, scanning backwards for a blank
        while (i > 0 && rest[i] != ' ') --i;
        if (rest[i] == ' ') {
          piece = rest.substr(0, i);
          rest.erase(0, i + 1);
          while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        } else {
          rest.clear();  // one word longer than the room: dropped
        }
      }
      for (size_t i = 0; i < piece.size(); ++i) {
        platform::WriteCell(row, col + static_cast<int>(i), static_cast<uint8_t>(piece[i]), attr);
      }

      // Flowing on is possible only if the blanks reached the last column and another row of the
      // field follows. Text still in rest at this point is not pasted, though it remains in the
      // clipboard.
      if (rest.empty() || lastRun || row == LastRow) break;
      ++row;
      col = FirstColumn;
      // The next row must begin with two blank cells, the same condition as at the cursor, so rows
      // that already hold text at their start stay untouched.
      if (!IsBlank(row, col) || !IsBlank(row, col + 1)) break;
    }
    platform::Locate(r0, k0);
  });
}

}  // namespace varnolib
