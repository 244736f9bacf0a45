// Pop-up windows, framed boxes and screen helpers.
#include "screen_fixture.h"

namespace screen_test {
namespace {

using namespace varnolib;

// ---- PopupWindow
// ---------------------------------------------------------------------------------

struct ClampCase {
  // PopupWindow takes these by reference and overwrites them with the geometry it really used, so
  // a case lists both sets.
  int16_t row, col, height, width;         // arguments
  int16_t wantRow, wantCol, wantH, wantW;  // handed back
};

class WindowClamps : public ::testing::TestWithParam<ClampCase> {
 protected:
  // This class does not derive from ColourScreen, so it has to start the mode 3 machine itself.
  void SetUp() override { StartMachine(3); }
};

// Works on copies of the case values, because the call changes its arguments and the wanted values
// are compared with them afterwards.
TEST_P(WindowClamps, AdjustsAndHandsBackTheGeometry) {
  const ClampCase c = GetParam();
  int16_t mode = 1, row = c.row, col = c.col, height = c.height, width = c.width;
  platform::Locate(12, 40);
  PopupWindow(mode, row, col, height, width);
  EXPECT_EQ(row, c.wantRow);
  EXPECT_EQ(col, c.wantCol);
  EXPECT_EQ(height, c.wantH);
  EXPECT_EQ(width, c.wantW);
  // The same geometry is kept in globals. A later close gets zeros as arguments and has to find
  // the window through these.
  EXPECT_EQ(WindowRow, c.wantRow);
  EXPECT_EQ(WindowCol, c.wantCol);
  EXPECT_EQ(WindowHeight, c.wantH);
  EXPECT_EQ(WindowWidth, c.wantW);
  // The frame lies where the geometry says; row 25 is never covered.
  EXPECT_EQ(hl::CellAt(row, col).ch, 218);
  // With both ends counted, the last column is col + width - 1: a window at 28 that is 24 wide
  // ends at 51.
  EXPECT_EQ(hl::CellAt(row, col + width - 1).ch, 191);
  EXPECT_EQ(hl::CellAt(row + height - 1, col).ch, 192);
  EXPECT_EQ(hl::CellAt(row + height - 1, col + width - 1).ch, 217);
  EXPECT_EQ(hl::RowText(25), std::string(80, ' '));
  EXPECT_EQ(platform::CursorRow(), 12);
  EXPECT_EQ(platform::CursorCol(), 40);
}

// The width is settled first (0 or less is not a width to centre with, so 0 becomes 20, and 80 is
// the limit), then a column of 0 or below is centred as 40 - width / 2 in whole numbers: width 21
// gives 40 - 10 = 30. After that the window is shifted left or up until it fits, keeping its size.
// At row 23 a height of 5 would end on row 27, so it moves to row 20 and ends on 24.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowClamps,
    ::testing::Values(ClampCase{19, 0, 3, 24, 19, 28, 3, 24},    // centred: 40 - 12
                      ClampCase{5, 10, 3, 0, 5, 10, 3, 20},      // width 0 becomes 20
                      ClampCase{5, 10, 3, 100, 5, 1, 3, 80},     // width 100: 80 wide at 1
                      ClampCase{5, 0, 3, 100, 5, 1, 3, 80},      // centred at 0, then 1
                      ClampCase{23, 10, 5, 20, 20, 10, 5, 20},   // moved up to 25 - 5
                      ClampCase{5, 10, 30, 20, 1, 10, 24, 20},   // height 24 at row 1
                      ClampCase{0, 0, 4, 21, 1, 30, 4, 21},      // row 0 becomes 1
                      ClampCase{-3, 75, 4, 10, 1, 71, 4, 10},    // right edge: 81 - 10
                      ClampCase{3, -5, 4, 7, 3, 37, 4, 7},       // 40 - 3
                      ClampCase{24, 70, 2, 11, 23, 70, 2, 11}),  // up to 25 - 2
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so a minus
      // sign has to be spelt out.
      const auto n = [](int v) { return v < 0 ? "Minus" + std::to_string(-v) : std::to_string(v); };
      const ClampCase& c = info.param;
      return "Row" + n(c.row) + "_Col" + n(c.col) + "_Height" + n(c.height) + "_Width" + n(c.width);
    });

// The window is drawn in whatever colours are current, here 14 on 2, which is 2 * 16 + 14 = 0x2E.
// The cleared inside takes that attribute as well as the frame.
TEST_F(ColourScreen, PopupFramesInTheCurrentColoursAndClearsTheInside) {
  FillPattern();
  platform::SetColors(14, 2);
  platform::Locate(1, 1);
  int16_t mode = 1, row = 5, col = 10, height = 4, width = 12;
  PopupWindow(mode, row, col, height, width);
  EXPECT_EQ(hl::RowText(5, 10, 21), Codes({218}) + Rep(10, 196) + Codes({191}));
  EXPECT_EQ(hl::RowText(6, 10, 21), Codes({179}) + Rep(10, ' ') + Codes({179}));
  EXPECT_EQ(hl::RowText(7, 10, 21), Codes({179}) + Rep(10, ' ') + Codes({179}));
  EXPECT_EQ(hl::RowText(8, 10, 21), Codes({192}) + Rep(10, 196) + Codes({217}));
  for (int r = 5; r <= 8; ++r) EXPECT_EQ(hl::RowAttrs(r, 10, 21), Rep(12, 0x2E));
  // Cells beside the window are untouched.
  EXPECT_EQ(hl::CellAt(5, 9).ch, 'A' + (5 * 7 + 9) % 26);
  // FillPattern gives the cell at row r, column c the letter 'A' + (r * 7 + c) % 26, so neighbours
  // can be checked without a snapshot. Here 35 + 22 = 57, and 57 % 26 = 5 is an 'F'.
  EXPECT_EQ(hl::CellAt(5, 22).ch, 'A' + (5 * 7 + 22) % 26);
  EXPECT_EQ(hl::CellAt(9, 10).ch, 'A' + (9 * 7 + 10) % 26);
  EXPECT_EQ(platform::CursorRow(), 1);
  EXPECT_EQ(platform::CursorCol(), 1);
  EXPECT_EQ(platform::Foreground(), 14);
  EXPECT_EQ(platform::Background(), 2);
}

