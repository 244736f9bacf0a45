// Prompt lines with highlighted key names, the ESC item, titled windows and the bottom panel.
#include "varnolib/screen/prompts.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/platform.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/color_slots_internal.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace varnolib {

int16_t MonoKeyReverse = 0;

namespace {

constexpr char kMarker = '\xff';  // the cell that frames every item (shows as a blank)

using detail::Dark;
using detail::Light;

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}
std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// One item as it is shown: either a key part with its rest (caret form, which the parenthesis
// and equals forms are rewritten into), or a plain item whose first character is the key.
struct Item {
  bool plain = false;
  std::string key;
  std::string rest;  // caret form: the rest as shown (single character dropped, space added)
};

// The key part and rest of an item that does not start with a caret.
Item SplitUncaretted(std::string_view s) {
  Item item;
  if (!s.empty() && s.front() == '(') {
    const size_t close = s.find(')');
    const size_t keyEnd = close == std::string_view::npos ? s.size() : close + 1;
    item.key = std::string(s.substr(0, keyEnd));
    item.rest = std::string(s.substr(keyEnd));
  } else if (const size_t eq = s.find('='); eq != std::string_view::npos) {
    item.key = std::string(s.substr(0, eq));
    item.rest = std::string(s.substr(eq));
  } else {
    item.plain = true;
    item.key = std::string(s);  // the whole item; its first character is shown as the key
  }
  return item;
}

Item ParseItem(std::string_view s) {
  s = TrimLeft(s);
  Item item;
  if (!s.empty() && s.front() == '^') {
    const size_t close = s.find('^', 1);
    if (close == std::string_view::npos) {
      // An opening caret without a closing one: the caret is taken as markup and the text after
      // it is shown in the form it has without the caret (parenthesis, equals or plain item), so
      // no character of the item is lost and the item keeps its two framing cells.
      item = SplitUncaretted(s.substr(1));
    } else {
      item.key = std::string(s.substr(1, close - 1));
      item.rest = std::string(s.substr(close + 1));
    }
  } else {
    item = SplitUncaretted(s);
  }
  if (!item.plain) {
    if (item.rest.size() == 1) {
      item.rest.clear();
    } else if (!item.rest.empty() && item.rest.front() != '=') {
      item.rest.insert(item.rest.begin(), ' ');
    }
  }
  return item;
}

void PrintIn(int16_t fg, int16_t bg, std::string_view text) {
  platform::SetColors(fg, bg);
  platform::Print(text);
}

}  // namespace

void PrintKeyPrompt(int16_t& keyFg, int16_t& keyBg, int16_t& textFg, int16_t& textBg, int16_t& gap,
                    std::string& text, const std::string& separator, const std::string& layout) {
  detail::Guarded([&] {
    const int startCol = platform::CursorCol();
    if (gap == 0) gap = 3;

    if (keyFg == keyBg) {
      ReadCellColors(textFg, textBg);
      if (ColorDisplay == 0) {
        if (textBg == 0) {
          textFg = 7;
          keyFg = Light(3);
          keyBg = 0;
          if (MonoKeyReverse == 1) {
            keyFg = Dark(6);
            keyBg = Light(7);
          }
        } else {
          textFg = 0;
          keyFg = 7;
          keyBg = 0;
        }
      } else {
        keyFg = Light(2);
        keyBg = textBg;
        textFg = Light(7) == textBg ? Dark(6) : Light(7);
      }
    }

    const bool vertical = layout == "V";
    if (!vertical) {
      const int room = 81 - startCol;
      if (static_cast<int>(text.size()) > room) text.resize(static_cast<size_t>(room));
    }

    // The items: every one ends with the separator; text after the last separator is not shown.
    // With an empty separator the whole trimmed text is the one item.
    const std::string_view all(text);
    size_t pos = 0;
    bool single = separator.empty();
    while (pos < all.size() || single) {
      std::string_view itemText;
      size_t next;
      if (single) {
        itemText = Trim(all);
        next = all.size();
      } else {
        const size_t sep = all.find(separator, pos);
        if (sep == std::string_view::npos) break;
        itemText = all.substr(pos, sep - pos);
        next = sep + separator.size();
      }
      const Item item = ParseItem(itemText);

      if (!vertical) {
        const int col = platform::CursorCol();
        const int length = item.plain ? static_cast<int>(item.key.size())
                                      : static_cast<int>(item.key.size() + item.rest.size());
        if (col + length + 2 > 80) {
          platform::NewLine();
          BlankRows(1);
        }
      }

      const int itemRow = platform::CursorRow();
      const int itemCol = platform::CursorCol();
      int cells = 0;
      const std::string marker(1, kMarker);
      if (item.plain) {
        PrintIn(textFg, textBg, marker);
        if (!item.key.empty()) {
          PrintIn(keyFg, keyBg, std::string_view(item.key).substr(0, 1));
          PrintIn(textFg, textBg, std::string_view(item.key).substr(1));
        }
        PrintIn(textFg, textBg, marker);
        cells = static_cast<int>(item.key.size() + 2);
      } else {
        PrintIn(textFg, textBg, marker);
        PrintIn(keyFg, keyBg, item.key);
        if (!item.rest.empty()) {
          PrintIn(textFg, textBg, item.rest);
          PrintIn(textFg, textBg, marker);
        }
        cells =
            static_cast<int>(1 + item.key.size() + (item.rest.empty() ? 0 : item.rest.size() + 1));
      }
      platform::SetColors(textFg, textBg);

      if (vertical) {
        // The next row after the one holding the item's last cell (a long item runs on).
        const int lastCellRow = itemRow + (itemCol - 1 + std::max(cells, 1) - 1) / platform::kCols;
        platform::Locate(lastCellRow + 1, startCol);
      } else if (platform::CursorCol() < 79 && gap >= 3 && next < all.size()) {
        platform::Locate(platform::CursorRow(), platform::CursorCol() + gap - 2);
      }
      if (single) break;
      pos = next;
    }
  });
}

