// Number input, menu numbers and the numeric helpers that go with them.
#include "varnolib/screen/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>

#include "platform/platform.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/color_slots_internal.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace varnolib {

// Reads numbers from the keyboard, in a bracketed edit field or as a one- or two-digit menu
// choice, and does the small arithmetic that menus and layouts need. Both input routines loop
// until a key or a timeout settles the entry, then report through their reference arguments, with
// key telling how the entry ended. Pop-ups opened on the way are closed again before the loop or
// routine goes on, and the cursor is put back for further typing. MenuPage is shared state that
// DigitToItem reads to turn a digit into an item number on the current page.
int16_t MenuPage = 1;

namespace {

constexpr char kEsc = '\x1b';
constexpr char kReturn = '\r';
constexpr char kBackspace = '\b';
constexpr double kAutoAcceptSeconds = 1.2;
constexpr double kSecondsPerDay = 86400.0;

using detail::Dark;
using detail::Light;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number the leading digits of a text stand for (0 when it does not start with a digit).
int32_t LeadingNumber(std::string_view s) {
  int32_t n = 0;
  for (const char c : s) {
    if (!IsDigit(c)) break;
    // Stops before n * 10 + 9 could overflow 32 bits, ignoring the remaining digits: "9999999999"
    // gives 999999999, which is still above any 16-bit limit it is compared with.
    if (n > (std::numeric_limits<int32_t>::max() - 9) / 10) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The sign is not counted and 0 counts as one digit, so a field sized from this has at least one
// cell.
int DigitCount(int32_t n) {
  int count = 1;
  for (n = n < 0 ? -n : n; n >= 10; n /= 10) ++count;
  return count;
}

std::string UpperKey(std::string key) {
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
  return key;
}

bool IsExtended(const std::string& key) {
  return key.size() == 2 && key[0] == '\0';
}

// The clock, kept running across midnight relative to a reading taken earlier.
double SecondsSince(double since) {
  double now = platform::Clock();
  // The one-second slack matters because NumberField rounds its start time and may hold one up to
  // half a second ahead of the clock. Comparing without the slack would take that for midnight,
  // add a day and end the wait at once.
  if (now < since - 1.0) now += kSecondsPerDay;
  return now - since;
}

// The "NUMBER TOO LARGE" pop-up under (or beside) a number field at (row0, col0).
void ShowTooLarge(int row0, int col0, int16_t fg, int16_t bg) {
  int16_t row = static_cast<int16_t>(row0 + 1);
  int16_t col = static_cast<int16_t>(col0 - 1);
  // From row 24 down there is no room below the field, so the pop-up goes to its right on the same
  // row, provided the field starts left of column 55.
  if (col0 < 55 && row0 > 23) {
    row = static_cast<int16_t>(row0);
    col = static_cast<int16_t>(col0 + 6);
  }
  // Sixteen characters from column 64 end at column 79, which keeps the text on the screen.
  col = std::min<int16_t>(col, 64);
  int16_t height = 1, width = 16;
  PopupWindow(4, row, col, height, width);
  platform::SetCursorVisible(false);
  platform::SetColors(Dark(4), Light(6));
  platform::Locate(row, col);
  PrintHighlighted(4, "NUMBER TOO LARGE");
  platform::Beep();
  WaitKeyOrTimeout(0.75f);
  int16_t zero = 0, zeroCol = 0, zeroHeight = 0, zeroWidth = 0;
  PopupWindow(2, zero, zeroCol, zeroHeight, zeroWidth);
  platform::SetColors(fg, bg);
  platform::Locate(row0, col0 + 1);
  platform::SetCursorVisible(true);
}

}  // namespace

// Each pass polls for a key and checks the timeout. Setting restart shows the value again and
// begins a new wait; a plain continue leaves the running wait alone. ESC ends the entry but leaves
// the edited digits in value, so the caller has to look at key.
void NumberField(const int16_t& largest, std::string& key, std::string& value,
                 const std::string& noAuto) {
  detail::Guarded([&] {
    int16_t fg = 0, bg = 0;
    ReadCellColors(fg, bg);
    key.clear();
    const int row0 = platform::CursorRow();
    const int col0 = platform::CursorCol();
    const int width = DigitCount(largest);
    const bool autoAccept = noAuto.empty();
    const std::string accept(1, kReturn);

    platform::Print(std::string(static_cast<size_t>(width + 2), ' '));
    {
      size_t first = value.find_first_not_of(' ');
      size_t last = value.find_last_not_of(' ');
      value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
      if (static_cast<int>(value.size()) > width) value.resize(static_cast<size_t>(width));
    }
    platform::Locate(row0, col0);
    platform::Print("(");
    platform::Locate(row0, col0 + width + 1);
    platform::Print(")");
    platform::SetCursorVisible(true);

    auto valid = [&] {
      const int32_t n = LeadingNumber(value);
      return n > 0 && n <= largest;
    };
    auto show = [&] {
      platform::Locate(row0, col0 + 1);
      platform::Print(value);
      // After a full value the cursor would stand on the closing bracket; it is moved back to the
      // last digit, the one the next key replaces.
      if (static_cast<int>(value.size()) == width) platform::Locate(row0, col0 + width);
    };

    bool restart = true;  // show the value again and start a new wait
    double since = 0;
    for (;;) {
      if (restart) {
        restart = false;
        show();
        // Leading zeros do not count as filling the field: with largest 31, "12" is accepted at
        // once, while "05" has the number 5, one digit, and waits for RETURN or the timeout.
        if (autoAccept && DigitCount(LeadingNumber(value)) == width && valid()) {
          key = accept;
          break;
        }
        // Rounding to a whole second makes the real wait vary between about 0.7 and 1.7 seconds: a
        // start at 10.4 counts as 10 and runs out at 11.2, a start at 10.6 counts as 11 and runs
        // out at 12.2.
        since = std::nearbyint(platform::Clock());
      }
      std::string k = platform::ReadKeyNoWait();
      if (autoAccept && SecondsSince(since) > kAutoAcceptSeconds && valid()) {
        key = accept;  // a key read at this moment is dropped
        break;
      }
      if (k.empty()) continue;
      k = UpperKey(k);
      if (IsExtended(k)) {
        // Extended keys other than the left arrow change nothing but still start the wait anew,
        // unlike unusable ordinary keys, which are skipped without touching it.
        if (static_cast<uint8_t>(k[1]) != 75) {
          restart = true;
          continue;
        }
        k = std::string(1, kBackspace);  // the left arrow acts as Backspace
      }
      const char c = k.size() == 1 ? k[0] : '\0';
      if (k.size() != 1 || !(IsDigit(c) || c == kEsc || c == kReturn || c == kBackspace)) {
        continue;
      }
      if (largest < 10) platform::Locate(row0, col0 + 2);
      if (c == kEsc) {
        key = std::string(1, kEsc);
        break;
      }
      if (c == kReturn) {
        const int32_t n = LeadingNumber(value);
        if (n > largest) {
          ShowTooLarge(row0, col0, fg, bg);
          continue;
        }
        if (n == 0) {
          platform::Beep();
          restart = true;
          continue;
        }
        key = accept;
        break;
      }
      if (c == kBackspace) {
        if (!value.empty()) {
          platform::Locate(row0, col0 + 1);
          // The old digits are blanked first because show prints just the remaining ones and would
          // leave the deleted digit on the screen.
          platform::Print(std::string(value.size(), ' '));
          value.pop_back();
        }
        restart = true;
        continue;
      }
      // A digit.
      if (largest < 10) value.clear();
      // In a full field the new digit replaces the last one: "12" followed by 5 becomes "15".
      if (static_cast<int>(value.size()) >= width) value.resize(static_cast<size_t>(width - 1));
      const bool fits = LeadingNumber(value + c) <= largest;
      value.push_back(c);
      // A digit that makes the number too large is kept and shown, so the user can correct it.
      // With largest 31, "3" then 5 leaves "35", which valid() rejects, so neither automatic
      // acceptance nor RETURN lets it through.
      if (!fits) {
        show();
        ShowTooLarge(row0, col0, fg, bg);
      }
      restart = true;
    }
    platform::SetCursorVisible(false);
  });
}

// The first loop settles single digits and hands other keys to the caller; a 1 that may begin a
// two-digit number, or key "1" on entry, leads to the prompt below.
void MenuNumber(std::string& key, int16_t& number, const int16_t& highest, const int16_t& rows) {
  detail::Guarded([&] {
    platform::Locate(platform::CursorRow(), 1);
    int16_t fg = 0, bg = 0;
    const bool colour = ColorDisplay != 0;
    if (colour) ReadCellColors(fg, bg);

    if (key != "1") {
      for (;;) {
        std::string k;
        while (k.empty()) k = platform::ReadKeyNoWait();
        key = UpperKey(k);
        const bool digit = key.size() == 1 && IsDigit(key[0]);
        number = static_cast<int16_t>(digit ? key[0] - '0' : 0);
        if (!digit) return;  // RETURN, ESC, an extended key or another key: the caller decides
        const int d = number;
        // Digits up to two above highest are returned without a beep, so the caller must check the
        // range: with highest 5, 6 and 7 come back and 8 and 9 beep.
        if (d > highest + 2) {
          platform::Beep();
          continue;
        }
        if (highest < 9 || d > 1) return;
        // Here key stays "0" while number becomes 1, the same pair the prompt returns when a
        // printable key ends it.
        if (d == 0) {
          number = 1;
          return;
        }
        break;  // 1: a second digit may follow
      }
    }

    // The second-digit prompt.
    platform::SetColors(Light(4), 0);
    const int16_t blank = rows < 1 ? 1 : rows;
    BlankRows(blank);
    int16_t row = static_cast<int16_t>(platform::CursorRow()), col = 1, height = 1, width = 27;
    PopupWindow(4, row, col, height, width);
    // The window never covers row 25: print where the cells were saved, so that putting them
    // back leaves nothing of the prompt behind.
    platform::Locate(row, col);
    PrintHighlighted(4, " (1_) Enter second number. ");
    MessageSwitch.clear();
    for (;;) {
      std::string k;
      // GetKey would drop the keys typed ahead and lose the 3 of a quickly typed "13".
      GetKeyTypedAhead(k);
      const auto c = k.size() == 1 ? static_cast<uint8_t>(k[0]) : 0;
      if (k == std::string(1, kReturn)) {
        key = "1";
        number = 1;
        break;
      }
      // Printable characters except the blank and the digits; letters arrive already in upper
      // case.
      if (k.size() == 1 && ((c >= 33 && c <= 47) || (c >= 58 && c <= 126))) {
        number = 1;
        MessageSwitch = k;
        key = "0";
        break;
      }
      // number is not changed here, so after ESC the caller should go by key.
      if (k == std::string(1, kEsc) || k == " ") {
        key = std::string(1, kEsc);
        break;
      }
      if (k.size() == 1 && IsDigit(k[0])) {
        const int two = 10 + (k[0] - '0');
        // With highest 14, a 3 gives 13 and ends the prompt; a 7 would give 17, so it beeps and
        // the prompt stays.
        if (two <= highest) {
          key = "1" + k;
          number = static_cast<int16_t>(two);
          break;
        }
      }
      platform::Beep();
    }
    if (colour) platform::SetColors(fg, bg);
    int16_t zero = 0, zeroCol = 0, zeroHeight = 0, zeroWidth = 0;
    PopupWindow(2, zero, zeroCol, zeroHeight, zeroWidth);
  });
}

void DigitToItem(const std::string& key, int16_t& item) {
  detail::Guarded([&] {
    // Two-character keys are refused whole, which covers extended keys and also a two-digit choice
    // such as "13".
    if (key.size() == 2 || key.empty() || !IsDigit(key[0])) {
      item = 0;
      return;
    }
    int32_t n = LeadingNumber(key);
    // On page 3 the key "4" chooses item 24. "0" gives 0 on page 1 and 10 on page 2.
    if (n <= 9) n += (MenuPage - 1) * 10;
    item = static_cast<int16_t>(std::clamp<int32_t>(n, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
  });
}

void RoundTo(double& value, const int16_t& decimals) {
  detail::Guarded([&] {
    if (decimals == 0) {
      value = std::trunc(value);
      return;
    }
    if (value == std::floor(value)) return;
    // Nearest integer with halves to the even neighbour (the default rounding mode). Values
    // beyond 32 bits are rounded in double precision rather than overflowing.
    auto nearest = [](double x) { return std::nearbyint(x); };
    // Beyond 308 places either way the factor leaves the range of a double.
    const double factor = std::pow(10.0, std::clamp<int>(decimals, -308, 308));
    // floor keeps the fraction between 0 and 1 for negative values too: -1.25 splits into -2 and
    // 0.75.
    const double whole = std::floor(value);
    const double scaled = value * factor;
    const bool wide = scaled >= 2147483647.5 || scaled < -2147483648.5;
    // Scaling the fraction alone keeps the product small when the whole value times factor would
    // be large. The direct way turns 0.125 at two places into 12.5, then 12, then 0.12.
    if (factor > 100 || value >= 20'000'000 || wide) {
      value = whole + nearest(factor * (value - whole)) / factor;
    } else {
      value = nearest(scaled) / factor;
    }
  });
}

// A total of 600 becomes 254, 254 and 92 with 0 left; 1000 fills all three and leaves 238. A total
// of zero or less goes into first unchanged.
void SplitInThree(int16_t& first, int16_t& second, int16_t& third, int16_t& total) {
  detail::Guarded([&] {
    constexpr int16_t kPortion = 254;
    first = total <= kPortion ? total : kPortion;
    int32_t rest = total - first;
    second = static_cast<int16_t>(rest <= kPortion ? rest : kPortion);
    rest -= second;
    third = static_cast<int16_t>(rest <= kPortion ? rest : kPortion);
    rest -= third;
    // What does not fit in three portions stays in total for the caller to split further.
    total = static_cast<int16_t>(rest);
  });
}

// Counts characters only and takes no account of where words break. Empty text still counts as one
// line.
void BalanceWidth(const std::string& text, int16_t& width, int16_t& lines) {
  detail::Guarded([&] {
    const auto n = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    if (width < 1) width = 1;  // a line holds at least one character
    if (n < width) {
      lines = 1;
      return;
    }
    int32_t count = n / width;
    const int32_t rest = n - count * width;
    // A last line under a quarter of the width is spread over the full lines. For 85 characters at
    // width 40, two lines leave 5, so the width becomes 40 + 2 + 1 = 43 and two lines suffice. The
    // division is safe from zero because n is at least width here.
    if (rest < width / 4.0) {
      width = static_cast<int16_t>(
          std::min<int32_t>(width + rest / count + 1, std::numeric_limits<int16_t>::max()));
    }
    count = n / width + (n % width != 0 ? 1 : 0);
    lines = static_cast<int16_t>(std::min<int32_t>(count, std::numeric_limits<int16_t>::max()));
  });
}

}  // namespace varnolib