// Mode 1 saves the cells under the window before it draws, and mode 2 writes them back. Characters
// and attributes are both compared, since each could be lost on its own.
TEST_F(ColourScreen, SaveAndRestoreRoundTripOverMixedColours) {
  FillPattern();  // every cell its own character and attribute
  const Snapshot before = TakeSnapshot();
  platform::SetColors(15, 4);
  platform::Locate(3, 3);
  int16_t mode = 1, row = 6, col = 20, height = 7, width = 30;
  PopupWindow(mode, row, col, height, width);
  // Eight entries for a height of 7: rows are stored from index 1, so the top row of the window is
  // WindowChars[1]. These are ASSERTs because the lines below index into the arrays.
  ASSERT_EQ(WindowChars.size(), 8u);
  ASSERT_EQ(WindowAttrs.size(), 8u);
  EXPECT_EQ(WindowChars[1].size(), 30u);
  // Entry 2 is screen row 6 + 2 - 1 = 7, and character 4 of the string, counted from 0, is column
  // 20 + 4 = 24. The snapshot is a flat list of rows of 80, so that cell is at 6 * 80 + 23 = 503.
  // The cast keeps attributes above 127 from turning negative where char is signed.
  EXPECT_EQ(static_cast<uint8_t>(WindowAttrs[2][4]), before[(7 - 1) * 80 + (24 - 1)].attr);
  // Proves that the window changed the screen; otherwise the comparison after the close would pass
  // with nothing restored.
  EXPECT_FALSE(TakeSnapshot() == before);
  platform::Locate(8, 22);
  platform::Print("inside the window");
  // Moved away from the window so that the checks below show the close leaving the cursor where
  // the caller had it.
  platform::Locate(2, 70);
  // A close needs no geometry, but the parameters are references, so variables have to be passed.
  // The zeros must not reach WindowRow and WindowCol, which is checked at the end.
  int16_t close = 2, z1 = 0, z2 = 0, z3 = 0, z4 = 0;
  PopupWindow(close, z1, z2, z3, z4);
  EXPECT_TRUE(TakeSnapshot() == before);
  EXPECT_EQ(platform::CursorRow(), 2);
  EXPECT_EQ(platform::CursorCol(), 70);
  EXPECT_EQ(platform::Foreground(), 15);
  EXPECT_EQ(platform::Background(), 4);
  // The saved region stays: a second close puts the same cells back again.
  platform::Locate(7, 21);
  platform::Print("scribble");
  PopupWindow(close, z1, z2, z3, z4);
  EXPECT_TRUE(TakeSnapshot() == before);
  EXPECT_EQ(WindowRow, 6);
  EXPECT_EQ(WindowCol, 20);
}

// With nothing saved there is no region to put back, so mode 2 must leave both the screen and the
// cursor as they are.
TEST_F(ColourScreen, CloseBeforeAnySaveDoesNothing) {
  FillPattern();
  const Snapshot before = TakeSnapshot();
  platform::Locate(9, 33);
  int16_t close = 2, z1 = 0, z2 = 0, z3 = 0, z4 = 0;
  PopupWindow(close, z1, z2, z3, z4);
  EXPECT_TRUE(TakeSnapshot() == before);
  EXPECT_EQ(platform::CursorRow(), 9);
  EXPECT_EQ(platform::CursorCol(), 33);
}

// Modes 4 and 3 are the two halves of mode 1: save without drawing, and draw without saving.
TEST_F(ColourScreen, ModeFourSavesOnlyAndModeThreeFramesOnly) {
  FillPattern();
  const Snapshot before = TakeSnapshot();
  int16_t mode = 4, row = 2, col = 5, height = 3, width = 6;
  PopupWindow(mode, row, col, height, width);
  EXPECT_TRUE(TakeSnapshot() == before);  // nothing drawn
  ASSERT_EQ(WindowChars.size(), 4u);
  // Entry 3 is the bottom row, 2 + 3 - 1 = 4, and a width of 6 from column 5 ends at column 10.
  EXPECT_EQ(WindowChars[3], hl::RowText(4, 5, 10));
  EXPECT_EQ(WindowAttrs[3], hl::RowAttrs(4, 5, 10));
  const std::vector<std::string> saved = WindowChars;

  platform::SetColors(7, 0);
  int16_t frameOnly = 3, row3 = 15, col3 = 50, height3 = 3, width3 = 5;
  PopupWindow(frameOnly, row3, col3, height3, width3);
  EXPECT_EQ(hl::RowText(15, 50, 54), Codes({218, 196, 196, 196, 191}));
  EXPECT_EQ(hl::RowText(16, 50, 54), Codes({179, ' ', ' ', ' ', 179}));
  // Since mode 3 saves nothing, WindowChars still holds the cells of the earlier region and not
  // those now covered by the new frame. A caller who wants to close a window must save it with
  // mode 1 or 4.
  EXPECT_EQ(WindowChars, saved);  // no save
  EXPECT_EQ(WindowRow, 15);       // but the geometry is the new one
  EXPECT_EQ(WindowCol, 50);
}

