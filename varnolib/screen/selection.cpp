// On-screen item selection and the pop-up menu built on it.
#include "varnolib/screen/selection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/color_slots_internal.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/prompts.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace varnolib {

namespace scan = platform::scan;

namespace {

constexpr char kMarker = '\xff';
constexpr char kEsc = '\x1b';
constexpr char kReturn = '\r';

using detail::Dark;
using detail::Light;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Half-way values go to the even neighbour.
int RoundHalfEven(double x) {
  return static_cast<int>(std::nearbyint(x));
}

char CellChar(int row, int col) {
  return static_cast<char>(platform::ReadCell(row, col).ch);
}

// How the items of one call are recognised on the screen.
struct Rules {
  char open = '(';
  char close = ')';
  int firstCol = 1;
  int lastCol = 80;
  std::string stop;           // ends an item's text after its closing delimiter ("" = none)
  bool keepTrailing = false;  // trailing spaces and a final comma stay part of the item
  bool acceptEmpty = false;   // items with an empty key text count (a sentinel is given)
};

Rules MakeRules(const std::string& delimiter, const int16_t& firstCol, const int16_t& lastCol,
                const std::string& stopChar, bool keepTrailing, const std::string& sentinel) {
  Rules rules;
  rules.open = delimiter.empty() ? '(' : delimiter.front();
  rules.close = rules.open == '(' ? ')' : rules.open;
  rules.firstCol = std::clamp<int>(firstCol == 0 ? 1 : firstCol, 1, 80);
  rules.lastCol = std::clamp<int>(lastCol == 0 ? 80 : lastCol, 1, 80);
  rules.stop = stopChar;
  rules.keepTrailing = keepTrailing;
  rules.acceptEmpty = !sentinel.empty();
  return rules;
}

// One item read back from the screen.
struct ScreenItem {
  int row = 0;
  int start = 0;        // column of the opening delimiter
  int close = 0;        // column of the closing delimiter (0: none)
  int end = 0;          // last column of the item's text
  std::string text;     // the cells from start to end
  std::string keyText;  // strictly between the delimiters, trimmed
  bool closed() const { return close != 0; }
};

bool FrameRow(int row, const Rules& rules) {
  const auto ch = static_cast<uint8_t>(CellChar(row, rules.firstCol));
  return ch == 205 || ch == 196;
}

// Reads the item whose opening delimiter is at (row, col). `whole`: the text goes on after the
// closing delimiter up to the next opening delimiter, a "[" cell, the stop character or the last
// column. A "[" cell ends an item in every case.
ScreenItem ReadItem(int row, int col, const Rules& rules, bool whole) {
  ScreenItem item;
  item.row = row;
  item.start = col;
  item.end = col;
  for (int c = col + 1; c <= rules.lastCol; ++c) {
    const char ch = CellChar(row, c);
    if (ch == '[') break;
    if (ch == rules.close) {
      item.close = c;
      break;
    }
  }
  if (!item.closed()) return item;
  item.end = item.close;
  if (whole) {
    int c = item.close + 1;
    for (; c <= rules.lastCol; ++c) {
      const char ch = CellChar(row, c);
      if (ch == rules.open || ch == '[' || (!rules.stop.empty() && ch == rules.stop.front())) {
        break;
      }
    }
    item.end = c - 1;
  }
  if (!rules.keepTrailing) {
    auto dropSpaces = [&] {
      while (item.end > item.close && CellChar(row, item.end) == ' ') --item.end;
    };
    dropSpaces();
    if (item.end > item.close && CellChar(row, item.end) == ',') {
      --item.end;
      dropSpaces();
    }
  }
  for (int c = item.start; c <= item.end; ++c) item.text.push_back(CellChar(row, c));
  item.keyText = std::string(Trim(
      std::string_view(item.text).substr(1, static_cast<size_t>(item.close - item.start - 1))));
  return item;
}

bool Acceptable(const ScreenItem& item, const Rules& rules) {
  return item.closed() && (rules.acceptEmpty || !item.keyText.empty());
}

// The items of a row, read from the first column rightwards; each search goes on after the end
// of the item before it, so the closing cell of a code-255 item is never taken for an opening.
// With `nonItems`, the opening delimiters that begin no item (an empty key text, no closing
// delimiter) are listed too, in their place, so that a search that lands on one can refuse it.
std::vector<ScreenItem> ItemsOnRow(int row, const Rules& rules, bool whole, bool nonItems = false) {
  std::vector<ScreenItem> items;
  if (row < 1 || row > platform::kRows || FrameRow(row, rules)) return items;
  int c = rules.firstCol;
  while (c <= rules.lastCol) {
    if (CellChar(row, c) != rules.open) {
      ++c;
      continue;
    }
    ScreenItem item = ReadItem(row, c, rules, whole);
    if (Acceptable(item, rules)) {
      c = std::max(item.close, item.end) + 1;
      items.push_back(std::move(item));
    } else {
      if (nonItems) items.push_back(std::move(item));
      ++c;
    }
  }
  return items;
}

// The key a picked item stands for.
std::string KeyForItem(const std::string& keyText, bool codeMarkers) {
  std::string part;
  if (codeMarkers) {
    // The key part keeps its own letter case, and the text inside parentheses its spaces.
    const size_t open = keyText.find('(');
    const size_t close = open == std::string::npos ? std::string::npos : keyText.find(')', open);
    if (close != std::string::npos) {
      part = keyText.substr(open + 1, close - open - 1);
    } else if (const size_t eq = keyText.find('='); eq != std::string::npos) {
      part = keyText.substr(0, eq);
    } else {
      part = keyText.substr(0, 1);
    }
  } else {
    part = Upper(keyText);
  }
  if (part.empty()) return std::string(1, kReturn);
  if (part.size() <= 2) return Upper(part);
  if (StartsWith(part, "RETURN")) return std::string(1, kReturn);
  if (StartsWith(part, "ALT")) return std::string(1, '\0') + part.back();
  if (StartsWith(part, "ESC")) return std::string(1, kEsc);
  if (StartsWith(part, "TAB")) return std::string(1, '\0') + static_cast<char>(scan::kTab);
  if (StartsWith(part, "DEL")) return std::string(1, '\0') + static_cast<char>(scan::kDel);
  return Upper(part);
}

// The highlight bar of one SelectOnScreen call.
class Bar {
 public:
  Bar(const Rules& rules, const std::string& span, uint8_t attr)
      : rules_(rules), span_(span), attr_(attr) {}

