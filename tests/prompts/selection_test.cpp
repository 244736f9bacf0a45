// On-screen selection over items read back from the screen, and the pop-up menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/snapshot.h"
#include "varnolib/files/result_words.h"
#include "varnolib/varnolib.h"

namespace {

namespace headless = platform::headless;
using headless::Ext;

const std::string kEsc(1, '\x1b');
const std::string kCr(1, '\r');
const std::string kMarker(1, '\xff');
const std::string kTab = Ext(9);

// Types a script in which an extended key is byte 0 followed by its scan code.
void Type(const std::string& script) {
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '\0' && i + 1 < script.size()) {
      headless::TypeKey(script.substr(i++, 2));
    } else {
      headless::TypeKey(script.substr(i, 1));
    }
  }
}

// The arguments of one SelectOnScreen call, with the values most tests use.
struct Select {
  int16_t firstRow = 5;
  int16_t lastRow = 5;
  std::string layout = "H";
  std::string barStyle = "Y";
  int16_t rowStep = 1;
  int16_t firstCol = 0;
  int16_t lastCol = 0;
  std::string escapeMode = "ON";
  std::string stopChar;
  std::string current;
  std::string keepTrailing;
  std::string clearOnExit = "N";
  std::string span;
  std::string exits;
  std::string sentinel;
  std::string delimiter = kMarker;
  std::string key = "unset";
  std::string raw;

  Select& Run() {
    varnolib::SelectOnScreen(firstRow, lastRow, key, raw, layout, barStyle, rowStep, firstCol,
                             lastCol, escapeMode, stopChar, current, keepTrailing, clearOnExit,
                             span, exits, sentinel, delimiter);
    return *this;
  }
};

class Selection : public ::testing::Test {
 protected:
  void SetUp() override { Start(3); }
  void Start(uint8_t mode) {
    headless::Install();
    headless::SetVideoMode(mode);
    varnolib::InitSharedScreen();
    if (mode == 3) {
      platform::SetColors(15, 1);
    } else {
      platform::SetColors(7, 0);
    }
    platform::ClearScreen();
  }
  // The editor's legend on row 5: items at columns 1-21, 23-33 and 35-43.
  static void Legend(int row = 5) {
    platform::Locate(row, 1);
    varnolib::PrintPromptLine("^ALT-S^=Save and Exit,^ESC^=Abort,^F5^=HELP,");
  }
  static std::string Attrs(int row) { return headless::RowAttrs(row, 1, 80); }
  static std::string Bar(int n, uint8_t attr) { return std::string(n, static_cast<char>(attr)); }
};

TEST_F(Selection, ReturnOnAPromptItemGivesItsKey) {
  struct Case {
    std::string keys;
    std::string start;
    std::string key;
    std::string current;
  };
  const std::vector<Case> cases = {
      {kCr, "", std::string{'\0', 'S'}, "ALT-S=Save and Exit"},
      {kTab + kCr, "", kEsc, "ESC=Abort"},
      {kCr, "ESC=Abort", kEsc, "ESC=Abort"},
      {kTab + kTab + kCr, "", "F5", "F5=HELP"},
      {Ext(77) + Ext(77) + Ext(75) + kCr, "", kEsc, "ESC=Abort"},
      {Ext(15) + kCr, "F5=HELP", kEsc, "ESC=Abort"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + " " + std::to_string(c.keys.size()));
    Start(3);
    Legend();
    Type(c.keys);
    Select s;
    s.current = c.start;
    s.clearOnExit = "Y";
    s.Run();
    EXPECT_EQ(s.key, c.key);
    EXPECT_EQ(s.raw, kCr);
    EXPECT_EQ(s.current, c.current);
    EXPECT_EQ(headless::Beeps(), 0);
  }
}

