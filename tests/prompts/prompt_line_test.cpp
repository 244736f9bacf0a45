// Prompt lines, the ESC item, titled windows and the bottom panel, checked cell by cell.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "varnolib/varnolib.h"

namespace {

using platform::MakeAttr;
namespace headless = platform::headless;

constexpr char kMarker = '\xff';
// What FillRow writes: a character and colours no prompt line writes.
constexpr char kFill = '~';
constexpr uint8_t kFillAttr = 0x4E;

// Fills a row from column 2 on with the fill cells, so that a cell skipped by a call can be told
// from a blank it wrote. Column 1, where the call starts, keeps the colours it takes as its own.
void FillRow(int row) {
  for (int col = 2; col <= platform::kCols; ++col) platform::WriteCell(row, col, kFill, kFillAttr);
}

// The cells a run of (text, attribute) pieces should produce.
struct Expected {
  std::string chars;
  std::string attrs;
  Expected& Add(const std::string& text, uint8_t attr) {
    chars += text;
    attrs += std::string(text.size(), static_cast<char>(attr));
    return *this;
  }
  Expected& Marker(uint8_t attr) { return Add(std::string(1, kMarker), attr); }
  // Cells the call must leave as they were: the fill that FillRow put there before it.
  Expected& Skip(int count) {
    return Add(std::string(static_cast<size_t>(count), kFill), kFillAttr);
  }
};

void ExpectCells(int row, int col, const Expected& e) {
  const int to = col + static_cast<int>(e.chars.size()) - 1;
  EXPECT_EQ(headless::RowText(row, col, to), e.chars) << "row " << row;
  EXPECT_EQ(headless::RowAttrs(row, col, to), e.attrs) << "row " << row;
}

class PromptLine : public ::testing::Test {
 protected:
  void SetUp() override { Start(3); }
  // A fresh machine in a video mode, the screen white on blue.
  void Start(uint8_t mode) {
    headless::Install();
    headless::SetVideoMode(mode);
    varnolib::InitSharedScreen();
    varnolib::MonoKeyReverse = 0;
    platform::SetColors(15, 1);
    platform::ClearScreen();
  }
  static constexpr uint8_t kText = 0x17;  // grey on blue
  static constexpr uint8_t kKey = 0x1F;   // white on blue
};

TEST_F(PromptLine, SaveEscHelpLineCellByCell) {
  FillRow(5);
  platform::Locate(5, 1);
  varnolib::PrintPromptLine("^ALT-S^=Save and Exit,^ESC^=Abort,^F5^=HELP,");
  Expected e;
  e.Marker(kText).Add("ALT-S", kKey).Add("=Save and Exit", kText).Marker(kText);
  e.Skip(1);
  e.Marker(kText).Add("ESC", kKey).Add("=Abort", kText).Marker(kText);
  e.Skip(1);
  e.Marker(kText).Add("F5", kKey).Add("=HELP", kText).Marker(kText);
  ExpectCells(5, 1, e);
  EXPECT_EQ(e.chars.size(), 43u);
  // No column is skipped after the last item; the colours left are the text colours.
  EXPECT_EQ(platform::CursorCol(), 44);
  EXPECT_EQ(platform::Foreground(), 7);
  EXPECT_EQ(platform::Background(), 1);
  EXPECT_EQ(headless::CellAt(5, 44), (platform::Cell{kFill, kFillAttr}));  // nothing beyond
}

TEST_F(PromptLine, ItemFormsGiveTheirCells) {
  struct Case {
    std::string text;
    Expected cells;
  };
  const std::vector<Case> cases = {
      {"ESC=Exit,", Expected().Marker(kText).Add("ESC", kKey).Add("=Exit", kText).Marker(kText)},
      {"^ESC^=Exit,", Expected().Marker(kText).Add("ESC", kKey).Add("=Exit", kText).Marker(kText)},
      {"   (S) SELECT OTHER,",
       Expected().Marker(kText).Add("(S)", kKey).Add("  SELECT OTHER", kText).Marker(kText)},
      // A rest of one character is dropped, and with it the closing cell.
      {"^F1^.,", Expected().Marker(kText).Add("F1", kKey)},
      {"^F2^,", Expected().Marker(kText).Add("F2", kKey)},
      // A rest that does not begin with "=" gets a space in front.
      {"^Y^es,", Expected().Marker(kText).Add("Y", kKey).Add(" es", kText).Marker(kText)},
      // An opening caret without a closing one: the text after it is shown in its own form.
      {"^ESC=Exit,", Expected().Marker(kText).Add("ESC", kKey).Add("=Exit", kText).Marker(kText)},
      {"^Quit,", Expected().Marker(kText).Add("Q", kKey).Add("uit", kText).Marker(kText)},
  };
  int row = 2;
  for (const Case& c : cases) {
    platform::Locate(row, 10);
    varnolib::PrintPromptLine(c.text);
    SCOPED_TRACE(c.text);
    ExpectCells(row, 10, c.cells);
    // Nothing beyond the item is written.
    EXPECT_EQ(headless::CellAt(row, 10 + static_cast<int>(c.cells.chars.size())),
              (platform::Cell{' ', 0x1F}));
    row += 2;
  }
}

TEST_F(PromptLine, PlainItemsHighlightTheirFirstLetter) {
  FillRow(3);
  platform::Locate(3, 1);
  varnolib::PrintPromptLine("Save,Quit,");
  Expected e;
  e.Marker(kText).Add("S", kKey).Add("ave", kText).Marker(kText).Skip(1);
  e.Marker(kText).Add("Q", kKey).Add("uit", kText).Marker(kText);
  ExpectCells(3, 1, e);
}

TEST_F(PromptLine, TextAfterTheLastSeparatorIsNotShown) {
  platform::Locate(3, 1);
  varnolib::PrintPromptLine("^F1^=Help,^ESC^=Exit");
  ExpectCells(3, 1, Expected().Marker(kText).Add("F1", kKey).Add("=Help", kText).Marker(kText));
  EXPECT_EQ(headless::RowText(3, 10, 80), std::string(71, ' '));
  // More text followed, so the gap move was made.
  EXPECT_EQ(platform::CursorCol(), 11);
}

TEST_F(PromptLine, EmptySeparatorMakesOneTrimmedItem) {
  int16_t kf = 14, kb = 1, tf = 15, tb = 1, gap = 0;
  std::string text = "  ^F9^=Print, all  ";
  platform::Locate(4, 1);
  varnolib::PrintKeyPrompt(kf, kb, tf, tb, gap, text, "", "H");
  ExpectCells(4, 1, Expected().Marker(0x1F).Add("F9", 0x1E).Add("=Print, all", 0x1F).Marker(0x1F));
  EXPECT_EQ(gap, 3);
}

TEST_F(PromptLine, VerticalLayoutStacksAndNeverCuts) {
  int16_t kf = 14, kb = 4, tf = 15, tb = 4, gap = 1;
  std::string text = "^A^=Add a record,^B^=Browse,^C^=Close,";
  const std::string original = text;
  platform::Locate(3, 70);
  varnolib::PrintKeyPrompt(kf, kb, tf, tb, gap, text, ",", "V");
  EXPECT_EQ(text, original);
  ExpectCells(3, 70, Expected().Marker(0x4F).Add("A", 0x4E).Add("=Add a re", 0x4F));
  ExpectCells(4, 1, Expected().Add("cord", 0x4F).Marker(0x4F));  // printed on, not wrapped
  ExpectCells(5, 70, Expected().Marker(0x4F).Add("B", 0x4E).Add("=Browse", 0x4F).Marker(0x4F));
  ExpectCells(6, 70, Expected().Marker(0x4F).Add("C", 0x4E).Add("=Close", 0x4F).Marker(0x4F));
  EXPECT_EQ(platform::CursorRow(), 7);
  EXPECT_EQ(platform::CursorCol(), 70);
}

TEST_F(PromptLine, HorizontalLayoutCutsTheCallersText) {
  int16_t kf = 0, kb = 0, tf = 0, tb = 0, gap = 0;
  std::string text = "^A^=Add,^B^=Browse,^C^=Close,";
  platform::Locate(3, 60);
  varnolib::PrintKeyPrompt(kf, kb, tf, tb, gap, text, ",", "H");
  EXPECT_EQ(text, "^A^=Add,^B^=Browse,^C");
  // The defaults were chosen and handed back.
  EXPECT_EQ(kf, 15);
  EXPECT_EQ(kb, 1);
  EXPECT_EQ(tf, 7);
  EXPECT_EQ(tb, 1);
}

TEST_F(PromptLine, ItemThatWouldPassColumn80StartsOnABlankedRow) {
  platform::Locate(6, 1);
  platform::Print(std::string(80, 'x'));
  platform::Locate(5, 58);
  varnolib::PrintPromptLine("^ESC^=Exit,(S) SELECT,");
  ExpectCells(5, 58, Expected().Marker(kText).Add("ESC", kKey).Add("=Exit", kText).Marker(kText));
  EXPECT_EQ(headless::RowText(5, 68, 80), std::string(13, ' '));
  ExpectCells(6, 1, Expected().Marker(kText).Add("(S)", kKey).Add("  SELECT", kText).Marker(kText));
  EXPECT_EQ(headless::RowText(6, 14, 80), std::string(67, ' '));
  EXPECT_EQ(headless::RowAttrs(6, 14, 80), std::string(67, static_cast<char>(kText)));
}

TEST_F(PromptLine, DefaultColoursFollowTheScreen) {
  struct Case {
    const char* name;
    uint8_t mode;
    uint8_t cell;  // attribute of the cell at the cursor
    int16_t monoReverse;
    uint8_t key;
    uint8_t text;
  };
  const Case cases[] = {
      {"colour on blue", 3, 0x1F, 0, 0x1F, 0x17},
      {"colour on grey", 3, 0x70, 0, 0x7F, 0x70},  // grey text would vanish: black instead
      {"colour on red", 3, 0x4E, 0, 0x4F, 0x47},
      {"mono on black", 7, 0x07, 0, 0x09, 0x07},
      {"mono on black, reverse keys", 7, 0x07, 1, 0x70, 0x07},
      {"mono on grey", 7, 0x70, 0, 0x07, 0x70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.mode);
    varnolib::MonoKeyReverse = c.monoReverse;
    platform::WriteCell(2, 1, ' ', c.cell);
    platform::Locate(2, 1);
    varnolib::PrintPromptLine("^F1^=Help,");
    ExpectCells(2, 1,
                Expected().Marker(c.text).Add("F1", c.key).Add("=Help", c.text).Marker(c.text));
  }
}

TEST_F(PromptLine, EscExitOnColourTakesTheSlotColour) {
  platform::Locate(10, 5);
  int16_t slot = 4;
  varnolib::PrintEscExit(slot);
  EXPECT_EQ(slot, 14);  // the slot's colour is handed back
  ExpectCells(10, 5, Expected().Marker(0x1F).Add("ESC", 0x1E).Add("=Exit", 0x1F).Marker(0x1F));
  EXPECT_EQ(platform::CursorCol(), 15);
}

TEST_F(PromptLine, EscExitOnMonochrome) {
  Start(7);
  platform::SetColors(7, 0);
  platform::ClearScreen();
  platform::Locate(10, 5);
  int16_t slot = 2;
  varnolib::PrintEscExit(slot);
  ExpectCells(10, 5, Expected().Marker(0x07).Add("ESC", 0x09).Add("=Exit", 0x07).Marker(0x07));
  // On a grey background everything is black on grey.
  platform::WriteCell(12, 5, ' ', 0x70);
  platform::Locate(12, 5);
  varnolib::PrintEscExit(slot);
  ExpectCells(12, 5, Expected().Marker(0x70).Add("ESC", 0x70).Add("=Exit", 0x70).Marker(0x70));
}

TEST_F(PromptLine, TitledWindowWidths) {
  struct Case {
    std::string title;
    std::string hint;
    int16_t width;
    int16_t expected;
  };
  const Case cases[] = {
      {"A twenty-char title!", "", 10, 24},
      {"", "Y", 5, 12},
      {"Short", "Y", 30, 30},
      {"", "", 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + "/" + c.hint);
    int16_t row = 5, col = 0, height = 6, width = c.width;
    int16_t tf = 14, tb = 4, ff = 0, fb = 0;
    varnolib::OpenTitledWindow(row, col, height, width, c.title, c.hint, tf, tb, ff, fb);
    EXPECT_EQ(width, c.expected);
    EXPECT_EQ(col, 40 - c.expected / 2);  // centred, handed back
    EXPECT_EQ(ff, 14);                    // frame 0 on 0 takes the title colours
    EXPECT_EQ(fb, 4);
    EXPECT_EQ(varnolib::WindowWidth, c.expected);
    int16_t z = 0, zc = 0, zh = 0, zw = 0;
    varnolib::PopupWindow(2, z, zc, zh, zw);
  }
}

TEST_F(PromptLine, TitledWindowCentresTitleAndEscItem) {
  int16_t row = 4, col = 10, height = 5, width = 10;
  int16_t tf = 14, tb = 4, ff = 15, fb = 4;
  varnolib::OpenTitledWindow(row, col, height, width, "A twenty-char title!", "Y", tf, tb, ff, fb);
  ASSERT_EQ(width, 24);
  EXPECT_EQ(headless::RowText(4, 12, 31), "A twenty-char title!");
  EXPECT_EQ(headless::RowAttrs(4, 12, 31), std::string(20, '\x4e'));
  EXPECT_EQ(headless::CellAt(4, 10).ch, 218);
  // Frame in white, so the ESC key name is yellow; centred on the bottom border.
  const int escCol = 10 + 12 - 5;
  ExpectCells(8, escCol, Expected().Marker(0x4F).Add("ESC", 0x4E).Add("=Exit", 0x4F).Marker(0x4F));
  EXPECT_EQ(headless::CellAt(8, 10).ch, 192);
  EXPECT_EQ(headless::CellAt(8, 33).ch, 217);

  // A frame in another colour shows ESC in slot 2 (white).
  int16_t z = 0, zc = 0, zh = 0, zw = 0;
  varnolib::PopupWindow(2, z, zc, zh, zw);
  row = 4, col = 10, height = 5, width = 12, ff = 14, fb = 4;
  varnolib::OpenTitledWindow(row, col, height, width, "", "Y", tf, tb, ff, fb);
  ExpectCells(8, 11, Expected().Marker(0x4E).Add("ESC", 0x4F).Add("=Exit", 0x4E).Marker(0x4E));
}

TEST_F(PromptLine, BottomPanel) {
  varnolib::OpenBottomPanel("Y");
  const uint8_t style5 = MakeAttr(0, 7);
  EXPECT_EQ(headless::RowText(19, 1, 66), std::string(66, ' '));
  EXPECT_EQ(headless::RowAttrs(19, 1, 66), std::string(66, static_cast<char>(style5)));
  ExpectCells(19, 67, Expected().Marker(0x70).Add("ESC", 0x7F).Add("=Exit", 0x70).Marker(0x70));
  EXPECT_EQ(headless::CellAt(20, 1).ch, 201);
  EXPECT_EQ(headless::CellAt(20, 1).attr, 0x1F);
  EXPECT_EQ(headless::CellAt(23, 80).ch, 186);
  EXPECT_EQ(headless::CellAt(24, 1).ch, 200);
  EXPECT_EQ(headless::CellAt(24, 80).ch, 188);
  EXPECT_EQ(platform::CursorRow(), 19);
  EXPECT_EQ(platform::CursorCol(), 5);
  EXPECT_EQ(platform::Foreground(), 0);
  EXPECT_EQ(platform::Background(), 7);

  Start(3);
  varnolib::OpenBottomPanel("");
  EXPECT_EQ(headless::RowText(19), std::string(80, ' '));
}

}  // namespace