  bool shown() const { return shown_; }
  const std::optional<ScreenItem>& item() const { return item_; }

  // Reads the item at (row, col) and puts the bar on it; beeps and leaves the bar where it was
  // when it is not an item.
  bool MoveTo(int row, int col, std::string& currentItem) {
    ScreenItem item = ReadItem(row, col, rules_, span_ != "N");
    if (!Acceptable(item, rules_)) {
      platform::Beep();
      return false;
    }
    Remove();
    int from = item.start;
    int to = item.end;
    if (span_ == "N") {
      to = item.close;
    } else if (span_ == "W") {
      from = item.start + 6;
      for (int c = item.close + 1; c <= item.end; ++c) {
        const char ch = CellChar(row, c);
        if (ch != ' ' && ch != '=') {
          from = c;
          break;
        }
      }
    }
    saved_.clear();
    savedFrom_ = from;
    for (int c = from; c <= to; ++c) {
      const platform::Cell cell = platform::ReadCell(row, c);
      saved_.push_back(cell);
      platform::WriteCell(row, c, cell.ch, attr_);
    }
    currentItem = item.keyText;
    item_ = std::move(item);
    shown_ = true;
    return true;
  }

  // Puts the cells under the bar back exactly as they were, key-name colours included.
  void Remove() {
    if (!shown_) return;
    for (size_t i = 0; i < saved_.size(); ++i) {
      platform::WriteCell(item_->row, savedFrom_ + static_cast<int>(i), saved_[i].ch,
                          saved_[i].attr);
    }
    shown_ = false;
  }

