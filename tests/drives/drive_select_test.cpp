// Drive selection, path creation, the PATH search and the disk prompts, on real folders mapped
// as drives under the headless backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dos.h"
#include "platform/headless.h"
#include "varnolib/varnolib.h"

namespace fs = std::filesystem;
namespace hl = platform::headless;
using namespace varnolib;

namespace {

class Drives : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("varno-drives-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "c" / "DATA");
    fs::create_directories(root_ / "a");
    hl::Install();
    platform::dos::ClearDrives();
    platform::dos::MapDrive('C', (root_ / "c").string());
    platform::dos::MapDrive('A', (root_ / "a").string());
    platform::dos::MapDrive('B', (root_ / "b").string());  // a floppy drive with no disk
    platform::dos::SelectDrive('C');
    platform::dos::ChangeDirectory("C:\\");
    InitSharedScreen();
    FloppyCount = "2";
    DriveLetters = {"", "A", "B", "", ""};
    DriveSizes = {"", "1 MEG+", "720k", "", ""};
    MessageSwitch.clear();
  }
  void TearDown() override {
    platform::dos::ClearDrives();
    fs::remove_all(root_);
  }

  std::string Select(int16_t row = 5, const std::string& message = "") {
    std::string drive = "unset", key;
    int16_t r = row;
    EXPECT_EQ(hl::RunProgram([&] { SelectDrive(drive, key, message, r); }), -1);
    row_ = r;
    key_ = key;
    return drive;
  }

  fs::path root_;
  int16_t row_ = 0;
  std::string key_;
};

TEST_F(Drives, SelectDriveShowsTheFloppyLinesAndPicksALetter) {
  std::string window[5];
  hl::TypeAction([&] {
    for (int i = 0; i < 5; ++i) window[i] = hl::RowText(5 + i, 20, 59);
  });
  hl::TypeKeys("CB");  // C is no floppy of the list: ignored
  EXPECT_EQ(Select(), "B");
  EXPECT_EQ(key_, "B");
  // A 40-wide window centred at column 20, five rows from row 5, title on the top border.
  EXPECT_EQ(window[0].substr(0, 1), "\xDA");
  EXPECT_EQ(window[0].substr(13, 14), " SELECT DRIVE ");
  EXPECT_EQ(window[0].substr(39, 1), "\xBF");
  EXPECT_EQ(window[1].substr(3, 22), "Drive (A) ----> 1 MEG+");
  EXPECT_EQ(window[2].substr(3, 20), "Drive (B) ----> 720k");
  EXPECT_EQ(window[3].substr(3, 22), "      (S) SELECT OTHER");
  EXPECT_EQ(window[4].substr(0, 1), "\xC0");
  EXPECT_EQ(hl::RowText(5, 20, 59), std::string(40, ' '));  // the window was closed
}

TEST_F(Drives, SelectDriveEscapeAndGeometry) {
  hl::TypeKeys("\x1b");
  EXPECT_EQ(Select(22), "");
  EXPECT_EQ(row_, 18);  // 24 - 2 drives - 4
  hl::TypeKeys(" ");
  EXPECT_EQ(Select(), "");
  FloppyCount = "0";
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(hl::KeysLeft(), 0u);
}

TEST_F(Drives, SelectOtherAcceptsAnExistingTypedPath) {
  hl::TypeKeys("S");
  hl::TypeKeys("c:\\data\\\r");
  EXPECT_EQ(Select(), "c:\\data");
  EXPECT_EQ(key_, "\r");
}

TEST_F(Drives, SelectOtherAsksAgainForAMissingPath) {
  std::string otherRow, box;
  hl::TypeKeys("S");
  hl::TypeKeys("c:\\nope\r");
  hl::TypeAction([&] { box = hl::RowText(21); });  // seen while the path box waits
  // The path box closes by itself; then the field is open again with the text typed before.
  hl::TypeKeyAt(hl::kStartTime + 30, "\x1b");
  hl::TypeAction([&] { otherRow = hl::RowText(8, 20, 59); });
  hl::TypeKeys("\x1b");
  EXPECT_EQ(Select(), "");
  EXPECT_NE(box.find("Path C:\\NOPE does not exist."), std::string::npos) << box;
  EXPECT_NE(otherRow.find("(S) SELECT OTHER"), std::string::npos);
  EXPECT_EQ(hl::KeysLeft(), 0u);
}

TEST_F(Drives, SingleFloppyDriveTurnsBAwayWithThePanel) {
  FloppyCount = "1";
  DriveLetters = {"", "A", "", "", ""};
  hl::TypeKeys("S");
  hl::TypeKeys("b:\\\r");
  hl::TypeKeyAt(hl::kStartTime + 30, "A");  // after the 3-second panel, the window is back
  EXPECT_EQ(Select(), "A");
}

