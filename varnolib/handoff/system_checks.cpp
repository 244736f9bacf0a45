// Memory and printer windows.
#include "varnolib/handoff/system_checks.h"

#include <cmath>
#include <cstdio>

#include "platform/platform.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace varnolib {

// PrinterErrorBox reads this but doesn't reset it, so it keeps its value until something else
// assigns it.
int16_t PrinterErrorNumber = 0;

namespace {

// A limit in its shortest decimal form (a single-precision value: 7 significant digits).
std::string Decimal(double value) {
  char buf[32];
  // Seven digits hide the noise of widening a float to double: a limit of 0.1f prints as "0.1",
  // not as 0.1000000015.
  std::snprintf(buf, sizeof buf, "%.7g", value);
  return buf;
}

// A memory figure, whole or with one decimal, as the screens show numbers: a blank (or the
// minus sign), the digits, a blank. The decimal stays however large the figure is.
std::string Shown(double value) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f", value);
  std::string digits = buf;
  // 412.0 becomes "412", while 2.3 keeps its decimal.
  if (digits.size() > 2 && digits.compare(digits.size() - 2, 2, ".0") == 0) {
    digits.resize(digits.size() - 2);
  }
  // A small negative such as -0.04 formats as "-0.0" and is cut to "-0" above; the sign is dropped
  // so that it shows as plain zero.
  if (digits == "-0") digits = "0";
  return (digits[0] == '-' ? "" : " ") + digits + " ";
}

void Colors(int16_t fg, int16_t bg) {
  platform::SetColors(fg, bg);
}

}  // namespace

void MemoryReport() {
  detail::Guarded([&] {
    Colors(DarkScheme[2], ColorScheme[6]);
    const platform::MemoryFigures m = platform::Memory();
    // Thousands of bytes, halves rounded away from zero; the stack keeps one decimal.
    const double far = std::round(static_cast<double>(m.farFree) / 1000.0);
    const double near = std::round(static_cast<double>(m.nearFree) / 1000.0);
    const double stack = std::round(static_cast<double>(m.stackFree) / 100.0) / 10.0;

    int16_t row = 15, col = 0, height = 7, width = 25;
    PopupWindow(1, row, col, height, width);
    platform::Locate(row + height - 1, col + 4);
    platform::Print(" " + EscExitHint + " ");

    Colors(DarkScheme[7], ColorScheme[6]);
    platform::Locate(row + 2, col + 3);
    platform::Print("FAR MEMORY  =" + Shown(far) + "k");
    platform::Locate(row + 3, col + 3);
    platform::Print("NEAR MEMORY =" + Shown(near) + "k");
    platform::Locate(row + 4, col + 3);
    platform::Print("STACK =" + Shown(stack) + "k");

    std::string key;
    GetKey(key);
    PopupWindow(2, row, col, height, width);
  });
}

void LowMemoryWarning(const float& limit, std::string& result) {
  detail::Guarded(
      [&] {
        result.clear();
        const int cursorRow = platform::CursorRow();
        const int cursorCol = platform::CursorCol();
        const platform::MemoryFigures m = platform::Memory();
        const double far = static_cast<double>(m.farFree) / 1000.0;
        const double near = static_cast<double>(m.nearFree) / 1000.0;
        if (limit < near && limit < far) return;

        result = "FAIL";
        const std::string limitText = Decimal(limit);
        Colors(DarkScheme[2], ColorScheme[9]);
        int16_t row = 10, col = 0, height = 8, width = 38;
        PopupWindow(1, row, col, height, width);

        int16_t column = 0;
        platform::Locate(row, 1);
        CenterText(1, "( WARNING )", column, col, width);
        platform::Locate(row + height - 1, 1);
        CenterText(1, " " + EscExitHint + " ", column, col, width);

        const std::string lines[] = {"System has less than " + limitText + "k of",
                                     "memory available and may crash",
                                     "at any time. Run SETUP.EXE and", "adjust settings."};
        for (int i = 0; i < 4; ++i) {
          platform::Locate(row + 2 + i, col + 3);
          platform::Print(lines[i]);
        }
        WaitKeyOrTimeout(4.0f);
        PopupWindow(2, row, col, height, width);
        platform::Locate(cursorRow, cursorCol);
      },
      [&] { result = kResultAbort; });
}

void PrinterErrorBox(std::string& result) {
  detail::Guarded(
      [&] {
        result.clear();
        platform::Beep();
        platform::Beep();
        std::string text;
        switch (PrinterErrorNumber) {
          case 24:
          case 25:
          case 68:
            text = "Printer not running.";
            break;
          case 27:
            text = "Out of paper.";
            break;
          case 57:
            text = "Printer error.";
            break;
          default:
            break;
        }
        int16_t width = 42;
        if (text.size() > 36) width = static_cast<int16_t>(text.size() + 6);
        Colors(DarkScheme[2], ColorScheme[9]);
        int16_t row = 20, col = 2, height = 5;
        PopupWindow(1, row, col, height, width);
        platform::Locate(20, 15);
        platform::Print("( PRINTER ERROR )");
        platform::Locate(21, 5);
        platform::Print(text);
        platform::Locate(22, 5);
        platform::Print("Resolve and press RETURN to continue");
        platform::Locate(23, 5);
        platform::Print("or press ESC key to abort printing.");
        std::string key;
        GetKey(key);
        if (key != "\r") result = "ABORT";
        PopupWindow(2, row, col, height, width);
      },
      [&] { result = kResultAbort; });
}

}  // namespace varnolib
