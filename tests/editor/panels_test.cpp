// Help panels, selection mode, clipboard and paste.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace editor_test {
namespace {

using namespace varnolib;

const std::string kEsc = "\x1b";
const std::string kRet = "\r";
const std::string kAltS = Ext(hl::kAltS);
const std::string kAltP = Ext(hl::kAltP);
const std::string kDown = Ext(hl::kDown);
const std::string kUp = Ext(hl::kUp);
const std::string kLeft = Ext(hl::kLeft);
const std::string kRight = Ext(hl::kRight);
const std::string kCtrlRight = Ext(hl::kCtrlRight);
const std::string kCtrlLeft = Ext(hl::kCtrlLeft);
const std::string kCtrlEnd = Ext(hl::kCtrlEnd);
const std::string kCtrlHome = Ext(hl::kCtrlHome);

// A backend that photographs the screen whenever the program waits for a key, so that a panel
// can be seen while it is open. Keys come from a queue; the clock moves 10 ms per poll.
class SnapshotBackend : public platform::Backend {
 public:
  std::deque<std::string> keys;
  std::vector<platform::ScreenState> shots;  // one per wait (and the first poll of a timed wait)
  // Simulated seconds. In this class just ReadKeyNoWait moves them, so a timed panel ends after a
  // number of polls and tests need no real waiting.
  double now = hl::kStartTime;
  // Set by the first poll and cleared by nothing in this class. A test that runs a second timed
  // panel on the same backend must reset it, or that panel leaves no shot.
  bool polled = false;