TEST_F(Selection, KeyTextConversion) {
  struct Case {
    std::string item;  // a prompt item or, with "(", plain screen text
    std::string key;
  };
  const std::vector<Case> cases = {
      {"^RETURN^=Accept,", kCr},
      {"^TAB^=Next field,", std::string{'\0', '\t'}},
      {"^DEL^=Remove,", std::string{'\0', '\x53'}},
      {"^ALT-X^=Go,", std::string{'\0', 'X'}},
      {"^F10^=Menu,", "F10"},
      {"^q^=Quit,", "Q"},
      {"(S) SELECT OTHER,", "S"},
      {"Print,", "P"},
      {"^Esc^=Leave,", "ESC"},  // the key part of a prompt item keeps its letter case
      {"(return) go", kCr},     // the key text of a "(" item is upper-cased first
      {"(tab)", std::string{'\0', '\t'}},
      {"(alt-k)", std::string{'\0', 'K'}},
      {"(esc)", kEsc},
      {"(del)", std::string{'\0', '\x53'}},
      {"(xy)", "XY"},
      {"(next)", "NEXT"},
      {"^( s )^=Small,", " S "},  // the text inside the parentheses, spaces and all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Start(3);
    platform::Locate(5, 1);
    const bool paren = c.item.front() == '(' && c.item.back() != ',';
    if (paren) {
      platform::Print(c.item);
    } else {
      varnolib::PrintPromptLine(c.item);
    }
    Type(kCr);
    Select s;
    s.delimiter = paren ? "(" : kMarker;
    s.Run();
    EXPECT_EQ(s.key, c.key);
  }
}

TEST_F(Selection, BarColoursAndExactRestore) {
  Legend();
  const std::string before = Attrs(5);
  const std::string chars = headless::RowText(5);
  Type(kTab + "q");
  Select s;
  s.Run();
  EXPECT_EQ(s.key, "Q");  // a typed letter comes back at once, whatever the bar is on
  EXPECT_EQ(s.raw, "Q");
  // The bar (yellow on black) covers the whole ESC item; the first item got its colours back.
  std::string expected = before;
  expected.replace(22, 11, Bar(11, 0x0E));
  EXPECT_EQ(Attrs(5), expected);
  EXPECT_EQ(headless::RowText(5), chars);

  // Removing the bar puts the key-name colours back exactly.
  Legend();
  Type(kTab + kEsc);
  s.Run();
  EXPECT_EQ(s.key, kEsc);
  EXPECT_EQ(Attrs(5), before);
  EXPECT_EQ(headless::RowText(5), chars);
}

TEST_F(Selection, BarStyles) {
  struct Case {
    uint8_t mode;
    uint8_t base;  // attribute of the row
    std::string layout;
    std::string style;
    uint8_t bar;
  };
  const Case cases[] = {
      {3, 0x1F, "H", "Y", 0x0E}, {3, 0x4F, "H", "R", 0x7E}, {3, 0x0F, "V", "R", 0x7E},
      {3, 0x1F, "H", "", 0x1E},  {3, 0x1F, "V", "", 0x0E},  {7, 0x07, "H", "", 0x70},
      {7, 0x70, "H", "Y", 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + c.layout + c.style);
    Start(c.mode);
    platform::SetColors(c.base & 0x0F, c.base >> 4);
    platform::ClearScreen();
    platform::Locate(5, 1);
    platform::Print("(S) SAVE");
    Type("X");
    Select s;
    s.layout = c.layout;
    s.barStyle = c.style;
    s.delimiter = "(";
    s.span = "N";
    s.Run();
    EXPECT_EQ(headless::RowAttrs(5, 1, 3), Bar(3, c.bar));
    EXPECT_EQ(headless::RowAttrs(5, 4, 8), Bar(5, c.base));
    EXPECT_EQ(platform::Foreground(), c.base & 0x0F);  // base colours restored
  }
}

