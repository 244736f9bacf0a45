// The field editor. The text of the field lives in the screen cells while it is edited: every
// operation below reads the characters it needs from the cells and writes new ones into them,
// and a save rebuilds the text from the cells. The layout (which cells belong to the field) is
// computed once at the start and again after the restore key, Alt-A and Alt-R.
#include "varnolib/editor/edit_field.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "varnolib/editor/panels.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/prompts.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace varnolib {

namespace scan = platform::scan;

std::string FieldLabel;
int16_t FieldLabelOn = 0;
int16_t MaskPasswords = 0;
std::string ExtendRequest;
std::string TransferMode;
int16_t FieldTouched = 0;

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kListMark = 254;    // first character of line-list text
constexpr uint8_t kInsertLeft = 26;   // right arrow before the field's first cell
constexpr uint8_t kInsertRight = 27;  // left arrow after the field's last cell
constexpr int kMaxDataLength = 200;
constexpr int kLineListWidth = 66;

// Key codes of ordinary keys (the extended keys are named by their scan codes).
enum : int {
  kCtrlA = 1,
  kBackspace = 8,
  kTab = 9,
  kReturn = 13,
  kCtrlR = 18,
  kCtrlY = 25,
  kEsc = 27,
};

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Trim(const std::string& s) {
  size_t a = 0;
  while (a < s.size() && s[a] == ' ') ++a;
  return TrimRight(s.substr(a));
}

uint8_t CharAt(int row, int col) {
  return platform::ReadCell(row, col).ch;
}

// Characters of the cells from..to of a row ("" when to is left of from).
std::string Cells(int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(CharAt(row, c)));
  return s;
}

// One open field: its arguments, the state of the call and the layout values.
class Editor {
 public:
  Editor(std::string& text, std::string& lastKey, int16_t& startRow, int16_t& fieldLength,
         int16_t& startColumn, int16_t& leftMargin, int16_t& rightMargin)
      : text_(text),
        lastKey_(lastKey),
        startRow_(startRow),
        fieldLength_(fieldLength),
        startColumn_(startColumn),
        leftMargin_(leftMargin),
        rightMargin_(rightMargin) {}

  void Run() {
    // Entry: the cursor position stands in for zero coordinates; the mode word is taken over.
    if (startColumn_ == 0) startColumn_ = static_cast<int16_t>(platform::CursorCol());
    if (startRow_ == 0) startRow_ = static_cast<int16_t>(platform::CursorRow());
    initial_ = text_;
    mode_ = StatusWord;
    StatusWord.clear();
    dataMode_ = mode_.compare(0, 4, "DATA") == 0;
    FieldTouched = 0;
    platform::SetCursorVisible(false);
    Layout();
    KeyLoop();
  }

 private:
  // ---- Layout, frame and display -----------------------------------------------------------

