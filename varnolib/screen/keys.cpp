// Key reading, yes/no chooser, WAIT marker and quit confirmation.
#include "varnolib/screen/keys.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/handoff/hotkeys.h"
#include "varnolib/screen/color_slots_internal.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace varnolib {

namespace scan = platform::scan;

int16_t WaitRow = 0;
int16_t WaitCol = 0;
std::string WaitSaved;

namespace {

using detail::Dark;
using detail::Light;

// A one-character lower-case letter becomes upper case.
void UpperLetter(std::string& key) {
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
}

// The colours of a cell the way ReadCellColors reads them.
void CellColors(int row, int col, int16_t& foreground, int16_t& background) {
  const uint8_t attr = platform::ReadCell(row, col).attr;
  foreground = static_cast<int16_t>(attr & 0x0F);
  background = static_cast<int16_t>((attr >> 4) & 0x07);
  if (ColorDisplay == 0 && foreground > 0) background = 0;
}

// Steps 3 to 6 of a key read: the key as the library's routines get it.
void HandOver(std::string k, std::string& key) {
  UpperLetter(k);                                                       // 3.
  if (k == "\t") k = std::string{'\0', static_cast<char>(scan::kTab)};  // 4.
  if (k.size() == 2 || k == "\x11") HotKeyHandler(k);                   // 5.
  key = k;                                                              // 6.
}

}  // namespace

void GetKey(std::string& key) {
  detail::Guarded(
      [&] {
        std::string k;
        while (k.empty()) {
          platform::DiscardKeys();  // 1. keys typed ahead are dropped
          k = platform::WaitKey();  // 2. wait for one
        }
        HandOver(std::move(k), key);
      },
      [&] { key = "\x1b"; });
}

void GetKeyTypedAhead(std::string& key) {
  detail::Guarded(
      [&] {
        std::string k;
        while (k.empty()) k = platform::WaitKey();
        HandOver(std::move(k), key);
      },
      [&] { key = "\x1b"; });
}

void PollKey(const int16_t& keyCode, std::string& answer) {
  detail::Guarded(
      [&] {
        answer = "N";
        std::string k = platform::ReadKeyNoWait();
        UpperLetter(k);
        if (k.empty()) return;
        if (keyCode != 0 && static_cast<uint8_t>(k[0]) != keyCode) return;  // consumed all the same
        answer = "Y";
      },
      [&] { answer = kResultAbort; });
}

void ChooseYesNo(std::string& answer, int16_t& arrowMode, std::string& arrow) {
  detail::Guarded(
      [&] {
        // 1. Plain colours from the cursor cell; highlight colours.
        int16_t plainFg = 0;
        int16_t plainBg = 0;
        ReadCellColors(plainFg, plainBg);
        int highFg = 0;
        int highBg = 0;
        if (ColorDisplay != 0) {
          highFg = Light(2);
          highBg = plainBg == Light(9) ? Dark(1) : Dark(9);
        } else if (plainBg == 0) {
          highFg = Dark(1);
          highBg = Light(2);
        } else {
          highFg = Light(2);
          highBg = Dark(1);
        }

        // 2. Entry answer, arrow, cursor.
        const std::string entry = answer;
        const int mode = arrowMode;
        arrow.clear();
        const int row0 = platform::CursorRow();
        const int col0 = platform::CursorCol();

        // 3. The chooser with the answer highlighted.
        auto draw = [&] {
          platform::SetColors(plainFg, plainBg);
          platform::Locate(row0, col0);
          platform::Print(" YES  NO ");
          platform::SetColors(highFg, highBg);
          if (answer == "Y") {
            platform::Locate(row0, col0);
            platform::Print(" YES ");
          } else if (answer == "N") {
            platform::Locate(row0, col0 + 5);
            platform::Print(" NO ");
          }
          platform::SetColors(plainFg, plainBg);
        };
        draw();

        // 4. One deciding key.
        for (;;) {
          std::string key;
          GetKey(key);
          UpperLetter(key);
          if (key == "\x1b" || key == " ") {
            answer = key;
            platform::Locate(row0, col0);
            platform::SetColors(plainFg, plainBg);
            return;
          }
          if (key == "\r") {
            answer = entry;
            break;
          }
          if (key == "Y" || key == "N") {
            answer = key;
            break;
          }
          if (key.size() == 2 && key[0] == '\0') {
            const uint8_t scanCode = static_cast<uint8_t>(key[1]);
            arrowMode = scanCode;
            if (scanCode == scan::kLeft) {
              answer = "Y";
              break;
            }
            if (scanCode == scan::kRight) {
              answer = "N";
              break;
            }
            if (scanCode == scan::kUp || scanCode == scan::kDown) {
              if (mode < 1 || mode > 3) continue;  // ignored without a beep
              const bool up = scanCode == scan::kUp;
              arrow = up ? "U" : "D";
              if ((up && (mode == 2 || mode == 3)) || (!up && (mode == 1 || mode == 3))) {
                answer = key;
                break;
              }
              continue;
            }
          }
          platform::Beep();  // any other key
        }

        // 5. Draw the answer; a changed answer stays visible for 0.3 seconds (or until a key).
        draw();
        if (answer != entry) WaitKeyOrTimeout(0.3f);

        // 6. Cursor and plain colours back.
        platform::Locate(row0, col0);
        platform::SetColors(plainFg, plainBg);
      },
      [&] { answer = kResultAbort; });
}

