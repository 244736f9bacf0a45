// The code page 437 glyph table and its reverse for typed characters.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform {
namespace {

// Maps code page 437 bytes to UTF-8 glyphs and typed code points back to bytes. The array index is
// the byte itself, so the order of the entries matters. The reverse table is derived from this one
// on first use, so a glyph changed here changes both directions.
constexpr std::array<std::string_view, 256> kGlyphs = {
    // 0-31: blank, then the picture characters of the control codes
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  //
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  //
    // 32-127: ASCII, 127 the house
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",  //
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",   //
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",   //
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",  //
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",   //
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",   //
    // 128-175: accented letters and signs
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  //
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  //
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  //
    // 176-223: shades, box drawing and blocks
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  //
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  //
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  //
    // 224-255: Greek letters and mathematical signs; 255 (no-break space) as a blank
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  //
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",  //
};

// The length alone picks the UTF-8 form and nothing is validated, so s must hold exactly one
// well-formed character. For "é" (C3 A9) the result is (3 << 6) | 0x29 = 0xE9.
char32_t DecodeUtf8(std::string_view s) {
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  if (s.size() == 1) return b(0);
  if (s.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (s.size() == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// (code point, byte) for codes 128-254, sorted by code point.
const std::array<std::pair<char32_t, uint8_t>, 127>& Reverse() {
  static const auto table = [] {
    std::array<std::pair<char32_t, uint8_t>, 127> t{};
    // Code 255 stays out because its glyph is a blank, which Cp437FromCodePoint already answers
    // with 0x20.
    for (int code = 128; code <= 254; ++code) {
      t[code - 128] = {DecodeUtf8(kGlyphs[code]), static_cast<uint8_t>(code)};
    }
    // Cp437FromCodePoint's binary search needs this order; pairs compare by code point first.
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

}  // namespace

// Every uint8_t is a valid index, and the view points to a string literal, so it stays valid for
// the whole run.
std::string_view Cp437Glyph(uint8_t code) {
  return kGlyphs[code];
}

// Gives -1 when no byte is found. That includes the pictures of codes 0-31 and 127, such as "☺",
// since the reverse table starts at 128.
int Cp437FromCodePoint(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
  const auto& t = Reverse();
  // Byte 0 sorts before any stored byte, so the search stops at the entry for codePoint itself if
  // there is one: 0xE9 finds byte 130.
  auto it = std::lower_bound(t.begin(), t.end(), std::pair<char32_t, uint8_t>{codePoint, 0});
  if (it != t.end() && it->first == codePoint) return it->second;
  return -1;
}

}  // namespace platform