  void Layout() {
    if (startColumn_ == 0) startColumn_ = static_cast<int16_t>(platform::CursorCol());
    if (startColumn_ <= leftMargin_) startColumn_ = static_cast<int16_t>(leftMargin_ + 1);
    if (startRow_ == 0) startRow_ = static_cast<int16_t>(platform::CursorRow());
    if (dataMode_) {
      const int len = static_cast<int>(TrimRight(text_).size());
      if (len > fieldLength_) fieldLength_ = static_cast<int16_t>(std::min(len, kMaxDataLength));
    }

    // Field colours from the cell at the field's start.
    platform::Locate(startRow_, startColumn_);
    int16_t fg = 0;
    int16_t bg = 0;
    ReadCellColors(fg, bg);
    if (fg == ColorScheme[4] || fg == ColorScheme[7]) fg = ColorScheme[2];
    if (mode_ == "DATA" || ColorDisplay == 1) {
      if ((bg == DarkScheme[7] || bg == DarkScheme[2]) &&
          (fg == ColorScheme[7] || fg == ColorScheme[2])) {
        bg = 0;
      }
    }
    if (mode_ == "PASSWORD" && MaskPasswords == 1) {
      fg = bg;
      platform::SetCursorVisible(true);
    }
    fg_ = fg;
    bg_ = bg;
    platform::SetColors(fg_, bg_);

    if (dataMode_ && fieldLength_ > kMaxDataLength) fieldLength_ = kMaxDataLength;
    if (leftMargin_ < 2) leftMargin_ = 2;
    if (rightMargin_ < 2) rightMargin_ = 2;
    if (startColumn_ < leftMargin_) startColumn_ = static_cast<int16_t>(leftMargin_ + 1);
    if (startColumn_ < 3) startColumn_ = 3;
    baseColumn_ = startColumn_;

    multi_ = startColumn_ + fieldLength_ - 1 > 80 - rightMargin_;
    if (!multi_) {
      rowCount_ = 1;
      rowWidth_ = fieldLength_;
      firstColumn_ = startColumn_;
      endColumn_ = startColumn_ + fieldLength_ - 1;
      lastColumn_ = endColumn_;
      lastRow_ = startRow_;
    } else {
      rowWidth_ = std::max(1, 80 - leftMargin_ - rightMargin_);
      rowCount_ = (fieldLength_ + rowWidth_ - 1) / rowWidth_;
      firstColumn_ = leftMargin_ + 1;
      lastColumn_ = 80 - rightMargin_;
      lastRow_ = startRow_ + rowCount_ - 1;
      endColumn_ = fieldLength_ + startColumn_ - (rowCount_ - 1) * rowWidth_ - 1;
    }

    DrawFrame();
    DisplayText();
    if (!imageTaken_) TakeInitialImage();
    StartCursor();
    insertOn_ = false;
  }

  // The brackets and blank cells of the field, the DATA-mode legend and the label. Blanks every
  // cell of the field.
  void DrawFrame() {
    startColumn_ = baseColumn_;  // the label's advance never accumulates
    platform::Locate(startRow_, startColumn_);
    if (!multi_) {
      platform::SetColors(fg_, bg_);
      platform::Locate(startRow_, startColumn_ - 2);
      platform::Print("( " + std::string(std::max(0, static_cast<int>(fieldLength_)), ' ') + " )");
    } else {
      platform::SetColors(fg_, dataMode_ ? 0 : bg_);
      // Every row is blanked from two columns left of FirstColumn to two right of LastColumn,
      // the first row included: blanks counted from an indented first row's StartColumn would
      // stop short of LastColumn and leave stale characters in cells of the field.
      const std::string blanks(rowWidth_ + 4, ' ');
      platform::Locate(startRow_, leftMargin_ - 1);
      platform::Print(blanks);
      platform::Locate(startRow_, leftMargin_ - 1);
      PrintHighlighted(4, "( ");
      for (int r = startRow_ + 1; r <= lastRow_ && r <= platform::kRows; ++r) {
        platform::Locate(r, leftMargin_ - 1);
        platform::Print(blanks);
      }
      if (lastRow_ <= platform::kRows) {
        platform::Locate(lastRow_, endColumn_ + 1);
        PrintHighlighted(4, " )");
      }
    }

    if (dataMode_ && lastRow_ + 1 <= platform::kRows) DrawLegend();

    if (dataMode_ || mode_ == "SEARCH") {
      if (FieldLabelOn <= 0) FieldLabel.clear();
      if (!FieldLabel.empty()) {
        platform::Locate(startRow_, startColumn_);
        PrintHighlighted(4, FieldLabel);
        startColumn_ = static_cast<int16_t>(startColumn_ + FieldLabel.size());
      }
    }
    platform::SetColors(fg_, bg_);
  }

  void DrawLegend() {
    platform::Locate(startRow_, 1);
    int16_t cellFg = 0;
    int16_t cellBg = 0;
    ReadCellColors(cellFg, cellBg);
    const int16_t legendBg = cellBg;
    const int16_t legendFg =
        (cellBg == ColorScheme[7] || cellBg == ColorScheme[2]) ? 0 : ColorScheme[7];
    platform::SetColors(legendFg, legendBg);
    const bool url = mode_ == "DATAURL";
    platform::Locate(lastRow_ + 1, url ? leftMargin_ : 1);
    const int16_t one = 1;
    if (url) {
      BlankBoxRows(one);
    } else {
      BlankRows(one);
    }
    std::string legend = "^ALT-S^=Save and Exit,^ESC^=Abort,^F5^=HELP,";
    if (rowCount_ < 4 && !url) legend += "^F2^=MORE SPACE,";
    if (ColorDisplay == 0) {
      PrintPromptLine(legend);
    } else {
      int16_t keyFg = ColorScheme[2];  // a copy: the slot itself stays as it is
      int16_t keyBg = legendBg;
      int16_t textFg = legendFg;
      int16_t textBg = legendBg;
      int16_t gap = 3;
      PrintKeyPrompt(keyFg, keyBg, textFg, textBg, gap, legend, ",", "H");
    }
    platform::SetColors(legendFg, legendBg);
  }

