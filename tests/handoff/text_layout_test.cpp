// Wrapped printing between two columns and cutting fixed-width fields, as tables.
#include <string>
#include <vector>

#include "handoff_fixture.h"

namespace handoff_test {
namespace {

// A maxLines of 0 sets no limit. The call changes the text, and textAfter is the piece it holds at
// the end: the last one printed, or the rest that was not.
struct WrapCase {
  const char* name;
  int16_t maxLines;
  std::string text;
  int16_t left, right;
  int startCol;
  std::vector<std::string> rows;  // what rows 1, 2, ... show from column 1 (right-trimmed)
  std::string textAfter;
  int cursorRow, cursorCol;
};

// For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
// erased.
std::string Trimmed(int row) {
  std::string s = hl::RowText(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(PrintWrapped, Table) {
  // Columns 5 to 14 hold 10 characters. The first 10 of "alpha beta gamma" are "alpha beta", and
  // the break comes at the last blank among them, so only "alpha" is printed. The remaining "beta
  // gamma" is exactly 10 long but is broken again: a later piece must be shorter than the width,
  // while the first may fill it, as "0123456789" does.
  const WrapCase cases[] = {
      {"three lines, last one without a new line",
       0,
       "alpha beta gamma",
       5,
       14,
       5,
       {"    alpha", "    beta", "    gamma"},
       "gamma",
       3,
       10},
      {"fits on the first line: printed with a new line",
       0,
       "alpha beta",
       5,
       14,
       5,
       {"    alpha beta"},
       "alpha beta",
       2,
       1},
      {"a word longer than the room prints nothing",
       0,
       "ABCDEFGHIJKL",
       5,
       14,
       5,
       {""},
       "ABCDEFGHIJKL",
       1,
       5},
      {"max 1 stops after one broken line",
       1,
       "alpha beta gamma",
       5,
       14,
       5,
       {"    alpha"},
       "beta gamma",
       1,
       10},
      {"first line starts at the cursor, later ones at left",
       0,
       "one two three four",
       3,
       12,
       8,
       {"       one", "  two three", "  four"},
       "four",
       3,
       7},
      {"a long word later stops there",
       0,
       "ab cdefghijklmn op",
       1,
       10,
       1,
       {"ab"},
       "cdefghijklmn op",
       2,
       1},
      {"room exactly the length: printed whole",
       0,
       "0123456789",
       5,
       14,
       5,
       {"    0123456789"},
       "0123456789",
       2,
       1},
      {"a word exactly as wide as a later line stops: the blank after it is not looked at",
       0,
       "aa bbbb cccc",
       1,
       4,
       1,
       {"aa"},
       "bbbb cccc",
       2,
       1},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    hl::Install();
    platform::Locate(1, c.startCol);
    std::string text = c.text;
    varnolib::PrintWrapped(c.maxLines, text, c.left, c.right);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(Trimmed(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
    }
    // The row below must be empty, or a line too many would go unnoticed.
    EXPECT_EQ(Trimmed(static_cast<int>(c.rows.size()) + 1), "");
    EXPECT_EQ(text, c.textAfter);
    EXPECT_EQ(platform::CursorRow(), c.cursorRow);
    EXPECT_EQ(platform::CursorCol(), c.cursorCol);
  }
}

TEST(CutFields, Table) {
  struct Case {
    int16_t l1, l2, l3;
    std::string source;
    std::string p1, p2, p3, p4, sourceAfter;
  };
  // A field takes its width from the front only while more than that is left; otherwise it takes
  // all, later fields become empty and the source keeps the piece. With widths 2, 5, 1 "ABCDE"
  // gives "AB", then "CDE", and the source stays "CDE". A zero or negative width gives an empty
  // field.
  const Case cases[] = {
      {2, 3, 4, "ABCDEFGHIJKL", "AB", "CDE", "FGHI", "JKL", "JKL"},
      {5, 3, 4, "ABCD", "ABCD", "", "", "", "ABCD"},
      {0, 3, 0, "ABCDEF", "", "ABC", "", "DEF", "DEF"},
      {2, 5, 1, "ABCDE", "AB", "CDE", "", "", "CDE"},
      {2, 2, 2, "ABCDEF", "AB", "CD", "EF", "", "EF"},
      {-1, 2, 0, "ABC", "", "AB", "", "C", "C"},
      {3, 3, 3, "", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + std::to_string(c.l1) + "," + std::to_string(c.l2) + "," +
                 std::to_string(c.l3));
    // Filled beforehand so that a field left untouched is noticed.
    std::string p1 = "x", p2 = "x", p3 = "x", p4 = "x";
    std::string source = c.source;
    varnolib::CutFields(c.l1, c.l2, c.l3, p1, p2, p3, p4, source);
    EXPECT_EQ(p1, c.p1);
    EXPECT_EQ(p2, c.p2);
    EXPECT_EQ(p3, c.p3);
    EXPECT_EQ(p4, c.p4);
    EXPECT_EQ(source, c.sourceAfter);
  }
}

}  // namespace
}  // namespace handoff_test
