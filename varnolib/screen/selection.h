// On-screen item selection: a highlight bar moved over the choices written on the screen, and a
// pop-up menu built from a comma-separated list.
//
// The choices are not kept anywhere: they are read back from the screen cells by their
// delimiters, "(" and ")" around a key letter as in "(S) SELECT OTHER", or the code-255 cells the
// prompt lines of prompts.h put around each item. RETURN on an item gives the key the item names
// ("^ESC^=Exit" gives the ESC character), so a caller handles a picked item and a typed key alike.
//
// Arguments are by reference; those marked out or in/out are written back. Pure inputs are const
// references, so callers may pass literals there. Integers are 16-bit signed.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// Lets the user pick an item on the screen with the arrow keys, TAB, Shift-TAB and RETURN, or
// type a key.
//   firstRow, lastRow: rows that may hold items (lastRow 0 = row 25).
//   key (out): the result: the picked item's key, a typed key, ESC (or "." with escapeMode
//     "OFF"), or "UP", "DOWN", "LEFT", "RIGHT" for an exit.
//   rawKey (out): the last key read, as read.
//   layout: "V" items one under the other, "H" side by side, other.
//   barStyle: "Y"/"R" standard bar colours, other: only the foreground ColorScheme[4].
//   rowStep (0 = 1), firstCol (0 = 1), lastCol (0 = 80).
//   escapeMode: "OFF" makes ESC, "." (and "/" or "\" in layout "H") return ".".
//   stopChar: ends an item's text after its closing delimiter ("" = none).
//   currentItem (in/out): key text of the item to start on; each item the bar reaches is
//     written here.
//   keepTrailing: "N" keeps an item's trailing spaces and final comma as part of it.
//   clearOnExit: "Y" removes the bar on return.
//   span: "N" only the delimited part, "W" the words after the key part, "" the whole item.
//   exits: any of "U", "D", "L", "R" to leave past the first/last row or item instead of a beep.
//   sentinel: "" or the key text of the last item; when given, rows without items are skipped,
//     empty key texts are accepted and moving down from the sentinel item leaves.
//   delimiter: opening delimiter ("" = "("; code 255 for prompt lines).
// Removing the bar puts the cells under it back exactly as they were. On return the cursor is at
// the opening delimiter of the item under the bar (callers position it again before writing).
void SelectOnScreen(const int16_t& firstRow, const int16_t& lastRow, std::string& key,
                    std::string& rawKey, const std::string& layout, const std::string& barStyle,
                    const int16_t& rowStep, const int16_t& firstCol, const int16_t& lastCol,
                    const std::string& escapeMode, const std::string& stopChar,
                    std::string& currentItem, const std::string& keepTrailing,
                    const std::string& clearOnExit, const std::string& span,
                    const std::string& exits, const std::string& sentinel,
                    const std::string& delimiter);

// Finds the item whose key text equals text, or whose characters from its opening delimiter on
// begin with text, row by row from firstRow (by rowStep) to lastRow (0 = row 25), from firstCol
// to lastCol; in layout "V" only the first item of each row is examined. Hands back its row,
// column and whole text (up to the next item, a "[" cell, the stop character or lastCol, without
// trailing spaces and a final comma); row 0 and an empty itemText when there is none (an empty
// text finds nothing).
void FindScreenItem(const int16_t& firstRow, const int16_t& lastRow, const int16_t& rowStep,
                    const int16_t& firstCol, const int16_t& lastCol, const std::string& layout,
                    const std::string& text, int16_t& row, int16_t& column, std::string& itemText,
                    const std::string& sentinel, const std::string& stopChar,
                    const std::string& delimiter);

// For each non-empty text, finds its item with FindScreenItem and rewrites the item's text in
// the given colours (text1 in foreground1 on background1, text2 in foreground2 on background2).
void MarkScreenItems(const int16_t& firstRow, const int16_t& lastRow, const int16_t& rowStep,
                     const int16_t& firstCol, const int16_t& lastCol, const std::string& layout,
                     const std::string& text1, const std::string& text2, const int16_t& foreground1,
                     const int16_t& background1, const int16_t& foreground2,
                     const int16_t& background2, const std::string& sentinel,
                     const std::string& stopChar, const std::string& delimiter);

// A pop-up menu of the comma-ended items, titled, with the ESC item on its bottom border, near
// the foot of the screen. key (out): ESC, a key longer than one character, or a character among
// validKeys (any key when validKeys is empty). No items: key is ESC at once.
void MenuPick(const std::string& items, const std::string& title, std::string& key,
              const std::string& validKeys);

}  // namespace varnolib
