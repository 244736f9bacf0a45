// Prompt lines with highlighted key names, the standard "^ESC^=Exit," item, titled windows and
// the message panel at the foot of the screen.
//
// A prompt text is a list of items, each ended by a separator (normally ","), for example
// "^ALT-S^=Save and Exit,^ESC^=Abort,^F5^=HELP,". Each item is shown between two cells holding
// character code 255 (a blank on screen); the on-screen item selection (selection.h) finds the
// items again by those cells, so the cell layout written here is part of the interface.
//
// Arguments are by reference; those marked in/out are written back. Pure inputs are const
// references, so callers may pass literals there. Integers are 16-bit signed.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// 1: key names on a black background of a monochrome screen are shown in reverse video. Set by
// the program from its own settings; the library only reads it. Starts as 0.
extern int16_t MonoKeyReverse;

// Writes the items of text from the cursor.
//   keyFg, keyBg, textFg, textBg (in/out): the colours; when keyFg equals keyBg on entry the
//     defaults for the screen are chosen from the cell at the cursor and handed back.
//   gap (in/out): columns between items (0 becomes 3); the move after an item is gap - 2.
//   text (in/out): the prompt text; unless layout is "V" it is cut to 81 - cursor column.
//   separator: ends every item (text after the last one is not shown); "" makes the whole
//     trimmed text one item.
//   layout: "V" stacks the items at the start column on consecutive rows, anything else lays
//     them side by side and wraps onto a blanked row before an item that would pass column 80.
void PrintKeyPrompt(int16_t& keyFg, int16_t& keyBg, int16_t& textFg, int16_t& textBg, int16_t& gap,
                    std::string& text, const std::string& separator, const std::string& layout);

// PrintKeyPrompt with the default colours, gap 3, separator "," and layout "H". The caller's
// text is not changed (the cut applies to a copy).
void PrintPromptLine(const std::string& text);

// Writes the item "^ESC^=Exit," at the cursor (10 cells) on the background of the cell there;
// on a colour screen ESC is shown in ColorScheme[slot], and slot is handed back.
void PrintEscExit(int16_t& slot);

// Prepares the message panel of rows 19 to 24: row 19 blank in style 5 with, when escapeHint is
// "Y", the ESC item at column 67, a double box on rows 20 to 24 in style 1; leaves style 5 set and
// the cursor at row 19, column 5 for the panel's heading.
void OpenBottomPanel(const std::string& escapeHint);

// Opens a pop-up window (saving what lies under it) in the frame colours, with title centred on
// its top border in the title colours and, when escapeHint is not empty, "^ESC^=Exit," centred on
// its bottom border. A frame of 0 on 0 takes the title colours (handed back). The width grows to
// title length + 4 when the title does not fit, and to 12 when an ESC item is to be shown; the
// window's clamped row, col, height and width are handed back.
void OpenTitledWindow(int16_t& row, int16_t& col, int16_t& height, int16_t& width,
                      const std::string& title, const std::string& escapeHint, int16_t& titleFg,
                      int16_t& titleBg, int16_t& frameFg, int16_t& frameBg);

}  // namespace varnolib
