// Disk and file error dialogs.
#include <gtest/gtest.h>

#include "files/files_fixture.h"

using namespace varnolib;
using testing_support::Box;
using testing_support::BoxAt;
using testing_support::FilesTest;
namespace fs = std::filesystem;

namespace {

// The longer line sets the width: the first line plus 6 if it is longer than the second, otherwise
// the second plus 8. So 16 against 26 characters gives 26 + 8 = 34, and 27 against 26 gives 27 + 6
// = 33. Unlisted numbers such as 99 still open a box, 0 + 8 wide with no text, and wait for a key.
TEST_F(FilesTest, DiskErrorDialogTextsAndWidths) {
  const std::string ret = "Press (RETURN) to continue";
  struct Case {
    int16_t number;
    const char* drive;
    std::string first, second;
    int width;
  } cases[] = {
      {61, "C:", "Disk (C: ) full.", ret, 34},
      {64, "C:", "Bad file name.", "", 20},
      {68, "Q", "Drive ( Q ) does not exist.", ret, 33},
      {71, "A:", "Floppy disk not in drive ( A: ).", "Put disk in. " + ret, 47},
      {71, "A", "Floppy disk not in drive ( A ).", "Put disk in. " + ret, 47},
      {72, "C:\\DATA", "Disk ( C:\\DATA ) is bad.", ret, 34},
      {61, "C:\\A\\VERY\\LONG\\PATH", "Disk (C:\\A\\VERY\\LONG\\PATH ) full.", ret, 39},
      {99, "C:", "", "", 8},
      {0, "C:", "", "", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " " + c.drive);
    ui->snapshots.clear();
    const int beeps = ui->beeps;
    Key("\r");
    // A value that no answer uses, so that a dialog which forgot to write the result would show.
    std::string result = "stale";
    DiskErrorDialog(result, c.drive, c.number);
    EXPECT_EQ(result, "TRYAGAIN");
    EXPECT_EQ(ui->beeps - beeps, 2);
    ASSERT_FALSE(ui->snapshots.empty());
    const auto& shot = ui->snapshots.back();  // at the wait for the key
    ASSERT_TRUE(shot.wait);
    Box box = BoxAt(shot, 20, 2);
    EXPECT_EQ(box.width, c.width);
    EXPECT_EQ(box.height, 4);
    // The last column is included, hence 4 plus the length: 16 characters from column 5 end at 20.
    EXPECT_EQ(shot.Text(21, 5, 4 + int(c.first.size())), c.first);
    EXPECT_EQ(shot.Text(22, 5, 4 + int(c.second.size())), c.second);
    EXPECT_EQ(shot.Attr(21, 5), MessageAttr());
    EXPECT_EQ(platform::ReadCell(20, 2).ch, ' ');  // closed again
  }
}

TEST_F(FilesTest, DiskErrorDialogForAMissingFloppyOnAProgramScreen) {
  // The box as the user sees it at the wait for the key, over the rows of a program's screen.
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
  platform::ClearScreen();
  // The box covers rows 20 to 23, so the picture also holds program text above and below it and
  // shows that the box leaves those rows alone.
  for (int16_t r = 18; r <= 24; ++r) {
    platform::Locate(r, 1);
    platform::Print("Line " + std::to_string(r) + " of the program's screen");
  }
  Key("\x1b");
  std::string result;
  DiskErrorDialog(result, "A:", 71);
  EXPECT_EQ(result, "ABORT");
  ASSERT_FALSE(ui->snapshots.empty());
  ASSERT_TRUE(ui->snapshots.back().wait);
  const auto check = platform::headless::MatchSnapshot(
      ui->snapshots.back().screen, platform::headless::Beside(__FILE__, "snapshots/no_disk.txt"),
      {.top = 17, .left = 1, .bottom = 25, .right = 80});
  EXPECT_TRUE(check) << check.message;
}

// The line feed "\n" is not RETURN, which is "\r", and "Y" is no consent either: both give ABORT.
TEST_F(FilesTest, DiskErrorDialogAnyOtherKeyAborts) {
  for (std::string key : {"\x1b", " ", "N", "Y", "\n"}) {
    Key(key);
    std::string result;
    DiskErrorDialog(result, "A:", 71);
    EXPECT_EQ(result, "ABORT") << int(key[0]);
  }
}

// Drive C is not in DriveLetters, so it is not tested and the result is emptied. A is mapped to a
// folder that does not exist, so a check of the wrong drive would bring up a box.
TEST_F(FilesTest, CheckFloppyLeavesHardDisksAlone) {
  DriveLetters[1] = "A";
  DriveLetters[2] = "B";
  platform::dos::MapDrive('A', (tmp / "no-disk").string());
  std::string result = "stale";
  CheckFloppy("C", result);
  EXPECT_EQ(result, "");
  EXPECT_FALSE(AnyBox());
  EXPECT_EQ(Cwd(), "C:\\WORK");
  EXPECT_EQ(ui->beeps, 0);
}

TEST_F(FilesTest, CheckFloppyWithoutADiskThenTheDiskGoesIn) {
  DriveLetters[1] = "A";
  // The folder is not created yet, which is how the test makes a drive with no disk in it.
  platform::dos::MapDrive('A', (tmp / "floppy").string());
  std::string result;

  // First the box asking for the disk; ESC gives up.
  Key("\x1b");
  CheckFloppy("A", result);
  EXPECT_EQ(result, "ABORT");
  EXPECT_EQ(platform::dos::CurrentDrive(), 'C');
  EXPECT_EQ(Cwd(), "C:\\WORK");
  ASSERT_GE(ui->snapshots.size(), 2u);
  const auto& checking = ui->snapshots.front();  // at the bell, before the error box
  EXPECT_FALSE(checking.wait);
  EXPECT_EQ(BoxAt(checking, 20, 2).width, 30);
  EXPECT_EQ(checking.Text(21, 5, 24), "Checking for disk in");
  EXPECT_EQ(checking.Text(22, 5, 21), "floppy drive (A).");
  const auto& error = ui->snapshots.back();
  EXPECT_EQ(BoxAt(error, 20, 2).width, 47);
  EXPECT_EQ(error.Text(21, 5, 35), "Floppy disk not in drive ( A ).");
  EXPECT_EQ(error.Text(22, 5, 43), "Put disk in. Press (RETURN) to continue");

  // RETURN once with the drive still empty, then RETURN after the disk went in.
  ui->snapshots.clear();
  Key("\r");
  // The callback makes the folder as this second RETURN is delivered, so the check after it finds
  // a disk. Both keys have to be used up for the result to be OK.
  Key("\r", [this] { tmp.Dir("floppy/DATA"); });
  CheckFloppy("A:", result);
  EXPECT_EQ(result, "OK");
  // The count runs on from the first part: three error boxes with two beeps each.
  EXPECT_EQ(ui->beeps, 6);
  EXPECT_EQ(platform::dos::CurrentDrive(), 'C');
  EXPECT_EQ(Cwd(), "C:\\WORK");
  EXPECT_EQ(platform::ReadCell(20, 2).ch, ' ');
  EXPECT_EQ(platform::Foreground(), ColorScheme[2]);
  EXPECT_EQ(platform::Background(), DarkScheme[1]);
  EXPECT_EQ(ui->keys.size(), 0u);
}

// Only the root of B exists, with no DATA folder in it, and the result is still OK: the drive
// counts, not the path after it.
TEST_F(FilesTest, CheckFloppyWithADisk) {
  DriveLetters[2] = "B";
  tmp.Dir("b");
  platform::dos::MapDrive('B', (tmp / "b").string());
  std::string result;
  CheckFloppy("B:\\DATA", result);
  EXPECT_EQ(result, "OK");
  EXPECT_EQ(ui->beeps, 0);
  EXPECT_EQ(platform::dos::CurrentDrive(), 'C');
  EXPECT_EQ(Cwd(), "C:\\WORK");
}

// The space needed is divided by 1000 before it is compared with the free figure, and an exact fit
// is enough. Mode 1 only compares; mode 2 also takes the amount off, so 200000 leaves 500 - 200 =
// 300. Mode 3 refuses however much is free. A refusal leaves the free figure unchanged.
TEST_F(FilesTest, CheckDiskSpaceModes) {
  struct Case {
    int16_t mode;
    double needed, free;
    const char* result;
    double freeAfter;
  } cases[] = {
      {1, 1'000'000, 1000, "", 1000}, {1, 1'000'000, 999.9, "ABORT", 999.9},
      {2, 200'000, 500, "", 300},     {2, 1'000'000, 999.9, "ABORT", 999.9},
      {3, 0, 1e9, "ABORT", 1e9},      {1, 0, 0, "", 0},
      {2, 1'000'000, 1000, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.free));
    ui->snapshots.clear();
    const bool refused = std::string(c.result) == "ABORT";
    // A key is queued just for the refused cases. The check for an empty queue then shows that the
    // dialog waited for exactly one.
    if (refused) Key("X");
    double free = c.free;
    std::string result = "stale";
    CheckDiskSpace(c.mode, c.needed, free, result);
    EXPECT_EQ(result, c.result);
    EXPECT_DOUBLE_EQ(free, c.freeAfter);
    EXPECT_EQ(ui->keys.size(), 0u);
    if (!refused) {
      EXPECT_FALSE(AnyBox());
      continue;
    }
    const auto& shot = ui->snapshots.back();
    Box box = BoxAt(shot, 18, 27);
    EXPECT_EQ(box.width, 26);
    EXPECT_EQ(box.height, 6);
    EXPECT_EQ(shot.Text(19, 29, 50), "Insuficient disk space");
    EXPECT_EQ(shot.Text(20, 29, 50), "to complete operation.");
    EXPECT_EQ(shot.Text(22, 33, 45), "Press any key");
    EXPECT_EQ(shot.Attr(19, 29), MessageAttr());
  }
}

// The three other keys are swallowed without an answer, and the box stays up until RETURN, which
// is handed back in key.
TEST_F(FilesTest, MissingFileDialogWaitsForReturn) {
  Key("X");
  Key(" ");
  Key("N");
  Key("\r");
  std::string key;
  MissingFileDialog("MESSAGE.1", key);
  EXPECT_EQ(key, "\r");
  EXPECT_EQ(ui->keys.size(), 0u);
  const auto& shot = ui->snapshots.front();
  Box box = BoxAt(shot, 7, 10);
  EXPECT_EQ(box.width, 60);
  EXPECT_EQ(box.height, 6);
  EXPECT_EQ(shot.Text(8, 13, 39), "File (MESSAGE.1) not found.");
  // "File (" takes columns 13 to 18, so the nine letters of the name are at 19 to 27 and the
  // closing bracket at 28 has the plain colour again.
  EXPECT_NE(shot.Attr(8, 19), shot.Attr(8, 13));  // the name highlighted
  EXPECT_EQ(shot.Attr(8, 28), shot.Attr(8, 13));
  EXPECT_EQ(shot.Text(9, 13, 68), "Check to make sure you have the right disk in the drive.");
  EXPECT_EQ(shot.Text(11, 13, 65), "Press (RETURN) to try again, (ESC KEY) to end program");
  EXPECT_EQ(platform::ReadCell(7, 10).ch, ' ');
}

// ESC does not return to the caller but ends the program with status 0. The key is stored before
// that, so it can still be read here.
TEST_F(FilesTest, MissingFileDialogEscEndsTheProgram) {
  Key("Q");
  Key("\x1b");
  std::string key;
  int status = platform::headless::RunProgram([&] { MissingFileDialog("X.DAT", key); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(key, "\x1b");
  // Column 13 is where the box's text lines start, so text left behind in any row would show here.
  for (int r = 1; r <= platform::kRows; ++r) {
    EXPECT_EQ(platform::ReadCell(r, 13).ch, ' ') << r;  // cleared again
  }
}

}  // namespace

namespace {

// A distinct pattern over the whole screen, so that any cell a box leaves wrong shows.
void FillScreen() {
  for (int r = 1; r <= platform::kRows; ++r) {
    for (int c = 1; c <= platform::kCols; ++c) {
      platform::WriteCell(r, c, static_cast<uint8_t>('a' + (r + c) % 26),
                          static_cast<uint8_t>((r * 16 + c) & 0x7F));
    }
  }
}

// PopupWindow opens with 1 and closes with 2. The screen has to be filled after the close, so that
// the cells saved for the old box differ from those now in its place.
TEST_F(FilesTest, DiskErrorDialogPutsBackExactlyWhatItCovered) {
  // A box that was opened and closed long ago, then the screen changed under its place: the
  // error box must not paint the cells of that old region back.
  int16_t row = 19, col = 1, height = 5, width = 60;
  PopupWindow(1, row, col, height, width);
  PopupWindow(2, row, col, height, width);
  FillScreen();
  auto before = platform::Screen().cells;
  Key("\r");
  std::string result;
  DiskErrorDialog(result, "A:", 71);
  EXPECT_EQ(result, "TRYAGAIN");
  EXPECT_TRUE(platform::Screen().cells == before);

  // A window the caller still has open closes properly after the error box.
  FillScreen();
  before = platform::Screen().cells;
  // Rows 18 to 24 surround the error box at 20 to 23, so the two windows are nested. The inner one
  // must leave the cells saved for the outer one alone, or closing that would not bring the
  // pattern back.
  row = 18, col = 1, height = 7, width = 70;
  PopupWindow(1, row, col, height, width);
  Key(" ");
  DiskErrorDialog(result, "A:", 72);
  EXPECT_EQ(result, "ABORT");
  PopupWindow(2, row, col, height, width);
  EXPECT_TRUE(platform::Screen().cells == before);
}

// RETURN starts a second round and ESC gives up in it, so there are two error boxes with two beeps
// each.
TEST_F(FilesTest, CheckFloppyGivenUpLeavesTheScreenAsItWas) {
  DriveLetters[1] = "A";
  platform::dos::MapDrive('A', (tmp / "floppy").string());
  int16_t row = 5, col = 5, height = 3, width = 10;  // some earlier, closed box
  PopupWindow(1, row, col, height, width);
  PopupWindow(2, row, col, height, width);
  FillScreen();
  const auto before = platform::Screen().cells;
  Key("\r");
  Key("\x1b");
  std::string result;
  CheckFloppy("A", result);
  EXPECT_EQ(result, "ABORT");
  EXPECT_EQ(ui->beeps, 4);
  // The check box was up under each error box, and nothing of either stays.
  int checking = 0;
  // Shots taken at a wait already show the error box over the check box, so they are left out.
  // That leaves one match for each round.
  for (const auto& shot : ui->snapshots) {
    if (!shot.wait && shot.Text(21, 5, 24) == "Checking for disk in") ++checking;
  }
  EXPECT_EQ(checking, 2);
  EXPECT_TRUE(platform::Screen().cells == before);
}

}  // namespace