TEST_F(Selection, SpansOfAParenthesisItem) {
  const std::string line = "(S) SELECT OTHER   (D) = DRIVE, [X] (Q)";
  struct Case {
    std::string span;
    std::string keepTrailing;
    std::string keys;
    int from, to;  // highlighted columns
    std::string key;
  };
  const std::vector<Case> cases = {
      {"N", "", kCr, 3, 5, "S"},
      {"W", "", kCr, 7, 18, "S"},
      {"", "", kCr, 3, 18, "S"},
      {"", "N", kCr, 3, 21, "S"},
      {"W", "", kTab + kCr, 28, 32, "D"},        // "=" and spaces are passed over
      {"", "", kTab + kCr, 22, 32, "D"},         // final comma dropped, "[" ends the item
      {"", "", kTab + kTab + kCr, 39, 41, "Q"},  // "[X]" is no item
      {"", "", kTab + kTab + Ext(15) + kCr, 22, 32, "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span + "/" + c.keepTrailing + " " + c.key);
    Start(3);
    platform::Locate(8, 3);
    platform::Print(line);
    const std::string before = Attrs(8);
    Type(c.keys);
    Select s;
    s.firstRow = s.lastRow = 8;
    s.delimiter = "";
    s.span = c.span;
    s.keepTrailing = c.keepTrailing;
    s.Run();
    EXPECT_EQ(s.key, c.key);
    std::string expected = before;
    expected.replace(c.from - 1, c.to - c.from + 1, Bar(c.to - c.from + 1, 0x0E));
    EXPECT_EQ(Attrs(8), expected);
    EXPECT_EQ(headless::Beeps(), 0);
  }
}

TEST_F(Selection, EscapeModes) {
  struct Case {
    std::string mode, layout, typed, key;
    bool barRemoved;
  };
  const std::vector<Case> cases = {
      {"OFF", "H", kEsc, ".", true}, {"ON", "H", kEsc, kEsc, true}, {"OFF", "H", ".", ".", true},
      {"OFF", "H", "\\", ".", true}, {"OFF", "H", "/", ".", true},  {"OFF", "V", "/", "/", false},
      {"ON", "H", "/", "/", false},  {"ON", "H", ".", ".", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + c.layout + c.typed);
    Start(3);
    Legend();
    const std::string before = Attrs(5);
    Type(c.typed);
    Select s;
    s.escapeMode = c.mode;
    s.layout = c.layout;
    s.Run();
    EXPECT_EQ(s.key, c.key);
    EXPECT_EQ(s.raw, c.typed);
    EXPECT_EQ(Attrs(5) == before, c.barRemoved);
  }
}

TEST_F(Selection, VerticalListArrowsAndExits) {
  auto list = [] {
    int16_t kf = 14, kb = 4, tf = 15, tb = 4, gap = 1;
    std::string items = "Open,Save,Quit,";
    platform::Locate(3, 10);
    varnolib::PrintKeyPrompt(kf, kb, tf, tb, gap, items, ",", "V");
  };
  struct Case {
    std::string keys;
    std::string exits;
    std::string key;
    std::string current;
    int beeps;
  };
  const std::string down = Ext(80), up = Ext(72), left = Ext(75), right = Ext(77);
  const std::vector<Case> cases = {
      {down + down + kCr, "", "Q", "Quit", 0},
      {down + down + down + kCr, "", "Q", "Quit", 1},
      {down + down + down, "D", "DOWN", "Quit", 0},
      {up + kCr, "", "O", "Open", 1},
      {up, "U", "UP", "Open", 0},
      {down + up + kCr, "", "O", "Open", 0},
      {right + left + kTab + kCr, "", "O", "Open", 3},  // arrows beep, TAB finds nothing
      {left, "L", "LEFT", "Open", 0},
      {down + right, "R", "RIGHT", "Save", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + c.exits);
    Start(3);
    list();
    Type(c.keys);
    Select s;
    s.firstRow = 3;
    s.lastRow = 5;
    s.layout = "V";
    s.barStyle = "R";
    s.firstCol = 10;
    s.lastCol = 30;
    s.span = "N";
    s.exits = c.exits;
    s.Run();
    EXPECT_EQ(s.key, c.key);
    EXPECT_EQ(s.current, c.current);
    EXPECT_EQ(headless::Beeps(), c.beeps);
  }
}

TEST_F(Selection, TabMovesAlongTheRowInEveryLayout) {
  for (const std::string layout : {"V", "H", ""}) {
    SCOPED_TRACE(layout);
    Start(3);
    platform::Locate(4, 1);
    platform::Print("(A) ALPHA  (B) BETA");
    Type(kTab + Ext(77) + kCr);
    Select s;
    s.firstRow = s.lastRow = 4;
    s.layout = layout;
    s.delimiter = "(";
    s.Run();
    EXPECT_EQ(s.key, "B");
    // The right arrow beeps in layout "V" (and finds no item after B in the others).
    EXPECT_EQ(headless::Beeps(), 1);
  }
}

TEST_F(Selection, HorizontalRowsMoveUnderTheMiddle) {
  auto rows = [] {
    Legend(5);  // ALT-S 1-21, ESC 23-33, F5 35-43
    platform::Locate(6, 1);
    varnolib::PrintPromptLine("^F1^=Help,^F2^=Space,^F10^=Quit,");  // 1-9, 11-20, 22-31
    platform::Locate(7, 50);
    varnolib::PrintPromptLine("^F9^=Print,");
  };
  struct Case {
    std::string start, keys;
    int16_t lastRow;
    std::string exits;
    std::string key, current;
    int beeps;
  };
  const std::string down = Ext(80), up = Ext(72);
  const std::vector<Case> cases = {
      {"", down + kCr, 6, "", "F2", "F2=Space", 0},
      {"ESC=Abort", down + kCr, 6, "", "F10", "F10=Quit", 0},
      {"F10=Quit", up + kCr, 6, "", kEsc, "ESC=Abort", 0},
      {"F10=Quit", down + kCr, 6, "", "F10", "F10=Quit", 1},  // past the last row
      {"F10=Quit", down, 6, "D", "DOWN", "F10=Quit", 0},
      {"F10=Quit", down + kCr, 7, "D", "F10", "F10=Quit", 0},  // nothing under it: it stays
      {"ALT-S=Save and Exit", up, 6, "U", "UP", "ALT-S=Save and Exit", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + " " + c.key);
    Start(3);
    rows();
    Type(c.keys);
    Select s;
    s.lastRow = c.lastRow;
    s.current = c.start;
    s.exits = c.exits;
    s.Run();
    EXPECT_EQ(s.key, c.key);
    EXPECT_EQ(s.current, c.current);
    EXPECT_EQ(headless::Beeps(), c.beeps);
  }
}

TEST_F(Selection, SentinelSkipsEmptyRowsAndEndsTheList) {
  auto rows = [] {
    platform::Locate(3, 1);
    platform::Print("(A) ALPHA");
    platform::Locate(5, 1);
    platform::Print("(B) BETA");
    platform::Locate(6, 1);
    platform::Print("( ) NONE");
    platform::Locate(7, 1);
    platform::Print("(C) CHARLIE");
  };
  const std::string down = Ext(80);
  struct Case {
    std::string sentinel, keys, exits, key, current;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"C", down + kCr, "", "B", "B", 0},
      {"C", down + down + kCr, "", kCr, "", 0},  // an empty key text is accepted
      {"C", down + down + down + down, "D", "DOWN", "C", 0},
      {"C", down + down + down + down + kCr, "", "C", "C", 1},
      {"", down + kCr, "", "A", "A", 0},  // without a sentinel the empty row stops the bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentinel + " " + c.current);
    Start(3);
    rows();
    Type(c.keys);
    Select s;
    s.firstRow = 3;
    s.lastRow = 0;
    s.layout = "V";
    s.delimiter = "(";
    s.span = "N";
    s.sentinel = c.sentinel;
    s.exits = c.exits;
    s.Run();
    EXPECT_EQ(s.key, c.key);
    EXPECT_EQ(s.current, c.current);
    EXPECT_EQ(headless::Beeps(), c.beeps);
  }
}

