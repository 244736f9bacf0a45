// Number input (a bracketed number field and one- or two-digit menu choices) and the small
// numeric helpers that go with it.
//
// Arguments are by reference; those marked out or in/out are written back. Pure inputs are const
// references, so callers may pass literals there. Integers are 16-bit signed.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// The page (from 1) of a paged list on which digit keys choose items; set by the program that
// shows the list. Starts as 1.
extern int16_t MenuPage;

// Edits a number in a field "(" w digit cells ")" at the cursor, w = digits of largest.
// key (out): code 13 (accepted) or code 27 (escaped). value (in/out): the digits, handed back as
// typed. A full valid field is accepted at once, and a valid value is accepted after about 1.2
// seconds without a key, unless noAuto is not empty. Values above largest bring up
// "NUMBER TOO LARGE".
void NumberField(const int16_t& largest, std::string& key, std::string& value,
                 const std::string& noAuto);

// Reads a one- or two-digit menu choice. key (in/out): "1" on entry goes straight to the
// second-digit prompt; out: the key that decided ("13" for a two-digit choice). number (out):
// the choice (0 for a key that is not a digit). highest: the highest item. rows: rows blanked
// for the second-digit prompt (at least 1). MessageSwitch is emptied by the prompt and receives
// the printable key that ended it.
void MenuNumber(std::string& key, int16_t& number, const int16_t& highest, const int16_t& rows);

// item (out) = the item number a digit key chooses on page MenuPage (0 for any other key).
void DigitToItem(const std::string& key, int16_t& item);

// Rounds value to decimals places (0: drops the fraction toward zero); halves go to the even
// neighbour.
void RoundTo(double& value, const int16_t& decimals);

// Splits total into first, second, third of at most 254 each; total becomes 0 when they hold
// all of it, otherwise it keeps what did not fit (total - 762).
void SplitInThree(int16_t& first, int16_t& second, int16_t& third, int16_t& total);

// Widens a wrap width so the last line of text is not short, and counts the lines.
void BalanceWidth(const std::string& text, int16_t& width, int16_t& lines);

}  // namespace varnolib