  void DisplayText() {
    if (text_.empty()) return;
    if (static_cast<uint8_t>(text_[0]) == kListMark) {
      int16_t shownRow = 0;
      const int16_t lastRow = static_cast<int16_t>(lastRow_);
      const int16_t column = static_cast<int16_t>(firstColumn_);
      const int16_t width = kLineListWidth;
      PrintLineList(text_, startRow_, lastRow, column, width, shownRow, "");
      return;
    }
    size_t pos = 0;
    for (int r = startRow_; r <= lastRow_; ++r) {
      const int from = RowFirst(r);
      const int width = RowEnd(r) - from + 1;
      if (width <= 0) continue;
      PutText(r, from, text_.substr(pos, width));
      pos += width;
      if (pos >= text_.size()) break;
    }
  }

  // What the read-back compares the cells with, position by position, to tell "CHANGED". For a
  // plain text that is the text itself. A line-list text is not laid out cell by cell (its
  // character 254, which no cell ever holds, stands at position 1 and each line begins a new
  // row), so comparing with it would call every touched save of an unchanged line-list text
  // "CHANGED": for a line-list initial text the comparison uses what that text put into the
  // field's cells when it was first displayed, in text order, without the trailing blanks.
  // Taken once, right after the first display and before the cursor cell.
  void TakeInitialImage() {
    imageTaken_ = true;
    if (initial_.empty() || static_cast<uint8_t>(initial_[0]) != kListMark) {
      reference_ = initial_;
      return;
    }
    std::string image;
    for (int r = startRow_; r <= lastRow_; ++r) image += Cells(r, RowFirst(r), RowEnd(r));
    reference_ = TrimRight(image);
  }

  void StartCursor() {
    row_ = startRow_;
    col_ = startColumn_;
    uint8_t under = kBlank;
    if (!text_.empty()) {
      under = static_cast<uint8_t>(text_[0]);
      if (under == kListMark && text_.size() >= 2) under = static_cast<uint8_t>(text_[1]);
    }
    // A line-list text whose first line is empty has its character 0 here; the cell shows a
    // blank instead, as PrintLineList left it (a character 0 in a cell would come back as a line
    // end at the next save).
    if (under == 0) under = kBlank;
    const std::string trimmed = TrimRight(text_);
    if (trimmed.size() == 1 && trimmed[0] != ' ' && fieldLength_ > 1) {
      ++col_;
      under = kBlank;
    }
    platform::WriteCell(row_, col_, under, SwappedAttr());
    platform::SetColors(fg_, bg_);
    platform::Locate(row_, col_);
  }

  // ---- Cells and the cursor ---------------------------------------------------------------

  uint8_t FieldAttr() const { return platform::MakeAttr(fg_, bg_); }
  uint8_t SwappedAttr() const { return platform::MakeAttr(bg_, fg_); }

  int RowFirst(int r) const { return r == startRow_ ? startColumn_ : firstColumn_; }
  int RowEnd(int r) const { return r == lastRow_ ? endColumn_ : lastColumn_; }
  bool AtFieldStart() const { return row_ == startRow_ && col_ == startColumn_; }
  bool AtLastCell() const { return row_ == lastRow_ && col_ == endColumn_; }

  void Put(int r, int c, uint8_t ch) const { platform::WriteCell(r, c, ch, FieldAttr()); }
  void PutText(int r, int c, const std::string& s) const {
    for (size_t i = 0; i < s.size(); ++i) Put(r, c + static_cast<int>(i), s[i]);
  }
  void BlankCells(int r, int from, int to) const {
    for (int c = from; c <= to; ++c) Put(r, c, kBlank);
  }

