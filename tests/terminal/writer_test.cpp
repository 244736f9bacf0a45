// The terminal's colour writer, diff writer and settings.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/terminal.h"

namespace platform {
namespace {

std::string Sgr(uint8_t attr, ColorCapability cap) {
  std::string out;
  AppendSgr(out, nullptr, StyleFor(attr, cap));
  return out;
}

std::string Change(uint8_t from, uint8_t to, ColorCapability cap) {
  std::string out;
  const TextStyle a = StyleFor(from, cap);
  AppendSgr(out, &a, StyleFor(to, cap));
  return out;
}

constexpr auto kColor = ColorCapability::kColor;
constexpr auto kMono = ColorCapability::kMonochrome;

TEST(ColorWriter, AttributeAndCapabilityGiveTheSgr) {
  struct Case {
    uint8_t attr;
    ColorCapability cap;
    const char* sgr;
  };
  const Case cases[] = {
      {0x1F, kColor, "\x1b[0;97;44m"},    // bright white on blue: PC blue is ANSI 4
      {0x4F, kColor, "\x1b[0;97;41m"},    // white on red: PC red is ANSI 1
      {0x14, kColor, "\x1b[0;31;44m"},    // red on blue
      {0x07, kColor, "\x1b[0;37;40m"},    // grey on black
      {0x0E, kColor, "\x1b[0;93;40m"},    // yellow: bright brown
      {0x06, kColor, "\x1b[0;33;40m"},    // brown
      {0x03, kColor, "\x1b[0;36;40m"},    // cyan: PC 3 is ANSI 6
      {0x09, kColor, "\x1b[0;94;40m"},    // bright blue
      {0x0C, kColor, "\x1b[0;91;40m"},    // bright red
      {0x70, kColor, "\x1b[0;30;47m"},    // black on grey
      {0x9F, kColor, "\x1b[0;5;97;44m"},  // blinking
      {0x07, kMono, "\x1b[m"},            // normal
      {0x0F, kMono, "\x1b[0;1m"},         // bright
      {0x70, kMono, "\x1b[0;7m"},         // reverse
      {0x01, kMono, "\x1b[0;4m"},         // underline
      {0x09, kMono, "\x1b[0;1;4m"},       // bright underline (key names on a monochrome screen)
      {0x87, kMono, "\x1b[0;5m"},         // blinking
      {0x1F, kMono, "\x1b[0;1m"},         // a colour attribute on a monochrome terminal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sgr(c.attr, c.cap), c.sgr) << "attr " << int(c.attr);
  }
}

TEST(ColorWriter, ChangesSendOnlyWhatDiffers) {
  EXPECT_EQ(Change(0x1F, 0x1F, kColor), "");
  EXPECT_EQ(Change(0x1F, 0x1E, kColor), "\x1b[93m");
  EXPECT_EQ(Change(0x1F, 0x4F, kColor), "\x1b[41m");
  EXPECT_EQ(Change(0x9F, 0x1F, kColor), "\x1b[25m");
  EXPECT_EQ(Change(0x07, 0x0F, kMono), "\x1b[1m");
  EXPECT_EQ(Change(0x0F, 0x07, kMono), "\x1b[m");     // shorter than 22
  EXPECT_EQ(Change(0x0F, 0x70, kMono), "\x1b[0;7m");  // shorter than 22;7
}

TEST(ColorWriter, MonochromeBlackOnBlackIsHidden) {
  EXPECT_TRUE(StyleFor(0x00, kMono).hidden);
  EXPECT_TRUE(StyleFor(0x80, kMono).hidden);  // slot 5 of the monochrome scheme: blinking black
  EXPECT_FALSE(StyleFor(0x70, kMono).hidden);
}

// A character in its own background colour (a masked password field) is sent as a blank, not
// left to the colours: terminals that raise the contrast of text would show it.
TEST(ColorWriter, CharacterInItsBackgroundColourIsHidden) {
  for (uint8_t attr : {0x00, 0x11, 0x44, 0x77, 0xC4}) {
    EXPECT_TRUE(StyleFor(attr, kColor).hidden) << int(attr);
  }
  for (uint8_t attr : {0x19, 0x1F, 0x70, 0x07, 0x4C}) {
    EXPECT_FALSE(StyleFor(attr, kColor).hidden) << int(attr);
  }
}

class DiffWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Cell& c : screen.cells) c = Cell{' ', 0x1F};
    writer.Render(screen, out);  // the first frame draws everything
    out.clear();
  }
  std::string Frame() {
    out.clear();
    writer.Render(screen, out);
    return out;
  }
  ScreenState screen;
  ScreenWriter writer{kColor};
  std::string out;
};

TEST_F(DiffWriter, FirstFrameClearsAndDrawsEveryCell) {
  ScreenWriter fresh(kColor);
  std::string all;
  screen.at(1, 1).ch = 201;
  fresh.Render(screen, all);
  EXPECT_EQ(all.rfind("\x1b[m\x1b[2J", 0), 0u);
  EXPECT_NE(all.find("╔"), std::string::npos);
  EXPECT_EQ(all.find("\x1b[0;97;44m"), all.rfind("\x1b[0;97;44m"));  // one colour change
  // 1999 blanks and one corner, and the cursor shown.
  size_t blanks = 0;
  for (char c : all) blanks += c == ' ';
  EXPECT_EQ(blanks, 1999u);
  EXPECT_NE(all.find("\x1b[?25h"), std::string::npos);
}

