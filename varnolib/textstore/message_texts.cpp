/*
 * Fetches stored texts and shows them at the cursor or in a box, and cuts packed text and typed
 * ranges into parts. Texts come whole from ReadTextChain, with file code 2 for messages and 5 for
 * packed triples, and the first character decides whether a message is treated as a line list or
 * as plain text. The box functions measure their text first, open the window, wait in GetKey and
 * then end the window with PopupWindow(2, ...). UnpackList hands its result over in the shared
 * UnpackedItems, so a second call replaces the first one's items.
 */
#include "varnolib/textstore/message_texts.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/prompts.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"
#include "varnolib/textstore/text_store.h"

namespace varnolib {

namespace {

constexpr char kLineListMark = static_cast<char>(254);

// A 16-bit little-endian length at `at` (a missing second byte counts as 0).
size_t LengthAt(const std::string& s, size_t at) {
  // The bytes go through uint8_t because a plain char may be signed, which would turn 128 and
  // above into huge sizes. Bytes 44 and 1 give 44 + 256 = 300. `at` must lie inside s.
  size_t n = static_cast<uint8_t>(s[at]);
  if (at + 1 < s.size()) n |= static_cast<size_t>(static_cast<uint8_t>(s[at + 1])) << 8;
  return n;
}

std::string WithoutTrailingBlanks(std::string s) {
  const size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

void SetColors(int16_t fg, int16_t bg) {
  platform::SetColors(fg, bg);
}

// Prints text at (row, column); the cursor stays after it.
void PrintAt(int row, int column, const std::string& text) {
  platform::Locate(row, column);
  platform::Print(text);
}

// Digits of a number without leading zeros ("0" for none).
std::string NumberDigits(const std::string& digits) {
  // "007" gives "7"; "000" and the empty string both give "0".
  const size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// a < b for two digit strings without leading zeros.
bool NumberLess(const std::string& a, const std::string& b) {
  // Of two numbers without leading zeros the longer is the larger, so "9" < "10" holds although
  // '9' sorts after '1'. Comparing text also spares any limit on the number of digits.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Scans a number from the front of text: characters before the first digit are skipped, the
// digits that follow are the number; text keeps what follows them.
std::string ScanNumber(std::string& text) {
  size_t i = 0;
  while (i < text.size() && !IsDigit(text[i])) ++i;
  size_t j = i;
  while (j < text.size() && IsDigit(text[j])) ++j;
  // Without a digit both indexes stand at the end: the result is empty and text is used up.
  // "ab12-30" gives "12" and leaves "-30".
  std::string digits = text.substr(i, j - i);
  text.erase(0, j);
  return digits;
}

}  // namespace

void ReadTextTriple(const int32_t& start, std::string& first, std::string& second,
                    std::string& third) {
  detail::Guarded([&] {
    if (start == 0) {
      first.clear();
      second.clear();
      third.clear();
      return;
    }
    std::string text;
    ReadTextChain(5, text, start);
    // Besides an empty result this catches the "TEXTLINE n DOES NOT EXIST" notice that
    // ReadTextChain returns in place of a text, which must not be taken for packed items.
    if (text.empty() || text.starts_with("TEXTLINE")) return;
    size_t at = 0;
    for (std::string* item : {&first, &second, &third}) {
      const size_t left = text.size() - at;
      // Fewer than three characters cannot hold a length and one character of text. `at` stays
      // put, so the items after this one are emptied too.
      if (left < 3) {
        item->clear();
        continue;
      }
      // For the bytes 2 0 A B 1 0 C the first item is "AB" and `at` becomes 4; the second is "C"
      // and `at` becomes 7; the third finds nothing left and is emptied.
      const size_t n = LengthAt(text, at);
      if (left < n + 2) {
        item->clear();
        at = text.size();  // the rest is dropped
        continue;
      }
      *item = text.substr(at + 2, n);
      at += n + 2;
    }
  });
}

void UnpackList(const std::string& packed) {
  detail::Guarded([&] {
    // Element 0 stays empty, since items are counted from 1.
    UnpackedItems.assign(2, "");
    if (packed.empty()) return;
    size_t p = 0;  // position of the next length, from 0
    size_t k = 0;
    do {
      // Growing by one in each round keeps element k + 1 in range and leaves at least one empty
      // element after the last item.
      UnpackedItems.emplace_back();
      const size_t n = LengthAt(packed, p);
      p += 2;
      if (p >= packed.size()) break;
      // A length that reaches past the end yields the characters there are; p then lies beyond the
      // text and the loop ends.
      UnpackedItems[k + 1] = packed.substr(p, n);
      p += n;
      ++k;
    } while (p < packed.size());
  });
}

void ShowMessageText(const int32_t& start) {
  detail::Guarded([&] {
    const int column = platform::CursorCol();
    std::string text;
    ReadTextChain(2, text, start);
    if (text.empty() || text[0] != kLineListMark) {
      // Exactly 80 characters are left to the final Print, so no line feed follows the last row. A
      // text of 200 characters gives pieces of 80, 80 and 40.
      while (text.size() > 80) {
        const std::string line = WithoutTrailingBlanks(text.substr(0, 80));
        platform::Locate(platform::CursorRow(), column);
        // An all-blank piece prints nothing, and the cursor may be in column 1 only because the
        // text starts there; hence the separate test for an empty line below.
        platform::Print(line);
        // A line that filled its row to column 80 has already moved the cursor down.
        if (line.empty() || platform::CursorCol() != 1) platform::NewLine();
        text.erase(0, 80);
      }
      platform::Locate(platform::CursorRow(), column);
      platform::Print(WithoutTrailingBlanks(text));
      return;
    }
    int16_t row = 0;
    PrintLineList(text, static_cast<int16_t>(platform::CursorRow()), 24,
                  static_cast<int16_t>(column), 80, row, "");
  });
}

void ShowMessageBox(const int32_t& start, const std::string& title) {
  detail::Guarded([&] {
    std::string text;
    ReadTextChain(2, text, start);
    if (text.empty() || text[0] != kLineListMark) return;

    int lines = 0;
    size_t longest = 0;
    size_t lineStart = 1;
    // i runs one past the last character so that a last line without its closing 0 is counted,
    // while a text that ends in 0 gains no extra line. After the mark, "ab", 0, "cde" counts two
    // lines, the longest 3, with or without a final 0.
    for (size_t i = 1; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == '\0') {
        if (i < text.size() || i > lineStart) {
          ++lines;
          longest = std::max(longest, i - lineStart);
        }
        lineStart = i + 1;
      }
    }

    // 12 - lines / 2, rounded to the nearest whole number, half-way to the even neighbour.
    const double centre = 12.0 - lines / 2.0;
    double top = std::floor(centre);
    // Five lines give 9.5 and row 10; three lines give 10.5 and also row 10.
    if (centre - top == 0.5 && std::fmod(top, 2.0) != 0.0) top += 1.0;
    int16_t row = static_cast<int16_t>(std::max(1.0, top));
    int16_t col = 0;
    int16_t height = static_cast<int16_t>(std::min(lines + 2, 32767));
    // Two columns on each side of the longest line, matching the col + 2 at which the text is
    // printed; the height likewise adds one row above and one below.
    int16_t width = static_cast<int16_t>(std::min<size_t>(longest + 4, 32767));

    int16_t frameFg = 0;
    int16_t frameBg = 7;
    int16_t textFg = 0;
    if (ColorDisplay != 0) {
      frameFg = ColorScheme[4];
      frameBg = DarkScheme[7];
      textFg = ColorScheme[2];
    }
    int16_t titleFg = frameFg;
    int16_t titleBg = frameBg;
    OpenTitledWindow(row, col, height, width, title, EscExitHint, titleFg, titleBg, frameFg,
                     frameBg);
    platform::SetForeground(textFg);
    int16_t shown = 0;
    PrintLineList(text, static_cast<int16_t>(row + 1), 23, static_cast<int16_t>(col + 2),
                  static_cast<int16_t>(std::min<size_t>(longest, 32767)), shown, "");
    std::string key;
    GetKey(key);
    int16_t zero = 0;
    int16_t z1 = 0, z2 = 0, z3 = 0;
    PopupWindow(2, zero, z1, z2, z3);
  });
}

void OperationDoneBox(std::string& message) {
  detail::Guarded([&] {
    std::string second = "operation complete.";
    // "COPY" becomes "COPY operation complete.", 24 characters in a box 30 wide and 5 high. A
    // longer message keeps its own row and the fixed words go below it, which takes the sixth row.
    if (message.size() < 10) {
      message += " " + second;
      second.clear();
    }
    int16_t width =
        static_cast<int16_t>(std::min<size_t>(std::max(message.size(), second.size()) + 6, 32767));
    int16_t height = second.empty() ? 5 : 6;
    // The rows 11 and 12 and the prompt row 10 + height - 2 below are worked out from this 10 and
    // must change with it.
    int16_t row = 10;
    int16_t col = 0;
    SetColors(DarkScheme[2], ColorScheme[9]);
    PopupWindow(1, row, col, height, width);
    PrintAt(11, col + 3, message);
    if (!second.empty()) PrintAt(12, col + 3, second);
    platform::Locate(10 + height - 2, col);
    int16_t column = 0;
    CenterText(1, "( Press ANY KEY )", column, col, width);
    std::string key;
    GetKey(key);
    int16_t z0 = 0, z1 = 0, z2 = 0, z3 = 0;
    PopupWindow(2, z0, z1, z2, z3);
    SetColors(ColorScheme[2], DarkScheme[1]);
  });
}

void RemoveAll(const std::string& pattern, std::string& text) {
  detail::Guarded([&] {
    // An empty pattern would be found at once again and again without removing anything, so the
    // loop would not end.
    if (pattern.empty() || text.empty()) return;
    size_t from = 0;
    for (;;) {
      // With "ab" and "aabb" the first hit is at 1 and leaves "ab"; the search resumes at 0 and
      // removes that as well.
      const size_t hit = text.find(pattern, from);
      if (hit == std::string::npos) return;
      text.erase(hit, pattern.size());
      if (text.empty()) return;
      // What the removal joined may form the pattern again, starting a little before the hit.
      from = hit >= pattern.size() - 1 ? hit - (pattern.size() - 1) : 0;
    }
  });
}

void ParseNumberPair(std::string& text, std::string& first, std::string& second) {
  detail::Guarded([&] {
    std::string a = "0";
    std::string b = "0";
    if (!WithoutTrailingBlanks(text).empty()) {
      a = NumberDigits(ScanNumber(text));
      if (!text.empty()) {
        // Up to the "-" that introduces the second number; a digit 1 to 9 first means there is
        // none.
        size_t i = 0;
        while (i < text.size() && text[i] != '-' && !(text[i] >= '1' && text[i] <= '9')) ++i;
        // A 0 does not stop the skipping, but 1 to 9 do: "5 7" leaves "7" in text and the second
        // number at "0".
        text.erase(0, i);
        if (!text.empty() && text[0] == '-') {
          text.erase(0, 1);
          b = NumberDigits(ScanNumber(text));
        }
      }
    }
    // A second number of "0" counts as absent and keeps its place, so "12" gives 12 and 0, while
    // "12-5" gives 5 and 12.
    if (b != "0" && NumberLess(b, a)) std::swap(a, b);
    first = " " + a;
    second = " " + b;
  });
}

void WaitUntil(const double& seconds, const double& start) {
  detail::Guarded([&] {
    for (;;) {
      // The key is looked at before the clock, so even a wait that is already over takes one
      // waiting key.
      if (!platform::ReadKeyNoWait().empty()) return;  // the key is consumed
      double elapsed = platform::Clock() - start;
      // With start 86390 and the clock at 5 the difference is -86385, which becomes 15 seconds.
      if (elapsed < 0) elapsed += 86400.0;  // past midnight
      if (elapsed >= seconds) return;
    }
  });
}

void BoxSideRow(int16_t& width, int16_t& column) {
  detail::Guarded([&] {
    if (column == 0) column = 1;
    if (width == 0) width = 80;
    // Column 70 with width 20 would end in column 89; the width becomes 11.
    if (column + width - 1 > 80) width = static_cast<int16_t>(81 - column);
    platform::Locate(platform::CursorRow(), column);
    std::string row(1, static_cast<char>(186));
    if (width >= 2) {
      row += std::string(static_cast<size_t>(width - 2), ' ');
      row += static_cast<char>(186);
    }
    platform::Print(row);
  });
}

}  // namespace varnolib