TEST_F(Selection, FrameRowsHoldNoItemsAndEmptyItemsBeep) {
  platform::Locate(4, 1);
  platform::Print(std::string(1, '\xc4') + "(A) ALPHA");
  Type(kTab + kCr);
  Select s;
  s.firstRow = s.lastRow = 4;
  s.delimiter = "(";
  s.span = "N";
  s.Run();
  // No bar on a frame row: TAB beeps and RETURN gives RETURN.
  EXPECT_EQ(s.key, kCr);
  EXPECT_EQ(headless::Beeps(), 1);

  Start(3);
  platform::Locate(5, 1);
  platform::Print("(B) BETA ( ) (C");
  Type(kTab + kTab + kCr);
  s.firstRow = s.lastRow = 5;
  s.Run();
  EXPECT_EQ(s.key, "B");            // the bar stayed on B
  EXPECT_EQ(headless::Beeps(), 2);  // "( )" has an empty key text
  Start(3);
  platform::Locate(5, 1);
  platform::Print("(B) BETA (C");
  Type(kTab + kCr);
  s.Run();
  EXPECT_EQ(s.key, "B");
  EXPECT_EQ(headless::Beeps(), 1);  // "(C" has no closing delimiter
}

// Moving the bar onto something that is not an item (an empty key text, no closing delimiter)
// beeps and leaves the bar where it was, whichever key found it; on a prompt line the cells of an
// empty item, followed closely by other code-255 cells, are passed over by the up and down search.
TEST_F(Selection, NonItemsFoundByTheSearchBeep) {
  struct Text {
    int row, col;
    std::string text;  // a prompt text when the delimiter is code 255, else printed as it is
  };
  struct Case {
    const char* name;
    std::string delimiter, layout, start, keys, key, current;
    int beeps;
    std::vector<Text> screen;
  };
  const std::string down = Ext(80), up = Ext(72), shiftTab = Ext(15);
  // clang-format off
  const std::vector<Case> cases = {
      {"DownOntoAnEmptyItem", "(", "V", "", down + kCr, "A", "A", 1,
       {{3, 1, "(A) ALPHA"}, {4, 1, "( ) NONE"}}},
      {"UpOntoAnUnclosedItem", "(", "V", "B", up + kCr, "B", "B", 1,
       {{4, 1, "(C CHARLIE"}, {5, 1, "(B) BETA"}}},
      {"ShiftTabOntoAnEmptyItem", "(", "H", "C", shiftTab + kCr, "C", "C", 1,
       {{5, 1, "(A) ALPHA ( ) (C) CHARLIE"}}},
      {"ShiftTabPastPlainText", "(", "H", "C", shiftTab + kCr, "A", "A", 0,
       {{5, 1, "(A) ALPHA    (C) CHARLIE"}}},
      // "^F9^," has no rest, so no closing cell: it is not an item.
      {"DownOntoAPromptItemWithoutItsClosingCell", kMarker, "H", "ESC=Exit", down + kCr, kEsc,
       "ESC=Exit", 1, {{4, 29, "^ESC^=Exit,"}, {5, 1, "^F1^=Help,"}, {5, 30, "^F9^,"}}},
      {"DownPassesOverAnEmptyPromptItem", kMarker, "H", "AB=X1", down + kCr, "F1", "F1=Help", 0,
       {{4, 9, "^AB^=X1,"}, {5, 1, "^F1^=Help,,^F2^=Keys,"}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(3);
    for (const Text& t : c.screen) {
      platform::Locate(t.row, t.col);
      if (c.delimiter == kMarker) {
        varnolib::PrintPromptLine(t.text);
      } else {
        platform::Print(t.text);
      }
    }
    Type(c.keys);
    Select s;
    s.firstRow = 3;
    s.lastRow = 5;
    s.layout = c.layout;
    s.delimiter = c.delimiter;
    s.span = "N";
    s.current = c.start;
    s.Run();
    EXPECT_EQ(s.key, c.key);
    EXPECT_EQ(s.current, c.current);
    EXPECT_EQ(headless::Beeps(), c.beeps);
  }
}

TEST_F(Selection, FindAndMarkItems) {
  Legend(5);
  platform::Locate(6, 1);
  varnolib::PrintPromptLine("^F1^=Help,");
  int16_t row = -1, col = -1;
  std::string text = "x";
  varnolib::FindScreenItem(5, 0, 1, 0, 0, "H", "ESC=Abort", row, col, text, "", "", kMarker);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(col, 23);
  EXPECT_EQ(text, kMarker + "ESC=Abort" + kMarker);
  varnolib::FindScreenItem(5, 0, 1, 0, 0, "V", "ESC=Abort", row, col, text, "", "", kMarker);
  EXPECT_EQ(row, 0);  // layout "V" looks only at the first item of each row
  EXPECT_EQ(text, "");
  varnolib::FindScreenItem(5, 0, 1, 0, 0, "V", "F1=Help", row, col, text, "", "", kMarker);
  EXPECT_EQ(row, 6);
  varnolib::FindScreenItem(5, 0, 1, 0, 0, "H", "", row, col, text, "", "", kMarker);
  EXPECT_EQ(row, 0);

  varnolib::MarkScreenItems(5, 6, 1, 0, 0, "H", "F5=HELP", "F1=Help", 14, 0, 0, 7, "", "", kMarker);
  EXPECT_EQ(headless::RowAttrs(5, 35, 43), Bar(9, 0x0E));
  EXPECT_EQ(headless::RowAttrs(6, 1, 9), Bar(9, 0x70));
  EXPECT_EQ(headless::RowText(5, 35, 43), kMarker + "F5=HELP" + kMarker);
}

TEST_F(Selection, MenuPickGeometryAndDrawing) {
  std::string key = "unset";
  const int status = headless::RunProgram(
      [&] { varnolib::MenuPick("Open,Save,Quit,", "Choose a file", key, ""); });
  ASSERT_EQ(status, headless::kScriptExhausted);  // ended while the menu waited for a key
  // Three items: 5 rows from row 17; 13 + 4 = 17 columns, centred at column 32.
  EXPECT_EQ(varnolib::WindowRow, 17);
  EXPECT_EQ(varnolib::WindowHeight, 5);
  EXPECT_EQ(varnolib::WindowWidth, 17);
  EXPECT_EQ(varnolib::WindowCol, 32);
  EXPECT_EQ(headless::CellAt(17, 32).ch, 218);
  EXPECT_EQ(headless::CellAt(21, 48).ch, 217);
  EXPECT_EQ(headless::RowText(17, 34, 46), "Choose a file");
  EXPECT_EQ(headless::RowAttrs(17, 34, 46), Bar(13, 0x4E));
  EXPECT_EQ(headless::RowText(18, 32, 39), "\xb3 " + kMarker + "Open" + kMarker);
  EXPECT_EQ(headless::RowAttrs(18, 34, 39), Bar(6, 0x7E));  // the bar, on red: grey
  EXPECT_EQ(headless::RowText(19, 34, 39), kMarker + "Save" + kMarker);
  EXPECT_EQ(headless::RowAttrs(19, 34, 39), "\x4f\x4e\x4f\x4f\x4f\x4f");
  EXPECT_EQ(headless::RowText(21, 35, 44), kMarker + "ESC=Exit" + kMarker);
  EXPECT_EQ(headless::RowAttrs(21, 36, 38), Bar(3, 0x4E));
}

TEST_F(Selection, MenuPickScreenWithTheBarMoved) {
  // The whole screen while the menu waits with the bar moved down one item: the bar on "Save",
  // "Open" back in the menu's colours, and nothing outside the window touched.
  platform::Locate(2, 3);
  platform::Print("MAILING LIST");
  Type(Ext(80));
  std::string key;
  EXPECT_EQ(headless::RunProgram(
                [&] { varnolib::MenuPick("Open,Save,Quit,", "Choose a file", key, ""); }),
            headless::kScriptExhausted);
  const auto check = headless::MatchSnapshot(headless::Beside(__FILE__, "snapshots/menu.txt"));
  EXPECT_TRUE(check) << check.message;
}

TEST_F(Selection, MenuPickOnMonochromeStaysReadable) {
  Start(7);
  std::string key;
  headless::RunProgram([&] { varnolib::MenuPick("Open,Save,Quit,", "Choose a file", key, ""); });
  // Black text on the grey menu, the key letter in slot 3; the bar in reverse of the menu.
  EXPECT_EQ(headless::RowAttrs(19, 34, 39), "\x70\x79\x70\x70\x70\x70");
  EXPECT_EQ(headless::RowAttrs(18, 34, 39), Bar(6, 0x07));
  EXPECT_EQ(headless::CellAt(17, 32).attr, 0x70);
}

TEST_F(Selection, MenuPickKeys) {
  struct Case {
    std::string keys, valid, key;
    size_t left;
  };
  const std::vector<Case> cases = {
      {"Xs", "OSQ", "S", 0},
      {Ext(80) + kCr, "OSQ", "S", 0},
      {kEsc + "S", "OSQ", kEsc, 1},
      {Ext(59), "OSQ", Ext(59), 0},
      // F3 shows the memory report; the key that closes it (ESC here) is the report's: the menu
      // hands back F3, which is no ESC and no choice.
      {Ext(61) + kEsc + "S", "OSQ", Ext(61), 1},
      {"z", "", "Z", 0},
      {Ext(80) + Ext(80) + kCr + "O", "O", "O", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Start(3);
    const std::string screen = headless::RowText(18) + headless::RowAttrs(18, 1, 80);
    Type(c.keys);
    std::string key;
    varnolib::MenuPick("Open,Save,Quit,", "File", key, c.valid);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(headless::KeysLeft(), c.left);
    EXPECT_EQ(headless::RowText(18) + headless::RowAttrs(18, 1, 80), screen);  // closed
  }
  Type("S");
  std::string key;
  varnolib::MenuPick("no commas", "File", key, "");
  EXPECT_EQ(key, kEsc);
  EXPECT_EQ(headless::KeysLeft(), 1u);
}

}  // namespace