// Lets a caller save a region, draw in it by its own means and restore it with the usual close.
TEST_F(ColourScreen, ModeFourThenCloseRestores) {
  FillPattern();
  const Snapshot before = TakeSnapshot();
  int16_t mode = 4, row = 10, col = 0, height = 5, width = 40;
  PopupWindow(mode, row, col, height, width);
  // Column 0 with a width of 40 is centred at 40 - 20 = 20. The printing below has to start at
  // this handed-back column to stay inside the saved region.
  EXPECT_EQ(col, 20);
  for (int r = 10; r <= 14; ++r) {
    platform::Locate(r, 20);
    platform::Print(std::string(40, '#'));
  }
  int16_t close = 2, z1 = 0, z2 = 0, z3 = 0, z4 = 0;
  PopupWindow(close, z1, z2, z3, z4);
  EXPECT_TRUE(TakeSnapshot() == before);
}

// ---- Double boxes and rules ---------------------------------------------------------------------

const std::string kTop = Codes({201}) + Rep(78, 205) + Codes({187});
// 186 is the upright double line and 205 the level one; 201, 187, 200 and 188 are the corners.
// Each string is 1 + 78 + 1 = 80 characters, so it can be compared with a whole row.
const std::string kInner = Codes({186}) + Rep(78, ' ') + Codes({186});
const std::string kBottom = Codes({200}) + Rep(78, 205) + Codes({188});

// The line count means inner rows, so the box takes two rows more: 3 lines from row 5 put the
// bottom on row 9. Rows 4 and 10 have to stay blank.
TEST_F(ColourScreen, DoubleBoxFullWidth) {
  platform::SetColors(15, 1);
  int16_t lines = 3, row = 5;
  DrawDoubleBox(lines, row, "");
  EXPECT_EQ(hl::RowText(4), std::string(80, ' '));
  EXPECT_EQ(hl::RowText(5), kTop);
  for (int r = 6; r <= 8; ++r) EXPECT_EQ(hl::RowText(r), kInner);
  EXPECT_EQ(hl::RowText(9), kBottom);
  EXPECT_EQ(hl::RowText(10), std::string(80, ' '));
  EXPECT_EQ(hl::RowAttrs(9, 1, 80), Rep(80, 0x1F));
}

// Row 0 means the row the cursor is on. The real row replaces the 0 in the caller's variable, so
// the caller can place text in the box.
TEST_F(ColourScreen, DoubleBoxRowZeroIsTheCursorRowAndIsHandedBack) {
  platform::Locate(11, 30);
  int16_t lines = 1, row = 0;
  DrawDoubleBox(lines, row, "");
  EXPECT_EQ(row, 11);
  EXPECT_EQ(hl::RowText(11), kTop);
  EXPECT_EQ(hl::RowText(12), kInner);
  EXPECT_EQ(hl::RowText(13), kBottom);
}

// With "Y" the inner rows get their two side characters and columns 2 to 79 keep what was there.
TEST_F(ColourScreen, DoubleBoxKeepLeavesTheInside) {
  FillPattern();
  const std::string inside = hl::RowText(7, 2, 79);
  int16_t lines = 2, row = 6;
  DrawDoubleBox(lines, row, "Y");
  EXPECT_EQ(hl::RowText(6), kTop);
  EXPECT_EQ(hl::CellAt(7, 1).ch, 186);
  EXPECT_EQ(hl::CellAt(7, 80).ch, 186);
  EXPECT_EQ(hl::RowText(7, 2, 79), inside);
  EXPECT_EQ(hl::CellAt(8, 1).ch, 186);
  EXPECT_EQ(hl::RowText(9), kBottom);
}

// Any text but "" and "Y" is tried here with "N": the inner rows are skipped whole, so even
// columns 1 and 80 of row 7 keep the pattern and the box has no sides.
TEST_F(ColourScreen, DoubleBoxOtherKeepPrintsNothingForTheInnerRows) {
  FillPattern();
  const std::string row7 = hl::RowText(7);
  int16_t lines = 2, row = 6;
  DrawDoubleBox(lines, row, "N");
  EXPECT_EQ(hl::RowText(6), kTop);
  EXPECT_EQ(hl::RowText(7), row7);
  EXPECT_EQ(hl::RowText(9), kBottom);
}

struct BoxRowCase {
  int16_t lines, row;
  // Wanted row of the bottom line: row + lines + 1, but at most 25. So 22 lines from row 1 end on
  // 24, while 30 lines are cut to end on 25.
  int bottomRow;
};
class DoubleBoxRowRule : public ::testing::TestWithParam<BoxRowCase> {
 protected:
  void SetUp() override { StartMachine(3); }
};

