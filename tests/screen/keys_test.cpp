// GetKey, PollKey, ChooseYesNo, WaitMarker, ConfirmQuit, PollQuit.
#include "screen_fixture.h"

namespace screen_test {
namespace {

using namespace varnolib;
using hl::Ext;

// ---- GetKey and PollKey -------------------------------------------------------------------------

TEST_F(ColourScreen, GetKeyUpperCasesLettersAndExtendsTab) {
  // The plain characters go in as separate keys and the function keys as two-byte strings, a zero
  // byte followed by the key's code. Tab arrives as one character, yet GetKey must hand it back in
  // that extended form, as Ext(9).
  hl::TypeKeys("az1[\t");
  hl::TypeKey(Ext(hl::kF1));
  hl::TypeKey(Ext(hl::kLeft));
  const std::vector<std::string> want = {"A", "Z", "1", "[", Ext(9), Ext(hl::kF1), Ext(hl::kLeft)};
  for (const std::string& w : want) {
    // A non-empty start value shows that GetKey replaces the caller's string instead of appending
    // to it.
    std::string key = "old";
    GetKey(key);
    EXPECT_EQ(key, w);
  }
  // Seven keys were typed and seven read, so no key was dropped or read ahead.
  EXPECT_EQ(hl::KeysLeft(), 0u);
}

TEST_F(ColourScreen, GetKeyWaitsOnTheVirtualClockAndSkipsEmptyReads) {
  const double t0 = hl::Now();
  // An empty entry makes one keyboard read come back with nothing. GetKey has to read again and
  // not return "", and it then waits until the next key arrives 2.5 seconds later on the virtual
  // clock.
  hl::TypeKey("");
  hl::TypeKeyAt(t0 + 2.5, "q");
  std::string key;
  GetKey(key);
  EXPECT_EQ(key, "Q");
  EXPECT_DOUBLE_EQ(hl::Now(), t0 + 2.5);
}

TEST_F(ColourScreen, GetKeyWithAnEmptyScriptEndsTheTestProgram) {
  std::string key;
  // GetKey blocks until it has a key, so an empty script can end just by stopping the program.
  // RunProgram reports that as kScriptExhausted; a body that runs to its end gives -1, the value
  // the tests further down expect.
  EXPECT_EQ(hl::RunProgram([&] { GetKey(key); }), hl::kScriptExhausted);
}

struct PollCase {
  // Compared with the first byte of the upper-cased key; 0 accepts whatever key is waiting. An
  // extended key starts with byte 0, so 59 does not match F1 even though 59 is F1's second byte.
  int16_t code;
  std::string typed;  // "" for nothing typed
  std::string answer;
};
class PollKeys : public ::testing::TestWithParam<PollCase> {
 protected:
  void SetUp() override { StartMachine(3); }
};

TEST_P(PollKeys, AnswersAndConsumes) {
  const PollCase c = GetParam();
  // Typing "" would queue an empty read, which is not the same as an idle keyboard, so the
  // "nothing typed" rows must skip this call.
  if (!c.typed.empty()) hl::TypeKey(c.typed);
  hl::TypeKeyAt(hl::Now() + 100.0, "later");  // not yet arrived: never taken by a poll
  std::string answer = "junk";
  PollKey(c.code, answer);
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(hl::KeysLeft(), 1u);  // the key that was waiting is gone either way
}

INSTANTIATE_TEST_SUITE_P(
    Table, PollKeys,
    ::testing::Values(PollCase{27, "q", "N"},                             // a letter, not ESC
                      PollCase{27, "\x1b", "Y"}, PollCase{81, "q", "Y"},  // upper-cased first
                      PollCase{0, "x", "Y"},                              // any key
                      PollCase{0, "", "N"},                               // nothing waiting
                      PollCase{27, "", "N"}, PollCase{0, Ext(hl::kF3), "Y"},
                      PollCase{59, Ext(hl::kF1), "N"}),  // code of byte 1 is 0
    // Code27_Typedq; a byte other than a letter or digit by its number: Code0_TypedByte0Byte61.
    [](const auto& info) {
      // The label becomes part of the test name, where gtest accepts no control bytes or
      // punctuation, and names within the suite must differ. ESC with code 27 becomes
      // Code27_TypedByte27, and nothing typed with code 0 becomes Code0_TypedNothing.
      std::string typed;
      for (const char c : info.param.typed) {
        // Plain char may be signed; without the cast a byte above 127 could print as a negative
        // number, and the minus sign is not allowed in a test name.
        const auto b = static_cast<uint8_t>(c);
        const bool plain =
            (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        typed += plain ? std::string(1, c) : "Byte" + std::to_string(b);
      }
      return "Code" + std::to_string(info.param.code) + "_Typed" +
             (typed.empty() ? "Nothing" : typed);
    });

// ---- ChooseYesNo --------------------------------------------------------------------------------

struct ChooserResult {
  // Goes in as the default and comes back as the decision: "Y", "N", the raw ESC or space, or a
  // two-byte arrow key.
  std::string answer;
  // Also used both ways. On entry it selects which vertical arrows may end the chooser; on return
  // it holds the code of the last extended key pressed, or the entry value if there was none.
  int16_t arrowMode;
  std::string arrow;
  double elapsed;
  int beeps;
};

// Runs the chooser at row 10, column 20, on a cell of the given attribute.
ChooserResult Choose(const std::string& entry, int16_t mode, uint8_t cellAttr = 0x1F) {
  // The chooser takes its plain colours from the cell under the cursor, not from the current
  // colours. Setting 2 on 3 below makes the two differ, so the colour checks at the end would fail
  // if the current colours were used. With 0x1F they expect 15 on 1.
  platform::WriteCell(10, 20, ' ', cellAttr);
  platform::Locate(10, 20);
  platform::SetColors(2, 3);
  ChooserResult r{entry, mode, "junk", 0, 0};
  const double t0 = hl::Now();
  const int b0 = hl::Beeps();
  // A result of -1 means the chooser returned by itself. If the script lacked a deciding key, this
  // check would fail and the result fields would mean little.
  EXPECT_EQ(hl::RunProgram([&] { ChooseYesNo(r.answer, r.arrowMode, r.arrow); }), -1);
  r.elapsed = hl::Now() - t0;
  r.beeps = hl::Beeps() - b0;
  // The chooser never moves the cursor for the caller and leaves the plain colours set.
  EXPECT_EQ(platform::CursorRow(), 10);
  EXPECT_EQ(platform::CursorCol(), 20);
  EXPECT_EQ(platform::Foreground(), cellAttr & 0x0F);
  // The mask with 7 drops the top bit of the attribute, which is blink and not part of the
  // background colour.
  EXPECT_EQ(platform::Background(), (cellAttr >> 4) & 7);
  return r;
}

constexpr double kPause = 0.3;
// Accepts 0.30 up to but not including 0.31 seconds, so the tests do not depend on the pause
// ending at exactly 0.3.
bool Paused(double elapsed) {
  return elapsed >= kPause && elapsed < kPause + 0.01;
}

TEST_F(ColourScreen, ChooserReturnKeepsTheDefaultWithoutAPause) {
  hl::TypeKeys("\r");
  const ChooserResult r = Choose("Y", 0);
  EXPECT_EQ(r.answer, "Y");
  EXPECT_EQ(r.arrow, "");
  EXPECT_DOUBLE_EQ(r.elapsed, 0.0);
  EXPECT_EQ(r.beeps, 0);
  // The text fills nine columns: " YES " takes 20 to 24 and " NO " takes 25 to 28. The attribute
  // checks in the chooser tests split the row at the same place.
  EXPECT_EQ(hl::RowText(10, 20, 28), " YES  NO ");
  EXPECT_EQ(hl::RowAttrs(10, 20, 24), Rep(5, 0x4F));  // white on red
  EXPECT_EQ(hl::RowAttrs(10, 25, 28), Rep(4, 0x1F));  // plain
}

TEST_F(ColourScreen, ChooserNoWithAPauseOnTheVirtualClock) {
  hl::TypeKeys("N");
  const ChooserResult r = Choose("Y", 0);
  EXPECT_EQ(r.answer, "N");
  EXPECT_TRUE(Paused(r.elapsed)) << r.elapsed;
  EXPECT_EQ(hl::RowText(10, 20, 28), " YES  NO ");
  EXPECT_EQ(hl::RowAttrs(10, 20, 24), Rep(5, 0x1F));
  EXPECT_EQ(hl::RowAttrs(10, 25, 28), Rep(4, 0x4F));
  // Column 29 is the first one past the text and must stay untouched.
  EXPECT_EQ(hl::CellAt(10, 29).ch, ' ');
}

struct KeyCase {
  const char* name;
  std::string entry;
  std::vector<std::string> keys;
  std::string answer;
  // True when the decision moves the highlight. Confirming the word already lit, or leaving with
  // ESC or space, returns at once.
  bool pause;
  int beeps;
  // An ignored or refused extended key is recorded too: F1 leaves 59 here although it just beeps,
  // and Up followed by Down leaves 80.
  int16_t arrowModeOut;  // -1: as it came in (0)
  std::string arrow;
};

class ChooserKeys : public ::testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override { StartMachine(3); }
};

TEST_P(ChooserKeys, DecidesOnOneKey) {
  const KeyCase c = GetParam();
  // Keys are typed as whole strings, one call per key, because an extended key is two bytes and
  // must arrive as a single key.
  for (const std::string& k : c.keys) hl::TypeKey(k);
  // Never read: the chooser takes exactly one deciding key (and the pause does not reach it).
  hl::TypeKeyAt(hl::Now() + 100.0, "#");
  const ChooserResult r = Choose(c.entry, 0);
  EXPECT_EQ(r.answer, c.answer);
  EXPECT_EQ(Paused(r.elapsed), c.pause) << r.elapsed;
  if (!c.pause) {
    EXPECT_DOUBLE_EQ(r.elapsed, 0.0);
  }
  EXPECT_EQ(r.beeps, c.beeps);
  EXPECT_EQ(r.arrowMode, c.arrowModeOut < 0 ? 0 : c.arrowModeOut);
  EXPECT_EQ(r.arrow, c.arrow);
  EXPECT_EQ(hl::KeysLeft(), 1u);
}

// A wrong key beeps and the wait goes on: "X", "7", RETURN gives two beeps and then the default.
// With mode 0 the vertical arrows are swallowed without a beep. ESC and space come back as
// themselves; turning them into "N" is left to ConfirmQuit.
INSTANTIATE_TEST_SUITE_P(
    Table, ChooserKeys,
    ::testing::Values(KeyCase{"ReturnYes", "Y", {"\r"}, "Y", false, 0, -1, ""},
                      KeyCase{"ReturnNo", "N", {"\r"}, "N", false, 0, -1, ""},
                      KeyCase{"LowerN", "Y", {"n"}, "N", true, 0, -1, ""},
                      KeyCase{"YesAgain", "Y", {"Y"}, "Y", false, 0, -1, ""},
                      KeyCase{"YesFromNo", "N", {"y"}, "Y", true, 0, -1, ""},
                      KeyCase{"RightArrow", "Y", {Ext(hl::kRight)}, "N", true, 0, 77, ""},
                      KeyCase{"LeftArrow", "N", {Ext(hl::kLeft)}, "Y", true, 0, 75, ""},
                      KeyCase{"LeftArrowNoChange", "Y", {Ext(hl::kLeft)}, "Y", false, 0, 75, ""},
                      KeyCase{"Escape", "Y", {"\x1b"}, "\x1b", false, 0, -1, ""},
                      KeyCase{"Space", "N", {" "}, " ", false, 0, -1, ""},
                      KeyCase{"WrongCharacterBeeps", "Y", {"X", "7", "\r"}, "Y", false, 2, -1, ""},
                      KeyCase{"F1Beeps", "Y", {Ext(hl::kF1), "\r"}, "Y", false, 1, 59, ""},
                      KeyCase{"VerticalArrowsIgnoredSilently",
                              "Y",
                              {Ext(hl::kUp), Ext(hl::kDown), "\r"},
                              "Y",
                              false,
                              0,
                              80,
                              ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArrowCase {
  const char* name;
  // Mode 1 lets Down end the chooser, 2 lets Up, 3 lets both. Modes 0 and 4 let neither, and then
  // the arrow letter stays empty as well.
  int16_t mode;
  std::vector<std::string> keys;
  std::string answer;
  int16_t arrowModeOut;
  std::string arrow;
};

class ChooserArrows : public ::testing::TestWithParam<ArrowCase> {
 protected:
  void SetUp() override { StartMachine(3); }
};

TEST_P(ChooserArrows, EndOnTheAllowedVerticalArrows) {
  const ArrowCase c = GetParam();
  for (const std::string& k : c.keys) hl::TypeKey(k);
  const ChooserResult r = Choose("Y", c.mode);
  EXPECT_EQ(r.answer, c.answer);
  EXPECT_EQ(r.arrowMode, c.arrowModeOut);
  EXPECT_EQ(r.arrow, c.arrow);
  EXPECT_EQ(r.beeps, 0);
  EXPECT_EQ(hl::KeysLeft(), 0u);
  // Two bytes mean the answer is an extended key, not "Y" or "N". Rows where the arrow was not
  // allowed end on a word and skip these checks.
  if (r.answer.size() == 2) {
    // An arrow answer highlights neither word.
    EXPECT_EQ(hl::RowAttrs(10, 20, 28), Rep(9, 0x1F));
    EXPECT_TRUE(Paused(r.elapsed));
  }
}

// In Mode1UpThenDown the refused Up has already been recorded as 72 and "U", yet Down still ends
// the chooser. The permission must therefore come from the mode given at entry, not from the
// variable that key codes overwrite. A refused arrow in modes 1 and 2 still sets its letter.
INSTANTIATE_TEST_SUITE_P(
    Table, ChooserArrows,
    ::testing::Values(
        ArrowCase{"Mode1Down", 1, {Ext(hl::kDown)}, Ext(hl::kDown), 80, "D"},
        ArrowCase{"Mode1UpWaits", 1, {Ext(hl::kUp), "\r"}, "Y", 72, "U"},
        ArrowCase{"Mode1UpThenDown", 1, {Ext(hl::kUp), Ext(hl::kDown)}, Ext(hl::kDown), 80, "D"},
        ArrowCase{"Mode2Up", 2, {Ext(hl::kUp)}, Ext(hl::kUp), 72, "U"},
        ArrowCase{"Mode2DownWaits", 2, {Ext(hl::kDown), "N"}, "N", 80, "D"},
        ArrowCase{"Mode3Up", 3, {Ext(hl::kUp)}, Ext(hl::kUp), 72, "U"},
        ArrowCase{"Mode3Down", 3, {Ext(hl::kDown)}, Ext(hl::kDown), 80, "D"},
        ArrowCase{"Mode3RightStillNo", 3, {Ext(hl::kRight)}, "N", 77, ""},
        ArrowCase{"Mode4Ignores", 4, {Ext(hl::kDown), "\r"}, "Y", 80, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColourScreen, ChooserPauseEndsAtAKeyWhichIsDiscarded) {
  // "N" decides and starts the pause; "Z" is already waiting, so the pause ends with no time
  // passed and "Z" is consumed. A caller therefore loses a key typed ahead during the pause.
  hl::TypeKeys("NZ");
  const ChooserResult r = Choose("Y", 0);
  EXPECT_EQ(r.answer, "N");
  EXPECT_DOUBLE_EQ(r.elapsed, 0.0);
  EXPECT_EQ(hl::KeysLeft(), 0u);
}

TEST_F(ColourScreen, ChooserOnARedBackgroundHighlightsWhiteOnBlue) {
  hl::TypeKeys("\r");
  // The usual highlight 0x4F equals the plain colours of this cell and would be invisible, so the
  // chooser must switch to 0x1F.
  const ChooserResult r = Choose("N", 0, 0x4F);
  EXPECT_EQ(r.answer, "N");
  EXPECT_EQ(hl::RowAttrs(10, 20, 24), Rep(5, 0x4F));
  EXPECT_EQ(hl::RowAttrs(10, 25, 28), Rep(4, 0x1F));
}

// On a monochrome screen the highlight swaps the cell's two colours: 0x07 is lit with 0x70, and
// the next test checks the opposite direction.
TEST_F(MonoScreen, ChooserHighlightsInReverseVideoOnBlack) {
  hl::TypeKeys("\r");
  Choose("Y", 0, 0x07);
  EXPECT_EQ(hl::RowAttrs(10, 20, 24), Rep(5, 0x70));
  EXPECT_EQ(hl::RowAttrs(10, 25, 28), Rep(4, 0x07));
}

TEST_F(MonoScreen, ChooserOnAReverseCellHighlightsGreyOnBlack) {
  hl::TypeKeys("\r");
  Choose("Y", 0, 0x70);
  EXPECT_EQ(hl::RowAttrs(10, 20, 24), Rep(5, 0x07));
  EXPECT_EQ(hl::RowAttrs(10, 25, 28), Rep(4, 0x70));
}

TEST_F(ColourScreen, ChooserWithAnOtherEntryHighlightsNothing) {
  hl::TypeKeys("\r");
  // An entry that is neither "Y" nor "N" lights neither word, and RETURN hands it back unchanged.
  const ChooserResult r = Choose("", 0);
  EXPECT_EQ(r.answer, "");
  EXPECT_EQ(hl::RowAttrs(10, 20, 28), Rep(9, 0x1F));
}

// ---- WaitMarker ---------------------------------------------------------------------------------

TEST_F(ColourScreen, WaitMarkerShowsAndRemoves) {
  FillPattern();
  platform::WriteCell(5, 9, 'l', 0x9E);  // left neighbour: blinking yellow on blue
  const std::string under = hl::RowText(5, 10, 15);
  const uint8_t cursorAttr = hl::CellAt(5, 10).attr;
  platform::Locate(5, 10);
  platform::SetColors(1, 1);
  WaitMarker("ON");
  // The position and the covered characters are kept in shared variables, so the marker can be
  // removed later from wherever the cursor is then.
  EXPECT_EQ(WaitRow, 5);
  EXPECT_EQ(WaitCol, 10);
  EXPECT_EQ(WaitSaved, under);
  EXPECT_EQ(hl::RowText(5, 10, 15), " WAIT ");
  EXPECT_EQ(hl::RowAttrs(5, 10, 15), Rep(6, 0x4F));
  EXPECT_EQ(platform::CursorRow(), 5);
  EXPECT_EQ(platform::CursorCol(), 10);
  EXPECT_EQ(platform::Foreground(), cursorAttr & 0x0F);  // the colours found at the cursor
  EXPECT_EQ(platform::Background(), (cursorAttr >> 4) & 7);

  // The cursor is now far from the marker. "OFF" has to go back to row 5, column 10, and then
  // return here, taking 6 on 3 from this cell's 0x36.
  platform::WriteCell(20, 20, 'c', 0x36);
  platform::Locate(20, 20);
  platform::SetColors(1, 1);
  WaitMarker("OFF");
  EXPECT_EQ(hl::RowText(5, 10, 15), under);
  // WaitSaved holds characters without their attributes, so removal cannot bring back the old
  // colours. It paints all six cells like the left neighbour: 0x9E without the blink bit is 0x1E.
  EXPECT_EQ(hl::RowAttrs(5, 10, 15), Rep(6, 0x1E));  // colours of column 9, blink dropped
  EXPECT_EQ(platform::CursorRow(), 20);
  EXPECT_EQ(platform::CursorCol(), 20);
  EXPECT_EQ(platform::Foreground(), 6);  // the colours of the cell at the cursor
  EXPECT_EQ(platform::Background(), 3);

  // Removing twice writes the saved characters again.
  platform::Locate(5, 10);
  platform::Print("xxxxxx");
  // An empty argument removes the marker just as "OFF" does. The saved text survives a removal, so
  // a second one overwrites whatever has been printed there since.
  WaitMarker("");
  EXPECT_EQ(hl::RowText(5, 10, 15), under);
}

TEST_F(ColourScreen, WaitMarkerAtColumnSeventyEightSavesThreeCharacters) {
  FillPattern();
  const Snapshot before = TakeSnapshot();
  const std::string under = hl::RowText(25, 78, 80);
  // Three columns are left in the row, so the six-character marker is cut to " WA" and three
  // characters are saved. This is also the last row, where printing past column 80 could scroll
  // the screen.
  platform::Locate(25, 78);
  WaitMarker("ON");
  EXPECT_EQ(WaitSaved, under);
  EXPECT_EQ(WaitSaved.size(), 3u);
  EXPECT_EQ(hl::RowText(25, 78, 80), " WA");
  EXPECT_EQ(hl::RowAttrs(25, 78, 80), Rep(3, 0x4F));
  EXPECT_EQ(platform::CursorRow(), 25);
  EXPECT_EQ(platform::CursorCol(), 78);
  // Nothing else was touched: no wrap onto another row, no scroll.
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(hl::RowText(r), SnapshotRow(before, r)) << "row " << r;
  // Columns count from 1 but the string from 0, so the first 77 characters are columns 1 to 77,
  // everything left of the marker.
  EXPECT_EQ(hl::RowText(25, 1, 77), SnapshotRow(before, 25).substr(0, 77));
  const uint8_t left = hl::CellAt(25, 77).attr & 0x7F;
  WaitMarker("OFF");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(hl::RowText(r), SnapshotRow(before, r)) << "row " << r;
  EXPECT_EQ(hl::RowAttrs(25, 78, 80), Rep(3, left));  // in the colours of column 77
}

TEST_F(ColourScreen, WaitMarkerAtColumnOneTakesTheColoursOfColumnEight) {
  // Column 1 has no left neighbour to copy colours from. The marker covers columns 1 to 6, so
  // column 8 lies outside it and still has its own attribute.
  platform::WriteCell(3, 8, 'e', 0x2A);
  platform::Locate(3, 1);
  WaitMarker("ON");
  WaitMarker("OFF");
  EXPECT_EQ(hl::RowAttrs(3, 1, 6), Rep(6, 0x2A));
}

TEST_F(ColourScreen, WaitMarkerOffBeforeOnDoesNothing) {
  FillPattern();
  const Snapshot before = TakeSnapshot();
  platform::Locate(4, 4);
  // With no earlier "ON" there is no saved place or text, so the call must leave both screen and
  // cursor alone.
  WaitMarker("OFF");
  EXPECT_TRUE(TakeSnapshot() == before);
  EXPECT_EQ(platform::CursorRow(), 4);
}

TEST_F(MonoScreen, WaitMarkerInMagentaOnGreen) {
  platform::Locate(2, 30);
  WaitMarker("ON");
  // 0x25 is background 2, green, with foreground 5, magenta.
  EXPECT_EQ(hl::RowAttrs(2, 30, 35), Rep(6, 0x25));
}

// ---- ConfirmQuit and PollQuit
// ---------------------------------------------------------------------

TEST_F(ColourScreen, QuitWindowGeometryForEditing) {
  FillPattern();
  std::string answer = "Y";
  std::string name = "EDITING";
  int16_t row = 10;
  // The script runs out while the chooser waits: the window is seen as the user sees it.
  EXPECT_EQ(hl::RunProgram([&] { ConfirmQuit(answer, name, row); }), hl::kScriptExhausted);
  // The name is changed in the caller's string: "EDITING" comes back with two blanks added, nine
  // characters in all.
  EXPECT_EQ(name, "EDITING  ");
  EXPECT_EQ(row, 10);
  EXPECT_EQ(WindowCol, 30);
  // The question is 5 + 9 + 1 = 15 characters for "Quit ", the padded name and "?". Two blanks on
  // both sides make 19, and the borders 21.
  EXPECT_EQ(WindowWidth, 21);
  EXPECT_EQ(WindowHeight, 4);
  EXPECT_EQ(hl::RowText(10, 30, 50), Codes({218}) + Rep(19, 196) + Codes({191}));
  EXPECT_EQ(hl::RowText(11, 30, 50), Codes({179}) + "  Quit EDITING  ?  " + Codes({179}));
  EXPECT_EQ(hl::RowText(12, 30, 50), Codes({179}) + "      YES  NO      " + Codes({179}));
  EXPECT_EQ(hl::RowText(13, 30, 50), Codes({192}) + Rep(19, 196) + Codes({217}));
  // Columns 36 to 40 are left out because on row 12 they hold the highlighted " YES ", checked
  // separately below.
  for (int r = 10; r <= 13; ++r) {
    EXPECT_EQ(hl::RowAttrs(r, 30, 35), Rep(6, 0x4F)) << "row " << r;
    EXPECT_EQ(hl::RowAttrs(r, 41, 50), Rep(10, 0x4F)) << "row " << r;
  }
  EXPECT_EQ(hl::RowAttrs(12, 36, 40), Rep(5, 0x1F));  // " YES " white on blue on the red window
  // The cells just outside the window still show the fill pattern: (70 + 29) % 26 = 21 gives 'V'
  // at column 29, and (70 + 51) % 26 = 17 gives 'R' at column 51.
  EXPECT_EQ(hl::CellAt(10, 29).ch, 'A' + (10 * 7 + 29) % 26);
  EXPECT_EQ(hl::CellAt(10, 51).ch, 'A' + (10 * 7 + 51) % 26);
}

TEST_F(ColourScreen, QuitWindowOverAProgramScreen) {
  // The whole screen as the user sees it while the chooser waits: the window drawn over the
  // program's text, the question, " YES " highlighted, and nothing else touched.
  varnolib::ClearScreen();
  platform::Locate(1, 1);
  platform::Print(BoxTopLine);
  platform::Locate(3, 4);
  platform::Print("CUSTOMER FILE  -  record 12 of 40");
  platform::Locate(11, 4);
  PrintHighlighted(4, "Name:");
  platform::Print(" Ann Example, 12 Harbour Road");
  std::string answer = "Y";
  std::string name = "EDITING";
  int16_t row = 10;
  // Running out of keys stops ConfirmQuit before it can put the covered text back, so the window
  // is still on the screen for the comparison.
  EXPECT_EQ(hl::RunProgram([&] { ConfirmQuit(answer, name, row); }), hl::kScriptExhausted);
  // The expected screen is stored in a text file beside this source, so a deliberate change to the
  // window's layout needs that file changed too.
  const auto check = hl::MatchSnapshot(hl::Beside(__FILE__, "snapshots/quit_window.txt"));
  EXPECT_TRUE(check) << check.message;
}

TEST_F(ColourScreen, QuitWindowForAnEmptyName) {
  std::string answer = "N";
  std::string name;
  int16_t row = 5;
  EXPECT_EQ(hl::RunProgram([&] { ConfirmQuit(answer, name, row); }), hl::kScriptExhausted);
  // An empty name gets no padding, unlike "EDITING", so the question reads "Quit ?" with a single
  // blank.
  EXPECT_EQ(name, "");
  EXPECT_EQ(WindowCol, 33);
  EXPECT_EQ(WindowWidth, 14);
  EXPECT_EQ(hl::RowText(5, 33, 46), Codes({218}) + Rep(12, 196) + Codes({191}));
  EXPECT_EQ(hl::RowText(6, 36, 41), "Quit ?");
  EXPECT_EQ(hl::RowText(7, 35, 43), " YES  NO ");
  EXPECT_EQ(hl::RowAttrs(7, 40, 43), Rep(4, 0x1F));  // default "N" highlighted
}

TEST_F(ColourScreen, QuitWindowRowIsClampedAndHandedBack) {
  std::string answer = "Y";
  std::string name = "X";
  int16_t row = 23;
  EXPECT_EQ(hl::RunProgram([&] { ConfirmQuit(answer, name, row); }), hl::kScriptExhausted);
  // Four rows starting at 23 would end on row 26, below the screen. The window moves up to rows 21
  // to 24, and the caller's row variable receives the new value.
  EXPECT_EQ(row, 21);
  EXPECT_EQ(hl::CellAt(24, WindowCol).ch, 192);
}

struct QuitCase {
  const char* name;
  std::string entry;
  std::string key;
  std::string answer;
};
class QuitAnswers : public ::testing::TestWithParam<QuitCase> {
 protected:
  void SetUp() override { StartMachine(3); }
};

TEST_P(QuitAnswers, GiveYOrNAndRestoreTheScreen) {
  const QuitCase c = GetParam();
  FillPattern();
  const Snapshot before = TakeSnapshot();
  // These colours are not put back afterwards: the call is expected to leave 15 on 1 although the
  // characters and attributes on the screen are restored.
  platform::SetColors(0, 3);
  hl::TypeKey(c.key);
  std::string answer = c.entry;
  std::string name = "Program";
  int16_t row = 18;
  EXPECT_EQ(hl::RunProgram([&] { ConfirmQuit(answer, name, row); }), -1);
  EXPECT_EQ(answer, c.answer);
  EXPECT_TRUE(TakeSnapshot() == before);
  EXPECT_EQ(platform::Foreground(), 15);
  EXPECT_EQ(platform::Background(), 1);
}

// ConfirmQuit narrows the chooser's answers to two: ESC and space become "N", and RETURN on an
// entry other than "N" counts as "Y".
INSTANTIATE_TEST_SUITE_P(
    Table, QuitAnswers,
    ::testing::Values(QuitCase{"ReturnYes", "Y", "\r", "Y"}, QuitCase{"ReturnNo", "N", "\r", "N"},
                      QuitCase{"ReturnEmptyIsYes", "", "\r", "Y"},
                      QuitCase{"ReturnOtherIsYes", "Q", "\r", "Y"}, QuitCase{"No", "Y", "n", "N"},
                      QuitCase{"Yes", "N", "Y", "Y"}, QuitCase{"Escape", "Y", "\x1b", "N"},
                      QuitCase{"Space", "Y", " ", "N"}, QuitCase{"Left", "N", Ext(hl::kLeft), "Y"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonoScreen, QuitWindowInBlackOnGrey) {
  std::string answer = "Y";
  std::string name = "EDITING";
  int16_t row = 10;
  EXPECT_EQ(hl::RunProgram([&] { ConfirmQuit(answer, name, row); }), hl::kScriptExhausted);
  EXPECT_EQ(hl::RowAttrs(11, 30, 50), Rep(21, 0x70));
  // The window's 0x70 cells make the chooser use its reverse-cell highlight, 0x07.
  EXPECT_EQ(hl::RowAttrs(12, 36, 40), Rep(5, 0x07));
}

TEST_F(ColourScreen, PollQuitAsksOnlyWhenTheKeyWasWaiting) {
  std::string answer = "junk";
  std::string name = "EDITING";
  int16_t row = 10;
  const int16_t esc = 27;
  PollQuit(answer, esc, name, row);  // nothing waiting
  EXPECT_EQ(answer, "N");
  // The name without padding and the window row still at 0 show that ConfirmQuit was not entered.
  EXPECT_EQ(name, "EDITING");
  EXPECT_EQ(WindowRow, 0);

  hl::TypeKeys("x");
  PollQuit(answer, esc, name, row);  // another key
  EXPECT_EQ(answer, "N");
  EXPECT_EQ(hl::KeysLeft(), 0u);

  // The answer still holds "N" from the previous call, yet RETURN gives "Y": a matching poll
  // replaces it with "Y" before the chooser uses it as the default.
  hl::TypeKeys("\x1b\r");
  PollQuit(answer, esc, name, row);  // ESC, then RETURN takes the default "Y"
  EXPECT_EQ(answer, "Y");
  EXPECT_EQ(name, "EDITING  ");  // passed through to ConfirmQuit
  EXPECT_EQ(WindowRow, 10);

  // ESC opens the question and "N" declines it, so a matching key alone does not mean quit.
  hl::TypeKeys("\x1bN");
  std::string plain = "Program";
  PollQuit(answer, esc, plain, row);
  EXPECT_EQ(answer, "N");
}

}  // namespace
}  // namespace screen_test