TEST_F(Drives, OfferMakePathCreatesBothLevels) {
  std::string question;
  hl::TypeAction([&] { question = hl::RowText(11) + hl::RowText(12); });
  hl::TypeKeys("Y");
  std::string answer;
  int16_t row = 10;
  EXPECT_EQ(hl::RunProgram([&] { OfferMakePath(row, "C:\\NEW\\SUB", answer, "N"); }), -1);
  EXPECT_EQ(answer, "Y");
  EXPECT_TRUE(fs::is_directory(root_ / "c" / "NEW" / "SUB"));
  EXPECT_NE(question.find("Path ( C:\\NEW\\SUB ) does not exit."), std::string::npos);
  EXPECT_NE(question.find("Do you want to make it now ?"), std::string::npos);
  std::string current;
  platform::dos::CurrentDirectory(0, current);
  EXPECT_EQ(current, "C:\\NEW\\SUB");

  // An existing path: no window, no key read.
  EXPECT_EQ(hl::RunProgram([&] { OfferMakePath(row, "C:\\DATA", answer, "Y"); }), -1);
  EXPECT_EQ(answer, "");
  EXPECT_EQ(MessageSwitch, "NO MESSAGE");

  hl::TypeKeys("N");
  EXPECT_EQ(hl::RunProgram([&] { OfferMakePath(row, "C:\\OTHER", answer, "Y"); }), -1);
  EXPECT_EQ(answer, "ABORT");
  EXPECT_FALSE(fs::exists(root_ / "c" / "OTHER"));
}

TEST_F(Drives, MakePathFromAnExistingLevelAndOnAMissingDrive) {
  MakePath("C:\\DATA\\X\\Y");
  EXPECT_TRUE(fs::is_directory(root_ / "c" / "DATA" / "X" / "Y"));
  std::string current;
  platform::dos::CurrentDirectory(0, current);
  EXPECT_EQ(current, "C:\\DATA\\X\\Y");
  const int beeps = hl::Beeps();
  MakePath("Q:\\NEW");  // a drive that cannot be selected
  EXPECT_EQ(hl::Beeps(), beeps + 1);
  MakePath("NEW");  // not a drive path: nothing
  EXPECT_FALSE(fs::exists(root_ / "c" / "DATA" / "X" / "Y" / "NEW"));
}

TEST_F(Drives, FindOnPathLooksThroughTheEntries) {
  fs::create_directories(root_ / "c" / "DOS");
  fs::create_directories(root_ / "c" / "UTIL");
  std::ofstream(root_ / "c" / "UTIL" / "TOOL.EXE") << "x";
  const char* saved = std::getenv("PATH");
  const std::string hostPath = saved ? saved : "";
  const std::string dos = (root_ / "c" / "DOS").string();
  const std::string util = (root_ / "c" / "UTIL").string();
  ::setenv("PATH", (dos + ":" + util).c_str(), 1);
  std::string dir;
  FindOnPath("TOOL.EXE", dir);
  EXPECT_EQ(dir, "C:\\UTIL");
  FindOnPath("NONE.EXE", dir);
  EXPECT_EQ(dir, "");
  ::setenv("PATH", "", 1);
  FindOnPath("TOOL.EXE", dir);
  EXPECT_EQ(dir, "");
  ::setenv("PATH", hostPath.c_str(), 1);
}

TEST_F(Drives, RequestDiskLabelsAndSetNumbers) {
  DataDir = "B:\\DATA";
  const struct {
    int16_t disk;
    std::string size;
    std::string label;
    int16_t set;
  } cases[] = {
      {4, "720k", "DATA & STRUCTURE", 4}, {6, "720k", "DEMO", 6},      {7, "720k", "MINE", 7},
      {1, "1 MEG+", "PROGRAM FILES", 1},  {1, "720k", "PROGRAM 1", 1}, {3, "720k", "PROGRAM 2", 2},
      {3, "360k", "PROGRAM 3", 3},
  };
  for (const auto& c : cases) {
    DriveSizes[2] = c.size;
    DiskSetNumber = 99;
    int16_t slot = 0;
    std::string label = "MINE", result;
    platform::Locate(24, 1);
    hl::TypeKeys("\r");
    fs::create_directories(root_ / "b");  // the disk is in
    EXPECT_EQ(hl::RunProgram([&] { RequestDisk(2, slot, label, c.disk, "your", result); }), -1);
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(DiskSetNumber, c.set) << c.label;
    EXPECT_EQ(result, "OK");
    EXPECT_EQ(DataDriveLetter, "B");
  }
  // The request line, and nothing asked when the disk is already in.
  DiskSetNumber = 1;
  int16_t slot = 2;
  std::string label, result;
  platform::Locate(24, 1);
  RequestDisk(1, slot, label, 4, "your", result);
  const std::string line = "Put your ( DATA & STRUCTURE ) disk in floppy drive ( B ).";
  EXPECT_EQ(hl::RowText(24, 1, static_cast<int>(line.size())), line);
  EXPECT_EQ(hl::CellAt(24, 12).attr & 0x0F, ColorScheme[4]);  // the label is highlighted
  EXPECT_EQ(DiskSetNumber, 1);                                // mode 1 records nothing
  DiskSetNumber = 4;
  platform::Locate(23, 1);
  RequestDisk(2, slot, label, 4, "your", result);  // no key scripted: nothing may be read
  EXPECT_EQ(hl::RowText(23), std::string(80, ' '));
  EXPECT_EQ(result, "OK");
}