void WaitMarker(const std::string& sw) {
  detail::Guarded([&] {
    if (sw == "ON") {
      WaitRow = static_cast<int16_t>(platform::CursorRow());
      WaitCol = static_cast<int16_t>(platform::CursorCol());
      const int last = std::min(WaitCol + 5, platform::kCols);
      WaitSaved.clear();
      for (int c = WaitCol; c <= last; ++c) {
        WaitSaved.push_back(static_cast<char>(platform::ReadCell(WaitRow, c).ch));
      }
      int16_t fg = 0;
      int16_t bg = 0;
      ReadCellColors(fg, bg);
      if (ColorDisplay != 0) {
        platform::SetColors(Light(2), Light(9));
      } else {
        platform::SetColors(5, 2);
      }
      // Only the columns that were saved are covered, so a marker near the right edge neither
      // wraps onto the next row nor scrolls the screen.
      platform::Print(std::string(" WAIT ").substr(0, WaitSaved.size()));
      platform::Locate(WaitRow, WaitCol);
      platform::SetColors(fg, bg);
      return;
    }
    if (WaitRow == 0 || WaitCol == 0) return;
    const int row0 = platform::CursorRow();
    const int col0 = platform::CursorCol();
    int16_t fg = 0;
    int16_t bg = 0;
    ReadCellColors(fg, bg);
    int16_t cellFg = 0;
    int16_t cellBg = 0;
    if (WaitCol - 1 > 0) {
      CellColors(WaitRow, WaitCol - 1, cellFg, cellBg);
    } else {
      CellColors(WaitRow, WaitCol + 7, cellFg, cellBg);
    }
    platform::SetColors(cellFg, cellBg);
    platform::Locate(WaitRow, WaitCol);
    platform::Print(WaitSaved);
    platform::Locate(row0, col0);
    platform::SetColors(fg, bg);
  });
}

void ConfirmQuit(std::string& answer, std::string& name, int16_t& row) {
  detail::Guarded(
      [&] {
        // 1. The question.
        if (!name.empty()) name += "  ";
        const std::string question = "Quit " + name + "?";
        // 2. The window, centred, in the message-box colours.
        int16_t width =
            static_cast<int16_t>(std::max<int>(static_cast<int>(question.size()), 8) + 6);
        int16_t col = 0;
        int16_t height = 4;
        const int16_t open = 1;
        platform::SetColors(Dark(2), Light(9));
        PopupWindow(open, row, col, height, width);
        // 3. The question.
        platform::Locate(row + 1, col + 3);
        platform::Print(question);
        // 4. The chooser's column: col + width / 2 - 5, halves to the even neighbour.
        const int twice = 2 * col + width - 10;   // twice the exact column
        int at = twice / 2;                       // exact, or the lower neighbour of a half
        if (twice % 2 != 0 && at % 2 != 0) ++at;  // a half goes to the even neighbour
        platform::Locate(row + 2, at);
        // 5. The chooser.
        std::string choice = answer == "N" ? "N" : "Y";
        int16_t arrowMode = 0;
        std::string arrow;
        ChooseYesNo(choice, arrowMode, arrow);
        // 6. Anything but "Y" is "N".
        answer = choice == "Y" ? "Y" : "N";
        // 7. Close; ordinary colours.
        int16_t zero1 = 0, zero2 = 0, zero3 = 0, zero4 = 0;
        const int16_t close = 2;
        PopupWindow(close, zero1, zero2, zero3, zero4);
        platform::SetColors(Light(2), Dark(1));
      },
      [&] { answer = kResultAbort; });
}

void PollQuit(std::string& answer, const int16_t& keyCode, std::string& name, int16_t& row) {
  detail::Guarded(
      [&] {
        PollKey(keyCode, answer);
        if (answer == "Y") ConfirmQuit(answer, name, row);
      },
      [&] { answer = kResultAbort; });
}

}  // namespace varnolib