// A full line of 80 characters on row 25 is where a text screen would scroll. The top line would
// then have moved up a row, which is why it is checked again after the whole box is drawn.
TEST_P(DoubleBoxRowRule, BottomLineLandsWithoutScrolling) {
  const BoxRowCase c = GetParam();
  int16_t lines = c.lines, row = c.row;
  DrawDoubleBox(lines, row, "");
  EXPECT_EQ(hl::RowText(c.row), kTop);  // nothing scrolled
  // With 0 lines the bottom follows the top directly (rows 3 and 4), and this loop makes no pass.
  for (int r = c.row + 1; r < c.bottomRow; ++r) EXPECT_EQ(hl::RowText(r), kInner) << "row " << r;
  EXPECT_EQ(hl::RowText(c.bottomRow), kBottom);
  if (c.row > 1) {
    EXPECT_EQ(hl::RowText(c.row - 1), std::string(80, ' '));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DoubleBoxRowRule,
                         ::testing::Values(BoxRowCase{30, 1, 25},  // the rule: rows 2-24 inner
                                           BoxRowCase{23, 1, 25},  // one more on row 24
                                           BoxRowCase{22, 1, 24},  // fits exactly
                                           BoxRowCase{40, 10, 25}, BoxRowCase{0, 3, 4}),
                         [](const auto& info) {
                           return "Lines" + std::to_string(info.param.lines) + "_Row" +
                                  std::to_string(info.param.row);
                         });

// At column 1 and width 80 the result has to match what DrawDoubleBox draws, so the same three row
// strings serve here.
TEST_F(ColourScreen, DoubleBoxAtFullWidth) {
  int16_t lines = 2, row = 3, col = 1, width = 80;
  DrawDoubleBoxAt(lines, row, "", col, width);
  EXPECT_EQ(hl::RowText(3), kTop);
  EXPECT_EQ(hl::RowText(4), kInner);
  EXPECT_EQ(hl::RowText(5), kInner);
  EXPECT_EQ(hl::RowText(6), kBottom);
  EXPECT_EQ(hl::RowText(7), std::string(80, ' '));
}

struct BoxAtCase {
  int16_t col, width;
  int16_t wantCol;
  // Wanted right edge: column + width - 1, but at most 80. Column 20 with width 30 ends at 49.
  int rightCol;
};
class DoubleBoxAtClamps : public ::testing::TestWithParam<BoxAtCase> {
 protected:
  void SetUp() override { StartMachine(3); }
};

// Unlike PopupWindow, which shifts a window to the left, this box keeps its column and gets
// narrower when it would pass column 80. Only a column of 0 is changed, to 1.
TEST_P(DoubleBoxAtClamps, LeftAndRightCorners) {
  const BoxAtCase c = GetParam();
  FillPattern();
  const uint8_t after = hl::CellAt(10, c.rightCol + 1).ch;
  int16_t lines = 1, row = 10, col = c.col, width = c.width;
  DrawDoubleBoxAt(lines, row, "", col, width);
  EXPECT_EQ(col, c.wantCol);
  // Number of characters between the corners: 49 - 20 - 1 = 28, which makes 30 with both corners.
  // For column 50 and right edge 80 it is 29, although a width of 40 was asked for.
  const int w = c.rightCol - c.wantCol - 1;
  EXPECT_EQ(hl::RowText(10, c.wantCol, c.rightCol), Codes({201}) + Rep(w, 205) + Codes({187}));
  EXPECT_EQ(hl::RowText(11, c.wantCol, c.rightCol), Codes({186}) + Rep(w, ' ') + Codes({186}));
  EXPECT_EQ(hl::RowText(12, c.wantCol, c.rightCol), Codes({200}) + Rep(w, 205) + Codes({188}));
  if (c.rightCol < 80) {
    EXPECT_EQ(hl::CellAt(10, c.rightCol + 1).ch, after);
  }
  // A box at column 1 has no cell to its left to compare.
  if (c.wantCol > 1) {
    EXPECT_EQ(hl::CellAt(10, c.wantCol - 1).ch, 'A' + (10 * 7 + c.wantCol - 1) % 26);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DoubleBoxAtClamps,
    ::testing::Values(BoxAtCase{1, 80, 1, 80}, BoxAtCase{0, 10, 1, 10}, BoxAtCase{20, 30, 20, 49},
                      BoxAtCase{50, 40, 50, 80},                              // w 29: 79 - 50
                      BoxAtCase{71, 10, 71, 80}, BoxAtCase{72, 10, 72, 80}),  // clamped
    [](const auto& info) {
      return "Col" + std::to_string(info.param.col) + "_Width" + std::to_string(info.param.width);
    });

// The right side belongs at 10 + 10 - 1 = 19, so columns 11 to 18 are the inside that "Y" has to
// leave alone.
TEST_F(ColourScreen, DoubleBoxAtKeepLeavesTheInside) {
  FillPattern();
  const std::string inside = hl::RowText(6, 11, 18);
  int16_t lines = 1, row = 5, col = 10, width = 10;
  DrawDoubleBoxAt(lines, row, "Y", col, width);
  EXPECT_EQ(hl::CellAt(6, 10).ch, 186);
  EXPECT_EQ(hl::CellAt(6, 19).ch, 186);
  EXPECT_EQ(hl::RowText(6, 11, 18), inside);
}

// The cursor starts in column 33 to show that the rule still begins in column 1. A full row must
// advance the cursor by exactly one row, not by two.
TEST_F(ColourScreen, DoubleRuleFillsTheCursorRowAndMovesOn) {
  platform::Locate(7, 33);
  DrawDoubleRule();
  EXPECT_EQ(hl::RowText(7), Rep(80, 205));
  EXPECT_EQ(hl::RowText(8), std::string(80, ' '));
  EXPECT_EQ(platform::CursorRow(), 8);
  EXPECT_EQ(platform::CursorCol(), 1);
}

// ---- Blanking and painting ----------------------------------------------------------------------

TEST_F(ColourScreen, BlankRowsStopAfterRowTwentyFiveAndKeepTheCursor) {
  FillPattern();
  const std::string row1 = hl::RowText(1);
  platform::SetColors(15, 1);
  platform::Locate(23, 17);
  // Five rows from row 23 would run to 27, so only rows 23 to 25 can be blanked. The whole width
  // is cleared, although the cursor is in column 17.
  int16_t count = 5;
  BlankRows(count);
  for (int r = 23; r <= 25; ++r) {
    EXPECT_EQ(hl::RowText(r), std::string(80, ' '));
    EXPECT_EQ(hl::RowAttrs(r, 1, 80), Rep(80, 0x1F));
  }
  EXPECT_EQ(hl::RowText(1), row1);  // no scroll
  EXPECT_EQ(hl::CellAt(22, 1).ch, 'A' + (22 * 7 + 1) % 26);
  EXPECT_EQ(platform::CursorRow(), 23);
  EXPECT_EQ(platform::CursorCol(), 17);
}

// Clears columns 2 to 79 only, so the sides of a full-width box in columns 1 and 80 survive. Two
// rows from the cursor row are rows 4 and 5; row 6 must keep its pattern.
TEST_F(ColourScreen, BlankBoxRowsKeepTheSideColumns) {
  FillPattern();
  platform::Locate(4, 40);
  int16_t count = 2;
  BlankBoxRows(count);
  for (int r = 4; r <= 5; ++r) {
    EXPECT_EQ(hl::CellAt(r, 1).ch, 'A' + (r * 7 + 1) % 26);
    EXPECT_EQ(hl::RowText(r, 2, 79), std::string(78, ' '));
    EXPECT_EQ(hl::CellAt(r, 80).ch, 'A' + (r * 7 + 80) % 26);
  }
  EXPECT_EQ(hl::CellAt(6, 2).ch, 'A' + (6 * 7 + 2) % 26);
  EXPECT_EQ(platform::CursorRow(), 4);
  EXPECT_EQ(platform::CursorCol(), 40);
}

// The offset counts from the cursor row: 10 + 2 = 12 is the first row painted, and three rows end
// on 14. Slot 9 supplies just the background, 4, and the current foreground 7 completes the
// attribute 0x47.
TEST_F(ColourScreen, PaintRowsOnTheBackgroundOfASlot) {
  FillPattern();
  platform::WriteCell(10, 5, 'x', 0x2E);  // the cell at the cursor: yellow on green
  platform::Locate(10, 5);
  platform::SetColors(7, 0);
  int16_t slot = 9, count = 3, offset = 2;
  PaintRows(slot, count, offset);
  for (int r = 12; r <= 14; ++r) {
    EXPECT_EQ(hl::RowText(r), std::string(80, ' '));
    EXPECT_EQ(hl::RowAttrs(r, 1, 80), Rep(80, 0x47));  // current foreground on red
  }
  EXPECT_EQ(hl::CellAt(11, 1).ch, 'A' + (11 * 7 + 1) % 26);
  EXPECT_EQ(hl::CellAt(15, 1).ch, 'A' + (15 * 7 + 1) % 26);
  EXPECT_EQ(platform::CursorRow(), 10);
  EXPECT_EQ(platform::CursorCol(), 5);
  // The colours set before the call were 7 on 0, so they are not simply put back: the 14 on 2
  // comes from the 0x2E cell written at the cursor. Callers must not count on keeping their own
  // colours.
  EXPECT_EQ(platform::Foreground(), 14);  // the colours of the cell at the cursor
  EXPECT_EQ(platform::Background(), 2);
}

// Ten rows from row 20 would end on 29; painting stops at 25, and row 1 is compared to show that
// nothing scrolled.
TEST_F(ColourScreen, PaintRowsStopAtTheBottomAndClampTheOffset) {
  FillPattern();
  const std::string row1 = hl::RowText(1);
  platform::Locate(20, 1);
  int16_t slot = 1, count = 10, offset = 0;
  PaintRows(slot, count, offset);
  for (int r = 20; r <= 25; ++r) EXPECT_EQ(hl::RowAttrs(r, 1, 80), Rep(80, 0x17));
  EXPECT_EQ(hl::RowText(1), row1);
  const Snapshot before = TakeSnapshot();
  platform::Locate(1, 1);
  // An offset of 30 is cut to 25, which is still below the screen from row 1, so the call paints
  // nothing and does not fall back to row 25.
  int16_t far = 30;
  PaintRows(slot, count, far);  // offset 25 from row 1 is row 26: nothing
  EXPECT_TRUE(TakeSnapshot() == before);
}

// ---- CenterText and ClearScreen -----------------------------------------------------------------

struct CenterCase {
  int16_t left, width;
  std::string text;
  // The left edge comes back too, because a left of 0 is changed to 1.
  int16_t column, leftOut;
};
class CenterColumns : public ::testing::TestWithParam<CenterCase> {
 protected:
  void SetUp() override { StartMachine(3); }
};

// The wanted columns follow left + width / 2 - length / 2 with each half cut to a whole number on
// its own. Eleven characters in 80 give 1 + 40 - 5 = 36, while halving the difference, 69 / 2 =
// 34, would give 35.
TEST_P(CenterColumns, ComputesTheColumn) {
  const CenterCase c = GetParam();
  // The -1 is no possible column, so a call that failed to write its result would be noticed.
  int16_t mode = 0, column = -1, left = c.left, width = c.width;
  CenterText(mode, c.text, column, left, width);
  EXPECT_EQ(column, c.column);
  EXPECT_EQ(left, c.leftOut);
  EXPECT_EQ(hl::RowText(1), std::string(80, ' '));  // mode 0 prints nothing
}

INSTANTIATE_TEST_SUITE_P(Table, CenterColumns,
                         ::testing::Values(CenterCase{1, 80, "0123456789", 36, 1},
                                           CenterCase{1, 80, "0123456789A", 36, 1},
                                           CenterCase{0, 80, "0123456789", 36, 1},
                                           CenterCase{21, 40, "ABC", 40, 21},
                                           CenterCase{10, 21, "", 20, 10},
                                           CenterCase{30, 21, "Quit EDITING  ?", 33, 30}),
                         [](const auto& info) {
                           return "Left" + std::to_string(info.param.left) + "_Width" +
                                  std::to_string(info.param.width) + "_Text" +
                                  std::to_string(info.param.text.size());
                         });

// Mode 1 computes the same column as mode 0 and prints there on the cursor row, ignoring the
// cursor column 3. Ten characters from 36 end at 45, in 14 on 1 = 0x1E.
TEST_F(ColourScreen, CenterTextModeOnePrintsOnTheCursorRow) {
  platform::Locate(8, 3);
  platform::SetColors(14, 1);
  int16_t mode = 1, column = 0, left = 1, width = 80;
  CenterText(mode, "0123456789", column, left, width);
  EXPECT_EQ(column, 36);
  EXPECT_EQ(hl::RowText(8, 36, 45), "0123456789");
  EXPECT_EQ(hl::CellAt(8, 35).ch, ' ');
  EXPECT_EQ(hl::CellAt(8, 36).attr, 0x1E);
}

// The cells are cleared to 15 on 0 (0x0F), but the colours left for later printing are 15 on 1.
// Text printed next therefore has a blue background on an otherwise black screen.
TEST_F(ColourScreen, ClearScreenInWhiteOnBlackThenWhiteOnBlue) {
  FillPattern();
  platform::Locate(9, 9);
  ClearScreen();
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(hl::RowText(r), std::string(80, ' '));
    EXPECT_EQ(hl::RowAttrs(r, 1, 80), Rep(80, 0x0F));
  }
  EXPECT_EQ(platform::CursorRow(), 1);
  EXPECT_EQ(platform::CursorCol(), 1);
  EXPECT_EQ(platform::Foreground(), 15);
  EXPECT_EQ(platform::Background(), 1);
}

// On mono the clearing colours and the colours left behind are the same pair, 7 on 0.
TEST_F(MonoScreen, ClearScreenInGreyOnBlack) {
  FillPattern();
  ClearScreen();
  EXPECT_EQ(hl::RowAttrs(13, 1, 80), Rep(80, 0x07));
  EXPECT_EQ(platform::Foreground(), 7);
  EXPECT_EQ(platform::Background(), 0);
}

// ---- Reading colours back ---------------------------------------------------------------------

struct ColorsCase {
  uint8_t mode;
  uint8_t attr;
  int16_t cellFg, cellBg;  // ReadCellColors
  // ReadTextColors differs from ReadCellColors for reversed cells, those with background 7: the
  // cell's foreground becomes the background, and the foreground becomes 15 in colour or 7 in
  // mono. So 0x74 reads as 4 on 7 from the cell and as 15 on 4 for text.
  int16_t textFg, textBg;  // ReadTextColors
};
class ReadColours : public ::testing::TestWithParam<ColorsCase> {};

TEST_P(ReadColours, FromTheCellAtTheCursor) {
  const ColorsCase c = GetParam();
  StartMachine(c.mode);
  platform::WriteCell(6, 44, 'Q', c.attr);
  platform::Locate(6, 44);
  int16_t fg = -1, bg = -1;
  ReadCellColors(fg, bg);
  EXPECT_EQ(fg, c.cellFg);
  EXPECT_EQ(bg, c.cellBg);
  // The variables still hold the results of the first call, so the cases where the two readings
  // differ are the ones that prove both are written.
  ReadTextColors(fg, bg);
  EXPECT_EQ(fg, c.textFg);
  EXPECT_EQ(bg, c.textBg);
  EXPECT_EQ(platform::CursorRow(), 6);
  EXPECT_EQ(platform::CursorCol(), 44);
}

// The low four bits are the foreground and the next three the background: 0x9E gives 14 and 9 & 7
// = 1. In mono a foreground above 0 always comes with background 0, so 0x17 reads as 7 on 0.
INSTANTIATE_TEST_SUITE_P(Table, ReadColours,
                         ::testing::Values(ColorsCase{3, 0x1F, 15, 1, 15, 1},
                                           ColorsCase{3, 0x9E, 14, 1, 14, 1},  // blink bit dropped
                                           ColorsCase{3, 0x4F, 15, 4, 15, 4},
                                           ColorsCase{3, 0x70, 0, 7, 15, 0},  // reverse undone
                                           ColorsCase{3, 0x74, 4, 7, 15, 4},
                                           ColorsCase{7, 0x70, 0, 7, 7, 0},  // mono reverse
                                           ColorsCase{7, 0x17, 7, 0, 7, 0},  // fg > 0: bg 0
                                           ColorsCase{7, 0x0F, 15, 0, 15, 0},
                                           ColorsCase{7, 0x00, 0, 0, 0, 0}),
                         [](const auto& info) {
                           // Spells the attribute as two hex digits, so 0x1F in mode 3 is named
                           // Mode3_Attr1F. The mode is needed too, as 0x70 occurs in both modes.
                           const char* hex = "0123456789ABCDEF";
                           const int a = info.param.attr;
                           return "Mode" + std::to_string(info.param.mode) + "_Attr" + hex[a >> 4] +
                                  hex[a & 0x0F];
                         });

// ---- PrintHighlighted and SetStyleColor ---------------------------------------------------------

TEST_F(ColourScreen, PrintHighlightedTakesTheColoursLeftOfTheCursor) {
  // The two cells get different colours so that the result tells which one was read: 15 on 1 from
  // column 9, or 10 on 2 from column 10.
  platform::WriteCell(3, 9, 'a', 0x1F);  // 15 on 1 left of the cursor
  platform::WriteCell(3, 10, 'b', 0x2A);
  platform::SetColors(7, 1);
  platform::Locate(3, 10);
  int16_t slot = 4;
  PrintHighlighted(slot, "KEY");
  EXPECT_EQ(hl::RowText(3, 10, 12), "KEY");
  EXPECT_EQ(hl::RowAttrs(3, 10, 12), Rep(3, 0x1E));  // DarkScheme[4] on the current background
  EXPECT_EQ(platform::CursorCol(), 13);
  EXPECT_EQ(platform::Foreground(), 15);  // from the cell at column 9
  EXPECT_EQ(platform::Background(), 1);
}

// Column 1 has no left neighbour, so the cell under the cursor is used. Foreground 10 comes from
// its old attribute 0x2A, which shows that it is read before "X" overwrites it with 0x04.
TEST_F(ColourScreen, PrintHighlightedAtColumnOneUsesTheCellUnderTheCursor) {
  platform::WriteCell(4, 1, 'b', 0x2A);
  platform::SetColors(7, 0);
  platform::Locate(4, 1);
  int16_t slot = 9;
  PrintHighlighted(slot, "X");
  EXPECT_EQ(hl::CellAt(4, 1).attr, 0x04);  // DarkScheme[9] = red on black
  EXPECT_EQ(platform::Foreground(), 10);
}

// Slot 0 itself holds 0 and would print black on blue, 0x10. The 0x1E shows that 14 from slot 4
// was taken in its place.
TEST_F(ColourScreen, PrintHighlightedSlotZeroUsesSlotFour) {
  platform::Locate(4, 5);
  platform::SetColors(7, 1);
  int16_t slot = 0;
  PrintHighlighted(slot, "Z");
  EXPECT_EQ(hl::CellAt(4, 5).attr, 0x1E);
}

// Slot 3 would give 9, so 0x0F proves that mono ignores the requested slot. DarkScheme cannot be
// used here: it is all zero in mono, and the text would be black on black.
TEST_F(MonoScreen, PrintHighlightedUsesSlotFourOfTheLightTable) {
  platform::Locate(4, 5);
  platform::SetColors(7, 0);
  int16_t slot = 3;
  PrintHighlighted(slot, "Z");
  EXPECT_EQ(hl::CellAt(4, 5).attr, 0x0F);  // ColorScheme[4] = 15
  EXPECT_EQ(platform::Foreground(), 7);
}

struct StyleCase {
  uint8_t mode;
  int16_t both, style;
  int fg, bg;  // expected after starting from 3 on 5
};
// Each case starts from 3 on 5 because neither number is in the colour or mono tables, so a 3 or a
// 5 in the result means that colour was left alone.
class StyleColours : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleColours, SetsTheTabledColours) {
  const StyleCase c = GetParam();
  StartMachine(c.mode);
  platform::SetColors(3, 5);
  SetStyleColor(c.both, c.style);
  EXPECT_EQ(platform::Foreground(), c.fg);
  EXPECT_EQ(platform::Background(), c.bg);
}

