// Message texts, packed text lines and small helpers.
//
// Message texts live in the text store file "MESSAGE.1" (file code 2) as line-list text
// (character 254, then lines each ended by character 0) or as plain text. Packed text lines live
// in the ".KVX" text store files (file code 5): a packed list of three items, each a 16-bit
// little-endian length followed by that many characters.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// The three items of the packed text line whose chain starts at `start`; start 0 empties them, a
// missing text or start record leaves them as they were.
void ReadTextTriple(const int32_t& start, std::string& first, std::string& second,
                    std::string& third);

// Fills UnpackedItems (elements 1, 2, ...) with the items of a packed list.
void UnpackList(const std::string& packed);

// Prints the message text that starts at record `start` at the cursor (plain text wrapped at 80
// characters, line-list text one line per row).
void ShowMessageText(const int32_t& start);

// Shows the line-list message text that starts at `start` in a titled pop-up until a key.
void ShowMessageBox(const int32_t& start, const std::string& title);

// A box with `message` and "operation complete." until a key; a message shorter than 10
// characters gets " operation complete." appended (the caller's variable too).
void OperationDoneBox(std::string& message);

// Removes every occurrence of `pattern` from `text`, also those that a removal brings together.
void RemoveAll(const std::string& pattern, std::string& text);

// The first two numbers of a range typed as "first-second": first and second come back as number
// strings with a leading blank ("0" pair when absent), in ascending order when both are given;
// `text` keeps what follows the numbers read.
void ParseNumberPair(std::string& text, std::string& first, std::string& second);

// Returns when `seconds` have passed since the clock reading `start`, or at a key (consumed).
void WaitUntil(const double& seconds, const double& start);

// One inner row of a double-line box at `column` of the cursor row: 186, width - 2 blanks, 186.
// Column 0 counts as 1, width 0 as 80; the width is cut to fit the row (both handed back).
void BoxSideRow(int16_t& width, int16_t& column);

}  // namespace varnolib
