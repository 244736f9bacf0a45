// Pop-up windows, framed boxes and screen helpers.
#include "varnolib/screen/windows.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/color_slots_internal.h"
#include "varnolib/screen/shared_screen.h"

namespace varnolib {

int16_t WindowRow = 0;
int16_t WindowCol = 0;
int16_t WindowHeight = 0;
int16_t WindowWidth = 0;
std::vector<std::string> WindowChars;
std::vector<std::string> WindowAttrs;

KeepSavedWindow::KeepSavedWindow()
    : row_(WindowRow),
      col_(WindowCol),
      height_(WindowHeight),
      width_(WindowWidth),
      chars_(WindowChars),
      attrs_(WindowAttrs) {}

KeepSavedWindow::~KeepSavedWindow() {
  WindowRow = row_;
  WindowCol = col_;
  WindowHeight = height_;
  WindowWidth = width_;
  WindowChars = std::move(chars_);
  WindowAttrs = std::move(attrs_);
}

namespace {

constexpr char C(int code) {
  return static_cast<char>(code);
}

using detail::Dark;
using detail::Light;

// n copies of a character (none for n <= 0).
std::string Repeat(int n, int code) {
  return std::string(static_cast<size_t>(std::max(n, 0)), C(code));
}

// Floor division, rounding towards minus infinity (b > 0).
int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Prints text and ends the line the way a PC BASIC PRINT does: a text that ended exactly at
// column 80 has already moved the cursor to the next row, so no second row is skipped.
void PrintLine(const std::string& text) {
  const int col = platform::CursorCol();
  platform::Print(text);
  const bool wrapped = !text.empty() && platform::CursorCol() == 1 &&
                       (col + static_cast<int>(text.size()) - 1) % platform::kCols == 0;
  if (!wrapped) platform::NewLine();
}

// The colours of a cell the way ReadCellColors reads them.
void CellColors(int row, int col, int16_t& foreground, int16_t& background) {
  const uint8_t attr = platform::ReadCell(row, col).attr;
  foreground = static_cast<int16_t>(attr & 0x0F);
  background = static_cast<int16_t>((attr >> 4) & 0x07);
  if (ColorDisplay == 0 && foreground > 0) background = 0;
}

void BlankFrom(int count, int col, int spaces) {
  const int row0 = platform::CursorRow();
  const int col0 = platform::CursorCol();
  const std::string blanks(static_cast<size_t>(spaces), ' ');
  for (int i = 0; i < count; ++i) {
    const int row = row0 + i;
    if (row > platform::kRows) break;
    platform::Locate(row, col);
    platform::Print(blanks);
  }
  platform::Locate(row0, col0);
}

}  // namespace

void PopupWindow(const int16_t& mode, int16_t& row, int16_t& col, int16_t& height, int16_t& width) {
  detail::Guarded([&] {
    // 1. Remember the cursor.
    const int curRow = platform::CursorRow();
    const int curCol = platform::CursorCol();

    if (mode == 2) {
      // 2. Close: put the saved cells back; the saved region stays stored.
      if (WindowRow == 0 || WindowCol == 0) return;
      const int rows = std::min<int>(WindowHeight, static_cast<int>(WindowChars.size()) - 1);
      for (int i = 1; i <= rows; ++i) {
        const std::string& chars = WindowChars[i];
        const std::string& attrs = WindowAttrs[i];
        const int cols = std::min<int>(
            {WindowWidth, static_cast<int>(chars.size()), static_cast<int>(attrs.size())});
        for (int j = 1; j <= cols; ++j) {
          platform::WriteCell(WindowRow + i - 1, WindowCol + j - 1,
                              static_cast<uint8_t>(chars[j - 1]),
                              static_cast<uint8_t>(attrs[j - 1]));
        }
      }
      platform::Locate(curRow, curCol);
      return;
    }

    // 3. Clamp, in this order, and hand the values back.
    if (width > 80) width = 80;
    if (width == 0) width = 20;
    if (col < 1) col = static_cast<int16_t>(40 - FloorDiv(width, 2));
    if (row < 1) row = 1;
    if (col < 1) col = 1;
    if (height > 24) height = 24;
    if (row + height - 1 > 24) row = static_cast<int16_t>(25 - height);
    if (col + width > 81) col = static_cast<int16_t>(81 - width);

    // 4. Remember the geometry.
    WindowRow = row;
    WindowCol = col;
    WindowHeight = height;
    WindowWidth = width;

    // 5. Save the region (all modes but 3).
    if (mode != 3) {
      const int rows = std::max<int>(height, 0);
      WindowChars.assign(static_cast<size_t>(rows) + 1, std::string());
      WindowAttrs.assign(static_cast<size_t>(rows) + 1, std::string());
      for (int i = 1; i <= rows; ++i) {
        for (int j = 0; j < width; ++j) {
          const platform::Cell cell = platform::ReadCell(row + i - 1, col + j);
          WindowChars[i].push_back(static_cast<char>(cell.ch));
          WindowAttrs[i].push_back(static_cast<char>(cell.attr));
        }
      }
    }

    // 6. Frame in the current colours (not for mode 4, save only).
    if (mode != 4 && height >= 1 && width >= 1) {
      auto line = [&](int r, int left, int fill, int right) {
        std::string text = std::string(1, C(left)) + Repeat(width - 2, fill) + C(right);
        text.resize(static_cast<size_t>(width));
        platform::Locate(r, col);
        platform::Print(text);
      };
      line(row, 218, 196, 191);
      for (int i = 1; i <= height - 2; ++i) line(row + i, 179, ' ', 179);
      line(row + height - 1, 192, 196, 217);  // a one-row window shows only this line
    }

    // 7. Cursor back; the colours are unchanged.
    platform::Locate(curRow, curCol);
  });
}

void DrawDoubleBox(const int16_t& lines, int16_t& row, const std::string& keep) {
  detail::Guarded([&] {
    // 1. Row 0: the cursor row.
    if (row == 0) row = static_cast<int16_t>(platform::CursorRow());
    // 2. Top line; the cursor moves to column 1 of the next row.
    platform::Locate(row, 1);
    PrintLine(std::string(1, C(201)) + Repeat(78, 205) + C(187));
    // 3. Inner rows.
    const std::string inner = std::string(1, C(186)) + std::string(78, ' ') + C(186);
    auto innerRow = [&] {
      const int r = platform::CursorRow();
      if (keep.empty()) {
        PrintLine(inner);
      } else if (keep == "Y") {
        platform::Locate(r, 1);
        platform::Print(std::string(1, C(186)));
        platform::Locate(r, 80);
        PrintLine(std::string(1, C(186)));
      } else {
        platform::Locate(r + 1, 1);
      }
    };
    for (int i = 1; i <= lines; ++i) {
      innerRow();
      if (platform::CursorRow() == 24 && i < lines) {
        innerRow();
        platform::Locate(25, 1);
        break;
      }
    }
    // 4. Bottom line, no new line.
    platform::Locate(platform::CursorRow(), 1);
    platform::Print(std::string(1, C(200)) + Repeat(78, 205) + C(188));
  });
}

void DrawDoubleBoxAt(const int16_t& lines, const int16_t& row, const std::string& keep,
                     int16_t& col, const int16_t& width) {
  detail::Guarded([&] {
    int w = width - 2;
    if (col == 0) col = 1;
    if (col + w + 1 > 80) w = 79 - col;
    platform::Locate(row, col);
    PrintLine(std::string(1, C(201)) + Repeat(w, 205) + C(187));
    for (int i = 1; i <= lines; ++i) {
      const int r = platform::CursorRow();
      platform::Locate(r, col);
      platform::Print(std::string(1, C(186)));
      if (keep.empty()) {
        platform::Print(Repeat(w, ' '));
      } else {
        platform::Locate(r, col + std::max(w, 0) + 1);
      }
      PrintLine(std::string(1, C(186)));
    }
    platform::Locate(platform::CursorRow(), col);
    platform::Print(std::string(1, C(200)) + Repeat(w, 205) + C(188));
  });
}

void DrawDoubleRule() {
  detail::Guarded([&] {
    platform::Locate(platform::CursorRow(), 1);
    PrintLine(Repeat(80, 205));
  });
}

void BlankRows(const int16_t& count) {
  detail::Guarded([&] { BlankFrom(count, 1, 80); });
}

void BlankBoxRows(const int16_t& count) {
  detail::Guarded([&] { BlankFrom(count, 2, 78); });
}

void PaintRows(const int16_t& slot, const int16_t& count, const int16_t& offset) {
  detail::Guarded([&] {
    const int row0 = platform::CursorRow();
    const int col0 = platform::CursorCol();
    int16_t fg = 0;
    int16_t bg = 0;
    ReadCellColors(fg, bg);
    platform::SetBackground(Dark(slot));
    const int off = std::min<int>(offset, 25);
    const std::string blanks(80, ' ');
    for (int i = 0; i < count; ++i) {
      const int row = row0 + off + i;
      if (row >= 26) break;
      platform::Locate(row, 1);
      platform::Print(blanks);
    }
    platform::SetColors(fg, bg);
    platform::Locate(row0, col0);
  });
}

void CenterText(const int16_t& mode, const std::string& text, int16_t& column, int16_t& left,
                const int16_t& width) {
  detail::Guarded([&] {
    if (left == 0) left = 1;
    column = static_cast<int16_t>(left + FloorDiv(width, 2) -
                                  FloorDiv(static_cast<int>(text.size()), 2));
    if (mode == 1) {
      platform::Locate(platform::CursorRow(), column);
      platform::Print(text);
    }
  });
}

void ClearScreen() {
  detail::Guarded([&] {
    platform::SetColors(Light(2), Dark(6));
    platform::ClearScreen();
    platform::SetColors(Light(2), Dark(1));
  });
}

void ReadCellColors(int16_t& foreground, int16_t& background) {
  detail::Guarded(
      [&] { CellColors(platform::CursorRow(), platform::CursorCol(), foreground, background); });
}

void ReadTextColors(int16_t& foreground, int16_t& background) {
  detail::Guarded([&] {
    ReadCellColors(foreground, background);
    if (background == 7) {
      background = foreground;
      foreground = static_cast<int16_t>(Light(2));
    }
  });
}

void PrintHighlighted(const int16_t& slot, const std::string& text) {
  detail::Guarded([&] {
    // 1. The colours one column to the left (or at the cursor on column 1); the cursor stays.
    const int row = platform::CursorRow();
    const int col = platform::CursorCol();
    int16_t fg = 0;
    int16_t bg = 0;
    CellColors(row, col > 1 ? col - 1 : col, fg, bg);
    // 2. The highlight foreground; the background stays.
    platform::SetForeground(ColorDisplay != 0 && slot != 0 ? Dark(slot) : Light(4));
    // 3. The text, no new line.
    platform::Print(text);
    // 4. The foreground found in step 1.
    platform::SetForeground(fg);
  });
}

void SetStyleColor(const int16_t& both, const int16_t& style) {
  detail::Guarded([&] {
    if (both != 0) {
      switch (style) {
        case 1:
          platform::SetColors(Light(2), Dark(1));
          break;
        case 2:
          platform::SetColors(Dark(1), Light(2));
          break;
        case 3:
          platform::SetColors(Light(3), Dark(1));
          break;
        case 4:
          platform::SetColors(Light(4), Dark(1));
          break;
        case 5:
          platform::SetColors(Light(6), Dark(7));
          break;
        case 6:
          platform::SetColors(Light(1), Dark(7));
          break;
        default:
          break;
      }
    } else {
      switch (style) {
        case 1:
          platform::SetForeground(Light(2));
          break;
        case 2:
          platform::SetForeground(Dark(1));
          break;
        case 3:
          platform::SetForeground(Light(3));
          break;
        case 4:
          platform::SetForeground(Light(4));
          break;
        case 5:
          platform::SetForeground(Dark(6));
          break;
        default:
          break;
      }
    }
  });
}

void WaitKeyOrTimeout(const float& seconds) {
  detail::Guarded([&] {
    const double start = platform::Clock();
    const double limit = static_cast<double>(seconds);
    for (;;) {
      if (!platform::ReadKeyNoWait().empty()) return;  // the key is taken and discarded
      double elapsed = platform::Clock() - start;
      if (elapsed < 0) elapsed += 86400.0;  // past midnight
      if (elapsed >= limit) return;
    }
  });
}

void PrintLineList(const std::string& text, const int16_t& firstRow, const int16_t& lastRow,
                   const int16_t& column, const int16_t& width, int16_t& row,
                   const std::string& clear) {
  detail::Guarded([&] {
    if (text.empty() || static_cast<uint8_t>(text[0]) != 254) return;
    row = firstRow;
    if (row >= 24) return;  // no line is ever shown on row 24 or below
    size_t pos = 1;
    const size_t cut = static_cast<size_t>(std::max<int>(width, 0));
    for (;;) {
      // 1. Cursor at row, column; blank the row first when asked (never the first row).
      platform::Locate(row, column);
      if (clear == "Y" && row > firstRow) {
        BlankRows(1);
        platform::Locate(row, column);
      }
      // 2. The next line, cut to width, then a new line.
      size_t end = text.find('\0', pos);
      const bool last = end == std::string::npos || end + 1 >= text.size();
      if (end == std::string::npos) end = text.size();
      PrintLine(text.substr(pos, std::min(end - pos, cut)));
      pos = end + 1;
      // 3. Stop after the last line, on row 24, or below the last row.
      if (last) return;
      ++row;
      if (row >= 24 || platform::CursorRow() > lastRow) return;
    }
  });
}

}  // namespace varnolib