  // The cells from the cursor's column to the row's end; empty on the row's end itself.
  std::string Rest() const {
    const int end = RowEnd(row_);
    if (col_ >= end) return "";
    return Cells(row_, col_, end);
  }

  void DrawCursor() const {
    platform::WriteCell(row_, col_, CharAt(row_, col_), SwappedAttr());
    platform::Locate(row_, col_);
  }
  void PlainCursorCell() const { Put(row_, col_, CharAt(row_, col_)); }
  void MoveTo(int r, int c) {
    PlainCursorCell();
    row_ = r;
    col_ = c;
    DrawCursor();
  }

  void Beep() const { platform::Beep(); }
  void Touch() {
    touched_ = true;
    FieldTouched = 1;
  }

  // ---- Read-back and exits ------------------------------------------------------------------

  // Rebuilds the text from the cells. A line operation (Alt-A, Alt-R) takes the plain
  // characters, one per cell, even in "EDITOR" mode.
  std::string ReadBack(bool lineOperation) const {
    const bool lineList = mode_ == "EDITOR" && !lineOperation;
    std::string result;
    if (lineList) result.push_back(static_cast<char>(kListMark));
    size_t pos = 0;
    bool allBlank = true;
    for (int r = startRow_; r <= lastRow_; ++r) {
      for (int c = RowFirst(r); c <= RowEnd(r); ++c) {
        ++pos;
        const char ch = static_cast<char>(CharAt(r, c));
        result.push_back(ch);
        if (ch != ' ') allBlank = false;
        if (pos <= reference_.size() && reference_[pos - 1] != ch) StatusWord = "CHANGED";
      }
      if (lineList) {
        result = TrimRight(result);
        result.push_back('\0');
      }
    }
    if (allBlank) result.clear();
    if (lineList && !result.empty()) {
      while (!result.empty() && result.back() == '\0') result.pop_back();
      result.push_back('\0');
    }
    return result;
  }

  void SaveExit() {
    if (touched_) {
      const std::string rebuilt = ReadBack(false);
      if (TrimRight(initial_) != TrimRight(rebuilt)) StatusWord = "CHANGED";
      text_ = Trim(rebuilt);
    }
    PlainExit();
  }

  void PlainExit() {
    PlainCursorCell();
    int16_t code = 0;
    KeyCode(lastKey_, code);
    if (dataMode_ && code != kCtrlR) {
      platform::SetColors(ColorScheme[2], 0);
      platform::Locate(startRow_, 1);
      const int16_t rows = static_cast<int16_t>(rowCount_ + 1);
      BlankRows(rows);
    }
    leftMargin_ = 2;
    rightMargin_ = 2;
    platform::SetCursorVisible(false);
  }

  // Lays the field out again for a new text in Text (restore, Alt-A, Alt-R).
  void Relayout() {
    Put(row_, col_, kBlank);
    startColumn_ = baseColumn_;
    Layout();
  }

  // ---- The key loop ------------------------------------------------------------------------

  void KeyLoop() {
    for (;;) {
      std::string key = platform::WaitKey();
      if (key.empty()) continue;
      if (key.size() == 1 && key[0] == kCtrlR) key = std::string("0") + static_cast<char>(kCtrlR);
      lastKey_ = key;
      const bool extended = key.size() >= 2 || key[0] == kTab;
      const int code = static_cast<uint8_t>(key.size() >= 2 ? key[1] : key[0]);
      const bool done = extended ? ExtendedKey(code) : OrdinaryKey(code);
      if (done) return;
    }
  }

  // One-character keys; true when the key ended the edit.
  bool OrdinaryKey(int code) {
    switch (code) {
      case kCtrlA:
      case kEsc:
        PlainExit();
        return true;
      case kReturn:
        if (!multi_) {
          SaveExit();
          return true;
        }
        if (row_ == lastRow_) {
          Beep();
        } else {
          MoveTo(row_ + 1, firstColumn_);
        }
        return false;
      case kCtrlY:
        Paste();
        return false;
      default:
        break;
    }
    Touch();
    if (code == kBackspace) {
      Backspace();
    } else if (code >= 32 && code <= 126) {
      Type(static_cast<uint8_t>(code));
    }
    return false;
  }

