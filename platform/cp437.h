// Code page 437 to UTF-8: the glyph a PC text screen shows for each of the 256 character codes.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The UTF-8 glyph of a code-page-437 byte: codes 1-31 and 127 as the PC's picture characters,
// 128-254 as the accented letters, box, block and mathematical characters; 0 and 255 (which the
// PC shows as empty cells) as a blank.
std::string_view Cp437Glyph(uint8_t code);

// The code-page-437 byte whose glyph is the Unicode character `codePoint`, for typed input:
// printable ASCII maps to itself, the glyphs of codes 128-254 to their codes. -1 when the
// character has no code (control characters, and glyphs of codes 1-31 and 127, which are not
// typed as text).
int Cp437FromCodePoint(char32_t codePoint);

}  // namespace platform