  void Present(const platform::ScreenState&, bool) override {}
  // Reports no key on each call, so a timed panel can end only by its time limit. Adding 0.01 here
  // is what lets such a loop finish: two seconds take about 200 calls.
  std::string ReadKeyNoWait() override {
    if (!polled) shots.push_back(platform::Screen());
    polled = true;
    now += 0.01;
    return "";
  }
  // The shot comes before the check for an empty queue, so a wait that finds no key is recorded
  // too.
  std::string WaitKey() override {
    shots.push_back(platform::Screen());
    // Running out of keys unwinds the code under test, which lets a test look at the state in
    // mid-edit.
    if (keys.empty()) throw hl::ProgramEnded{hl::kScriptExhausted};
    std::string k = keys.front();
    keys.pop_front();
    return k;
  }
  void DiscardKeys() override {}
  double Clock() override { return now; }
  void Beep() override {}
  uint8_t VideoMode() override { return 3; }
  [[noreturn]] void End(int status) override { throw hl::ProgramEnded{status}; }
};

// Both ends are included, so columns 19 to 60 give 42 characters. Bytes are copied unchanged, so
// frame characters can be compared with escapes such as \xda.
std::string ShotText(const platform::ScreenState& s, int row, int from, int to) {
  std::string t;
  for (int c = from; c <= to; ++c) t.push_back(static_cast<char>(s.at(row, c).ch));
  return t;
}

// The characters from (row, col) on, as many as `like` has.
std::string From(const platform::ScreenState& s, int row, int col, const std::string& like) {
  return ShotText(s, row, col, col + static_cast<int>(like.size()) - 1);
}
std::string From(int row, int col, const std::string& like) {
  return From(platform::Screen(), row, col, like);
}

class PanelTest : public ::testing::Test {
 protected:
  // Some tests call this again halfway to start over. Each call installs a new backend with empty
  // keys and shots, so shot indexes begin at 0 again and references into the former shots must not
  // be used any more.
  void SetUp() override {
    auto backend = std::make_unique<SnapshotBackend>();
    // Taken before the move, which hands ownership over and leaves the unique_ptr empty. The
    // fixture only borrows the backend.
    b = backend.get();
    platform::InstallBackend(std::move(backend));
    InitSharedScreen();
    platform::SetColors(15, 1);
    platform::ClearScreen();
    StatusWord.clear();
  }
  // Runs an edit of a one-row field at the given row and returns the status.
  int EditAt(int16_t row, const std::vector<std::string>& keys) {
    for (const auto& k : keys) b->keys.push_back(k);
    std::string text = "abc";
    std::string last;
    int16_t len = 10;
    int16_t col = 10;
    int16_t lm = 2;
    int16_t rm = 2;
    // A status of -1 means that EditField returned by itself; hl::kScriptExhausted would mean that
    // the keys ran out before the field was left.
    return hl::RunProgram([&] { EditField(text, last, row, len, col, lm, rm); });
  }
  SnapshotBackend* b = nullptr;
};

// Three keys give three shots: the editor waiting for F5, the open panel waiting for the first
// ESC, and the editor again waiting for the second ESC, which leaves the field.
TEST_F(PanelTest, EditingKeysPanelOpensAtRowTwelveOrTwo) {
  // The window is 42 wide, centred at column 19; titles are centred in it.
  EXPECT_EQ(EditAt(15, {Ext(hl::kF5), kEsc, kEsc}), -1);
  ASSERT_EQ(b->shots.size(), 3u);
  const auto& open = b->shots[1];
  // The left edge is (80 - 42) / 2 = 19, so the frame ends at column 60. A 14-character title
  // leaves 28 columns, 14 on each side, and starts at 19 + 14 = 33.
  EXPECT_EQ(From(open, 12, 19, "\xda"), "\xda");
  EXPECT_EQ(From(open, 12, 33, " EDITING KEYS "), " EDITING KEYS ");
  EXPECT_EQ(From(open, 23, 33, " ESC KEY=Exit "), " ESC KEY=Exit ");
  EXPECT_EQ(From(open, 13, 22, "ALT-S  SAVE and EXIT"), "ALT-S  SAVE and EXIT");
  EXPECT_EQ(From(open, 20, 22, "ALT-U  convert to UPPERCASE"), "ALT-U  convert to UPPERCASE");
  EXPECT_EQ(From(open, 21, 22, "Ctrl-R  RESTORE original text"), "Ctrl-R  RESTORE original text");
  EXPECT_EQ(From(open, 22, 22, "(F4)  Clipboard HELP"), "(F4)  Clipboard HELP");
  EXPECT_EQ(open.at(12, 33).attr, platform::MakeAttr(DarkScheme[2], ColorScheme[7]));
  EXPECT_EQ(open.at(13, 22).attr, platform::MakeAttr(DarkScheme[6], ColorScheme[7]));
  // Closed again: the screen under it is back and the editor's cursor cell is drawn.
  EXPECT_EQ(ShotText(b->shots[2], 12, 19, 60), std::string(42, ' '));
  EXPECT_EQ(b->shots[2].at(15, 10).attr, kCursorAttr);

  SetUp();
  EditAt(16, {Ext(hl::kF5), kEsc, kEsc});
  EXPECT_EQ(From(b->shots[1], 2, 33, " EDITING KEYS "), " EDITING KEYS ");
}

// The shots are the editor, the first panel, the clipboard panel and the editor after "x" closed
// it. The top at row 4 is 11 rows above the field's row 15, the same distance as from 14 to 3 in
// the next test.
TEST_F(PanelTest, F4InTheEditingKeysPanelGoesOnToTheClipboardPanel) {
  EditAt(15, {Ext(hl::kF5), Ext(hl::kF4), "x", kEsc});
  ASSERT_EQ(b->shots.size(), 4u);
  EXPECT_EQ(From(b->shots[2], 4, 32, " CLIPBOARD KEYS "), " CLIPBOARD KEYS ");
  EXPECT_EQ(ShotText(b->shots[3], 4, 19, 60), std::string(42, ' '));
}

// The panel is ten rows high. For row 13 it starts two rows below, at 15, and ends at 24; for row
// 14 it starts at 3 and so ends at 12. The edited row stays in view both times.
TEST_F(PanelTest, ClipboardPanelBelowOrAboveTheCursorRow) {
  EditAt(13, {Ext(hl::kF4), "x", kEsc});
  const auto& below = b->shots[1];
  EXPECT_EQ(From(below, 15, 32, " CLIPBOARD KEYS "), " CLIPBOARD KEYS ");
  EXPECT_EQ(From(below, 24, 33, " ESC KEY=Exit "), " ESC KEY=Exit ");
  EXPECT_EQ(From(below, 16, 22, "Ctrl-End   highlight to END"), "Ctrl-End   highlight to END");
  // In the PC character set 1a and 1b are drawn as right and left arrows, 18 and 19 as up and down
  // arrows. Here 1b is a screen character, not the ESC key.
  EXPECT_EQ(From(below, 18, 22, "Ctrl (\x1a\x1b)  highlight one WORD"),
            "Ctrl (\x1a\x1b)  highlight one WORD");
  EXPECT_EQ(From(below, 20, 22, "(\x18\x19)       ADD LINE"), "(\x18\x19)       ADD LINE");
  EXPECT_EQ(From(below, 21, 22, "Shift (\x1a\x1b) de-highlight one CHARACTER"),
            "Shift (\x1a\x1b) de-highlight one CHARACTER");
  EXPECT_EQ(From(below, 23, 22, "ALT-I      PASTE from CLIPBOARD"),
            "ALT-I      PASTE from CLIPBOARD");

  SetUp();
  EditAt(14, {Ext(hl::kF4), "x", kEsc});
  EXPECT_EQ(From(b->shots[1], 3, 32, " CLIPBOARD KEYS "), " CLIPBOARD KEYS ");
}

// Panel 3 stays up and takes no key. It is called outside RunProgram with an empty queue, so a
// wait inside it would throw ProgramEnded out of the test.
TEST_F(PanelTest, KeyReferenceFillsTheScreen) {
  int32_t width = 0;
  EditorPanels(3, "MEMO TEXT", 0, width);
  // The 9-character title leaves 71 columns and the odd one goes to the left: 36 + 9 + 35 = 80.
  EXPECT_EQ(hl::RowText(1, 1, 80), std::string(36, ' ') + "MEMO TEXT" + std::string(35, ' '));
  EXPECT_EQ(hl::CellAt(1, 40).attr, platform::MakeAttr(DarkScheme[7], ColorScheme[6]));
  EXPECT_EQ(hl::RowText(2), BoxTopLine);
  EXPECT_EQ(hl::RowText(14), BoxBottomLine);
  EXPECT_EQ(From(15, 32, "( EDITING KEYS )"), "( EDITING KEYS )");
  EXPECT_EQ(From(22, 1, "\xc7"), "\xc7");
  EXPECT_EQ(From(22, 80, "\xb6"), "\xb6");
  EXPECT_EQ(From(22, 28, "( OTHER FUNCTIONAL KEYS )"), "( OTHER FUNCTIONAL KEYS )");
  EXPECT_EQ(From(22, 27, "\xc4"), "\xc4");
  EXPECT_EQ(From(16, 3, "ALT-S    EXIT EDITOR, SAVE TEXT AS SHOWN ABOVE          ALT-A  ADD LINE"),
            "ALT-S    EXIT EDITOR, SAVE TEXT AS SHOWN ABOVE          ALT-A  ADD LINE");
  EXPECT_EQ(From(19, 3, "ALT-C    CLEAR ALL TEXT                                Ctrl-R  RESTORE"),
            "ALT-C    CLEAR ALL TEXT                                Ctrl-R  RESTORE");
  EXPECT_EQ(From(23, 3, "RETURN, HOME, END, ARROW KEYS, TAB / SHIFT TAB, DEL, BACK-SPACE"),
            "RETURN, HOME, END, ARROW KEYS, TAB / SHIFT TAB, DEL, BACK-SPACE");
  EXPECT_EQ(hl::RowText(24), BoxBottomLine);
  EXPECT_EQ(hl::CellAt(16, 3).attr, platform::MakeAttr(DarkScheme[6], ColorScheme[7]));
  // The stored picture beside this source file covers the cells not checked one by one, so an
  // intended change to the panel needs that file changed as well.
  const auto check = hl::MatchSnapshot(hl::Beside(__FILE__, "snapshots/key_reference.txt"));
  EXPECT_TRUE(check) << check.message;
  EXPECT_EQ(platform::Foreground(), ColorScheme[2]);
  EXPECT_EQ(platform::Background(), DarkScheme[1]);
}

// Here width is an output: it goes in as 0 and comes back as the window's 30 columns, 25 to 54.
// The start time has to be read before the call, because the polls move b->now.
TEST_F(PanelTest, BrokenChainPanelClosesAfterTwoSeconds) {
  int32_t width = 0;
  const double start = b->now;
  hl::RunProgram([&] { EditorPanels(1, "77", 0, width); });
  EXPECT_EQ(width, 30);
  // The tolerance allows for about five polls of 10 ms around the expected 200.
  EXPECT_NEAR(b->now - start, 2.0, 0.05);
  ASSERT_EQ(b->shots.size(), 1u);
  const auto& open = b->shots[0];
  EXPECT_EQ(From(open, 14, 25, "\xda"), "\xda");
  EXPECT_EQ(From(open, 14, 31, "(ERROR IN LINE 77 )"), "(ERROR IN LINE 77 )");
  EXPECT_EQ(From(open, 15, 28, "Program tried to read passed"), "Program tried to read passed");
  EXPECT_EQ(From(open, 16, 28, "passed end of file."), "passed end of file.");
  EXPECT_EQ(open.at(15, 28).attr, platform::MakeAttr(ColorScheme[2], DarkScheme[9]));
  EXPECT_EQ(hl::RowText(15, 25, 54), std::string(30, ' '));  // closed again
}

// Every panel that closes gives back each cell it changed, also those its lines wrote beyond
// its window's frame (panel 1's second line ends at column 55, one past the frame; panel 2 with
// a long database title runs to the screen's edge and on into the next row).
TEST_F(PanelTest, ClosingPanelsGiveTheWholeScreenBack) {
  DatabaseFile = "CARDS";
  DatabaseTitle = std::string(60, 'T');
  struct Case {
    int16_t code;
    int32_t row;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {1, 0, {}}, {2, 1234, {"x"}}, {4, 5, {"x"}}, {5, 5, {kEsc}}, {5, 20, {kEsc}}, {6, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    for (int r = 1; r <= platform::kRows; ++r) {
      for (int col = 1; col <= platform::kCols; ++col) {
        // Characters run from 33 to 122 and attributes from 1 to 127, so no cell is a blank and
        // neighbours differ in both; row 1, column 1 gets ')' with attribute 3. A cell that was
        // cleared or put back from the wrong place then shows as a difference.
        platform::WriteCell(r, col, static_cast<uint8_t>('!' + (r * 7 + col) % 90),
                            static_cast<uint8_t>((r + col) % 127 + 1));
      }
    }
    platform::Locate(7, 9);
    const platform::ScreenState before = platform::Screen();
    for (const std::string& k : c.keys) b->keys.push_back(k);
    // The cases share one backend. Old shots must go so that shots[0] belongs to this case, and
    // polled must be false, or panel 6 would leave no shot after panel 1 had set it.
    b->shots.clear();
    b->polled = false;
    // Panel 2 reads this as a file size, while panels 1 and 6 write their window width into it, so
    // it is set anew for each case.
    int32_t width = 777;
    EXPECT_EQ(hl::RunProgram([&] { EditorPanels(c.code, "123", c.row, width); }), -1);
    ASSERT_FALSE(b->shots.empty());
    // Without this check a panel that drew nothing would pass the comparison below.
    EXPECT_FALSE(b->shots[0].cells == before.cells);  // the panel was shown
    const platform::ScreenState after = platform::Screen();
    for (int r = 1; r <= platform::kRows; ++r) {
      for (int col = 1; col <= platform::kCols; ++col) {
        EXPECT_EQ(after.at(r, col), before.at(r, col)) << "row " << r << ", column " << col;
      }
    }
    EXPECT_EQ(platform::CursorRow(), 7);
    EXPECT_EQ(platform::CursorCol(), 9);
  }
}

// The window is 38 wide, so it starts at (80 - 38) / 2 = 21, with its text three columns further
// on. The limit of three seconds takes about 300 polls.
TEST_F(PanelTest, SaveErrorPanelClosesAfterThreeSeconds) {
  int32_t width = 0;
  const double start = b->now;
  hl::RunProgram([&] { EditorPanels(6, "", 0, width); });
  EXPECT_EQ(width, 38);
  EXPECT_NEAR(b->now - start, 3.0, 0.05);
  EXPECT_EQ(From(b->shots[0], 12, 21, "\xda"), "\xda");
  EXPECT_EQ(From(b->shots[0], 13, 24, "Record save error, SAVE ABORTED"),
            "Record save error, SAVE ABORTED");
}

// Both numbers are inputs here: the third argument is the .STR size and width is the .DAT size,
// each printed with a blank on either side.
TEST_F(PanelTest, FileSizePanelWaitsForAKey) {
  DatabaseFile = "CARDS";
  DatabaseTitle = "Card index";
  int32_t width = 5678;
  b->keys.push_back("x");
  EXPECT_EQ(hl::RunProgram([&] { EditorPanels(2, "", 1234, width); }), -1);
  ASSERT_EQ(b->shots.size(), 1u);
  const auto& open = b->shots[0];
  EXPECT_EQ(From(open, 10, 29, " FILE SIZE MATCH ERROR "), " FILE SIZE MATCH ERROR ");
  EXPECT_EQ(open.at(10, 30).attr, platform::MakeAttr(DarkScheme[2], ColorScheme[6]));
  EXPECT_EQ(From(open, 11, 18, "File (CARDS.STR) size =  1234 "), "File (CARDS.STR) size =  1234 ");
  EXPECT_EQ(From(open, 12, 18, "File (CARDS.DAT) size =  5678 "), "File (CARDS.DAT) size =  5678 ");
  EXPECT_EQ(From(open, 14, 18, "Database (Card index) can not be read"),
            "Database (Card index) can not be read");
  // "Database (" takes ten columns from 18, so the title's first letter is at 28. The mask keeps
  // the low four bits, the foreground colour.
  EXPECT_EQ(open.at(14, 28).attr & 0x0F, 14);
  EXPECT_EQ(From(open, 15, 18, "because of the size discrepancy noted above."),
            "because of the size discrepancy noted above.");
  EXPECT_EQ(From(open, 17, 18, "Load DATABASE.EXE program and edit Card index."),
            "Load DATABASE.EXE program and edit Card index.");
  EXPECT_EQ(hl::RowText(11, 15, 64), std::string(50, ' '));
}

// Both sizes are above 65535. Cut to 16 bits, 150000 would print as 150000 - 2 * 65536 = 18928.
TEST_F(PanelTest, FileSizePanelShowsSizesBeyondSixteenBits) {
  DatabaseFile = "CARDS";
  int32_t width = 2'000'000;
  b->keys.push_back("x");
  EXPECT_EQ(hl::RunProgram([&] { EditorPanels(2, "", 150'000, width); }), -1);
  ASSERT_EQ(b->shots.size(), 1u);
  EXPECT_EQ(From(b->shots[0], 11, 18, "File (CARDS.STR) size =  150000 "),
            "File (CARDS.STR) size =  150000 ");
  EXPECT_EQ(From(b->shots[0], 12, 18, "File (CARDS.DAT) size =  2000000 "),
            "File (CARDS.DAT) size =  2000000 ");
}

// ---- Selection through the editor ----------------------------------------------------------

class SelectionTest : public EditorTest {
 protected:
  static uint8_t Attr(int row, int col) { return hl::CellAt(row, col).attr; }
  // Highlighted cells have the same attribute as the editor's cursor cell, so an H alone does not
  // tell which of the two it is.
  static std::string Attrs(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s.push_back(Attr(row, c) == kCursorAttr ? 'H' : '.');
    return s;
  }
  // The first index chooses the value: 1 the screen row, 2 the first column, 3 the last column.
  // Lines count from 1, and a row of 0 means that the line is not selected.
  static int16_t Mark(int what, int line) { return SelectionMarks[what][line]; }
};

// The keys run out while the selection is still open, so marks and highlight are seen before
// anything clears them. The first press marks "ab" at 10 and 11; the second goes over the blanks
// at 12 and 13 to the end of "cd" at 15.
TEST_F(SelectionTest, CtrlRightOverTwoWords) {
  Outcome o = Edit({5, 20, 10, 2, 2}, "", "ab  cd", {kCtrlRight});
  EXPECT_EQ(o.status, hl::kScriptExhausted);
  EXPECT_EQ(Attrs(5, 9, 17), ".HH......");
  EXPECT_EQ(Mark(3, 1), 11);
  SetUp();
  Edit({5, 20, 10, 2, 2}, "", "ab  cd", {kCtrlRight, kCtrlRight});
  EXPECT_EQ(Attrs(5, 9, 17), ".HHHHHH..");
  EXPECT_EQ(Mark(1, 1), 5);
  EXPECT_EQ(Mark(2, 1), 10);
  EXPECT_EQ(Mark(3, 1), 15);
}

// "6" takes a cell off the front and "4" one off the end, while Left and Right add one at the
// front and the end. So "6", Left, Right turns 10..15 into 11..15, 10..15 and then 10..16.
TEST_F(SelectionTest, CharacterAndEndKeys) {
  struct Case {
    std::string text;
    std::vector<std::string> keys;
    int first, last, beeps;
  };
  // One-row field at (5, 10), cells 10..29.
  const std::vector<Case> cases = {
      {"abcdef", {kCtrlRight}, 10, 15, 0},
      {"abcdef", {kCtrlRight, "6", "4"}, 11, 14, 0},
      {"abcdef", {kCtrlRight, "6", kLeft, kRight}, 10, 16, 0},
      {"abcdef", {kCtrlRight, "6", "6", "6", "6", "6", "6"}, 15, 15, 1},
      {"abcdef", {kCtrlLeft}, 10, 10, 1},  // already on FirstColumn
      {"ab cd   ef", {kCtrlEnd}, 10, 19, 0},
      {"", {kCtrlEnd}, 10, 10, 1},
      {"", {kCtrlRight}, 10, 10, 1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SetUp();
    Outcome o = Edit({5, 20, 10, 2, 2}, "", cases[i].text, cases[i].keys);
    EXPECT_EQ(Mark(2, 1), cases[i].first) << "case " << i;
    EXPECT_EQ(Mark(3, 1), cases[i].last) << "case " << i;
    EXPECT_EQ(o.beeps, cases[i].beeps) << "case " << i;
  }
  // The highlight follows the marks: "6" and "4" give the end cells back.
  SetUp();
  Edit({5, 20, 10, 2, 2}, "", "abcdef", {kCtrlRight, "6", "4"});
  EXPECT_EQ(Attrs(5, 10, 16), ".HHHH..");
}

// In "ab cd ef" the f is at 17, so the first Ctrl-Left reaches 16 and the second 13, while the end
// stays at 17. Ctrl-Home stops at the first letter, column 12, and not on the blanks at 10 and 11.
TEST_F(SelectionTest, CtrlLeftAndCtrlHomeWalkBack) {
  // Start at the last word: End then Left puts the cursor on "f" of "ef".
  Outcome o = Edit({5, 20, 10, 2, 2}, "", "ab cd ef", {Ext(hl::kEnd), kLeft, kCtrlLeft, kCtrlLeft});
  EXPECT_EQ(Mark(2, 1), 13);
  EXPECT_EQ(Mark(3, 1), 17);
  EXPECT_EQ(Attrs(5, 12, 18), ".HHHHH.");
  SetUp();
  o = Edit({5, 20, 10, 2, 2}, "", "  ab cd ef", {Ext(hl::kEnd), kLeft, kCtrlHome});
  EXPECT_EQ(Mark(2, 1), 12);
  EXPECT_EQ(Mark(3, 1), 19);
}

TEST_F(SelectionTest, DownAddsLinesAndUpRemovesThem) {
  // A row has 76 columns, 3 to 78, so 228 is three rows. The blanks bring each of the first two
  // pieces to a full row: 7 + 69 and 11 + 65.
  const std::string text = std::string("abc def") + Blanks(69) + "ghijklm nop" + Blanks(65) + "x";
  Outcome o = Edit({10, 228, 3, 2, 2}, "", text, {kCtrlRight, kDown});
  EXPECT_EQ(Mark(1, 2), 11);
  EXPECT_EQ(Mark(2, 2), 3);
  EXPECT_EQ(Mark(3, 2), 9);  // stretched over the rest of "ghijklm"
  EXPECT_EQ(Attrs(11, 2, 10), ".HHHHHHH.");
  SetUp();
  o = Edit({10, 228, 3, 2, 2}, "", text, {kCtrlRight, kDown, kUp});
  EXPECT_EQ(Mark(1, 2), 0);
  EXPECT_EQ(Attrs(11, 2, 10), ".........");
  EXPECT_EQ(Attrs(10, 2, 6), ".HHH.");
  // Up on the first line cancels the selection: nothing stays marked or copied.
  SetUp();
  o = Edit({10, 228, 3, 2, 2}, "", text, {kCtrlRight, kDown, kUp, kUp});
  EXPECT_EQ(Mark(1, 1), 0);
  EXPECT_EQ(ClipboardLines[1], "");
  EXPECT_EQ(Attrs(10, 4, 6), "...");
  EXPECT_EQ(o.status, hl::kScriptExhausted);  // back in the editor
}

// Length 380 is five rows of 76, so row 9 exists and the fourth Down is refused by the limit of
// four lines. Length 152 is two rows, so there the second Down is refused by the field's end.
TEST_F(SelectionTest, DownRefusesAFifthLineAndRowsBelowTheField) {
  Outcome o = Edit({5, 380, 3, 2, 2}, "", "ab", {kCtrlRight, kDown, kDown, kDown, kDown});
  EXPECT_EQ(o.beeps, 1);
  EXPECT_EQ(Mark(1, 4), 8);
  SetUp();
  o = Edit({5, 152, 3, 2, 2}, "", "ab", {kCtrlRight, kDown, kDown});
  EXPECT_EQ(o.beeps, 1);
  EXPECT_EQ(Mark(1, 2), 6);
  EXPECT_EQ(Mark(1, 3), 0);
  SetUp();
  // The selection stays here, unlike in a field of several rows, where Up on the first line
  // cancels it.
  o = Edit({5, 20, 10, 2, 2}, "", "ab", {kCtrlRight, kUp});  // one row: Up beeps
  EXPECT_EQ(o.beeps, 1);
  EXPECT_EQ(Mark(1, 1), 5);
}

// RETURN copies the selection and goes back to the editor, so the keys after it move to row 11,
// paste and save. The first row is 11 characters and 65 blanks, 76 in all, so the pasted copy
// starts the second row.
TEST_F(SelectionTest, ReturnCopiesAndPasteWritesTheWords) {
  const std::vector<std::string> keys = {kCtrlRight, kCtrlRight, kRet, kDown, kAltP, kAltS};
  Outcome o = Edit({10, 150, 3, 2, 2}, "", "hello world", keys);
  EXPECT_EQ(ClipboardLines[1], "hello world");
  EXPECT_EQ(Row(11, 3, 14), "hello world ");
  EXPECT_EQ(Attrs(10, 4, 14), "...........");  // the highlight went away after RETURN
  EXPECT_EQ(o.text, "hello world" + Blanks(65) + "hello world");
  EXPECT_EQ(o.word, "CHANGED");
  EXPECT_EQ(o.beeps, 0);
}

// ESC ends the selection and not the edit: Down and Alt-P still act on the field. The one beep is
// the paste finding nothing to write.
TEST_F(SelectionTest, EscapeLeavesAnEmptyClipboardAndPasteBeeps) {
  Outcome o = Edit({10, 150, 3, 2, 2}, "", "hello world", {kCtrlRight, kEsc, kDown, kAltP});
  EXPECT_EQ(ClipboardLines[1], "");
  EXPECT_EQ(Mark(1, 1), 0);
  EXPECT_EQ(Attrs(10, 4, 8), ".....");
  EXPECT_EQ(Row(11, 3, 8), Blanks(6));
  EXPECT_EQ(o.beeps, 1);
}

// ---- Paste room rules and highlight removal, called directly ------------------------------

class PasteTest : public EditorTest {
 protected:
  // Lines and marks count from 1, so lines[0] goes to entry 1. Filling both arrays lets PasteText
  // be called without making a selection on the screen first.
  void Clip(const std::vector<std::string>& lines) {
    for (size_t n = 0; n < lines.size(); ++n) {
      ClipboardLines[n + 1] = lines[n];
      SelectionMarks[1][n + 1] = 1;
      SelectionMarks[2][n + 1] = 1;
      SelectionMarks[3][n + 1] = 1;
    }
  }
  static void Put(int row, int col, const std::string& s) {
    platform::Locate(row, col);
    platform::Print(s);
  }
  // Pastes at (row, col) into a field whose rows run from column 5 to column 30.
  int Paste(int16_t row, int16_t col, int16_t lastRow = 6) {
    std::string key = Ext(hl::kAltP);
    int16_t r = row;
    int16_t c = col;
    int16_t startRow = 5;
    int16_t firstColumn = 5;
    int16_t lastColumn = 30;
    const int before = hl::Beeps();
    PasteText(key, r, c, startRow, lastRow, firstColumn, lastColumn, ClipboardLines,
              SelectionMarks);
    EXPECT_EQ(platform::CursorRow(), row);
    EXPECT_EQ(platform::CursorCol(), col);
    return hl::Beeps() - before;
  }
};

// Room is counted in blanks from the cursor. If a character ends the run, one blank is kept before
// it and words that do not fit are dropped; if the run reaches LastColumn, they go on in the next
// row. SetUp between the parts keeps earlier text from taking up room.
TEST_F(PasteTest, RoomRules) {
  Clip({"abcde fghij"});
  Put(5, 17, "X");  // 7 blanks (10..16), then a character: room 6
  // "abcde" takes 5 of the 6, and with "fghij" it would need 11. The run ended at X and not at
  // LastColumn, so the rest is not carried to row 6.
  EXPECT_EQ(Paste(5, 10), 0);
  EXPECT_EQ(Row(5, 10, 17), "abcde  X");
  EXPECT_EQ(Row(6, 5, 15), Blanks(11));

  SetUp();
  Clip({"abcdefg"});
  Put(5, 17, "X");  // seven letters do not fit into that room: one blank stays before "X"
  EXPECT_EQ(Paste(5, 10), 0);
  EXPECT_EQ(Row(5, 10, 17), "       X");

  SetUp();
  Clip({"one two three"});
  EXPECT_EQ(Paste(5, 25), 0);  // 6 blanks up to LastColumn, then on at FirstColumn
  EXPECT_EQ(Row(5, 25, 30), "one   ");
  EXPECT_EQ(Row(6, 5, 13), "two three");

  SetUp();
  Clip({"one two"});
  Put(5, 11, "Y");  // a blank followed by a character: nothing at all
  // One blank less the one kept leaves room 0. No beep marks this, unlike a paste on LastColumn.
  EXPECT_EQ(Paste(5, 10), 0);
  EXPECT_EQ(Row(5, 10, 12), " Y ");

  SetUp();
  Clip({"one two"});
  EXPECT_EQ(Paste(5, 30), 1);  // on LastColumn
  EXPECT_EQ(Row(5, 30, 30), " ");

  SetUp();
  EXPECT_EQ(Paste(5, 10), 1);  // nothing selected
  EXPECT_EQ(Row(5, 10, 20), Blanks(11));

  SetUp();
  Clip({"ab   ", "cd"});  // lines joined by one blank, trailing blanks dropped
  EXPECT_EQ(Paste(5, 10), 0);
  EXPECT_EQ(Row(5, 10, 16), "ab cd  ");

  SetUp();
  Clip({"abcdefghij"});
  Put(5, 16, "Z");  // a word longer than the room is dropped
  EXPECT_EQ(Paste(5, 10), 0);
  EXPECT_EQ(Row(5, 10, 16), "      Z");

  SetUp();
  Clip({"one two three"});
  Put(6, 6, "W");  // the next row does not start with two blanks: stop
  EXPECT_EQ(Paste(5, 25), 0);
  EXPECT_EQ(Row(5, 25, 30), "one   ");
  EXPECT_EQ(Row(6, 5, 8), " W  ");

  SetUp();
  Clip({"one two three"});
  EXPECT_EQ(Paste(5, 25, 5), 0);  // the run was on LastRow: stop
  EXPECT_EQ(Row(6, 5, 13), Blanks(9));
}

// Mode 1 copies the marked cells. Mode 2 then finds "heXlo" where "hello" was copied and leaves
// the highlight alone. Once the l is back, mode 3 returns the five cells to kFieldAttr.
TEST_F(PasteTest, HighlightStaysWhenTheTextUnderItChanged) {
  for (int c = 10; c <= 14; ++c) platform::WriteCell(5, c, "hello"[c - 10], kCursorAttr);
  SelectionMarks[1][1] = 5;
  SelectionMarks[2][1] = 10;
  SelectionMarks[3][1] = 14;
  int16_t copy = 1;
  ClipboardOps(copy, SelectionMarks, ClipboardLines);
  EXPECT_EQ(ClipboardLines[1], "hello");
  platform::WriteCell(5, 12, 'X', kCursorAttr);
  int16_t remove = 2;
  ClipboardOps(remove, SelectionMarks, ClipboardLines);
  EXPECT_EQ(hl::CellAt(5, 10).attr, kCursorAttr);
  platform::WriteCell(5, 12, 'l', kCursorAttr);
  remove = 3;
  ClipboardOps(remove, SelectionMarks, ClipboardLines);
  for (int c = 10; c <= 14; ++c) EXPECT_EQ(hl::CellAt(5, c).attr, kFieldAttr) << c;
}

}  // namespace
}  // namespace editor_test