  // Extended keys (and Tab), in the order in which they are tested; true when the key ended
  // the edit.
  bool ExtendedKey(int code) {
    const bool search = mode_ == "SEARCH";
    if (code == scan::kAltS) return SaveAndLeave();
    if (code == scan::kAltT && search) {
      SearchTermMarker();
      return false;
    }
    if ((code == scan::kPgUp || code == scan::kPgDn) &&
        (mode_ == "DATADISK" || mode_ == "MASSMOVE")) {
      return SaveAndLeave();
    }
    if ((code == scan::kDown || code == scan::kUp) && mode_ == "FILENAME") return SaveAndLeave();
    if ((code == scan::kPgDn || code == scan::kPgUp || code == scan::kAltE) && dataMode_) {
      return SaveAndLeave();
    }
    if (code == scan::kUp && dataMode_ && row_ == startRow_) return SaveAndLeave();
    if (code == scan::kDown && dataMode_ && row_ == lastRow_) return SaveAndLeave();
    switch (code) {
      case scan::kF5:
      case scan::kF4: {
        const int16_t panel = code == scan::kF5 ? 5 : 4;
        const int32_t row = row_;
        int32_t width = 0;
        EditorPanels(panel, "", row, width);
        platform::SetColors(fg_, bg_);
        DrawCursor();
        return false;
      }
      case scan::kIns:
        ToggleInsert();
        return false;
      case scan::kLeft:
        if (AtFieldStart()) {
          Beep();
        } else if (col_ == firstColumn_) {
          MoveTo(row_ - 1, lastColumn_);
        } else {
          MoveTo(row_, col_ - 1);
        }
        return false;
      case scan::kRight:
        MoveRight();
        return false;
      case scan::kHome:
        if (col_ != firstColumn_) MoveTo(row_, RowFirst(row_));
        return false;
      case scan::kEnd:
        EndOfRow();
        return false;
      case scan::kAltX:
        if (!multi_) {
          lastKey_ = std::string(1, static_cast<char>(kEsc));
        } else {
          StatusWord = "ABORT";
        }
        PlainExit();
        return true;
      case scan::kDown:
        if (search) return SaveAndLeave();
        if (row_ == lastRow_ || (row_ + 1 == lastRow_ && col_ > endColumn_)) {
          Beep();
        } else {
          MoveTo(row_ + 1, col_);
        }
        return false;
      case scan::kUp:
        if (search) return SaveAndLeave();
        if (row_ == startRow_) {
          Beep();
        } else if (row_ - 1 == startRow_ && col_ < startColumn_) {
          MoveTo(startRow_, startColumn_);
        } else {
          MoveTo(row_ - 1, col_);
        }
        return false;
      case scan::kF2:
        ExtendRequest = "EXTEND";
        return SaveAndLeave();
      case kTab:
        if (row_ == lastRow_ && col_ >= endColumn_) {
          Beep();
        } else {
          int target = std::min(col_ + 10, lastColumn_);
          if (row_ == lastRow_) target = std::min(target, endColumn_);
          MoveTo(row_, target);
        }
        return false;
      case scan::kAltP:
      case scan::kAltI:
        Paste();
        return false;
      case scan::kCtrlEnd:
      case scan::kCtrlRight:
      case scan::kCtrlLeft:
      case scan::kCtrlHome:
        Select();
        return false;
      default:
        break;
    }

    Touch();
    switch (code) {
      case scan::kDel:
        Delete();
        return false;
      case scan::kAltD:
        DeleteToEnd();
        return false;
      case scan::kAltA:
        AddRow();
        return false;
      case scan::kShiftTab:
        if (AtFieldStart()) {
          Beep();
        } else {
          int target = std::max(col_ - 10, firstColumn_);
          if (row_ == startRow_) target = std::max(target, static_cast<int>(startColumn_));
          MoveTo(row_, target);
        }
        return false;
      case scan::kAltC:
        ClearAll();
        return false;
      case scan::kAltU:
      case scan::kAltL:
        ConvertCase(code == scan::kAltU);
        return false;
      default:
        break;
    }
    if ((code == scan::kAltV || code == scan::kPgUp || code == scan::kPgDn) &&
        !TransferMode.empty()) {
      return SaveAndLeave();
    }
    if (code == scan::kF1 && mode_ == "MASSMOVE") return SaveAndLeave();
    if (!multi_) {
      Beep();
    } else if (code == scan::kAltE) {
      Restore();
    } else if (code == scan::kAltR) {
      RemoveRow();
    } else {
      Beep();
    }
    return false;
  }

