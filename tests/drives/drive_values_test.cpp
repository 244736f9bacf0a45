// ParseNumber, PackedListItem, LastPathPart and RebaseOnProgramDir as tables of cases.
#include <gtest/gtest.h>

#include "varnolib/files/drive_select.h"

namespace {

using varnolib::LastPathPart;
using varnolib::PackedListItem;
using varnolib::ParseNumber;
using varnolib::RebaseOnProgramDir;

// Builds one item in the layout PackedListItem reads: a two-byte length, low byte first, then the
// bytes. Item("AB") is 02 00 41 42. A text above 65535 bytes would lose the upper part of its
// length.
std::string Item(const std::string& bytes) {
  std::string out;
  out.push_back(static_cast<char>(bytes.size() & 0xFF));
  out.push_back(static_cast<char>(bytes.size() >> 8));
  return out + bytes;
}

// The table pins where a number starts and ends: "a-b5" gives 0 because the minus starts it and
// "b" ends it before the 5, ".5" gives 5 because a point cannot start it, and "2e" keeps the 2
// when no exponent digits follow.
TEST(ParseNumber, ReadsTheFirstNumberAndLeavesTheTextAlone) {
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"abc-12.5x", -12.5},
      {"xyz", 0},
      {"", 0},
      {"42", 42},
      {"x7", 7},
      {"1.5E2 rest", 150},
      {"2e", 2},
      {"-", 0},
      {"a-b5", 0},
      {"3.25.1", 3.25},
      {".5", 5},
      {"v10", 10},
      {"1D3", 1000},
      {"  -0.25", -0.25},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // No case expects -999, so a call that left value unset would fail.
    double value = -999;
    ParseNumber(text, value);
    EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(text, c.text);
  }
}

// Each path byte is a 1-based position at one level: "\x03\x02" opens the third item and takes its
// second, "yz". Position 0, a position past the end and an empty path all give "".
TEST(PackedListItem, ReadsItemsAtEveryLevel) {
  const std::string inner = Item("x") + Item("yz");
  const std::string list = Item("AB") + Item("CDE") + Item(inner);
  const struct {
    std::string path;
    std::string item;
  } cases[] = {
      {"\x01", "AB"},     {"\x02", "CDE"},   {"\x03", inner},
      {"\x03\x02", "yz"}, {"\x03\x01", "x"}, {"\x04", ""},
      {"\x03\x03", ""},   {"", ""},          {std::string(1, '\0'), ""},
  };
  for (const auto& c : cases) {
    std::string l = list;
    std::string item = "stale";
    PackedListItem(1, c.path, l, item);
    EXPECT_EQ(item, c.item) << "path length " << c.path.size();
    EXPECT_EQ(l, list);
  }
}

TEST(PackedListItem, ReplacesAndKeepsEnclosingLengthsConsistent) {
  std::string list = Item("AB") + Item("CDE");
  std::string item = "Z";
  PackedListItem(2, "\x02", list, item);
  EXPECT_EQ(list, Item("AB") + Item("Z"));

  // The inner list grows from 3 + 4 = 7 to 3 + 8 = 11 bytes. The length in front of it must grow
  // too, or the later read of "end" would start in the wrong place.
  std::string nested = Item("AB") + Item(Item("x") + Item("yz")) + Item("end");
  item = "longer";
  PackedListItem(2, "\x02\x02", nested, item);
  EXPECT_EQ(nested, Item("AB") + Item(Item("x") + Item("longer")) + Item("end"));
  std::string check;
  PackedListItem(1, "\x03", nested, check);
  EXPECT_EQ(check, "end");
}

TEST(PackedListItem, DamagedOrMissingItemsLeaveTheListAlone) {
  // The explicit 4 is needed because the literal holds a zero byte.
  std::string truncated = Item("AB") + std::string("\x09\x00xy", 4);  // claims 9 bytes, has 2
  const std::string before = truncated;
  std::string item = "new";
  PackedListItem(2, "\x02", truncated, item);
  EXPECT_EQ(truncated, before);
  PackedListItem(1, "\x02", truncated, item);
  EXPECT_EQ(item, "");
  std::string list = Item("AB");
  item = "Q";
  PackedListItem(3, "\x01", list, item);  // only modes 1 and 2 act
  EXPECT_EQ(list, Item("AB"));
  EXPECT_EQ(item, "Q");
}

TEST(LastPathPart, TakesTheTextAfterTheLastBackslash) {
  const struct {
    std::string path, part;
  } cases[] = {
      {"C:\\", ""}, {"C:\\A", "A"},    {"C:\\DATA\\SUB", "SUB"},  {"C:\\DATA\\", ""},
      {"ABCD", ""}, {"\\\\X\\Y", "Y"}, {"D:\\NEW\\PROG", "PROG"},
  };
  for (const auto& c : cases) {
    std::string part = "stale";
    LastPathPart(c.path, part);
    EXPECT_EQ(part, c.part) << c.path;
  }
}

// What follows the folder named like the last part of HomeDir is kept and put under HomeDir.
// Without such a folder the path's first folder is dropped instead. Drives A and B stay untouched.
TEST(RebaseOnProgramDir, MovesRecordedPathsUnderTheHomeDirectory) {
  varnolib::HomeDir = "D:\\NEW\\PROG";
  // Emptied so that the check after the loop proves the calls fill it.
  varnolib::HomeDirName.clear();
  varnolib::FollowProgramDir = 1;
  const struct {
    std::string path, rebased;
  } cases[] = {
      {"C:\\OLD\\PROG\\DATA", "D:\\NEW\\PROG\\DATA"},
      {"C:\\OLD\\PROG", "D:\\NEW\\PROG"},
      {"C:\\OTHER\\DATA\\SUB", "D:\\NEW\\PROG\\DATA\\SUB"},
      {"C:\\OTHER", "D:\\NEW\\PROG"},
      {"C:\\", "D:\\NEW\\PROG"},
      {"A:\\DATA", "A:\\DATA"},
      {"b:\\DATA", "b:\\DATA"},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    RebaseOnProgramDir(path);
    EXPECT_EQ(path, c.rebased) << c.path;
  }
  EXPECT_EQ(varnolib::HomeDirName, "PROG");

  varnolib::FollowProgramDir = 0;
  std::string path = "C:\\OLD\\PROG\\DATA";
  RebaseOnProgramDir(path);
  EXPECT_EQ(path, "C:\\OLD\\PROG\\DATA");
}

}  // namespace