// With both at 0 only the foreground is set and the background stays 5. Styles 0 and 7 are outside
// the range and change nothing, and style 6 has no effect in colour unless both is 1. In mono,
// style 5 depends on it as well: 7 on 0 with both, but foreground 0 without.
INSTANTIATE_TEST_SUITE_P(
    Table, StyleColours,
    ::testing::Values(StyleCase{3, 1, 1, 15, 1}, StyleCase{3, 1, 2, 1, 7},  // bg 15 reduced
                      StyleCase{3, 1, 3, 14, 1}, StyleCase{3, 1, 4, 14, 1},
                      StyleCase{3, 1, 5, 0, 7}, StyleCase{3, 1, 6, 1, 7}, StyleCase{3, 1, 7, 3, 5},
                      StyleCase{3, 1, 0, 3, 5}, StyleCase{3, 0, 1, 15, 5}, StyleCase{3, 0, 2, 1, 5},
                      StyleCase{3, 0, 3, 14, 5}, StyleCase{3, 0, 4, 14, 5},
                      StyleCase{3, 0, 5, 0, 5}, StyleCase{3, 0, 6, 3, 5}, StyleCase{7, 1, 1, 7, 0},
                      StyleCase{7, 1, 2, 0, 7}, StyleCase{7, 1, 3, 9, 0}, StyleCase{7, 1, 4, 15, 0},
                      StyleCase{7, 1, 5, 7, 0}, StyleCase{7, 1, 6, 7, 0}, StyleCase{7, 0, 2, 0, 5},
                      StyleCase{7, 0, 5, 0, 5}),
    [](const auto& info) {
      return "Mode" + std::to_string(info.param.mode) + "_Both" + std::to_string(info.param.both) +
             "_Style" + std::to_string(info.param.style);
    });