  bool SaveAndLeave() {
    SaveExit();
    return true;
  }

  // ---- Editing operations -------------------------------------------------------------------

  // The Right key: beep on the field's last cell, wrap from LastColumn to the next row.
  void MoveRight() {
    if (AtLastCell()) {
      Beep();
    } else if (col_ == lastColumn_) {
      MoveTo(row_ + 1, firstColumn_);
    } else {
      MoveTo(row_, col_ + 1);
    }
  }

  void Type(uint8_t ch) {
    if (AtLastCell()) {
      platform::WriteCell(row_, col_, ch, SwappedAttr());
      return;
    }
    if (!insertOn_) {
      Put(row_, col_, ch);
      if (col_ == lastColumn_ && row_ < lastRow_) {
        MoveTo(row_ + 1, firstColumn_);
      } else {
        MoveTo(row_, col_ + 1);
      }
      return;
    }
    const std::string rest = Rest();
    if (!rest.empty() && rest.back() != ' ') {
      // The row is full up to its end. With a next row below, its words move on; a one-row
      // field or LastRow has none, and the plain insert would push its last character out of
      // the field, so the key is refused instead.
      if (multi_ && row_ != lastRow_) {
        WrappingInsert(ch, rest);
      } else {
        Beep();
      }
      return;
    }
    // Everything from the cursor moves one cell right; the row's last cell, a blank, drops out.
    // On the row's end the rest is empty and the character there is typed over.
    Put(row_, col_, ch);
    if (!rest.empty()) PutText(row_, col_ + 1, rest.substr(0, rest.size() - 1));
    MoveRight();
  }

  // Insert into a full row: the typed character goes in at the cursor, the rest of the row
  // follows it after one blank, and what no longer fits a row moves to the front of the next
  // row, joined to that row's text by one blank; the walk goes on until a row has room to
  // spare, so a row that only just fills up still sends its last word on, and the row after it
  // gets its blank even when nothing moved into it. A word is never split between rows, except
  // one that fills a whole row's width: it is broken at the row's end, since carrying it on
  // would only push it out of the field. The rows are worked out before a cell is written, and
  // when anything but blanks would be pushed past LastRow, the key is refused with a beep and
  // the field stays as it was.
  void WrappingInsert(uint8_t ch, const std::string& rest) {
    struct RowPiece {
      int row;
      int start;
      std::string text;
    };
    std::vector<RowPiece> pieces;
    std::string carry;
    std::string seg = TrimRight(rest);
    int workRow = row_;
    int workStart = col_ + 1;
    for (;;) {
      const auto avail = static_cast<size_t>(std::max(0, RowEnd(workRow) - workStart + 1));
      seg = carry + " " + seg;
      if (seg.size() < avail) {
        pieces.push_back({workRow, workStart, seg});
        break;
      }
      std::string overflow = seg.substr(avail);
      seg.resize(avail);
      // The word cut at the row's end moves down whole; with no blank in the row's width at
      // all, the word is broken here instead.
      const size_t lastBlank = seg.find_last_of(' ');
      if (lastBlank != std::string::npos) {
        overflow.insert(0, seg, lastBlank + 1);
        seg.resize(lastBlank + 1);
      }
      pieces.push_back({workRow, workStart, seg});
      if (workRow == lastRow_) {
        // What is left after LastRow is dropped; blanks may go, text may not.
        if (overflow.find_first_not_of(' ') != std::string::npos) {
          Beep();
          return;
        }
        break;
      }
      ++workRow;
      workStart = firstColumn_;
      carry = overflow;
      seg = TrimRight(Cells(workRow, firstColumn_, RowEnd(workRow)));
    }
    Put(row_, col_, ch);
    for (const RowPiece& piece : pieces) {
      BlankCells(piece.row, piece.start, RowEnd(piece.row));
      PutText(piece.row, piece.start, piece.text);
    }
    MoveRight();
  }

