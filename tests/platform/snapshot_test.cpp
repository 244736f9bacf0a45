// Screen snapshots: the text written for a screen, and the check against an expected file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "dos/temp_drive.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/snapshot.h"

namespace hl = platform::headless;

namespace {

// Sets or clears VARNO_UPDATE_SNAPSHOTS for one test and puts the caller's value back.
class UpdateSwitch {
 public:
  // A null value unsets the variable, while "0" leaves it set with that text. The old value is
  // copied into a string because setenv may invalidate the pointer getenv returned.
  explicit UpdateSwitch(const char* value) {
    if (const char* v = std::getenv(kName)) old_ = v;
    if (value != nullptr) {
      setenv(kName, value, 1);
    } else {
      unsetenv(kName);
    }
  }
  // A variable that was unset before is unset again, not left as an empty string.
  ~UpdateSwitch() {
    if (old_) {
      setenv(kName, old_->c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }

 private:
  static constexpr const char* kName = "VARNO_UPDATE_SNAPSHOTS";
  std::optional<std::string> old_;
};

class Snapshots : public ::testing::Test {
 protected:
  void SetUp() override { hl::Install(); }
  testing_support::TempFolder tmp;
};

TEST_F(Snapshots, TextShowsEveryCellAndItsColours) {
  // The three cells a PC shows empty (0, blank, 255) and a picture character stay apart; the
  // letters follow the attributes in the order they are met, and the legend names them.
  platform::WriteCell(2, 1, 0, 0x1F);
  platform::WriteCell(2, 2, ' ', 0x1F);
  platform::WriteCell(2, 3, 255, 0x4F);
  platform::WriteCell(2, 4, 1, 0x9E);
  platform::WriteCell(3, 1, 0xC9, 0x4F);
  platform::WriteCell(3, 2, 0xCD, 0x07);
  platform::WriteCell(3, 3, 'a', 0x1F);
  platform::WriteCell(3, 4, 0xB0, 0x70);
  platform::Locate(3, 2);
  platform::SetCursorVisible(false);
  // Letters are given row by row. Row 2 meets 1F, 1F, 4F and 9E, hence AABC; row 3 reuses B for 4F
  // and A for 1F, and adds D for 07 and E for 70, hence BDAE.
  EXPECT_EQ(hl::SnapshotText({.top = 2, .left = 1, .bottom = 3, .right = 4}),
            "screen rows 2-3, columns 1-4; cursor at row 3, column 2, hidden\n"
            "text\n"
            " 2 |␀ ⍽☺|\n"
            " 3 |╔═a░|\n"
            "colours\n"
            " 2 |AABC|\n"
            " 3 |BDAE|\n"
            "legend\n"
            " A  1F  white on blue\n"
            " B  4F  white on red\n"
            " C  9E  yellow on blue, blinking\n"
            " D  07  grey on black\n"
            " E  70  black on grey\n");
}

TEST_F(Snapshots, AreasAreClampedToTheScreen) {
  platform::WriteCell(25, 80, 'z', 0x07);
  // The area asks for rows up to 40 and columns up to 90, but the heading must name only the last
  // two rows and columns. The z in the bottom right corner then closes the final text row.
  const std::string text = hl::SnapshotText({.top = 24, .left = 79, .bottom = 40, .right = 90});
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "screen rows 24-25, columns 79-80; cursor at row 1, column 1, shown");
  EXPECT_NE(text.find("25 | z|\n"), std::string::npos) << text;
}

TEST_F(Snapshots, EveryOneOfTheTwoHundredAndFiftySixAttributesGetsItsOwnLetter) {
  for (int a = 0; a < 256; ++a) {
    // Eighty attributes fill a row: 79 lands at row 1, column 80, 80 at row 2, column 1, and 255
    // at row 4, column 16.
    platform::WriteCell(1 + a / 80, 1 + a % 80, 'x', static_cast<uint8_t>(a));
  }
  const std::string text = hl::SnapshotText();
  const std::string legend = text.substr(text.find("legend\n") + 7);
  std::set<std::string> letters;
  size_t lines = 0;
  // Each step goes to just past the next newline; the one that ends the legend puts the position
  // at its size and stops the loop.
  for (size_t at = 0; at < legend.size(); at = legend.find('\n', at) + 1) {
    const std::string line = legend.substr(at, legend.find('\n', at) - at);
    // A legend line is a blank, the letter, then two blanks. For " A  1F" the double blank is
    // found at 2, so one byte is taken; a two-byte letter moves it to 3.
    const std::string letter = line.substr(1, line.find("  ") - 1);
    // One character: an ASCII byte, or one two-byte UTF-8 sequence.
    EXPECT_TRUE(letter.size() == 1 || (letter.size() == 2 && (letter[0] & 0xE0) == 0xC0)) << line;
    letters.insert(letter);
    ++lines;
  }
  EXPECT_EQ(lines, 256u);
  // The set drops repeats, so 256 lines with 256 entries mean that no letter stands for two
  // attributes.
  EXPECT_EQ(letters.size(), 256u);
  EXPECT_EQ(letters.count("×"), 0u);
}

TEST_F(Snapshots, UpdateWritesTheFileThenTheSameScreenMatches) {
  const std::string file = (tmp / "sub/window.txt").string();
  platform::Locate(5, 10);
  platform::Print("hello");
  {
    // Update mode lasts only for this block, so the later check has to compare with the file
    // instead of writing it again.
    UpdateSwitch update("1");
    const auto check = hl::MatchSnapshot(file);
    EXPECT_TRUE(check) << check.message;
    EXPECT_EQ(check.message, "wrote " + file + "\n");
  }
  EXPECT_EQ(testing_support::TempFolder::Read(file), hl::SnapshotText());
  UpdateSwitch off("0");
  const auto again = hl::MatchSnapshot(file);
  EXPECT_TRUE(again) << again.message;
  // A write would have reported "wrote", so the empty message shows that "0" counts as off and the
  // file was really compared.
  EXPECT_EQ(again.message, "");
}

TEST_F(Snapshots, AMissingFileFailsAndShowsTheScreen) {
  // Cleared so that a test run started in update mode doesn't write the file this test needs to be
  // missing.
  UpdateSwitch off(nullptr);
  const std::string file = (tmp / "none.txt").string();
  const auto check = hl::MatchSnapshot(file);
  EXPECT_FALSE(check);
  EXPECT_NE(check.message.find("no expected screen in " + file), std::string::npos)
      << check.message;
  EXPECT_NE(check.message.find(hl::SnapshotText()), std::string::npos) << check.message;
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Snapshots, ADifferenceNamesTheRowsAndColumns) {
  UpdateSwitch off(nullptr);
  const std::string file = (tmp / "screen.txt").string();
  const hl::Area area{.top = 4, .left = 11, .bottom = 6, .right = 30};
  // White on blue is attribute 1F, the same one the X is written with below, so column 13 differs
  // in its character but not in its colour.
  platform::SetColors(15, 1);
  platform::Locate(5, 12);
  platform::Print("abcdef");
  const std::string before = hl::SnapshotText(area);
  // The expected file is taken from the screen before the changes below, so those three cells are
  // the only differences.
  tmp.File("screen.txt", before);
  // One character changed, and two cells in a colour of their own.
  platform::WriteCell(5, 13, 'X', 0x1F);
  platform::WriteCell(5, 16, 'e', 0x4F);
  platform::WriteCell(5, 17, 'f', 0x4F);
  const auto check = hl::MatchSnapshot(file, area);
  EXPECT_FALSE(check);
  const std::string& m = check.message;
  EXPECT_NE(m.find("the screen differs from " + file), std::string::npos) << m;
  EXPECT_NE(m.find("VARNO_UPDATE_SNAPSHOTS=1"), std::string::npos) << m;
  // The area starts at column 11, so column 13 is the third character between the bars, and the
  // caret stands under it.
  EXPECT_NE(m.find("  text row 5, column 13:\n"
                   "    expected  5 | abcdef             |\n"
                   "    actual    5 | aXcdef             |\n"
                   "                   ^\n"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find("  colours row 5, columns 16-17:\n"), std::string::npos) << m;
  // The untouched cells of row 4 take letter A and the printed text takes B, so the new 4F becomes
  // C, which has no line in the expected legend.
  EXPECT_NE(m.find("  legend:\n    expected (no line)\n    actual    C  4F  white on red\n"),
            std::string::npos)
      << m;
  // Rows that are alike are not shown.
  EXPECT_EQ(m.find("row 4"), std::string::npos) << m;
  EXPECT_EQ(m.find("row 6"), std::string::npos) << m;
  // The screen kept earlier still matches.
  EXPECT_EQ(before, testing_support::TempFolder::Read(file));
}

TEST(SnapshotFiles, BesideTheSourceFile) {
  EXPECT_EQ(hl::Beside("/src/tests/screen/windows_test.cpp", "snapshots/menu.txt"),
            "/src/tests/screen/snapshots/menu.txt");
  // With no folder in the source path the name comes back alone, without a leading "./".
  EXPECT_EQ(hl::Beside("menu_test.cpp", "menu.txt"), "menu.txt");
}

}  // namespace
