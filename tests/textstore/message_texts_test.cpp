// Packed text lines, message texts on screen, the "operation complete." box and the small string,
// timing and drawing helpers.
#include <vector>

#include "textstore_fixture.h"
#include "varnolib/textstore/message_texts.h"

namespace textstore_test {
namespace {

using varnolib::UnpackedItems;

class MessageTextsTest : public TextStoreTest {
 protected:
  // Stores a text in the packed text line file (file code 5) and returns its start record.
  int32_t StoreKvx(const std::string& text) { return SaveInto("D:\\GENERAL.KVX", 0, text); }
  int32_t StoreMessage(const std::string& text) {
    varnolib::MessageDir = "D:";
    return SaveInto("D:\\MESSAGE.1", 0, text);
  }
};

TEST_F(MessageTextsTest, ReadTextTripleTakesThreeItems) {
  struct Case {
    std::string packed;
    std::string first, second, third;
  };
  const Case cases[] = {
      {Le16(3) + "abc" + Le16(0) + Le16(5) + "fghij", "abc", "", "fghij"},
      {Le16(3) + "abc", "abc", "", ""},                            // cut short after one
      {Le16(3) + "abc" + Le16(50) + "only ten..", "abc", "", ""},  // rest dropped
      {Le16(2) + "ab" + Le16(1) + "c" + Le16(1) + "d" + "xx", "ab", "c", "d"},  // extra ignored
      {Le16(1) + "a" + "z" + Le16(1) + "b", "a", "", ""},  // a stray byte spoils the next length
      {Le16(1) + "a" + Le16(0), "a", "", ""},              // 2 characters left: too few
  };
  for (const Case& c : cases) {
    const int32_t start = StoreKvx(c.packed);
    std::string a = "old", b = "old", d = "old";
    varnolib::ReadTextTriple(start, a, b, d);
    EXPECT_EQ(a, c.first);
    EXPECT_EQ(b, c.second);
    EXPECT_EQ(d, c.third);
  }
  // Start 0 empties them; a start that does not exist leaves them.
  std::string a = "x", b = "y", d = "z";
  varnolib::ReadTextTriple(0, a, b, d);
  EXPECT_EQ(a + b + d, "");
  a = "x", b = "y", d = "z";
  varnolib::ReadTextTriple(900, a, b, d);
  EXPECT_EQ(a + b + d, "xyz");
}

TEST(UnpackListTest, ItemsLandInElementsFromOne) {
  struct Case {
    std::string packed;
    std::vector<std::string> items;  // the whole array, element 0 first
  };
  const Case cases[] = {
      {"", {"", ""}},
      {Le16(3) + "abc", {"", "abc", ""}},
      {Le16(3) + "abc" + Le16(0) + Le16(2) + "de", {"", "abc", "", "de", ""}},
      {Le16(3) + "abc" + Le16(2), {"", "abc", "", ""}},  // ends with a bare length
      {Le16(9) + "abc", {"", "abc", ""}},                // an item cut short by the end
      {Le16(1) + "a" + "Z", {"", "a", "", ""}},          // one stray byte: a bare length
      {Le16(300) + std::string(300, 'q'), {"", std::string(300, 'q'), ""}},
  };
  for (const Case& c : cases) {
    varnolib::UnpackedItems.assign(7, "stale");
    varnolib::UnpackList(c.packed);
    EXPECT_EQ(UnpackedItems, c.items) << c.packed.size();
  }
}

TEST_F(MessageTextsTest, ShowMessageTextPrintsPlainAndLineListText) {
  const int32_t plain = StoreMessage(Pattern(100));
  platform::Locate(5, 1);
  varnolib::ShowMessageText(plain);
  EXPECT_EQ(hl::RowText(5), Pattern(80));
  EXPECT_EQ(hl::RowText(6, 1, 21), Pattern(100).substr(80) + " ");
  EXPECT_EQ(platform::CursorRow(), 6);
  EXPECT_EQ(platform::CursorCol(), 21);

  // Wrapped lines lose their trailing blanks and start at the remembered column.
  const int32_t blanks = StoreMessage(std::string(70, 'a') + std::string(10, ' ') + "tail");
  platform::Locate(10, 1);
  varnolib::ShowMessageText(blanks);
  EXPECT_EQ(hl::RowText(10), std::string(70, 'a') + std::string(10, ' '));
  EXPECT_EQ(hl::RowText(11, 1, 4), "tail");

  const std::string list(
      "\xFE"
      "two\0\0x\0",
      8);
  const int32_t lines = StoreMessage(list);
  platform::Locate(15, 7);
  varnolib::ShowMessageText(lines);
  EXPECT_EQ(hl::RowText(15, 7, 9), "two");
  EXPECT_EQ(hl::RowText(16), std::string(80, ' '));
  EXPECT_EQ(hl::RowText(17, 7, 7), "x");
}

// A line-list text of n lines, the longest `longest` characters.
std::string LineList(int n, size_t longest) {
  std::string text = "\xFE";
  for (int i = 0; i < n; ++i) {
    text += i == 1 ? Pattern(longest) : Pattern(5, static_cast<char>('a' + i % 20));
    text += '\0';
  }
  return text;
}

TEST_F(MessageTextsTest, ShowMessageBoxSizesAndPlacesTheWindow) {
  struct Case {
    int lines;
    size_t longest;
    int top, height, width;
  };
  const Case cases[] = {
      {3, 30, 10, 5, 34},   // 12 - 1.5 = 10.5 goes to the even 10
      {5, 30, 10, 7, 34},   // 12 - 2.5 = 9.5 goes to the even 10
      {4, 8, 10, 6, 12},    // at least 12 wide for the ESC item
      {22, 20, 1, 24, 24},  // 12 - 11 = 1
  };
  for (const Case& c : cases) {
    const int32_t start = StoreMessage(LineList(c.lines, c.longest));
    varnolib::WindowRow = 0;
    // No key is scripted: the box is inspected while it waits.
    EXPECT_EQ(hl::RunProgram([&] { varnolib::ShowMessageBox(start, "HELP"); }),
              hl::kScriptExhausted);
    EXPECT_EQ(varnolib::WindowRow, c.top) << c.lines;
    EXPECT_EQ(varnolib::WindowHeight, c.height);
    EXPECT_EQ(varnolib::WindowWidth, c.width);
    EXPECT_EQ(varnolib::WindowCol, 40 - c.width / 2);
    // The second line starts two columns inside the frame.
    EXPECT_EQ(hl::RowText(c.top + 2, varnolib::WindowCol + 2,
                          varnolib::WindowCol + 1 + static_cast<int>(c.longest)),
              Pattern(c.longest));
    EXPECT_NE(hl::RowText(c.top).find("HELP"), std::string::npos);
  }
  // With a key the window closes again and the screen comes back.
  const int32_t start = StoreMessage(LineList(3, 30));
  hl::Install();
  varnolib::InitSharedScreen();
  const std::string before = hl::RowText(11);
  hl::TypeKeys("x");
  varnolib::ShowMessageBox(start, "HELP");
  EXPECT_EQ(hl::RowText(11), before);
  // Plain text shows nothing.
  varnolib::WindowRow = 0;
  varnolib::ShowMessageBox(StoreMessage("plain words"), "HELP");
  EXPECT_EQ(varnolib::WindowRow, 0);
}

TEST_F(MessageTextsTest, OperationDoneBoxOneOrTwoLines) {
  std::string shortMessage = "Done";
  EXPECT_EQ(hl::RunProgram([&] { varnolib::OperationDoneBox(shortMessage); }),
            hl::kScriptExhausted);
  EXPECT_EQ(shortMessage, "Done operation complete.");
  EXPECT_EQ(varnolib::WindowHeight, 5);
  EXPECT_EQ(varnolib::WindowWidth, 30);
  const int left = varnolib::WindowCol;
  EXPECT_EQ(hl::RowText(11, left + 3, left + 26), "Done operation complete.");
  EXPECT_EQ(hl::RowText(13, 32, 48), "( Press ANY KEY )");

  std::string longMessage = "Twenty characters!!!";
  hl::Install();
  varnolib::InitSharedScreen();
  EXPECT_EQ(hl::RunProgram([&] { varnolib::OperationDoneBox(longMessage); }), hl::kScriptExhausted);
  EXPECT_EQ(longMessage, "Twenty characters!!!");
  EXPECT_EQ(varnolib::WindowHeight, 6);
  EXPECT_EQ(varnolib::WindowWidth, 26);
  const int left2 = varnolib::WindowCol;
  EXPECT_EQ(hl::RowText(11, left2 + 3, left2 + 22), longMessage);
  EXPECT_EQ(hl::RowText(12, left2 + 3, left2 + 21), "operation complete.");
  EXPECT_EQ(hl::CellAt(11, left2 + 3).attr,
            platform::MakeAttr(varnolib::DarkScheme[2], varnolib::ColorScheme[9]));

  // A key closes it and leaves the ordinary colours set.
  hl::TypeKeys(" ");
  std::string again = "Saved";
  varnolib::OperationDoneBox(again);
  EXPECT_EQ(platform::Foreground(), varnolib::ColorScheme[2]);
  EXPECT_EQ(platform::Background(), varnolib::DarkScheme[1]);
}

TEST(RemoveAllTest, RemovesEveryOccurrenceAlsoThoseJoinedByARemoval) {
  struct Case {
    std::string pattern, text, expected;
  };
  const Case cases[] = {
      {"ab", "aabb", ""}, {"x", "axbxc", "abc"}, {"", "abc", "abc"},     {"abc", "", ""},
      {"aa", "aaa", "a"}, {"ab", "abab", ""},    {"ab", "zaabbz", "zz"}, {"aba", "ababaa", "baa"},
      {"q", "qqq", ""},   {"cd", "abc", "abc"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    varnolib::RemoveAll(c.pattern, text);
    EXPECT_EQ(text, c.expected) << c.pattern << " in " << c.text;
  }
}

TEST(ParseNumberPairTest, FirstAndSecondNumbers) {
  struct Case {
    std::string text, first, second, rest;
  };
  const Case cases[] = {
      {"20-5", " 5", " 20", ""},
      {"word 7", " 7", " 0", ""},
      {"", " 0", " 0", ""},
      {"   ", " 0", " 0", "   "},
      {"3-9 rest", " 3", " 9", " rest"},
      {"12 15", " 12", " 0", "15"},  // a digit before any "-": no second number
      {"5 to - 8x", " 5", " 8", "x"},
      {"007-010", " 7", " 10", ""},
      {"4 - 0 - 9", " 4", " 0", " - 9"},  // a second number of 0 is not swapped
      {"no digits", " 0", " 0", ""},
      {"8-", " 8", " 0", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    std::string first = "?", second = "?";
    varnolib::ParseNumberPair(text, first, second);
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(second, c.second) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(WaitUntilTest, ReturnsAfterTheTimeOrAtAKey) {
  hl::Install();
  const double start = hl::Now();
  varnolib::WaitUntil(2.0, start);
  EXPECT_GE(hl::Now() - start, 2.0);
  EXPECT_LT(hl::Now() - start, 2.01);
  // Counted from the start given, not from the call.
  const double earlier = hl::Now() - 1.5;
  const double before = hl::Now();
  varnolib::WaitUntil(2.0, earlier);
  EXPECT_LT(hl::Now() - before, 0.51);
  // A key ends the wait and is consumed.
  const double t0 = hl::Now();
  hl::TypeKeyAt(t0 + 0.25, "k");
  varnolib::WaitUntil(5.0, t0);
  EXPECT_LT(hl::Now() - t0, 0.3);
  EXPECT_EQ(hl::KeysLeft(), 0u);
}

TEST(BoxSideRowTest, PrintsOneInnerRowCutToTheScreen) {
  struct Case {
    int16_t width, column, widthOut, columnOut;
  };
  const Case cases[] = {{20, 70, 11, 70}, {0, 0, 80, 1}, {10, 5, 10, 5}, {2, 79, 2, 79}};
  for (const Case& c : cases) {
    hl::Install();
    platform::Locate(7, 3);
    int16_t width = c.width, column = c.column;
    varnolib::BoxSideRow(width, column);
    EXPECT_EQ(width, c.widthOut);
    EXPECT_EQ(column, c.columnOut);
    const std::string expected =
        "\xBA" + std::string(static_cast<size_t>(c.widthOut - 2), ' ') + "\xBA";
    EXPECT_EQ(hl::RowText(7, c.columnOut, c.columnOut + c.widthOut - 1), expected);
    if (c.columnOut + c.widthOut <= 80) {
      EXPECT_EQ(platform::CursorRow(), 7);
      EXPECT_EQ(platform::CursorCol(), c.columnOut + c.widthOut);
    }
  }
}

}  // namespace
}  // namespace textstore_test