// ---- WaitKeyOrTimeout ---------------------------------------------------------------------------

TEST_F(ColourScreen, WaitZeroSecondsLooksOnce) {
  const double t0 = hl::Now();
  const float seconds = 0.0f;
  WaitKeyOrTimeout(seconds);
  // The virtual clock moves by kPollStep for a look at the keyboard, so one step of elapsed time
  // means exactly one look, even with no time to wait.
  EXPECT_NEAR(hl::Now() - t0, hl::kPollStep, 1e-9);
}

// The wait ends at the first look at or after 3 seconds, so it may run over slightly but must not
// end early. The clock is virtual, so the test does not really take 3 seconds.
TEST_F(ColourScreen, WaitRunsOutOnTheVirtualClock) {
  const double t0 = hl::Now();
  const float seconds = 3.0f;
  WaitKeyOrTimeout(seconds);
  EXPECT_GE(hl::Now() - t0, 3.0);
  EXPECT_LT(hl::Now() - t0, 3.01);
}

TEST_F(ColourScreen, WaitEndsAtAKeyAndDiscardsIt) {
  const double t0 = hl::Now();
  // Keys are delivered in the order queued: "y" has no time of its own but stays behind "x", which
  // is due after 1 second. The wait therefore ends at 1 second, swallows "x" and leaves "y" for
  // the next reader.
  hl::TypeKeyAt(t0 + 1.0, "x");
  hl::TypeKeys("y");
  const float seconds = 3.0f;
  WaitKeyOrTimeout(seconds);
  EXPECT_GE(hl::Now() - t0, 1.0);
  EXPECT_LT(hl::Now() - t0, 1.01);
  EXPECT_EQ(hl::KeysLeft(), 1u);
  EXPECT_EQ(platform::ReadKeyNoWait(), "y");
}

