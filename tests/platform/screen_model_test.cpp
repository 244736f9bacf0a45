// The stand-in PC's screen model and the headless backend's keyboard, clock and program end.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/platform.h"

namespace hl = platform::headless;

namespace {

// Installs the headless backend afresh before each test; some tests lean on its starting state,
// such as the cursor on row 1 and a beep count of 0.
class ScreenModel : public ::testing::Test {
 protected:
  void SetUp() override { hl::Install(); }
};

TEST_F(ScreenModel, PrintAdvancesWrapsAndKeepsColours) {
  platform::SetColors(15, 1);
  platform::Locate(3, 79);
  // From column 79, a and b fill the row and c wraps to row 4, column 1, leaving the cursor at
  // column 2.
  platform::Print("abc");
  EXPECT_EQ(hl::RowText(3, 79, 80), "ab");
  EXPECT_EQ(hl::CellAt(4, 1).ch, 'c');
  EXPECT_EQ(hl::CellAt(4, 1).attr, 0x1F);
  EXPECT_EQ(platform::CursorRow(), 4);
  EXPECT_EQ(platform::CursorCol(), 2);
}

TEST_F(ScreenModel, FillingRowTwentyFiveDoesNotScrollUntilTheNextByte) {
  platform::Locate(1, 1);
  platform::Print("top");
  platform::Locate(25, 1);
  platform::Print(std::string(80, 'x'));
  EXPECT_EQ(hl::RowText(1, 1, 3), "top");
  EXPECT_EQ(hl::RowText(25), std::string(80, 'x'));
  // The 80 bytes filled the row without scrolling; this one first moves the rows up, so the x row
  // lands on 24 and "top" is lost.
  platform::Print("y");
  EXPECT_EQ(hl::RowText(24), std::string(80, 'x'));
  EXPECT_EQ(hl::CellAt(25, 1).ch, 'y');
  EXPECT_EQ(hl::RowText(1, 1, 3), "   ");
}

TEST_F(ScreenModel, NewLineOnLastRowScrolls) {
  platform::Locate(2, 1);
  platform::Print("second");
  platform::Locate(25, 5);
  platform::NewLine();
  EXPECT_EQ(hl::RowText(1, 1, 6), "second");
  EXPECT_EQ(platform::CursorRow(), 25);
  EXPECT_EQ(platform::CursorCol(), 1);
}

TEST_F(ScreenModel, AttributesAndCellAccess) {
  EXPECT_EQ(platform::MakeAttr(15, 1), 0x1F);
  // A foreground of 16 or more sets the blink bit: 0x80 + 7 * 16 + 0 = 0xF0, and 31 on 4 gives
  // 0x80 + 0x40 + 0x0F = 0xCF.
  EXPECT_EQ(platform::MakeAttr(16, 7), 0xF0);  // blinking black on grey
  EXPECT_EQ(platform::MakeAttr(31, 4), 0xCF);
  platform::WriteCell(10, 10, 'Q', 0x4E);
  EXPECT_EQ(hl::CellAt(10, 10), (platform::Cell{'Q', 0x4E}));
  EXPECT_EQ(platform::CursorRow(), 1);  // writing a cell leaves the cursor alone
  EXPECT_EQ(platform::ReadCell(0, 1).attr, 0);
  platform::WriteCell(26, 1, 'x', 7);  // ignored
}

TEST_F(ScreenModel, ScriptedKeysTimedKeysAndVirtualClock) {
  const double start = hl::Now();
  EXPECT_EQ(platform::ReadKeyNoWait(), "");
  EXPECT_DOUBLE_EQ(hl::Now(), start + hl::kPollStep);
  hl::TypeKeys("a");
  hl::TypeKeyAt(start + 5.0, hl::Ext(hl::kF3));
  platform::DiscardKeys();  // does not eat the script
  EXPECT_EQ(platform::ReadKeyNoWait(), "a");
  EXPECT_EQ(platform::ReadKeyNoWait(), "");  // the timed key has not come yet
  EXPECT_EQ(platform::WaitKey(), hl::Ext(hl::kF3));
  // The empty polls above already moved the clock, so this match shows that WaitKey sets it to the
  // key's time instead of adding 5 seconds.
  EXPECT_DOUBLE_EQ(hl::Now(), start + 5.0);
  EXPECT_EQ(hl::KeysLeft(), 0u);
}

TEST_F(ScreenModel, ProgramEndAndExhaustedScriptAreObservable) {
  EXPECT_EQ(hl::RunProgram([] { platform::EndProgram(3); }), 3);
  EXPECT_EQ(hl::RunProgram([] {}), -1);
  // A wait with nothing queued ends the program with a status of its own rather than hanging.
  EXPECT_EQ(hl::RunProgram([] { platform::WaitKey(); }), hl::kScriptExhausted);
}

TEST_F(ScreenModel, BiosFactsComeFromTheTest) {
  EXPECT_EQ(platform::VideoMode(), 3);
  hl::SetVideoMode(7);
  EXPECT_EQ(platform::VideoMode(), 7);
  platform::Beep();
  platform::Beep();
  EXPECT_EQ(hl::Beeps(), 2);
}

}  // namespace

namespace {

TEST(HeadlessScript, ActionsRunWhenTheProgramReachesThem) {
  hl::Install();
  std::string seen;
  hl::TypeKeys("a");
  hl::TypeAction([&] { seen = hl::RowText(1, 1, 2); });
  hl::TypeKeys("b");
  EXPECT_EQ(platform::WaitKey(), "a");
  platform::Print("hi");
  // Taking "a" leaves the action next in the script but does not run it; the poll that delivers
  // "b" does, once "hi" is on the screen.
  EXPECT_EQ(seen, "");
  EXPECT_EQ(platform::ReadKeyNoWait(), "b");
  EXPECT_EQ(seen, "hi");
  EXPECT_EQ(hl::KeysLeft(), 0u);
}

}  // namespace
