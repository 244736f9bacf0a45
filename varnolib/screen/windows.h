// Pop-up windows, framed boxes and screen helpers.
//
// Every routine takes its arguments by reference; those marked in/out are written back. Pure
// inputs are const references, so callers may pass literals there. Integers are 16-bit signed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnolib {

// ---- The one saved pop-up window region --------------------------------------------------------
extern int16_t WindowRow;     // top row of the last window (0 until a window was opened)
extern int16_t WindowCol;     // left column of the last window (0 until a window was opened)
extern int16_t WindowHeight;  // rows of the last window
extern int16_t WindowWidth;   // columns of the last window
extern std::vector<std::string> WindowChars;  // 0..height: element i = characters of row i
extern std::vector<std::string> WindowAttrs;  // 0..height: element i = attribute bytes of row i

// Keeps the saved window region aside while another window uses it, and puts it back when it
// goes out of scope, so that a window still open underneath closes properly afterwards.
class KeepSavedWindow {
 public:
  KeepSavedWindow();
  ~KeepSavedWindow();
  KeepSavedWindow(const KeepSavedWindow&) = delete;
  KeepSavedWindow& operator=(const KeepSavedWindow&) = delete;

 private:
  int16_t row_, col_, height_, width_;
  std::vector<std::string> chars_, attrs_;
};

// mode 1 save and frame, 2 restore (close), 3 frame only, 4 save only. row, col, height, width
// are clamped and handed back (modes other than 2).
void PopupWindow(const int16_t& mode, int16_t& row, int16_t& col, int16_t& height, int16_t& width);
// Full-width double-line box with `lines` inner rows; row 0 means the cursor row (handed back).
// keep "" blanks the inside, "Y" keeps it, anything else prints nothing for the inner rows.
void DrawDoubleBox(const int16_t& lines, int16_t& row, const std::string& keep);
// Double-line box at a column; width counts both corners; col 0 becomes 1 (handed back).
void DrawDoubleBoxAt(const int16_t& lines, const int16_t& row, const std::string& keep,
                     int16_t& col, const int16_t& width);
// 80 times character 205 at column 1 of the cursor row, then a new line.
void DrawDoubleRule();
// Blanks columns 1-80 (BlankBoxRows: 2-79) of count rows from the cursor row; cursor kept.
void BlankRows(const int16_t& count);
void BlankBoxRows(const int16_t& count);
// Fills count rows, from cursor row + offset, with spaces on DarkScheme[slot]; cursor and
// colours kept.
void PaintRows(const int16_t& slot, const int16_t& count, const int16_t& offset);
// column = left + width/2 - len/2 (left 0 becomes 1, handed back); mode 1 also prints text at
// that column of the cursor row.
void CenterText(const int16_t& mode, const std::string& text, int16_t& column, int16_t& left,
                const int16_t& width);
// Clears the screen in ColorScheme[2] on DarkScheme[6], then sets ColorScheme[2] on DarkScheme[1].
void ClearScreen();
// Colours of the cell at the cursor (monochrome: a foreground above 0 forces background 0).
void ReadCellColors(int16_t& foreground, int16_t& background);
// As ReadCellColors, with reverse video (background 7) undone.
void ReadTextColors(int16_t& foreground, int16_t& background);
// Prints text at the cursor in a highlight foreground, then restores the foreground.
void PrintHighlighted(const int16_t& slot, const std::string& text);
// Sets the current colours to style 1-6 (both != 0: foreground and background).
void SetStyleColor(const int16_t& both, const int16_t& style);
// Waits until a key is pressed (and discards it) or `seconds` have passed.
void WaitKeyOrTimeout(const float& seconds);
// Shows a line-list text (254, then lines each ended by character 0) one line per row; row
// (out) is the row of the last line shown when the text ran out, else the row after it.
void PrintLineList(const std::string& text, const int16_t& firstRow, const int16_t& lastRow,
                   const int16_t& column, const int16_t& width, int16_t& row,
                   const std::string& clear);

}  // namespace varnolib