TEST_F(ColourScreen, WaitAcrossMidnight) {
  // A day has 86400 seconds, so the time of day starts again from 0 after 0.1 seconds of this
  // wait. A plain end time of 86400.4 would never be reached; the wait must still last half a
  // second.
  hl::SetClock(86399.9);
  const double t0 = hl::Now();
  const float seconds = 0.5f;
  WaitKeyOrTimeout(seconds);
  EXPECT_GE(hl::Now() - t0, 0.5);
  EXPECT_LT(hl::Now() - t0, 0.51);
}

// ---- PrintLineList ------------------------------------------------------------------------------

std::string LineList(std::initializer_list<std::string> lines) {
  // Builds the format PrintLineList reads: the mark byte 254 first, then each line followed by a
  // zero byte. The zero is appended as a one-character string because a "\0" literal would count
  // as empty and add nothing.
  std::string s(1, static_cast<char>(254));
  for (const std::string& l : lines) s += l + std::string(1, '\0');
  return s;
}

// An empty line still uses up a row, so "C" lands on row 7 and not on 6.
TEST_F(ColourScreen, LineListOneLinePerRowWithEmptyLines) {
  int16_t first = 5, last = 20, column = 3, width = 10, row = 0;
  PrintLineList(LineList({"AB", "", "C"}), first, last, column, width, row, "");
  EXPECT_EQ(hl::RowText(5, 1, 6), "  AB  ");
  EXPECT_EQ(hl::RowText(6), std::string(80, ' '));
  EXPECT_EQ(hl::RowText(7, 1, 5), "  C  ");
  EXPECT_EQ(row, 7);  // the row of the last line when the text ran out
}