TEST_F(DiffWriter, NothingChangedWritesNothing) {
  EXPECT_EQ(Frame(), "");
}

TEST_F(DiffWriter, OneCellChange) {
  screen.at(10, 40).ch = 'X';
  EXPECT_EQ(Frame(), "\x1b[10;40HX\x1b[H");
}

TEST_F(DiffWriter, NearbyChangesUseShortMoves) {
  screen.at(5, 10).ch = 'a';
  screen.at(5, 12).ch = 'b';  // one unchanged cell between: printed again instead of a move
  screen.at(6, 1).ch = 'c';   // next row, column 1: line feed and carriage return
  screen.cursorRow = 6;
  screen.cursorCol = 3;  // one cell on: the blank printed again is shorter than ESC [ C
  EXPECT_EQ(Frame(), "\x1b[5;10Ha b\n\rc ");
}

TEST_F(DiffWriter, ColourChangeOfOneCell) {
  screen.at(3, 5).attr = 0x4F;
  EXPECT_EQ(Frame(), "\x1b[3;5H\x1b[41m \x1b[H");
}

TEST_F(DiffWriter, AfterTheLastColumnThePositionIsSetAfresh) {
  screen.at(2, 80).ch = 'x';
  screen.at(3, 1).ch = 'y';  // the terminal holds a pending wrap after column 80
  screen.cursorRow = 3;
  screen.cursorCol = 2;
  EXPECT_EQ(Frame(), "\n\x1b[79Cx\x1b[3Hy");
}

TEST_F(DiffWriter, CursorHiddenOnceAndShownAgain) {
  screen.cursorVisible = false;
  EXPECT_EQ(Frame(), "\x1b[?25l");
  EXPECT_EQ(Frame(), "");
  screen.cursorVisible = true;
  screen.cursorRow = 2;
  EXPECT_EQ(Frame(), "\n\x1b[?25h");
}

TEST_F(DiffWriter, CounterUpdatesWriteOnlyTheChangedDigits) {
  // "12345" at row 12, then "12346": one digit and the moves around it.
  for (int i = 0; i < 5; ++i) screen.at(12, 30 + i).ch = static_cast<uint8_t>("12345"[i]);
  Frame();
  screen.at(12, 34).ch = '6';
  EXPECT_EQ(Frame(), "\x1b[12;34H6\x1b[H");
}

TEST(DiffWriterMono, HiddenCellsShowABlank) {
  ScreenState screen;
  for (Cell& c : screen.cells) c = Cell{' ', 0x07};
  ScreenWriter writer(kMono);
  std::string out;
  writer.Render(screen, out);
  out.clear();
  screen.at(1, 2) = Cell{'A', 0x00};
  writer.Render(screen, out);
  EXPECT_EQ(out.find('A'), std::string::npos);
  EXPECT_EQ(out, "  \r");  // column 1 printed again, the hidden cell as a blank, back home
}

TEST(TerminalSettings, VideoMode) {
  bool small = false;
  EXPECT_EQ(ChooseVideoMode(nullptr, false, true, 25, 80, small), 3);
  EXPECT_FALSE(small);
  EXPECT_EQ(ChooseVideoMode(nullptr, true, true, 50, 132, small), 7);
  EXPECT_EQ(ChooseVideoMode(nullptr, false, false, 25, 80, small), 7);
  EXPECT_EQ(ChooseVideoMode(nullptr, false, true, 24, 80, small), 1);
  EXPECT_TRUE(small);
  EXPECT_EQ(ChooseVideoMode(nullptr, false, true, 25, 79, small), 1);
  EXPECT_TRUE(small);
  EXPECT_EQ(ChooseVideoMode("19", false, true, 10, 10, small), 19);  // forced wins
  EXPECT_FALSE(small);
  EXPECT_EQ(ChooseVideoMode("7", false, true, 25, 80, small), 7);
  EXPECT_EQ(ChooseVideoMode("0", false, true, 25, 80, small), 0);
  EXPECT_EQ(ChooseVideoMode("abc", false, true, 25, 80, small), 3);  // not a number: ignored
  EXPECT_EQ(ChooseVideoMode("300", true, true, 25, 80, small), 7);
}

TEST(TerminalSettings, ColourTerminals) {
  for (const char* term : {"xterm", "xterm-256color", "screen", "screen-256color", "tmux-256color",
                           "rxvt-unicode-256color", "linux", "vte-256color"}) {
    EXPECT_TRUE(TerminalHasColors(term, nullptr)) << term;
  }
  for (const char* term : {"vt100", "vt220", "dumb", "", "xterm-mono"}) {
    EXPECT_FALSE(TerminalHasColors(term, nullptr)) << term;
  }
  EXPECT_FALSE(TerminalHasColors(nullptr, nullptr));
  EXPECT_TRUE(TerminalHasColors("vt100", "truecolor"));
}

TEST(TerminalSettings, TerminalsWithoutCursorAddressingAreNotDrawnOn) {
  for (const char* term :
       {"xterm", "screen-256color", "linux", "vt100", "vt52", "dumb-ansi", "some-new-terminal"}) {
    EXPECT_TRUE(TerminalCanAddressCursor(term)) << term;
  }
  for (const char* term : {"dumb", "", "unknown", "lpr", "glasstty", "tty33"}) {
    EXPECT_FALSE(TerminalCanAddressCursor(term)) << term;
  }
  EXPECT_FALSE(TerminalCanAddressCursor(nullptr));
}

}  // namespace
}  // namespace platform