  void Backspace() {
    Put(row_, col_, kBlank);
    std::string rest;
    if (insertOn_) rest = Rest();
    if (col_ != RowFirst(row_)) MoveTo(row_, col_ - 1);
    if (insertOn_) {
      // The row from the erased cell on moves one cell left; the row's end gets a blank.
      // On the row's first cell the cursor does not move, and the rest plus one blank, written
      // from there, would reach one cell past the row's end (the insert marker after the
      // field's last cell, or a cell outside the field): it is cut at the row's end.
      std::string shifted = rest + " ";
      const int room = RowEnd(row_) - col_ + 1;
      if (room >= 0 && static_cast<int>(shifted.size()) > room) shifted.resize(room);
      PutText(row_, col_, shifted);
    }
    DrawCursor();
  }

  void Delete() {
    if (AtLastCell()) Put(row_, col_, kBlank);
    const int end = RowEnd(row_);
    PutText(row_, col_, Cells(row_, col_ + 1, end) + " ");
    DrawCursor();
  }

  void DeleteToEnd() {
    BlankCells(row_, col_, RowEnd(row_));
    DrawCursor();
    if (insertOn_) ToggleInsert();
  }

  void ClearAll() {
    DrawFrame();
    row_ = startRow_;
    col_ = startColumn_;
    platform::WriteCell(row_, col_, kBlank, SwappedAttr());
    platform::Locate(row_, col_);
    if (insertOn_) ToggleInsert();
  }

  void ToggleInsert() {
    insertOn_ = !insertOn_;
    Put(startRow_, baseColumn_ - 1, insertOn_ ? kInsertLeft : kBlank);
    Put(lastRow_, endColumn_ + 1, insertOn_ ? kInsertRight : kBlank);
    platform::Locate(row_, col_);
  }

  void EndOfRow() {
    PlainCursorCell();
    const int first = RowFirst(row_);
    const int end = RowEnd(row_);
    int j = end;
    while (j >= first && CharAt(row_, j) == kBlank) --j;
    if (j >= first) {
      col_ = j == end ? j : j + 1;
    } else {
      col_ = end;
    }
    DrawCursor();
  }

  void ConvertCase(bool upper) {
    for (int c = RowFirst(row_); c <= RowEnd(row_); ++c) {
      uint8_t ch = CharAt(row_, c);
      if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
      if (!upper && ch >= 'A' && ch <= 'Z') ch = static_cast<uint8_t>(ch + 32);
      Put(row_, c, ch);
    }
    DrawCursor();
    lastKey_ = upper ? "U" : "L";
  }

  void SearchTermMarker() {
    const std::string term = TrimRight(ReadBack(false));
    if (term.empty() || static_cast<uint8_t>(term.back()) == kListMark) return;
    Put(startRow_, startColumn_ + static_cast<int>(term.size()) + 1, kListMark);
    DrawCursor();
  }

  void Restore() {
    text_ = initial_;
    Relayout();
  }

  // Number of characters (in the plain read-back) before the cursor's row.
  size_t RowOffset() const {
    if (row_ == startRow_) return 0;
    const int firstRow = lastColumn_ - startColumn_ + 1;
    return static_cast<size_t>(std::max(0, firstRow + (row_ - startRow_ - 1) * rowWidth_));
  }

  void RemoveRow() {
    if (row_ == lastRow_) {
      MoveTo(row_, RowFirst(row_));
      DeleteToEnd();
      return;
    }
    std::string plain = ReadBack(true);
    if (plain.empty()) return;
    const size_t offset = RowOffset();
    const size_t length = row_ == startRow_
                              ? static_cast<size_t>(std::max(0, lastColumn_ - startColumn_ + 1))
                              : static_cast<size_t>(rowWidth_);
    if (offset < plain.size()) plain.erase(offset, length);
    text_ = plain;
    Relayout();
  }

