// Text layout helpers: wrapped printing between two columns and cutting fixed-width fields.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// Prints text from the cursor, breaking at blanks; further lines start at column left, no line
// goes past column right. Stops after maxLines broken lines (0: no limit) or at a word longer
// than the room left. text keeps what was not printed with a break.
void PrintWrapped(const int16_t& maxLines, std::string& text, const int16_t& left,
                  const int16_t& right);
// Cuts source into pieces of length1, length2 and length3 and the rest (piece4); a length of 0
// or less cuts nothing. source is shortened by what was cut.
void CutFields(const int16_t& length1, const int16_t& length2, const int16_t& length3,
               std::string& piece1, std::string& piece2, std::string& piece3, std::string& piece4,
               std::string& source);

}  // namespace varnolib
