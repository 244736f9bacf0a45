// The field editor: layout, frame, display, keys, editing operations, read-back and exits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"

namespace editor_test {
namespace {

using namespace varnolib;

// Edit takes one string per keystroke. Escape, Return and Backspace are single characters, while
// the other keys are built by Ext. The tests also compare these strings with Outcome.lastKey, so a
// key must have the same form when typed and when checked.
const std::string kEsc = "\x1b";
const std::string kRet = "\r";
const std::string kBs = "\b";
const std::string kAltS = Ext(hl::kAltS);
const std::string kIns = Ext(hl::kIns);
const std::string kRight = Ext(hl::kRight);
const std::string kLeft = Ext(hl::kLeft);
const std::string kUp = Ext(hl::kUp);
const std::string kDown = Ext(hl::kDown);
const std::string kHome = Ext(hl::kHome);
const std::string kEnd = Ext(hl::kEnd);
const std::string kDel = Ext(hl::kDel);

// Gives n copies of the key, and an empty list for 0. The count must not be negative, because the
// cast to size_t would turn it into a huge number.
std::vector<std::string> Times(const std::string& key, int n) {
  return std::vector<std::string>(static_cast<size_t>(n), key);
}
// The first list is taken by value and extended as a copy, so temporaries such as Times(kRight, 9)
// can be joined without changing a list the caller still uses.
std::vector<std::string> Cat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- Layout ---------------------------------------------------------------------------------

using LayoutTest = EditorTest;

TEST_F(LayoutTest, ZeroRowAndColumnTakeTheCursorAndAreHandedBack) {
  platform::Locate(7, 20);
  // The five numbers are row, length, column, left margin and right margin. Row 0 and column 0 are
  // replaced by the cursor position (7, 20), so the ten cells take columns 20 to 29 and the frame
  // takes 18 to 19 and 30 to 31.
  Outcome o = Edit({0, 10, 0, 2, 2}, "", "", {kEsc});
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.geometry.row, 7);
  EXPECT_EQ(o.geometry.column, 20);
  EXPECT_EQ(Row(7, 18, 31), "( " + Blanks(10) + " )");
}

TEST_F(LayoutTest, ColumnOneWithZeroMarginsBecomesThreeAndMarginsComeBackAsTwo) {
  // The opening bracket and its blank need two columns before the first cell, so a start at column
  // 1 or 2 is moved to 3. Five cells then end at column 7 and the closing part fills 8 and 9.
  for (int16_t col : {1, 2}) {
    Outcome o = Edit({4, 5, col, 0, 0}, "", "", {kEsc});
    EXPECT_EQ(o.geometry.column, 3) << col;
    EXPECT_EQ(o.geometry.left, 2);
    EXPECT_EQ(o.geometry.right, 2);
    EXPECT_EQ(Row(4, 1, 10), "( " + Blanks(5) + " )" + " ");
  }
  // Margins of 9 and 7 come back as 2 and 2 as well, so a caller of a one-row field cannot count
  // on getting its own margins back.
  Outcome wide = Edit({4, 5, 30, 9, 7}, "", "", {kEsc});
  EXPECT_EQ(wide.geometry.left, 2);
  EXPECT_EQ(wide.geometry.right, 2);
}

TEST_F(LayoutTest, OneRowFrameAroundThirtyFourCells) {
  Outcome o = Edit({6, 34, 20, 2, 2}, "", "drive", {});
  // A status of kScriptExhausted means the keys ran out while the edit was still open, so the
  // screen can be checked as the user would see it while typing. A status of -1 means that the
  // editor returned by itself.
  EXPECT_EQ(o.status, hl::kScriptExhausted);
  EXPECT_EQ(Row(6, 18, 19), "( ");
  EXPECT_EQ(Row(6, 20, 24), "drive");
  EXPECT_EQ(Row(6, 54, 55), " )");
  EXPECT_EQ(Row(7, 1, 80), Blanks(80));
  EXPECT_EQ(CursorColumns(6), std::vector<int>{20});
}

TEST_F(LayoutTest, MultiRowFrameAndPieces) {
  // 150 cells from column 3: RowWidth 76, two rows, EndColumn 76.
  std::string text(150, 'x');
  text[75] = 'A';  // last cell of the first row
  text[76] = 'B';  // first cell of the second row
  Outcome o = Edit({10, 150, 3, 2, 2}, "", text, {});
  EXPECT_EQ(Row(10, 1, 2), "( ");
  EXPECT_EQ(Row(10, 78, 78), "A");
  EXPECT_EQ(Row(11, 3, 3), "B");
  // The first row takes 76 of the 150 cells and leaves 74, which end at column 3 + 74 - 1 = 76.
  // The closing part of the frame follows directly at 77 and 78, not at the right end of the full
  // row above.
  EXPECT_EQ(Row(11, 76, 78), "x )");
  EXPECT_EQ(hl::CellAt(10, 1).attr & 0x0F, 14);  // brackets in the highlight colour
  EXPECT_EQ(Row(12, 1, 80), Blanks(80));
}

TEST_F(LayoutTest, ExactMultipleOfRowWidthHasThatManyRows) {
  // 152 is exactly 2 * 76, the boundary where a rounding error would add an empty third row. The
  // last cell is in column 78, which leaves 79 and 80 for the closing bracket.
  Outcome o = Edit({10, 152, 3, 2, 2}, "", "", {});
  EXPECT_EQ(Row(11, 79, 80), " )");
  EXPECT_EQ(Row(12, 1, 80), Blanks(80));
}

TEST_F(LayoutTest, IndentedFirstRowIsBlankedToItsEnd) {
  // Stale characters on the screen must not end up in the field's cells.
  platform::Locate(10, 1);
  platform::Print(std::string(80, '#'));
  // The Del key matters here: it marks the field as touched, so Alt-S reads the text from the
  // cells. Without it the save would hand back the empty text passed in, and leftover '#'
  // characters would go unnoticed in the result.
  Outcome o = Edit({10, 140, 10, 2, 2}, "", "", {Ext(hl::kDel), kAltS});
  EXPECT_EQ(Row(10, 10, 78), Blanks(69));
  EXPECT_EQ(o.text, "");
}

TEST_F(LayoutTest, DataModeWidensToTheTextButNotPastTwoHundred) {
  std::string text(250, 'q');
  // A DATA mode takes the text's length as the field length when that is larger, without its
  // trailing blanks and with 200 as the upper bound: 250 becomes 200, and 90 letters plus 3 blanks
  // become 90. A plain field keeps its 40 cells and cuts the text.
  Outcome o = Edit({3, 40, 3, 2, 2}, "DATA", text, {kEsc});
  EXPECT_EQ(o.geometry.length, 200);
  Outcome shorter = Edit({3, 40, 3, 2, 2}, "DATADISK", std::string(90, 'q') + "   ", {kEsc});
  EXPECT_EQ(shorter.geometry.length, 90);
  Outcome plain = Edit({3, 40, 3, 2, 2}, "", std::string(90, 'q'), {kEsc});
  EXPECT_EQ(plain.geometry.length, 40);
  EXPECT_EQ(Row(3, 42, 44), "q )");  // cut at the field's last cell
}

TEST_F(LayoutTest, OneCharacterTextPutsTheCursorAfterIt) {
  // Longer texts start with the cursor on their first cell, but a text of one character puts it on
  // the next cell, here 11. A field of one cell has no next cell, so the second edit keeps the
  // cursor on column 10.
  Edit({5, 10, 10, 2, 2}, "", "Y", {});
  EXPECT_EQ(CursorColumns(5), std::vector<int>{11});
  // The framework calls SetUp once per test, so a test with several edits calls it again by hand
  // to start the next one from the fixture's initial state. Switches such as MaskPasswords are
  // therefore set after this call.
  SetUp();
  Edit({5, 1, 10, 2, 2}, "", "Y", {});
  EXPECT_EQ(CursorColumns(5), std::vector<int>{10});
}

TEST_F(LayoutTest, MaskedPasswordShowsNothingBracketsIncluded) {
  MaskPasswords = 1;
  Outcome o = Edit({8, 12, 20, 2, 2}, "PASSWORD", "", {"s", "e", "c"});
  EXPECT_TRUE(platform::CursorVisible());
  for (int c = 18; c <= 33; ++c) {
    // The low four bits are the foreground and bits 4 to 6 the background. When they are equal the
    // character cannot be seen, although it is in the cell. Columns 18 to 33 cover the twelve
    // cells and the two frame parts on either side.
    const uint8_t attr = hl::CellAt(8, c).attr;
    EXPECT_EQ(attr & 0x0F, (attr >> 4) & 0x07) << "column " << c;
  }
  SetUp();
  MaskPasswords = 1;
  o = Edit({8, 12, 20, 2, 2}, "PASSWORD", "", {"s", "e", "c", kAltS});
  // Masking changes the colours and not the contents, so the save still reads "sec" from the
  // cells. The hardware cursor, which was on while the masked field was open, is off again after
  // the exit.
  EXPECT_EQ(o.text, "sec");
  EXPECT_FALSE(platform::CursorVisible());

  MaskPasswords = 0;
  Edit({9, 12, 20, 2, 2}, "PASSWORD", "", {"s"});
  EXPECT_EQ(hl::CellAt(9, 20).attr, kFieldAttr);
  // An unmasked field marks its place with a coloured cell, so the hardware cursor stays off even
  // though this edit is still open.
  EXPECT_FALSE(platform::CursorVisible());
}

TEST_F(LayoutTest, LineListTextIsShownOneLinePerRow) {
  // A line list is character 254 followed by lines that each end in a zero character, here AB, an
  // empty line and C. The pieces are joined one by one because "\xfeAB" would be read as one long
  // hex escape, and because a zero inside a literal would end the string there.
  const std::string list = std::string("\xfe") + "AB" + '\0' + '\0' + "C" + '\0';
  Outcome o = Edit({10, 228, 3, 2, 2}, "EDITOR", list, {});
  EXPECT_EQ(Row(10, 3, 5), "AB ");
  EXPECT_EQ(Row(11, 3, 5), "   ");
  EXPECT_EQ(Row(12, 3, 5), "C  ");
  // Untouched, the text comes back as passed in.
  o = Edit({10, 228, 3, 2, 2}, "EDITOR", list, {kRight, kAltS});
  // Moving the cursor does not count as touching the field, so this save skips the read-back. The
  // next edit presses Del on the blank after AB, which touches the field without altering its
  // contents.
  EXPECT_EQ(o.text, list);
  // Touched and saved, it is rebuilt from the rows into the same line list.
  o = Edit({10, 228, 3, 2, 2}, "EDITOR", list, {kEnd, kDel, kAltS});
  EXPECT_EQ(o.text, list);
}

TEST_F(LayoutTest, LineListTextSavedUnchangedIsNotReportedChanged) {
  // The per-cell comparison of the read-back looks at what the initial line-list text put into
  // each cell, not at its characters 254 and 0, which no cell ever holds.
  const std::string list = std::string("\xfe") + "AB" + '\0' + '\0' + "C" + '\0';
  // An empty text here means that the returned text is not compared. The two cases that end with
  // ESC use this, since they are about the result word.
  struct Case {
    std::vector<std::string> keys;
    std::string text, word;
  };
  const std::vector<Case> cases = {
      {{kEnd, kDel, kAltS}, list, ""},       // touched, nothing differs
      {{"X", kLeft, "A", kAltS}, list, ""},  // typed back
      {{"X", kAltS}, std::string("\xfe") + "XB" + '\0' + '\0' + "C" + '\0', "CHANGED"},
      {{kDown, kDown, kEnd, "D", kAltS},
       std::string("\xfe") + "AB" + '\0' + '\0' + "CD" + '\0',
       "CHANGED"},
      // An earlier read-back (Alt-A) that saw a cell differ keeps "CHANGED", even after ESC.
      {{"X", kDown, Ext(hl::kAltA), kEsc}, "", "CHANGED"},
      // Alt-A on its own moves rows but changes no cell of the initial text's rows yet.
      {{kDown, Ext(hl::kAltA), kEsc}, "", ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SetUp();
    Outcome o = Edit({10, 228, 3, 2, 2}, "EDITOR", list, cases[i].keys);
    ASSERT_EQ(o.status, -1) << i;
    if (!cases[i].text.empty()) {
      EXPECT_EQ(o.text, cases[i].text) << "case " << i;
    }
    EXPECT_EQ(o.word, cases[i].word) << "case " << i;
  }
}

TEST_F(LayoutTest, LineListLinesAreCutToSixtySixCharacters) {
  // The editor shows every line of a line-list text cut to 66 characters, whatever the row's
  // width, so a touched save keeps only those 66.
  const std::string list = std::string("\xfe") + std::string(70, 'w') + '\0' + "x" + '\0';
  Outcome o = Edit({10, 228, 3, 2, 2}, "EDITOR", list, {});
  // Of the 70 letters, 66 fill columns 3 to 68. Columns 69 to 78 stay blank although the row is 76
  // cells wide.
  EXPECT_EQ(Row(10, 3, 68), std::string(66, 'w'));
  EXPECT_EQ(Row(10, 69, 78), Blanks(10));
  EXPECT_EQ(Row(11, 3, 4), "x ");
  SetUp();
  o = Edit({10, 228, 3, 2, 2}, "EDITOR", list, {kDown, kEnd, kDel, kAltS});
  // The keys act on the second row, but a touched save reads back the whole field. The first line
  // therefore returns with 66 of its 70 letters, and the word is "CHANGED".
  EXPECT_EQ(o.text, std::string("\xfe") + std::string(66, 'w') + '\0' + "x" + '\0');
  EXPECT_EQ(o.word, "CHANGED");
  SetUp();
  o = Edit({10, 228, 3, 2, 2}, "EDITOR", list, {kAltS});  // untouched: as passed in
  EXPECT_EQ(o.text, list);
  EXPECT_EQ(o.word, "");
}

TEST_F(LayoutTest, LineListWithEmptyFirstLineShowsABlankCursorCell) {
  const std::string list = std::string("\xfe") + '\0' + "xy" + '\0';
  Outcome o = Edit({10, 152, 3, 2, 2}, "EDITOR", list, {kDown, kEnd, kDel, kAltS});
  // The blank first row must come back as a lone zero character in front of xy. Dropping it would
  // move the second line up by one each time such a text is edited and saved.
  EXPECT_EQ(o.text, list);
}

// ---- Keys: moves, typing, deleting ---------------------------------------------------------

struct KeyCase {
  // The generator at the end of the instantiation uses this as the test's name, so it has to be
  // unique in the list and consist of letters, digits or underscores.
  const char* name;
  std::string text;
  // The list must not contain a key that ends the edit. The ESC in the last case is allowed
  // because it follows F5 and goes to the panel.
  std::vector<std::string> keys;
  std::string cells;  // columns 8..21 of row 5: "( ", the ten cells, " )"
  int cursor;         // column of the cursor cell
  int beeps;
};

class OneRowKeys : public EditorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(OneRowKeys, ActsOnTheCells) {
  const KeyCase& k = GetParam();
  Outcome o = Edit({5, 10, 10, 2, 2}, "", k.text, k.keys);
  // The edit has to be open at this point, because an exit takes the cursor cell off the screen
  // and the check of its column would find nothing.
  ASSERT_EQ(o.status, hl::kScriptExhausted);
  EXPECT_EQ(Row(5, 8, 21), k.cells);
  EXPECT_EQ(CursorColumns(5), std::vector<int>{k.cursor});
  EXPECT_EQ(o.beeps, k.beeps);
}

// The markers take the place of the blank inside each bracket, so the row keeps its 14 columns
// when insert mode is switched on. Z has the same byte as kEsc but stands for a screen character
// here.
const std::string A = std::string(1, '\x1a');  // insert marker before the field
const std::string Z = std::string(1, '\x1b');  // insert marker after the field

// Backspace clears the cell under the cursor and then steps left: from column 12 of "abcdef" the c
// goes and the cursor is on 11. In insert mode the cell stepped onto is also pulled out, so "ab
// def" becomes "a def". Tab goes ten columns right and is cut at the last cell, so the first one
// lands on 19 and the second beeps. Inserting into a full row is refused with a beep, except on
// the last cell, which is overwritten.
INSTANTIATE_TEST_SUITE_P(
    Keys, OneRowKeys,
    ::testing::Values(
        KeyCase{"Nothing", "abcdef", {}, "( abcdef     )", 10, 0},
        KeyCase{"RightThree", "abcdef", Times(kRight, 3), "( abcdef     )", 13, 0},
        KeyCase{"LeftAtStartBeeps", "abcdef", {kLeft}, "( abcdef     )", 10, 1},
        KeyCase{"RightAtLastCellBeeps", "abcdef", Times(kRight, 10), "( abcdef     )", 19, 1},
        KeyCase{"UpDownBeepInOneRow", "abcdef", {kUp, kDown}, "( abcdef     )", 10, 2},
        KeyCase{"EndAfterLastCharacter", "abcdef", {kEnd}, "( abcdef     )", 16, 0},
        KeyCase{"EndOnFullRowStaysOnLastCell", "abcdefghij", {kEnd}, "( abcdefghij )", 19, 0},
        KeyCase{"EndOnBlankRowGoesToRowEnd", "", {kEnd}, "( " + Blanks(10) + " )", 19, 0},
        KeyCase{"HomeBack", "abcdef", {kEnd, kHome}, "( abcdef     )", 10, 0},
        KeyCase{"TabStopsAtEndThenBeeps", "abcdef", {"\t", "\t"}, "( abcdef     )", 19, 1},
        KeyCase{"ShiftTabAtStartBeeps", "abcdef", {Ext(hl::kShiftTab)}, "( abcdef     )", 10, 1},
        KeyCase{"ShiftTabStopsAtStart", "abcdef", Cat(Times(kRight, 4), {Ext(hl::kShiftTab)}),
                "( abcdef     )", 10, 0},
        KeyCase{"Overwrite", "abcdef", {"X", "Y"}, "( XYcdef     )", 12, 0},
        KeyCase{"OverwriteLastCellStays", "", Cat(Times(kRight, 9), {"X", "Y"}),
                "( " + Blanks(9) + "Y )", 19, 0},
        KeyCase{"InsertShowsMarkers", "abcdef", {kIns}, "(" + A + "abcdef    " + Z + ")", 10, 0},
        KeyCase{"InsertTwiceClearsMarkers", "abcdef", {kIns, kIns}, "( abcdef     )", 10, 0},
        KeyCase{
            "InsertShiftsRow", "abcdef", {kIns, "X", "Y"}, "(" + A + "XYabcdef  " + Z + ")", 12, 0},
        KeyCase{"InsertOnFullRowIsRefused",
                "abcdefghij",
                {kIns, "X"},
                "(" + A + "abcdefghij" + Z + ")",
                10,
                1},
        KeyCase{"InsertIntoTheLastBlank",
                "abcdefghi",
                {kIns, "X"},
                "(" + A + "Xabcdefghi" + Z + ")",
                11,
                0},
        KeyCase{"InsertAtLastCellOverwrites",
                "abcdefghij",
                {kEnd, kIns, "X"},
                "(" + A + "abcdefghiX" + Z + ")",
                19,
                0},
        KeyCase{"BackspaceErasesUnderCursorAndStepsLeft",
                "abcdef",
                {kRight, kRight, kBs},
                "( ab def     )",
                11,
                0},
        KeyCase{"BackspaceInsertClosesTheGap",
                "abcdef",
                {kRight, kRight, kIns, kBs},
                "(" + A + "a def     " + Z + ")",
                11,
                0},
        KeyCase{"BackspaceAtStartStays", "abcdef", {kBs}, "(  bcdef     )", 10, 0},
        KeyCase{"BackspaceInsertAtStartKeepsMarker",
                "abcdef",
                {kIns, kBs},
                "(" + A + " bcdef    " + Z + ")",
                10,
                0},
        KeyCase{"DelPullsRowLeft", "abcdef", {kRight, kDel}, "( acdef      )", 11, 0},
        KeyCase{"DelOnLastCell", "abcdefghij", {kEnd, kDel}, "( abcdefghi  )", 19, 0},
        KeyCase{
            "AltDToRowEnd", "abcdef", {kRight, kRight, Ext(hl::kAltD)}, "( ab         )", 12, 0},
        KeyCase{"AltDSwitchesInsertOff",
                "abcdef",
                {kIns, kRight, kRight, Ext(hl::kAltD)},
                "( ab         )",
                12,
                0},
        KeyCase{"AltCClearsAll",
                "abcdef",
                {kRight, kIns, Ext(hl::kAltC)},
                "( " + Blanks(10) + " )",
                10,
                0},
        KeyCase{"AltUOnlyLettersAToZ", "ab1,\x82z", {Ext(hl::kAltU)}, "( AB1,\x82Z     )", 10, 0},
        KeyCase{"AltLOnlyLettersAToZ", "AB1,\x90Z", {Ext(hl::kAltL)}, "( ab1,\x90z     )", 10, 0},
        KeyCase{"LineKeysBeepInOneRow",
                "abcdef",
                {Ext(hl::kAltA), Ext(hl::kAltR), Ext(hl::kAltE), "\x12"},
                "( abcdef     )",
                10,
                4},
        KeyCase{"UnknownExtendedKeyBeeps", "abcdef", {Ext(hl::kF10)}, "( abcdef     )", 10, 1},
        KeyCase{"UnknownControlKeyIsSilent", "abcdef", {"\x02", "\x7f"}, "( abcdef     )", 10, 0},
        KeyCase{"MovingKeysAndPanelsChangeNothing",
                "abcdef",
                {Ext(hl::kF5), kEsc, Ext(hl::kF4), "x", kEnd},
                "( abcdef     )",
                16,
                0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A two-row field at (10, 3): cells 3..78 on row 10 and 3..76 on row 11.
class MultiRowMoves : public EditorTest {};

TEST_F(MultiRowMoves, ReturnArrowsAndRowEnds) {
  struct Case {
    std::vector<std::string> keys;
    int row, col, beeps;
  };
  // Times(kRight, 4)[0] is a single kRight, so that case goes to column 4, down and back up in the
  // same column. Shift-Tab from column 5 would pass the row's start and stops at 3. Down from
  // column 78 beeps because the row below has no such cell.
  const std::vector<Case> cases = {
      {{kRet}, 11, 3, 0},
      {{kRet, kRet}, 11, 3, 1},
      {{kEnd, kRight}, 11, 3, 0},  // blank row: End goes to LastColumn, Right wraps
      {{kDown, kLeft}, 10, 78, 0},
      {{kEnd, kDown}, 10, 78, 1},  // the last row ends at 76
      {{kRight, kRight, kDown}, 11, 5, 0},
      {{kDown, kDown}, 11, 3, 1},
      {{kUp}, 10, 3, 1},
      {{Times(kRight, 4)[0], kDown, kUp}, 10, 4, 0},
      {Cat(Times(kRight, 67), {"\t"}), 10, 78, 0},  // column 70 + 10 is cut to 78
      {Cat({kDown, kRight, kRight}, {Ext(hl::kShiftTab)}), 11, 3, 0},
      {Cat({kDown, kEnd}, {"\t"}), 11, 76, 1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SetUp();
    Outcome o = Edit({10, 150, 3, 2, 2}, "", "", cases[i].keys);
    ASSERT_EQ(o.status, hl::kScriptExhausted) << i;
    EXPECT_EQ(CursorColumns(cases[i].row), std::vector<int>{cases[i].col}) << "case " << i;
    EXPECT_EQ(o.beeps, cases[i].beeps) << "case " << i;
  }
}

TEST_F(MultiRowMoves, IndentedFirstRow) {
  // 140 cells from column 10: row 10 holds 10..78, row 11 holds 3..73.
  Outcome o = Edit({10, 140, 10, 2, 2}, "", "", {kDown, kUp});
  EXPECT_EQ(CursorColumns(10), std::vector<int>{10});  // left of the start: to the field start
  SetUp();
  // Backspace on the first cell has nowhere to step to. It clears the p, leaves the cursor on
  // column 10 and does not beep, the same as in a one-row field.
  o = Edit({10, 140, 10, 2, 2}, "", "pq", {kBs});
  EXPECT_EQ(Row(10, 9, 12), "  q ");  // erased, the cursor stays in the field
  EXPECT_EQ(CursorColumns(10), std::vector<int>{10});
  EXPECT_EQ(o.beeps, 0);
  SetUp();
  // Home goes to the start of the cursor's own row, not of the field, so it stops at column 3 of
  // row 11. On the indented first row that start is column 10, and a second Home stays there.
  o = Edit({10, 140, 10, 2, 2}, "", "", {kDown, kRight, kRight, kHome});
  EXPECT_EQ(CursorColumns(11), std::vector<int>{3});
  SetUp();
  o = Edit({10, 140, 10, 2, 2}, "", "", {"\t", kHome, kHome});
  EXPECT_EQ(CursorColumns(10), std::vector<int>{10});
}

TEST_F(MultiRowMoves, EndOnRowWithTwoLettersGoesToThirdCell) {
  Outcome o = Edit({10, 150, 3, 2, 2}, "", "ab", {kEnd});
  EXPECT_EQ(CursorColumns(10), std::vector<int>{5});
}

TEST_F(MultiRowMoves, OverwriteWrapsAtLastColumn) {
  // End on a blank row goes to column 78, X is written there and the cursor wraps to (11, 3),
  // where Y lands. In a one-row field the cursor would stay on the last cell and Y would replace
  // X.
  Outcome o = Edit({10, 150, 3, 2, 2}, "", "", Cat({kEnd}, {"X", "Y"}));
  EXPECT_EQ(Row(10, 78, 78), "X");
  EXPECT_EQ(Row(11, 3, 3), "Y");
  EXPECT_EQ(CursorColumns(11), std::vector<int>{4});
}

// ---- The wrapping insert --------------------------------------------------------------------

TEST_F(EditorTest, WrappingInsertMovesTheLastWordToTheNextRow) {
  // The row must be exactly full (16 + 56 + 4 = 76), or the insert would just shift it. On a full
  // row a blank is put after the typed character as well, so X before "brown" gives "X brown".
  // That needs two more cells, so "fox" moves down and is joined to "jumps over" with a blank. The
  // first row then holds 74 characters and two blanks.
  const std::string row1 = "the quick brown " + std::string(56, 'z') + " fox";
  ASSERT_EQ(row1.size(), 76u);
  Outcome o =
      Edit({10, 152, 3, 2, 2}, "", row1 + "jumps over", Cat(Cat({kIns}, Times(kRight, 10)), {"X"}));
  EXPECT_EQ(Row(10, 3, 78), "the quick X brown " + std::string(56, 'z') + "  ");
  EXPECT_EQ(Row(11, 3, 16), "fox jumps over");
  EXPECT_EQ(CursorColumns(10), std::vector<int>{14});
  SetUp();
  o = Edit({10, 152, 3, 2, 2}, "", row1 + "jumps over",
           Cat(Cat({kIns}, Times(kRight, 10)), {"X", kAltS}));
  EXPECT_EQ(o.text, "the quick X brown " + std::string(56, 'z') + "  fox jumps over");
  EXPECT_EQ(o.word, "CHANGED");
}

// The wrapping insert in fields 20 cells wide (columns 31 to 50; a 50-cell field's last row
// ends at column 40): the rows after the keys, where the cursor is, and what a save then gives
// back. Nothing typed ever removes text it did not replace: where text would be pushed out of
// the field the key is refused with a beep and the cells stay as they were.
TEST_F(EditorTest, WrappingInsertRowByRow) {
  // The widths carry these cases: url, fox, rowB and "a" + w19 are 20 characters long, one full
  // row, and dog is 16. A change of a single character would make a row no longer full and lead
  // the insert down another path.
  const std::string url = "http://a.example/x/y";
  const std::string fox = "abc defghijklmno fox", dog = "jumps over a dog";
  const std::string w19 = std::string(19, 'w'), rowB = std::string(20, 'B');
  const std::string abc = std::string(20, 'A') + rowB + std::string(20, 'C');
  // Three full rows of 20: "ab" with 18 blanks, 14 p with " qqqqq", and 14 r with " sssss". An
  // insert on the second row would have to push text down into a last row that has no room.
  const std::string pqrs =
      "ab" + Blanks(18) + std::string(14, 'p') + " qqqqq" + std::string(14, 'r') + " sssss";
  // Take fox + dog in 60 cells. X and a blank leave room for "abc defghijklmno", so "fox" goes
  // down. With a joining blank and the 16 characters of dog it makes 3 + 1 + 16 = 20, an exactly
  // full row, and its last word still moves on to row three. With 40 cells there is no row three,
  // so the key is refused.
  struct Case {
    const char* what;
    int16_t length;
    std::string text;
    std::vector<std::string> keys;
    std::vector<std::string> rows;  // from row 10 down, each from column 31 to the row's end
    int cursorRow, cursorColumn, beeps;
    // A refused key still counts as touching the field, so the save reads the cells and drops the
    // leading blanks. That is why Blanks(20) + rowB comes back as just rowB, although no cell has
    // changed.
    std::string saved;
  } cases[] = {
      {"a word as wide as the row is broken at the row's end, not carried out of the field",
       60,
       "ABCDEFGHIJKLMNOPQRSTnext",
       {kIns, "X"},
       {"X" + Blanks(19), "ABCDEFGHIJKLMNOPQRST", " next" + Blanks(15)},
       10,
       32,
       0,
       "X" + Blanks(19) + "ABCDEFGHIJKLMNOPQRST next"},
      {"a word as wide as the last row stays there; the blank after it is dropped",
       40,
       url,
       {kIns, "X"},
       {"X" + Blanks(19), url},
       10,
       32,
       0,
       "X" + Blanks(19) + url},
      {"a row the moved text fills exactly still sends its last word on",
       60,
       fox + dog,
       {kIns, "X"},
       {"X abc defghijklmno  ", "fox jumps over a    ", "dog" + Blanks(17)},
       10,
       32,
       0,
       "X abc defghijklmno  fox jumps over a    dog"},
      {"the same on the last row would drop that word: refused",
       40,
       fox + dog,
       {kIns, "X"},
       {fox, dog + Blanks(4)},
       10,
       31,
       1,
       fox + dog},
      {"the row after a row that only just fills up is shifted by one blank",
       60,
       "a" + w19 + Blanks(20) + "end",
       {kIns, kRight, "X"},
       {"aX" + Blanks(18), w19 + " ", " end" + Blanks(16)},
       10,
       33,
       0,
       "aX" + Blanks(18) + w19 + "  end"},
      {"on a full row's last cell the character there is typed over",
       60,
       "abcdefghijklmnopqrst",
       {kEnd, kIns, "X"},
       {"abcdefghijklmnopqrsX", Blanks(20), Blanks(20)},
       11,
       31,
       0,
       "abcdefghijklmnopqrsX"},
      {"no room after the cursor: refused",
       60,
       abc,
       {kIns, "X"},
       {abc.substr(0, 20), rowB, abc.substr(40)},
       10,
       31,
       1,
       abc},
      {"a full last row: refused",
       60,
       Blanks(40) + "the last row is full",
       {kDown, kDown, kIns, "X"},
       {Blanks(20), Blanks(20), "the last row is full"},
       12,
       31,
       1,
       "the last row is full"},
      {"text pushed past the last row: refused",
       60,
       pqrs,
       {kDown, kIns, "X"},
       {pqrs.substr(0, 20), pqrs.substr(20, 20), pqrs.substr(40)},
       11,
       31,
       1,
       pqrs},
      {"a word longer than the last row: refused",
       50,
       Blanks(20) + rowB,
       {kDown, kIns, "X"},
       {Blanks(20), rowB, Blanks(10)},
       11,
       31,
       1,
       rowB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Margins of 30 on both sides leave 80 - 60 = 20 columns, 31 to 50. The edit runs twice: first
    // it is left open to check rows, cursor and beeps, then the same keys are followed by Alt-S to
    // check the saved text.
    Outcome o = Edit({10, c.length, 31, 30, 30}, "", c.text, c.keys);
    ASSERT_EQ(o.status, hl::kScriptExhausted);
    for (size_t r = 0; r < c.rows.size(); ++r) {
      const int row = 10 + static_cast<int>(r);
      EXPECT_EQ(Row(row, 31, 30 + static_cast<int>(c.rows[r].size())), c.rows[r]) << row;
    }
    EXPECT_EQ(CursorColumns(c.cursorRow), std::vector<int>{c.cursorColumn});
    EXPECT_EQ(o.beeps, c.beeps);
    SetUp();
    std::vector<std::string> keys = c.keys;
    keys.push_back(kAltS);
    o = Edit({10, c.length, 31, 30, 30}, "", c.text, keys);
    EXPECT_EQ(o.text, c.saved);
  }
}

TEST_F(EditorTest, InsertOnARowThatIsNotFullMovesNothingDown) {
  // The first row has blanks at its end, so the insert shifts it within itself. No blank is added
  // after X, and the row below keeps its place.
  Outcome o = Edit({10, 152, 3, 2, 2}, "", "ab" + Blanks(74) + "next", {kIns, "X"});
  EXPECT_EQ(Row(10, 3, 6), "Xab ");
  EXPECT_EQ(Row(11, 3, 7), "next ");
}

// ---- Read-back, exits and result words -----------------------------------------------------

TEST_F(EditorTest, EditorModeReadBackForms) {
  // The two Downs keep the cursor's column, which is past AB, so Home is needed to put C at the
  // start of the third row. The skipped second row becomes an empty line in the result.
  const std::vector<std::string> threeRows = {"A", "B", kDown, kDown, kHome, "C", kAltS};
  Outcome o = Edit({10, 228, 3, 2, 2}, "EDITOR", "", threeRows);
  EXPECT_EQ(o.text, std::string("\xfe") + "AB" + '\0' + '\0' + "C" + '\0');
  EXPECT_EQ(o.word, "CHANGED");
  SetUp();
  o = Edit({10, 228, 3, 2, 2}, "EDITOR", "", {"A", "B", kAltS});
  // The blank rows after the last used one leave no empty lines behind, so AB alone gives a single
  // line. A field cleared completely gives an empty string without the leading character 254.
  EXPECT_EQ(o.text, std::string("\xfe") + "AB" + '\0');
  SetUp();
  o = Edit({10, 228, 3, 2, 2}, "EDITOR", "words", {Ext(hl::kAltC), kAltS});
  EXPECT_EQ(o.text, "");
  EXPECT_EQ(o.word, "CHANGED");
}

TEST_F(EditorTest, SaveResults) {
  struct Case {
    std::string text;
    std::vector<std::string> keys;
    std::string result, word, lastKey;
  };
  // Moves, Tab and Ins leave a field untouched, so "  ab  " returns with all its blanks. Typing Q
  // makes the save read the cells, which drops the trailing blanks and gives "Q ab". The word
  // depends on the contents and not on the typing: an a typed over an a reports nothing.
  const std::vector<Case> cases = {
      // Untouched: exactly as passed in, leading blanks included.
      {"  ab  ", {kRight, kLeft, kEnd, kHome, "\t", kIns, kAltS}, "  ab  ", "", kAltS},
      {"  ab  ", {"Q", kAltS}, "Q ab", "CHANGED", kAltS},
      {"abc", {"a", kAltS}, "abc", "", kAltS},  // typed back unchanged
      {"abc", {"X", kEsc}, "abc", "", kEsc},    // ESC keeps the text
      {"abc", {"X", kRet}, "Xbc", "CHANGED", kRet},
      {"abc", {Ext(hl::kAltC), kAltS}, "", "CHANGED", kAltS},
      {"abc", {"X", Ext(hl::kAltX)}, "abc", "", kEsc},  // one row: ESC comes back
      {"abc", {"\x01"}, "abc", "", "\x01"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SetUp();
    Outcome o = Edit({5, 10, 10, 2, 2}, "", cases[i].text, cases[i].keys);
    ASSERT_EQ(o.status, -1) << i;
    EXPECT_EQ(o.text, cases[i].result) << "case " << i;
    EXPECT_EQ(o.word, cases[i].word) << "case " << i;
    EXPECT_EQ(o.lastKey, cases[i].lastKey) << "case " << i;
    EXPECT_FALSE(platform::CursorVisible());
    EXPECT_EQ(CursorColumns(5), std::vector<int>{}) << "cursor cell left behind, case " << i;
  }
}

TEST_F(EditorTest, CaseKeysLeaveTheirLetterInLastKey) {
  Outcome o = Edit({5, 10, 10, 2, 2}, "", "abc", {Ext(hl::kAltU)});
  EXPECT_EQ(o.lastKey, "U");
  o = Edit({5, 10, 10, 2, 2}, "", "abc", {Ext(hl::kAltL)});
  EXPECT_EQ(o.lastKey, "L");
}

TEST_F(EditorTest, AltXInMultiRowFieldAborts) {
  Outcome o = Edit({10, 150, 3, 2, 2}, "", "abc", {"X", Ext(hl::kAltX)});
  // With several rows Alt-X has its own result: the word is "ABORT" and lastKey is Alt-X itself.
  // In a one-row field the same key comes back as ESC with an empty word. The typed X is discarded
  // in both.
  EXPECT_EQ(o.word, "ABORT");
  EXPECT_EQ(o.text, "abc");
  EXPECT_EQ(o.lastKey, Ext(hl::kAltX));
}

TEST_F(EditorTest, F2SavesAndAsksForMoreSpace) {
  Outcome o = Edit({5, 10, 10, 2, 2}, "", "abc", {"X", Ext(hl::kF2)});
  EXPECT_EQ(o.text, "Xbc");
  EXPECT_EQ(o.word, "CHANGED");
  EXPECT_EQ(ExtendRequest, "EXTEND");
  // SetUp is deliberately not called before this second edit, because the check is that a later
  // edit leaves the request standing.
  o = Edit({5, 10, 10, 2, 2}, "", "abc", {kAltS});
  EXPECT_EQ(ExtendRequest, "EXTEND");  // only the caller clears it
}

TEST_F(EditorTest, AnEarlierReadBackKeepsChanged) {
  // Alt-T reads the cells back while the first cell differs; typing the old letter back
  // afterwards does not take "CHANGED" away, whatever exit follows.
  Outcome o = Edit({5, 20, 10, 2, 2}, "SEARCH", "abc", {"X", Ext(hl::kAltT), kLeft, "a", kEsc});
  EXPECT_EQ(o.word, "CHANGED");
  EXPECT_EQ(o.text, "abc");
}

TEST_F(EditorTest, SearchTermMarker) {
  Outcome o = Edit({5, 20, 10, 2, 2}, "SEARCH", "", {"a", "b", "c", Ext(hl::kAltT)});
  // The letters take columns 10 to 12 and the cursor is on 13. The marker goes one cell further,
  // on 14, so a blank separates it from the term. Pressing the key again adds no second marker,
  // and in an empty field it sets none.
  EXPECT_EQ(Row(5, 10, 14), "abc \xfe");
  EXPECT_EQ(CursorColumns(5), std::vector<int>{13});
  SetUp();
  o = Edit({5, 20, 10, 2, 2}, "SEARCH", "", {"a", "b", "c", Ext(hl::kAltT), Ext(hl::kAltT)});
  EXPECT_EQ(Row(5, 10, 18), "abc \xfe    ");
  SetUp();
  o = Edit({5, 20, 10, 2, 2}, "SEARCH", "", {Ext(hl::kAltT), kAltS});
  EXPECT_EQ(Row(5, 10, 12), "   ");
  EXPECT_EQ(o.word, "");  // the marker key does not touch the field
  SetUp();
  o = Edit({5, 20, 10, 2, 2}, "", "", {"a", Ext(hl::kAltT)});
  EXPECT_EQ(o.beeps, 1);  // outside "SEARCH" it is an unknown key
}

TEST_F(EditorTest, ModeExits) {
  struct Case {
    std::string mode;
    std::string key;
    bool multi;
  };
  const std::vector<Case> exits = {
      {"DATADISK", Ext(hl::kPgUp), false},
      {"MASSMOVE", Ext(hl::kPgDn), false},
      {"MASSMOVE", Ext(hl::kF1), false},
      {"FILENAME", kUp, false},
      {"FILENAME", kDown, false},
      {"DATA", Ext(hl::kPgDn), false},
      {"DATAURL", Ext(hl::kPgUp), false},
      {"DATA", kUp, true},
      {"SEARCH", kDown, false},
      {"SEARCH", kUp, false},
  };
  for (const Case& c : exits) {
    SetUp();
    const Geometry g = c.multi ? Geometry{10, 150, 3, 2, 2} : Geometry{5, 10, 10, 2, 2};
    // X is typed first so that the exit shows whether it saved: "Xbc" with "CHANGED" proves that
    // the cells were read back, while an exit like ESC would return "abc".
    Outcome o = Edit(g, c.mode, "abc", {"X", c.key});
    ASSERT_EQ(o.status, -1) << c.mode;
    EXPECT_EQ(o.text, "Xbc") << c.mode;
    EXPECT_EQ(o.word, "CHANGED") << c.mode;
    EXPECT_EQ(o.lastKey, c.key) << c.mode;
  }
  // The same keys in a plain field move or beep and do not end the edit.
  for (const Case& c : exits) {
    SetUp();
    Outcome o = Edit({5, 10, 10, 2, 2}, "", "abc", {c.key});
    EXPECT_EQ(o.status, hl::kScriptExhausted) << c.mode;
  }
  // While TransferMode is set, Alt-V, PgUp and PgDn leave any field.
  for (const std::string& key : {Ext(hl::kAltV), Ext(hl::kPgUp), Ext(hl::kPgDn)}) {
    SetUp();
    TransferMode = "IMPORT";
    Outcome o = Edit({5, 10, 10, 2, 2}, "", "abc", {key});
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(o.text, "abc");  // touched by the key itself, nothing differs
    EXPECT_EQ(o.word, "");
  }
}

TEST_F(EditorTest, DataModeDownLeavesOnlyFromTheLastRow) {
  // The field has two rows, so the first Down is an ordinary move to row 11. The second one finds
  // no row below and ends the edit.
  Outcome o = Edit({10, 150, 3, 2, 2}, "DATA", "", {kDown});
  EXPECT_EQ(o.status, hl::kScriptExhausted);
  SetUp();
  o = Edit({10, 150, 3, 2, 2}, "DATA", "", {kDown, kDown});
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.lastKey, kDown);
}

// ---- DATA modes: legend, label, blanking at the exit ---------------------------------------

TEST_F(EditorTest, DataLegendAndBlankingAtTheExit) {
  Outcome o = Edit({10, 150, 3, 2, 2}, "DATA", "abc", {});
  // The field takes rows 10 and 11, so the legend is on row 12. The find below counts from 0 and
  // screen columns from 1, hence the + 1. "ALT-S" has five characters, so key + 5 is the '=' after
  // it, the first cell in the other colour.
  const std::string legend = Row(12, 1, 80);
  EXPECT_NE(legend.find("ALT-S=Save and Exit"), std::string::npos) << legend;
  EXPECT_NE(legend.find("ESC=Abort"), std::string::npos);
  EXPECT_NE(legend.find("F5=HELP"), std::string::npos);
  EXPECT_NE(legend.find("F2=MORE SPACE"), std::string::npos);
  // Key names in ColorScheme[2], the rest in grey, both on the background of (StartRow, 1).
  const int key = static_cast<int>(legend.find("ALT-S")) + 1;
  EXPECT_EQ(hl::CellAt(12, key).attr, platform::MakeAttr(ColorScheme[2], 0));
  EXPECT_EQ(hl::CellAt(12, key + 5).attr, platform::MakeAttr(ColorScheme[7], 0));
  EXPECT_EQ(Row(10, 3, 5), "abc");
  // Frame rows on background 0.
  EXPECT_EQ((hl::CellAt(10, 40).attr >> 4) & 7, 0);
  // And the whole screen: the field, its frame rows, the legend, the cursor cell.
  const auto check = hl::MatchSnapshot(hl::Beside(__FILE__, "snapshots/data_field.txt"));
  EXPECT_TRUE(check) << check.message;

  SetUp();
  o = Edit({10, 150, 3, 2, 2}, "DATA", "abc", {kEsc});
  for (int r = 10; r <= 12; ++r) EXPECT_EQ(Row(r, 1, 80), Blanks(80)) << r;
  EXPECT_EQ(hl::CellAt(11, 5).attr, platform::MakeAttr(ColorScheme[2], 0));

  // Ctrl-R saves in a DATA mode and the field stays on screen.
  SetUp();
  o = Edit({10, 150, 3, 2, 2}, "DATA", "abc", {"X", "\x12"});
  EXPECT_EQ(o.status, -1);
  // In a DATA mode Ctrl-R comes back with the digit 0 in front, which lets the caller tell this
  // save from a plain control character. In a multi-row field without a mode the same key restores
  // the initial text and the edit goes on.
  EXPECT_EQ(o.lastKey, std::string("0\x12"));
  EXPECT_EQ(o.text, "Xbc");
  EXPECT_EQ(Row(10, 3, 5), "Xbc");
  EXPECT_NE(Row(12, 1, 80).find("ALT-S"), std::string::npos);
}

TEST_F(EditorTest, DataUrlLegendHasNoF2AndFourRowsHaveNone) {
  Outcome o = Edit({10, 150, 3, 2, 2}, "DATAURL", "", {});
  EXPECT_EQ(Row(12, 1, 1), " ");
  EXPECT_EQ(Row(12, 2, 2), "\xff");  // legend from column LeftMargin
  EXPECT_EQ(Row(12, 1, 80).find("F2"), std::string::npos);
  SetUp();
  // The length is cut to 200 cells, which at 76 per row need three rows, 5 to 7, with the legend
  // on row 8. Margins of 10 leave 60 per row, so 200 cells need four rows, the legend moves to row
  // 9 and F2 is no longer offered.
  o = Edit({5, 300, 3, 2, 2}, "DATA", "", {});  // 200 cells: 3 rows
  EXPECT_NE(Row(8, 1, 80).find("F2=MORE SPACE"), std::string::npos);
  SetUp();
  o = Edit({5, 200, 3, 10, 10}, "DATA", "", {});  // RowWidth 60: 4 rows
  EXPECT_EQ(Row(9, 1, 80).find("F2"), std::string::npos);
  EXPECT_NE(Row(9, 1, 80).find("F5=HELP"), std::string::npos);
}

TEST_F(EditorTest, MonochromeLegendUsesThePromptLineDefaults) {
  hl::Install();
  // Video mode 7 is the monochrome text mode. It is set before the shared screen is initialised
  // and cleared, so that this setup already runs in that mode. The key names in the legend then
  // use ColorScheme[3] instead of [2].
  hl::SetVideoMode(7);
  InitSharedScreen();
  platform::SetColors(7, 0);
  platform::ClearScreen();
  Outcome o = Edit({5, 20, 10, 2, 2}, "DATA", "abc", {});
  const std::string legend = Row(6, 1, 80);
  EXPECT_NE(legend.find("ALT-S=Save and Exit"), std::string::npos) << legend;
  const size_t at = legend.find("ALT-S");
  EXPECT_EQ(hl::CellAt(6, static_cast<int>(at) + 1).attr & 0x0F, ColorScheme[3]);
  // Field colours grey on black, the cursor cell black on grey.
  EXPECT_EQ(hl::CellAt(5, 11).attr, 0x07);
  EXPECT_EQ(hl::CellAt(5, 10).attr, 0x70);
}

TEST_F(EditorTest, LabelTakesTheFirstCellsOnce) {
  FieldLabel = "Name: ";
  FieldLabelOn = 1;
  Outcome o = Edit({5, 30, 10, 2, 2}, "DATA", "", {"J", Ext(hl::kAltC), "o", kAltS});
  // The label's six characters take columns 10 to 15, so the field itself starts at 16 and the
  // caller gets that column back. Alt-C clears the J but not the label, as the next edit shows on
  // the open screen.
  EXPECT_EQ(o.geometry.column, 16);
  EXPECT_EQ(Row(5, 10, 17), Blanks(8));  // blanked at the exit
  EXPECT_EQ(o.text, "o");
  SetUp();
  FieldLabel = "Name: ";
  FieldLabelOn = 1;
  o = Edit({5, 30, 10, 2, 2}, "DATA", "", {"J", Ext(hl::kAltC), "o"});
  EXPECT_EQ(Row(5, 8, 18), "( Name: o  ");
  EXPECT_EQ(hl::CellAt(5, 10).attr & 0x0F, 14);
  EXPECT_EQ(CursorColumns(5), std::vector<int>{17});
  // A label in a plain field is not shown; FieldLabelOn 0 empties it.
  SetUp();
  FieldLabel = "Name: ";
  FieldLabelOn = 1;
  Edit({5, 30, 10, 2, 2}, "", "", {});
  EXPECT_EQ(Row(5, 10, 15), Blanks(6));
  EXPECT_EQ(FieldLabel, "Name: ");
  SetUp();
  FieldLabel = "Name: ";
  FieldLabelOn = 0;
  Edit({5, 30, 10, 2, 2}, "SEARCH", "", {});
  EXPECT_EQ(FieldLabel, "");
}

// ---- Restore, Alt-A, Alt-R -----------------------------------------------------------------

TEST_F(EditorTest, RestorePutsTheInitialTextBack) {
  for (const std::string& key : {std::string("\x12"), Ext(hl::kAltE)}) {
    SetUp();
    // Restoring also switches insert mode off and puts the cursor back on the first cell. The
    // blank after the bracket in the next check would be a marker if insert mode were still on.
    Outcome o = Edit({10, 150, 3, 2, 2}, "", "hello", {kRight, "X", "Y", kIns, key});
    EXPECT_EQ(Row(10, 1, 8), "( hello ");
    EXPECT_EQ(CursorColumns(10), std::vector<int>{3});
    SetUp();
    o = Edit({10, 150, 3, 2, 2}, "", "hello", {"X", "Y", key, kEsc});
    EXPECT_EQ(o.text, "hello");
    EXPECT_EQ(o.word, "");
    SetUp();
    o = Edit({10, 150, 3, 2, 2}, "", "hello", {"X", key, kAltS});  // still touched
    EXPECT_EQ(o.text, "hello");
    EXPECT_EQ(o.word, "");
  }
}

// Fills a piece to 76 characters, the row width with margins of 2, so the next piece starts on the
// next row. The text must not be longer than that, since the subtraction is unsigned.
std::string Pad(const std::string& s) {
  return s + Blanks(76 - s.size());
}

TEST_F(EditorTest, AddRow) {
  const std::string text = Pad("one") + Pad("two") + "three";
  Outcome o = Edit({10, 228, 3, 2, 2}, "", text, {Ext(hl::kAltA)});
  EXPECT_EQ(Row(10, 3, 7), "     ");
  EXPECT_EQ(Row(11, 3, 7), "one  ");
  EXPECT_EQ(Row(12, 3, 7), "two  ");
  EXPECT_EQ(CursorColumns(10), std::vector<int>{3});
  SetUp();
  // On the row just above the last one, that row moves down onto the last row.
  o = Edit({10, 228, 3, 2, 2}, "", text, {kDown, Ext(hl::kAltA), kEsc});
  EXPECT_EQ(Row(11, 3, 7), "     ");
  EXPECT_EQ(Row(12, 3, 7), "two  ");
  // After Alt-A, ESC does not return the text passed in but the text with the added row. It has
  // four rows of 76, 304 characters for a field of 228 cells, so "three" is kept although the
  // screen has no row for it. Alt-S reads the cells and therefore ends with "two".
  EXPECT_EQ(o.text, Pad("one") + Blanks(76) + Pad("two") + Pad("three"));
  SetUp();
  o = Edit({10, 228, 3, 2, 2}, "", text, {kDown, Ext(hl::kAltA), kAltS});
  EXPECT_EQ(o.text, Pad("one") + Blanks(76) + "two");
  SetUp();
  o = Edit({10, 228, 3, 2, 2}, "", text, {kDown, kDown, Ext(hl::kAltA)});
  EXPECT_EQ(o.beeps, 1);
  EXPECT_EQ(Row(12, 3, 7), "three");
}

TEST_F(EditorTest, RemoveRow) {
  const std::string text = Pad("one") + Pad("two") + "three";
  Outcome o = Edit({10, 228, 3, 2, 2}, "", text, {kDown, Ext(hl::kAltR)});
  EXPECT_EQ(Row(10, 3, 7), "one  ");
  EXPECT_EQ(Row(11, 3, 7), "three");
  EXPECT_EQ(Row(12, 3, 7), "     ");
  SetUp();
  o = Edit({10, 228, 3, 2, 2}, "", text, {Ext(hl::kAltR), kAltS});
  EXPECT_EQ(o.text, Pad("two") + "three");
  EXPECT_EQ(o.word, "CHANGED");
  SetUp();
  // On the last row there is nothing to pull up, so Alt-R just clears it. The cursor goes from
  // column 4 back to the row's start.
  o = Edit({10, 228, 3, 2, 2}, "", text, {kDown, kDown, kRight, kIns, Ext(hl::kAltR)});
  EXPECT_EQ(Row(12, 3, 7), "     ");
  EXPECT_EQ(Row(11, 3, 5), "two");
  EXPECT_EQ(hl::CellAt(10, 2).ch, ' ');  // insert mode switched off
  EXPECT_EQ(CursorColumns(12), std::vector<int>{3});
  SetUp();
  o = Edit({10, 228, 3, 2, 2}, "", "", {Ext(hl::kAltR), kEsc});
  EXPECT_EQ(o.text, "");
  EXPECT_EQ(o.beeps, 0);
}

// ---- Small helpers ---------------------------------------------------------------------------

TEST_F(EditorTest, FillToColumn) {
  platform::Locate(3, 10);
  // The limit is a variable because FillToColumn can write to it: 300 comes back as 80 further
  // down. Filling stops before the limit, so 10 to 19 get dashes and the cursor ends on 20. At the
  // screen's edge column 80 is filled too.
  int16_t limit = 20;
  FillToColumn(limit, "-");
  EXPECT_EQ(Row(3, 9, 21), " ----------  ");
  EXPECT_EQ(platform::CursorCol(), 20);

  platform::Locate(4, 10);  // even column: a two-character pattern starts one further right
  FillToColumn(limit, ". ");
  EXPECT_EQ(Row(4, 10, 21), " . . . . .  ");
  EXPECT_EQ(platform::CursorRow(), 4);
  EXPECT_EQ(platform::CursorCol(), 20);

  platform::Locate(5, 77);
  limit = 300;
  FillToColumn(limit, "ab");
  EXPECT_EQ(limit, 80);
  EXPECT_EQ(Row(5, 77, 80), "abab");
  EXPECT_EQ(Row(6, 1, 80), Blanks(80));  // never runs on into the next row
  EXPECT_EQ(platform::CursorRow(), 5);
  EXPECT_EQ(platform::CursorCol(), 80);
}

TEST_F(EditorTest, KeyCodeOfEachKeyForm) {
  // Starting from -1 shows that the empty key really writes a 0. One character gives its value as
  // an unsigned byte, so "\xe1" is 225 and not -31. For the two longer keys the code comes from
  // the character after the first, as in "0\x12", which gives 18.
  int16_t code = -1;
  KeyCode("", code);
  EXPECT_EQ(code, 0);
  KeyCode("\x1b", code);
  EXPECT_EQ(code, 27);
  KeyCode("\xe1", code);
  EXPECT_EQ(code, 225);
  KeyCode(Ext(hl::kCtrlPgUp), code);
  EXPECT_EQ(code, 132);
  KeyCode("0\x12", code);
  EXPECT_EQ(code, 18);
}

}  // namespace
}  // namespace editor_test