 private:
  const Rules& rules_;
  const std::string& span_;
  uint8_t attr_;
  std::optional<ScreenItem> item_;
  bool shown_ = false;
  std::vector<platform::Cell> saved_;
  int savedFrom_ = 0;
};

// The first opening delimiter on the row from col rightwards (0: none).
int NextOpening(int row, int col, const Rules& rules) {
  if (row < 1 || row > platform::kRows || FrameRow(row, rules)) return 0;
  for (int c = std::max(col, rules.firstCol); c <= rules.lastCol; ++c) {
    if (CellChar(row, c) == rules.open) return c;
  }
  return 0;
}

}  // namespace

void SelectOnScreen(const int16_t& firstRow, const int16_t& lastRow, std::string& key,
                    std::string& rawKey, const std::string& layout, const std::string& barStyle,
                    const int16_t& rowStep, const int16_t& firstCol, const int16_t& lastCol,
                    const std::string& escapeMode, const std::string& stopChar,
                    std::string& currentItem, const std::string& keepTrailing,
                    const std::string& clearOnExit, const std::string& span,
                    const std::string& exits, const std::string& sentinel,
                    const std::string& delimiter) {
  detail::Guarded([&] {
    const Rules rules =
        MakeRules(delimiter, firstCol, lastCol, stopChar, keepTrailing == "N", sentinel);
    const int step = rowStep == 0 ? 1 : rowStep;
    const int bottom = lastRow == 0 ? platform::kRows : std::min<int>(lastRow, platform::kRows);
    const bool vertical = layout == "V";
    const bool horizontal = layout == "H";
    const bool escapeOff = escapeMode == "OFF";
    const bool codeMarkers = rules.open == kMarker;
    auto hasExit = [&](char letter) { return exits.find(letter) != std::string::npos; };
    key.clear();

    // Base colours: those of the cell at (first row, first column), restored on return.
    const int startRow = std::clamp<int>(firstRow, 1, platform::kRows);
    platform::Locate(startRow, rules.firstCol);
    int16_t baseFg = 0, baseBg = 0;
    ReadCellColors(baseFg, baseBg);

    int barFg = Light(4);
    int barBg = horizontal ? baseBg : 0;
    if (barStyle == "Y" || barStyle == "R" || ColorDisplay == 0) {
      if (ColorDisplay != 0) {
        barBg = (baseBg == Light(9) || baseBg == Light(6)) ? Light(7) : Dark(6);
      } else if (baseBg == 0) {
        barFg = 0;
        barBg = 7;
      } else {
        barFg = 7;
        barBg = 0;
      }
    }
    Bar bar(rules, span, platform::MakeAttr(barFg, barBg));

    int row = startRow;
    int col = rules.firstCol;
    if (!currentItem.empty()) {
      int16_t foundRow = 0, foundCol = 0;
      std::string foundText;
      FindScreenItem(firstRow, lastRow, rowStep, firstCol, lastCol, layout, currentItem, foundRow,
                     foundCol, foundText, sentinel, stopChar, delimiter);
      if (foundRow != 0) {
        row = foundRow;
        col = foundCol;
      }
    }
    if (const int c = NextOpening(row, col, rules); c != 0) bar.MoveTo(row, c, currentItem);

    // The item under the middle of the current one on another row, or none. What is found there
    // may be no item; moving the bar onto it then beeps. A code-255 cell that begins no item
    // and has another code-255 cell within the next three columns ends an item (an empty one,
    // say) and is passed over.
    auto itemBelowMiddle = [&](int target) -> std::optional<ScreenItem> {
      const std::vector<ScreenItem> items = ItemsOnRow(target, rules, span != "N", true);
      if (items.empty()) return std::nullopt;
      int middle = rules.firstCol;
      if (!(vertical && codeMarkers) && bar.item()) {
        middle = bar.item()->start + RoundHalfEven(bar.item()->text.size() / 2.0);
      }
      auto endsAnItem = [&](const ScreenItem& item) {
        if (!codeMarkers || Acceptable(item, rules)) return false;
        for (int c = item.start + 1; c <= item.start + 3; ++c) {
          if (CellChar(item.row, c) == rules.open) return true;
        }
        return false;
      };
      std::optional<ScreenItem> found;
      for (const ScreenItem& item : items) {
        if (item.start <= middle && !endsAnItem(item)) found = item;
      }
      return found;
    };
    int barRow = bar.item() ? bar.item()->row : row;

    for (;;) {
      std::string k;
      GetKey(k);
      rawKey = k;
      if (k == "\\") k = "/";
      if (k == std::string(1, kEsc) || (escapeOff && (k == "." || (horizontal && k == "/")))) {
        bar.Remove();
        key = escapeOff ? "." : k;
        break;
      }
      if (k == std::string(1, kReturn)) {
        if (!bar.item() || bar.item()->keyText.empty()) {
          key = std::string(1, kReturn);
        } else {
          key = KeyForItem(bar.item()->keyText, codeMarkers);
        }
        break;
      }
      if (k.size() != 2 || k[0] != '\0') {
        key = k;
        break;
      }
      if (bar.item()) barRow = bar.item()->row;
      const auto scanCode = static_cast<uint8_t>(k[1]);
      if (scanCode == scan::kLeft || scanCode == scan::kShiftTab) {
        if (scanCode == scan::kLeft && hasExit('L')) {
          bar.Remove();
          key = "LEFT";
          break;
        }
        if (scanCode == scan::kLeft && vertical) {
          platform::Beep();
          continue;
        }
        const int before = bar.item() ? bar.item()->start : rules.firstCol;
        std::optional<ScreenItem> previous;
        if (before - 1 >= rules.firstCol) {
          for (const ScreenItem& item : ItemsOnRow(barRow, rules, span != "N", true)) {
            if (item.start < before) previous = item;
          }
        }
        if (previous) {
          bar.MoveTo(previous->row, previous->start, currentItem);
        } else {
          platform::Beep();
        }
        continue;
      }
      if (scanCode == scan::kRight || scanCode == scan::kTab) {
        if (scanCode == scan::kRight && hasExit('R')) {
          bar.Remove();
          key = "RIGHT";
          break;
        }
        if (scanCode == scan::kRight && vertical) {
          platform::Beep();
          continue;
        }
        const int from =
            bar.item() ? std::max(bar.item()->close, bar.item()->end) + 1 : rules.firstCol;
        const int c = from >= rules.lastCol ? 0 : NextOpening(barRow, from, rules);
        if (c == 0) {
          platform::Beep();
        } else {
          bar.MoveTo(barRow, c, currentItem);
        }
        continue;
      }
      if (scanCode == scan::kUp || scanCode == scan::kDown) {
        const bool up = scanCode == scan::kUp;
        const bool atSentinel =
            !up && !sentinel.empty() && bar.item() && bar.item()->keyText == sentinel;
        bool left = atSentinel;
        if (!left) {
          int target = barRow + (up ? -step : step);
          left = true;
          while (up ? (target >= firstRow && target >= 1) : (target <= bottom)) {
            if (std::optional<ScreenItem> item = itemBelowMiddle(target)) {
              bar.MoveTo(item->row, item->start, currentItem);
              left = false;
              break;
            }
            if (sentinel.empty()) {
              left = false;  // no item there: the bar stays, without a beep
              break;
            }
            target += up ? -step : step;
          }
        }
        if (left) {
          if (hasExit(up ? 'U' : 'D')) {
            key = up ? "UP" : "DOWN";
            break;
          }
          platform::Beep();
        }
        continue;
      }
      key = k;
      break;
    }

    if (clearOnExit == "Y") bar.Remove();
    platform::SetColors(baseFg, baseBg);
    if (bar.item()) platform::Locate(bar.item()->row, bar.item()->start);
  });
}