void PrintPromptLine(const std::string& text) {
  detail::Guarded([&] {
    int16_t keyFg = 0, keyBg = 0, textFg = 0, textBg = 0, gap = 0;
    std::string copy = text;
    PrintKeyPrompt(keyFg, keyBg, textFg, textBg, gap, copy, ",", "H");
  });
}

void PrintEscExit(int16_t& slot) {
  detail::Guarded([&] {
    int16_t textFg = 0, background = 0;
    ReadCellColors(textFg, background);
    int16_t keyFg;
    if (ColorDisplay != 0) {
      slot = Light(slot);
      keyFg = slot;
    } else if (background > 0) {
      keyFg = 0;
      textFg = 0;
    } else {
      keyFg = Light(3);
      textFg = 7;
    }
    int16_t keyBg = background, textBg = background, gap = 1;
    std::string text = "^ESC^=Exit,";
    PrintKeyPrompt(keyFg, keyBg, textFg, textBg, gap, text, ",", "H");
  });
}

void OpenBottomPanel(const std::string& escapeHint) {
  detail::Guarded([&] {
    platform::Locate(19, 1);
    SetStyleColor(1, 5);
    BlankRows(1);
    SetStyleColor(1, 1);
    int16_t row = 20;
    DrawDoubleBox(3, row, "");
    if (escapeHint == "Y") {
      platform::Locate(19, 67);
      int16_t slot = 2;
      PrintEscExit(slot);
    }
    SetStyleColor(1, 5);
    platform::Locate(19, 5);
  });
}

void OpenTitledWindow(int16_t& row, int16_t& col, int16_t& height, int16_t& width,
                      const std::string& title, const std::string& escapeHint, int16_t& titleFg,
                      int16_t& titleBg, int16_t& frameFg, int16_t& frameBg) {
  detail::Guarded([&] {
    if (frameFg == 0 && frameBg == 0) {
      frameFg = titleFg;
      frameBg = titleBg;
    }
    if (width < static_cast<int>(title.size())) width = static_cast<int16_t>(title.size() + 4);
    if (!escapeHint.empty() && width < 12) width = 12;

    platform::SetColors(frameFg, frameBg);
    PopupWindow(1, row, col, height, width);

    if (!title.empty()) {
      platform::SetColors(titleFg, titleBg);
      platform::Locate(row, col);
      int16_t column = 0;
      int16_t left = col;
      CenterText(1, title, column, left, width);
    }
    if (!escapeHint.empty()) {
      int16_t column = 0;
      int16_t left = col;
      CenterText(2, std::string(10, ' '), column, left, width);
      platform::Locate(row + height - 1, column);
      int16_t slot = frameFg == Light(2) ? 4 : 2;
      PrintEscExit(slot);
    }
  });
}

}  // namespace varnolib