TEST_F(Drives, RequestDiskReportsEscapeAndAGivenUpCheck) {
  DataDir = "B:\\DATA";
  DiskSetNumber = 1;
  int16_t slot = 0;
  std::string label, result;
  fs::create_directories(root_ / "b");
  hl::TypeKeys("\x1b");
  EXPECT_EQ(hl::RunProgram([&] { RequestDisk(2, slot, label, 4, "", result); }), -1);
  EXPECT_EQ(result, "\x1b");

  fs::remove_all(root_ / "b");  // no disk: the floppy check's box, given up with ESC
  DiskSetNumber = 1;
  hl::TypeKeys("\r");
  hl::TypeKeyAt(hl::kStartTime + 1000, "\x1b");
  hl::TypeKeyAt(hl::kStartTime + 1000, "\x1b");
  hl::RunProgram([&] { RequestDisk(2, slot, label, 4, "", result); });
  EXPECT_EQ(result, "ABORT");
}

}  // namespace

namespace {

// RequestDataDisk asks for the data disk in the data drive's floppy slot, unless the system runs
// from a hard disk or the slot's drive takes the whole set; ESC goes back to the main program.
TEST_F(Drives, RequestDataDiskAsksForTheDataDiskOrNothing) {
  DataDir = "B:\\DATA";
  fs::create_directories(root_ / "b");  // the disk is in
  const std::string line = "Put  ( DATA & STRUCTURE ) disk in floppy drive ( B ).";
  struct Case {
    const char* what;
    std::string runMode;
    int16_t slotBefore;
    bool asks;
  } cases[] = {
      {"floppy", "", 0, true},
      {"hard disk", "H", 0, false},
      {"slot of a 1 MEG+ drive", "", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunMode = c.runMode;
    DataDriveSlot = c.slotBefore;
    DiskSetNumber = 1;
    TitleText = "stale";
    platform::ClearScreen();
    platform::Locate(3, 7);
    hl::ClearKeys();
    hl::TypeKeys("\r");
    EXPECT_EQ(hl::RunProgram([] { RequestDataDisk(); }), -1);
    if (c.asks) {
      EXPECT_EQ(hl::RowText(24, 1, static_cast<int>(line.size())), line);
      EXPECT_EQ(DataDriveSlot, 2);
      EXPECT_EQ(TitleText, "DATA & STRUCTURE");
      EXPECT_EQ(DiskSetNumber, 4);
      EXPECT_EQ(DataDriveLetter, "B");
      EXPECT_EQ(hl::KeysLeft(), 0u);
    } else {
      EXPECT_EQ(hl::RowText(24), std::string(80, ' '));
      EXPECT_EQ(DataDriveSlot, c.slotBefore);
      EXPECT_EQ(TitleText, "stale");
      EXPECT_EQ(DiskSetNumber, 1);
      EXPECT_EQ(hl::KeysLeft(), 1u);
    }
  }
  // The disk of the set already in: nothing asked.
  RunMode.clear();
  DataDriveSlot = 0;
  DiskSetNumber = 4;
  platform::ClearScreen();
  hl::ClearKeys();
  EXPECT_EQ(hl::RunProgram([] { RequestDataDisk(); }), -1);
  EXPECT_EQ(hl::RowText(24), std::string(80, ' '));
  EXPECT_EQ(DataDriveSlot, 2);

  // ESC at the request: the question whether to return to the main program; "N" there ends the
  // program.
  DiskSetNumber = 1;
  platform::ClearScreen();
  hl::ClearKeys();
  hl::TypeKeys("\x1bN");
  EXPECT_EQ(hl::RunProgram([] { RequestDataDisk(); }), 0);
  EXPECT_EQ(hl::KeysLeft(), 0u);
}

}  // namespace