void FindScreenItem(const int16_t& firstRow, const int16_t& lastRow, const int16_t& rowStep,
                    const int16_t& firstCol, const int16_t& lastCol, const std::string& layout,
                    const std::string& text, int16_t& row, int16_t& column, std::string& itemText,
                    const std::string& sentinel, const std::string& stopChar,
                    const std::string& delimiter) {
  detail::Guarded([&] {
    row = 0;
    column = 0;
    itemText.clear();
    if (text.empty()) return;
    const Rules rules = MakeRules(delimiter, firstCol, lastCol, stopChar, false, sentinel);
    const int step = rowStep == 0 ? 1 : rowStep;
    const int bottom = lastRow == 0 ? platform::kRows : std::min<int>(lastRow, platform::kRows);
    for (int r = std::max<int>(firstRow, 1); r <= bottom; r += step) {
      std::vector<ScreenItem> items = ItemsOnRow(r, rules, true);
      if (layout == "V" && items.size() > 1) items.resize(1);
      for (const ScreenItem& item : items) {
        if (item.keyText == text || StartsWith(item.text, text)) {
          row = static_cast<int16_t>(item.row);
          column = static_cast<int16_t>(item.start);
          itemText = item.text;
          return;
        }
      }
    }
  });
}

void MarkScreenItems(const int16_t& firstRow, const int16_t& lastRow, const int16_t& rowStep,
                     const int16_t& firstCol, const int16_t& lastCol, const std::string& layout,
                     const std::string& text1, const std::string& text2, const int16_t& foreground1,
                     const int16_t& background1, const int16_t& foreground2,
                     const int16_t& background2, const std::string& sentinel,
                     const std::string& stopChar, const std::string& delimiter) {
  detail::Guarded([&] {
    auto mark = [&](const std::string& text, int fg, int bg) {
      if (text.empty()) return;
      int16_t row = 0, column = 0;
      std::string itemText;
      FindScreenItem(firstRow, lastRow, rowStep, firstCol, lastCol, layout, text, row, column,
                     itemText, sentinel, stopChar, delimiter);
      if (row == 0) return;
      const uint8_t attr = platform::MakeAttr(fg, bg);
      for (size_t i = 0; i < itemText.size(); ++i) {
        platform::WriteCell(row, column + static_cast<int>(i), static_cast<uint8_t>(itemText[i]),
                            attr);
      }
    };
    mark(text1, foreground1, background1);
    mark(text2, foreground2, background2);
  });
}