  void AddRow() {
    if (row_ == lastRow_) {
      Beep();
      return;
    }
    const std::string plain = ReadBack(true);
    const size_t offset = std::min(RowOffset(), plain.size());
    // The cursor's row and the rows below move down one row; what no longer fits after the
    // field's last cell is not drawn. The row just above LastRow moves down onto LastRow like
    // every other row, so that its text is not lost.
    text_ = plain.substr(0, offset) + std::string(rowWidth_, ' ') + plain.substr(offset);
    Relayout();
  }

  // The key, the cursor and the field's geometry as the selection and clipboard routines take
  // them: copies, so that what those routines do to their arguments leaves the field alone.
  struct Geometry {
    std::string key;
    int16_t row, col, startRow, lastRow, firstColumn, lastColumn;
  };
  Geometry CurrentGeometry() const {
    return Geometry{lastKey_,
                    static_cast<int16_t>(row_),
                    static_cast<int16_t>(col_),
                    startRow_,
                    static_cast<int16_t>(lastRow_),
                    static_cast<int16_t>(firstColumn_),
                    static_cast<int16_t>(lastColumn_)};
  }

  void Paste() {
    Geometry g = CurrentGeometry();
    PasteText(g.key, g.row, g.col, g.startRow, g.lastRow, g.firstColumn, g.lastColumn,
              ClipboardLines, SelectionMarks);
    Touch();
    platform::SetColors(fg_, bg_);
    DrawCursor();
  }

  void Select() {
    Geometry g = CurrentGeometry();
    SelectText(g.key, g.row, g.col, g.startRow, g.lastRow, g.firstColumn, g.lastColumn,
               ClipboardLines, SelectionMarks);
    int16_t removeHighlight = 2;
    ClipboardOps(removeHighlight, SelectionMarks, ClipboardLines);
    platform::SetColors(fg_, bg_);
    DrawCursor();
  }

  // Arguments of the call.
  std::string& text_;
  std::string& lastKey_;
  int16_t& startRow_;
  int16_t& fieldLength_;
  int16_t& startColumn_;
  int16_t& leftMargin_;
  int16_t& rightMargin_;

  // State of the call.
  std::string initial_;
  std::string reference_;  // what the read-back compares the cells with (TakeInitialImage)
  bool imageTaken_ = false;
  std::string mode_;
  bool dataMode_ = false;
  int16_t fg_ = 0;
  int16_t bg_ = 0;
  bool touched_ = false;
  bool insertOn_ = false;
  int row_ = 1;
  int col_ = 1;

  // Layout values.
  bool multi_ = false;
  int baseColumn_ = 3;  // the field's first cell before any label
  int rowCount_ = 1;
  int rowWidth_ = 1;
  int firstColumn_ = 3;
  int lastColumn_ = 3;
  int lastRow_ = 1;
  int endColumn_ = 3;
};

}  // namespace

void EditField(std::string& Text, std::string& LastKey, int16_t& StartRow, int16_t& FieldLength,
               int16_t& StartColumn, int16_t& LeftMargin, int16_t& RightMargin) {
  detail::Guarded([&] {
    Editor editor(Text, LastKey, StartRow, FieldLength, StartColumn, LeftMargin, RightMargin);
    editor.Run();
  });
}

void FillToColumn(int16_t& Limit, const std::string& Pattern) {
  detail::Guarded([&] {
    if (Limit > 80) Limit = 80;
    const int row = platform::CursorRow();
    if (Pattern.size() == 2 && platform::CursorCol() % 2 == 0) {
      platform::Locate(row, platform::CursorCol() + 1);
    }
    // The pattern is never printed past column 80 (a pattern ending beyond it would run on into
    // the next row), so the cursor stays on its row.
    while (!Pattern.empty() && platform::CursorRow() == row && platform::CursorCol() < Limit) {
      const int col = platform::CursorCol();
      const size_t room = static_cast<size_t>(81 - col);
      platform::Print(Pattern.substr(0, room));
      if (Pattern.size() >= room) break;
    }
    platform::Locate(row, Limit);
  });
}

void KeyCode(const std::string& key, int16_t& code) {
  detail::Guarded([&] {
    code = 0;
    if (key.size() == 1) code = static_cast<uint8_t>(key[0]);
    if (key.size() >= 2) code = static_cast<uint8_t>(key[1]);
  });
}

}  // namespace varnolib
