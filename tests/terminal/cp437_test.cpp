// The code page 437 glyph table.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

// Number of UTF-8 characters in s, or -1 when s is not valid UTF-8.
int Utf8Count(std::string_view s) {
  int count = 0;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 0xE2 >> 4 is 14, so three bytes. A
    // continuation byte such as 0x80 matches no pattern and gives 0, which is refused together
    // with a character that runs past the end of s.
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return -1;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
    }
    i += n;
    ++count;
  }
  return count;
}

TEST(Cp437, EveryCodeIsOnePrintableGlyph) {
  std::set<std::string> seen;
  for (int code = 0; code < 256; ++code) {
    const std::string_view g = Cp437Glyph(static_cast<uint8_t>(code));
    EXPECT_EQ(Utf8Count(g), 1) << "code " << code;
    EXPECT_GE(static_cast<unsigned char>(g[0]), 0x20) << "code " << code << " is a control";
    EXPECT_NE(static_cast<unsigned char>(g[0]), 0x7F) << "code " << code;
    // Codes 0, 32 and 255 all look blank, so they are exempt; the other 253 glyphs must differ, or
    // a screen written as text could not tell two codes apart.
    if (code != 0 && code != 32 && code != 255) {
      EXPECT_TRUE(seen.insert(std::string(g)).second) << "code " << code << " repeats a glyph";
    }
  }
}

TEST(Cp437, SpotChecks) {
  const std::pair<int, const char*> checks[] = {
      {0, " "},   {1, "☺"},   {2, "☻"},   {3, "♥"},   {7, "•"},   {13, "♪"},  {16, "►"},
      {24, "↑"},  {27, "←"},  {30, "▲"},  {31, "▼"},  {65, "A"},  {127, "⌂"}, {128, "Ç"},
      {130, "é"}, {176, "░"}, {179, "│"}, {186, "║"}, {187, "╗"}, {188, "╝"}, {196, "─"},
      {200, "╚"}, {201, "╔"}, {205, "═"}, {219, "█"}, {223, "▀"}, {224, "α"}, {225, "ß"},
      {227, "π"}, {254, "■"}, {255, " "},
  };
  for (const auto& [code, glyph] : checks) {
    EXPECT_EQ(Cp437Glyph(static_cast<uint8_t>(code)), glyph) << "code " << code;
  }
}

TEST(Cp437, TypedCharactersMapBack) {
  // Rebuilds the code point from the glyph's own UTF-8, so the reverse lookup is checked against
  // the forward table and not against a second list.
  for (int code = 128; code <= 254; ++code) {
    const std::string_view g = Cp437Glyph(static_cast<uint8_t>(code));
    const unsigned char b0 = static_cast<unsigned char>(g[0]);
    char32_t cp = 0;
    // For é, bytes C3 A9, this is (3 << 6) | 0x29 = 0xE9, which must give back 130. The masks also
    // drop the sign bits of a negative char.
    if (g.size() == 2) cp = ((b0 & 0x1F) << 6) | (g[1] & 0x3F);
    // For ─, bytes E2 94 80, this gives 0x2500 and code 196. A glyph of another length leaves cp
    // at 0.
    if (g.size() == 3) cp = ((b0 & 0x0F) << 12) | ((g[1] & 0x3F) << 6) | (g[2] & 0x3F);
    EXPECT_EQ(Cp437FromCodePoint(cp), code);
  }
  EXPECT_EQ(Cp437FromCodePoint(U'A'), 'A');
  EXPECT_EQ(Cp437FromCodePoint(U'\t'), -1);
  EXPECT_EQ(Cp437FromCodePoint(U'☺'), -1);  // the picture of a control code is not text
  EXPECT_EQ(Cp437FromCodePoint(U'€'), -1);
}

}  // namespace
}  // namespace platform