void MenuPick(const std::string& items, const std::string& title, std::string& key,
              const std::string& validKeys) {
  detail::Guarded([&] {
    const auto count = static_cast<int>(std::count(items.begin(), items.end(), ','));
    if (count == 0) {
      key = std::string(1, kEsc);
      return;
    }
    size_t longest = 0;
    for (size_t pos = 0;;) {
      const size_t comma = items.find(',', pos);
      if (comma == std::string::npos) break;
      longest = std::max(longest, comma - pos);
      pos = comma + 1;
    }
    int16_t width = static_cast<int16_t>(std::max(title.size() + 4, longest + 6));
    int16_t height = static_cast<int16_t>(count + 2);
    int16_t row = static_cast<int16_t>(20 - count);
    int16_t col = 0;

    // On a monochrome screen the menu's background (ColorScheme[9]) is grey, so its text and
    // frame take the dark form of slot 2 (black) to stay readable.
    const int16_t textFg = ColorDisplay != 0 ? Light(2) : Dark(2);
    int16_t titleFg = Light(4), titleBg = Light(9), frameFg = textFg, frameBg = Light(9);
    OpenTitledWindow(row, col, height, width, title, "Y", titleFg, titleBg, frameFg, frameBg);

    platform::Locate(row + 1, col + 2);
    int16_t keyFg = ColorDisplay != 0 ? Light(4) : Light(3);
    int16_t keyBg = Light(9), itemFg = textFg, itemBg = Light(9), gap = 1;
    std::string list = items;
    PrintKeyPrompt(keyFg, keyBg, itemFg, itemBg, gap, list, ",", "V");

    const int16_t first = static_cast<int16_t>(row + 1);
    const int16_t left = static_cast<int16_t>(col + 2);
    const int16_t right = static_cast<int16_t>(left + width);
    const std::string marker(1, kMarker);
    for (;;) {
      std::string raw, current;
      SelectOnScreen(first, 0, key, raw, "V", "R", 1, left, right, "ON", "", current, "", "Y", "N",
                     "", "", marker);
      key = Upper(key);
      if (key == std::string(1, kEsc) || key.size() != 1 || validKeys.empty() ||
          validKeys.find(key) != std::string::npos) {
        break;
      }
    }
    int16_t zero = 0, zeroCol = 0, zeroHeight = 0, zeroWidth = 0;
    PopupWindow(2, zero, zeroCol, zeroHeight, zeroWidth);
  });
}

}  // namespace varnolib