// Characters beyond the width are dropped and not carried to the next row: ABCDEFG shows as ABC.
// The final XYZW has no zero byte after it and must be printed all the same.
TEST_F(ColourScreen, LineListCutsToWidthAndTakesAnUnendedLastLine) {
  std::string text = LineList({"ABCDEFG"}) + "XYZW";
  int16_t first = 2, last = 20, column = 70, width = 3, row = 0;
  PrintLineList(text, first, last, column, width, row, "");
  EXPECT_EQ(hl::RowText(2, 69, 74), " ABC  ");
  EXPECT_EQ(hl::RowText(3, 69, 74), " XYZ  ");
  EXPECT_EQ(row, 3);
}

// Row 23 is the lowest row used, even when the caller allows 25. From row 5 that leaves 19 rows,
// L0 to L18, and the other 21 lines are dropped.
TEST_F(ColourScreen, LineListNeverReachesRowTwentyFour) {
  std::string text(1, static_cast<char>(254));
  for (int i = 0; i < 40; ++i) text += "L" + std::to_string(i) + std::string(1, '\0');
  int16_t first = 5, last = 25, column = 1, width = 80, row = 0;
  PrintLineList(text, first, last, column, width, row, "");
  EXPECT_EQ(hl::RowText(5, 1, 2), "L0");
  EXPECT_EQ(hl::RowText(23, 1, 3), "L18");
  EXPECT_EQ(hl::RowText(24), std::string(80, ' '));
  EXPECT_EQ(row, 24);  // the row after the last line shown
}

// The row handed back depends on why printing stopped: here the rows ran out, so it is 7 + 1 = 8,
// the row after the last line. Had the text ended first, it would be the row of the last line
// itself.
TEST_F(ColourScreen, LineListStopsAfterTheLastRow) {
  std::string text(1, static_cast<char>(254));
  for (int i = 0; i < 10; ++i) text += "L" + std::to_string(i) + std::string(1, '\0');
  int16_t first = 5, last = 7, column = 1, width = 80, row = 0;
  PrintLineList(text, first, last, column, width, row, "");
  EXPECT_EQ(hl::RowText(7, 1, 2), "L2");
  EXPECT_EQ(hl::RowText(8), std::string(80, ' '));
  EXPECT_EQ(row, 8);
}

// With "Y" every row after the first is blanked over its full width before its line is printed, so
// the pattern left of column 10 goes as well: 9 + 3 + 68 = 80. The first row keeps its old text
// around "one", because lines are not padded to the width.
TEST_F(ColourScreen, LineListClearBlanksTheRowsAfterTheFirst) {
  FillPattern();
  const std::string row5 = hl::RowText(5);
  int16_t first = 5, last = 20, column = 10, width = 80, row = 0;
  PrintLineList(LineList({"one", "two"}), first, last, column, width, row, "Y");
  EXPECT_EQ(hl::RowText(5, 1, 9), row5.substr(0, 9));  // first row not blanked
  EXPECT_EQ(hl::RowText(5, 10, 12), "one");
  EXPECT_EQ(hl::RowText(5, 13, 80), row5.substr(12));
  EXPECT_EQ(hl::RowText(6), std::string(9, ' ') + "two" + std::string(68, ' '));
  EXPECT_EQ(row, 6);
}

// Text that does not begin with byte 254, the empty string included, is refused before anything is
// written. The 99 shows that row is not set either, so a caller has to give it a value beforehand.
TEST_F(ColourScreen, LineListWithoutTheMarkShowsNothing) {
  const Snapshot before = TakeSnapshot();
  int16_t first = 5, last = 20, column = 1, width = 80, row = 99;
  PrintLineList("AB", first, last, column, width, row, "");
  PrintLineList("", first, last, column, width, row, "");
  EXPECT_TRUE(TakeSnapshot() == before);
  EXPECT_EQ(row, 99);
}

}  // namespace
}  // namespace screen_test
