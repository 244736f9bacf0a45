// Path, drive and file-exists checks on real folders mapped as drives.
#include <gtest/gtest.h>

#include "files/files_fixture.h"

using namespace varnolib;
using testing_support::FilesTest;
using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

// Checks path splitting and normalising, directory changes, file lookup and deletion against
// temporary folders mapped as drives. The fixture starts each of its tests in C:\WORK, which is
// also StartDir, so Cwd() shows whether a call moved the process or brought it back. Failures are
// reported through result words, through StatusWord for NormalisePath, and through boxes read from
// the snapshots. MessageSwitch is shared state: set to "NO MESSAGE" it silences a box, and the
// functions differ in whether they use it up.
TEST(SplitPath, Examples) {
  struct Case {
    const char* spec;
    const char* name;
    const char* dir;
  } cases[] = {
      {"C:\\DATA\\X.DAT", "X.DAT", "C:\\DATA"},
      {"C:\\X.DAT", "X.DAT", "C:"},
      {"\\X.DAT", "X.DAT", ""},
      {"X.DAT", "X.DAT", ""},
      {"C:\\DATA\\", "", "C:\\DATA\\"},
      {"C:\\\\X", "X", "C:"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string spec = c.spec;
    std::string dir = "stale";
    SplitPath(spec, dir);
    EXPECT_EQ(spec, c.name) << c.spec;
    EXPECT_EQ(dir, c.dir) << c.spec;
  }
}

// One slash of either kind is removed per call, and a two-character string such as "A\" is left
// whole, while the three characters of "C:\" become "C:".
TEST(StripTrailingSlash, Examples) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"C:\\", "C:"},
               {"A\\", "A\\"},
               {"C:\\DATA/", "C:\\DATA"},
               {"C:\\DATA\\\\", "C:\\DATA\\"},
               {"C:\\DATA", "C:\\DATA"},
               {"", ""}};
  for (const Case& c : cases) {
    std::string p = c.in;
    StripTrailingSlash(p);
    EXPECT_EQ(p, c.out) << c.in;
  }
}

// The drive letter at the front decides, and 0 means that it is not listed. Case matters, so
// callers need to pass capitals to match "B".
TEST_F(FilesTest, FloppyIndexComparesExactly) {
  DriveLetters[1] = "A";
  DriveLetters[2] = "B";
  struct Case {
    const char* drive;
    int16_t slot;
  } cases[] = {{"A:\\X", 1}, {"B", 2}, {"b", 0}, {"C:", 0}, {"", 0}};
  for (const Case& c : cases) {
    // 9 is not an expected answer, so a slot that was never written would show.
    int16_t slot = 9;
    FloppyIndex(c.drive, slot);
    EXPECT_EQ(slot, c.slot) << c.drive;
  }
}

// The letters keep their case; what changes is the punctuation. A missing or mistyped colon is put
// in, slashes become backslashes and a final one goes. "C:DATA" turns into a path from the root,
// not one relative to the drive's current directory.
TEST_F(FilesTest, NormalisePathShapes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"c", "c:"},
      {"c;\\data", "c:\\data"},
      {"C\\DATA\\", "C:\\DATA"},
      {"C/DATA/SUB", "C:\\DATA\\SUB"},
      {"C:DATA", "C:\\DATA"},
      {"C:\\", "C:"},
      {"C\\", "C:"},
      {"  C:\\X  ", "C:\\X"},
      {"d:/a/b/", "d:\\a\\b"},
  };
  for (const Case& c : cases) {
    std::string p = c.in;
    // A success has to clear the word left by an earlier failure.
    StatusWord = "stale";
    NormalisePath(p);
    EXPECT_EQ(p, c.out) << c.in;
    EXPECT_EQ(StatusWord, "") << c.in;
  }
  EXPECT_FALSE(AnyBox());
}

// The path comes back trimmed of outer blanks but otherwise as it was typed. "CX" fails because
// nothing separates the drive letter from the rest.
TEST_F(FilesTest, NormalisePathRefusesWithACentredBox) {
  struct Case {
    const char* in;
    const char* kept;
    int width;
  } cases[] = {
      {"1:\\X", "1:\\X", 14},
      {"", "", 14},
      {"   ", "", 14},
      {"CX", "CX", 14},
      {" C*DATA ", "C*DATA", 16},
      {"C?23456789012345678901234567890", "C?23456789012345678901234567890", 41},
      {"C?2345678901234567890123456789", "C?2345678901234567890123456789", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ui->snapshots.clear();
    std::string p = c.in;
    NormalisePath(p);
    EXPECT_EQ(p, c.kept);
    EXPECT_EQ(StatusWord, "FAIL");
    // The width is the path length plus 10, but at least 14. A path of 6 gives 16 and column 32.
    // Halving rounds down, so widths 40 and 41 both start in column 20.
    const int left = 40 - c.width / 2;
    auto shots = WithBoxAt(16, left);
    ASSERT_FALSE(shots.empty());
    testing_support::Box box = testing_support::BoxAt(shots.front(), 16, left);
    EXPECT_EQ(box.width, c.width);
    EXPECT_EQ(box.height, 4);
    EXPECT_EQ(shots.front().Text(17, left + 2, left + 7 + int(p.size())), "Path: " + p);
    EXPECT_EQ(shots.front().Text(18, left + 2, left + 12), "Not valid !");
    EXPECT_EQ(shots.front().Attr(18, left + 2), MessageAttr());
    EXPECT_EQ(platform::ReadCell(16, left).ch, ' ');  // closed again
    // The box draws in its own colours, so the normal pair has to be set again when it closes.
    EXPECT_EQ(platform::Foreground(), ColorScheme[2]);
    EXPECT_EQ(platform::Background(), DarkScheme[1]);
  }
}

// The path is followed one folder at a time and the walk ends at the first one missing:
// "C:\DATA\NOPE\X" stops in C:\DATA. An unknown drive or an empty path moves nothing.
TEST_F(FilesTest, EnterDirectoryGoesAsDeepAsItCan) {
  TempFolder other;
  platform::dos::MapDrive('D', other.path().string());
  struct Case {
    const char* path;
    const char* after;
  } cases[] = {
      {"C:\\DATA\\SUB", "C:\\DATA\\SUB"},
      {"C:\\DATA\\NOPE\\X", "C:\\DATA"},
      {"C", "C:\\"},
      {"D:", "D:\\"},
      {"Q:\\X", "C:\\WORK"},
      {"c:\\data", "C:\\WORK"},  // exact comparison
      {"", "C:\\WORK"},
  };
  for (const Case& c : cases) {
    // The "D:" case leaves the process on another drive, and Cwd() reads the current one, so the
    // drive is selected again before the directory.
    ASSERT_EQ(platform::dos::SelectDrive('C'), 0);
    ASSERT_EQ(platform::dos::ChangeDirectory("C:\\WORK"), 0);
    EnterDirectory(c.path);
    EXPECT_EQ(Cwd(), c.after) << c.path;
  }
}

TEST_F(FilesTest, DirectoryExistsReturnsToStartDir) {
  DriveLetters[1] = "A";
  platform::dos::MapDrive('A', (tmp / "no-disk").string());
  // Starting outside StartDir shows that the call really goes there, rather than just staying
  // where it was.
  ASSERT_EQ(platform::dos::ChangeDirectory("C:\\"), 0);
  // A path on a listed floppy passes without being looked at: drive A has no folder here and
  // "A:\X" still gives "". The root needs its backslash, since "C:" alone fails.
  struct Case {
    const char* path;
    const char* result;
  } cases[] = {{"C:\\DATA\\SUB", ""}, {"C:\\NOPE", "FAIL"}, {"c:\\data", "FAIL"},
               {"C:", "FAIL"},        {"C:\\", ""},         {"A:\\X", ""}};
  for (const Case& c : cases) {
    std::string result = "stale";
    DirectoryExists(c.path, result);
    EXPECT_EQ(result, c.result) << c.path;
    EXPECT_EQ(Cwd(), "C:\\WORK") << c.path;
  }
}

// Each case starts in C:\WORK (StartDir); `after` is where CheckPath leaves the process.
TEST_F(FilesTest, CheckPathTable) {
  // With stay "Y" a good path becomes the current directory; with "N" the process is back in
  // C:\WORK. A failed path leaves it there in both cases.
  struct Case {
    const char* path;
    const char* stay;
    const char* result;
    const char* after;
    const char* message;  // "" when no box
  } cases[] = {
      {"c", "Y", "OK", "C:\\", ""},
      {"C:\\DATA\\", "Y", "OK", "C:\\DATA", ""},
      {"c:\\data\\sub", "N", "OK", "C:\\WORK", ""},
      {"C:\\WORK", "Y", "OK", "C:\\WORK", ""},
      {"C:\\NOPE", "Y", "FATAL", "C:\\WORK", "Path C:\\NOPE does not exist."},
      {"C:\\DATA\\NOPE\\DEEP", "N", "FATAL", "C:\\WORK",
       "Path C:\\DATA\\NOPE\\DEEP does not exist."},
      {"1:\\X", "N", "FATAL", "C:\\WORK", "Path 1:\\X does not exist."},
      {"Q:\\", "N", "FATAL", "C:\\WORK", "Path Q:\\ does not exist."},
      {"", "N", "FATAL", "C:\\WORK", "No path given."},
      {"\\", "N", "FATAL", "C:\\WORK", "No path given."},  // nothing left once "\" goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(platform::dos::ChangeDirectory("C:\\WORK"), 0);
    ui->snapshots.clear();
    std::string result = "stale";
    // The last argument switches the floppy's disk check; "N" leaves it off.
    CheckPath(c.path, result, c.stay, "N");
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Cwd(), c.after);
    const std::string message = c.message;
    if (message.empty()) {
      EXPECT_FALSE(AnyBox());
      continue;
    }
    // Rebuilds the path as the box shows it: capitals, no final backslash, and a bare drive given
    // its root back. "Q:\" shrinks to "Q:" and becomes "Q:\" again.
    std::string p = c.path;
    // toupper is undefined for negative values, hence the step through unsigned char.
    for (char& ch : p) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!p.empty() && p.back() == '\\') p.pop_back();
    if (p.size() == 2) p += "\\";
    // "Path " and " does not exist." take 21 columns and the frame with its padding 4. For
    // "C:\NOPE" that is 7 + 25 = 32, starting in column 76 - 32 = 44. The box for no path keeps
    // the same sum with length 0.
    const int width = static_cast<int>(p.size()) + 25;
    const int left = std::max(76 - width, 1);
    auto shots = WithBoxAt(20, left);
    ASSERT_FALSE(shots.empty());
    testing_support::Box box = testing_support::BoxAt(shots.front(), 20, left);
    EXPECT_EQ(box.width, width);
    EXPECT_EQ(box.height, 3);
    EXPECT_EQ(shots.front().Text(21, left + 2, left + 1 + int(message.size())), message);
    EXPECT_EQ(shots.front().Attr(21, left + 2), MessageAttr());
  }
}

// Holds the numbers themselves, 76 - 25 = 51, where the table above works them out by formula.
TEST_F(FilesTest, CheckPathOfNothingShowsTheSmallBoxAtColumn51) {
  std::string result;
  CheckPath("", result, "N", "N");
  auto shots = WithBoxAt(20, 51);
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(testing_support::BoxAt(shots.front(), 20, 51).width, 25);
}

// With the check switched off a floppy path is accepted unseen, and stay "Y" does not move there
// either, so an empty drive is not touched.
TEST_F(FilesTest, CheckPathOfAFloppyWithoutTheCheckTouchesNothing) {
  DriveLetters[1] = "A";
  platform::dos::MapDrive('A', (tmp / "no-disk").string());
  std::string result;
  CheckPath("A:\\DATA", result, "Y", "N");
  EXPECT_EQ(result, "OK");
  EXPECT_EQ(platform::dos::CurrentDrive(), 'C');
  EXPECT_EQ(Cwd(), "C:\\WORK");
  EXPECT_FALSE(AnyBox());
}

TEST_F(FilesTest, CheckPathOfAFloppyWithTheCheck) {
  DriveLetters[1] = "A";
  tmp.Dir("floppy/DATA");
  platform::dos::MapDrive('A', (tmp / "floppy").string());
  std::string result;
  // The lower-case letter still finds "A" in DriveLetters although FloppyIndex compares exactly,
  // so the path is in capitals by then.
  CheckPath("a:", result, "N", "Y");  // a root: the disk check alone decides
  EXPECT_EQ(result, "OK");
  CheckPath("A:\\DATA", result, "Y", "Y");
  EXPECT_EQ(result, "OK");
  EXPECT_EQ(Cwd(), "A:\\DATA");
  // The call before left the process on A. It has to move off before the folder goes, and the
  // final check needs C as the starting point.
  ASSERT_EQ(platform::dos::SelectDrive('C'), 0);
  // Deleting the folder takes the disk out again; ESC in the resulting error box then comes back
  // as "ABORT".
  fs::remove_all(tmp / "floppy");
  Key("\x1b");
  CheckPath("A:\\DATA", result, "Y", "Y");
  EXPECT_EQ(result, "ABORT");
  EXPECT_EQ(Cwd(), "C:\\WORK");
}

// FindFile from C:\WORK; drive A is a plain folder here.
TEST_F(FilesTest, FindFileTable) {
  tmp.File("c/Data/X.DAT");
  tmp.File("c/WORK/here.txt");
  tmp.File("a/A.TXT");
  platform::dos::MapDrive('A', (tmp / "a").string());
  // `dir` goes in and out. If it is empty and the name carries a path, it receives the directory
  // part, even when the file is missing. A directory that was passed in comes back unchanged,
  // final backslash included. Names match in either case and may hold wildcards.
  struct Case {
    const char* dir;
    const char* name;
    const char* result;
    const char* dirAfter;
    const char* shown;  // the path in the "not found" box, "" when none
  } cases[] = {
      {"", "C:\\DATA\\X.DAT", "", "C:\\DATA", ""},
      {"", "HERE.TXT", "", "", ""},
      {"C:\\DATA\\", "x.dat", "", "C:\\DATA\\", ""},
      {"C:\\DATA", "*.DAT", "", "C:\\DATA", ""},
      {"A", "a.txt", "", "A", ""},
      {"C:", "DATA", "ABORT", "C:", "C:\\DATA"},  // a directory is not a file
      {"C:\\DATA", "NONE.DAT", "ABORT", "C:\\DATA", "C:\\DATA\\NONE.DAT"},
      {"A", "NONE", "ABORT", "A", "A:\\NONE"},
      {"", "NONE.TXT", "ABORT", "", "C:\\WORK\\NONE.TXT"},
      {"", "C:\\NOPE\\X.DAT", "ABORT", "C:\\NOPE", "C:\\NOPE\\X.DAT"},
      {"C:\\DATA", "", "ABORT", "C:\\DATA", "NO NAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " | " + c.name);
    ui->snapshots.clear();
    std::string dir = c.dir;
    std::string result = "stale";
    FindFile(dir, result, c.name);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dir, c.dirAfter);
    EXPECT_EQ(Cwd(), "C:\\WORK");
    const std::string shown = c.shown;
    if (shown.empty()) {
      EXPECT_FALSE(AnyBox());
      continue;
    }
    auto shots = WithBoxAt(20, 2);
    ASSERT_FALSE(shots.empty());
    testing_support::Box box = testing_support::BoxAt(shots.front(), 20, 2);
    // "File " and " not found." make 16 characters, and the frame and padding add 7.
    // C:\DATA\NONE.DAT has 16 characters, so the box is 39 wide.
    EXPECT_EQ(box.width, static_cast<int>(shown.size()) + 23);
    EXPECT_EQ(box.height, 3);
    const std::string text = "File " + shown + " not found.";
    EXPECT_EQ(shots.front().Text(21, 5, 4 + int(text.size())), text);
  }
}

// B is not entered in DriveLetters, so the retry does not depend on that list; the failed access
// itself brings up the disk error box.
TEST_F(FilesTest, FindFileOnADriveWithoutADiskRetriesAfterTheDiskGoesIn) {
  platform::dos::MapDrive('B', (tmp / "b").string());
  std::string dir = "B:";
  std::string result;
  Key("\x1b");
  FindFile(dir, result, "PAGE.HTM");
  EXPECT_EQ(result, "ABORT");
  auto shots = WithBoxAt(20, 2);
  ASSERT_EQ(shots.size(), 1u);  // the disk error box only, no "not found" box after it
  EXPECT_EQ(shots.front().Text(21, 5, 37), "Floppy disk not in drive ( B:\\ ).");

  // The file is created while the box waits, so RETURN makes the same call search again and find
  // it.
  Key("\r", [this] { tmp.File("b/page.htm"); });
  FindFile(dir, result, "PAGE.HTM");
  EXPECT_EQ(result, "");
}

TEST_F(FilesTest, MessageSwitchConsumedOrKept) {
  tmp.File("c/Data/X.DAT");
  // CheckPath obeys the switch but leaves it set, whether the path is good or not. FindFile uses
  // it up on a miss and keeps it on a hit. ResolveFileSpec and DeleteIfPresent clear it both ways,
  // so a caller that wants silence afterwards must set it again.
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* after;
    bool box;
  } cases[] = {
      {"CheckPath OK",
       [] {
         std::string r;
         CheckPath("C:\\DATA", r, "N", "N");
       },
       "NO MESSAGE", false},
      {"CheckPath FATAL",
       [] {
         std::string r;
         CheckPath("C:\\NOPE", r, "N", "N");
         EXPECT_EQ(r, "FATAL");
       },
       "NO MESSAGE", false},
      {"FindFile hit",
       [] {
         std::string d = "C:\\DATA", r;
         FindFile(d, r, "X.DAT");
       },
       "NO MESSAGE", false},
      {"FindFile miss",
       [] {
         std::string d = "C:\\DATA", r;
         FindFile(d, r, "Y.DAT");
         EXPECT_EQ(r, "ABORT");
       },
       "", false},
      {"ResolveFileSpec hit",
       [] {
         std::string s = "C:\\DATA\\X.DAT", r;
         ResolveFileSpec(s, "", r);
       },
       "", false},
      {"DeleteIfPresent miss", [] { DeleteIfPresent("C:\\DATA", "NONE.DAT"); }, "", false},
      // Last: it deletes the file the cases above look for.
      {"DeleteIfPresent hit", [] { DeleteIfPresent("C:\\DATA", "X.DAT"); }, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui->snapshots.clear();
    // Set anew for each case, because several of the calls clear it.
    MessageSwitch = "NO MESSAGE";
    c.call();
    EXPECT_EQ(MessageSwitch, c.after);
    EXPECT_EQ(AnyBox(), c.box);
  }
  EXPECT_FALSE(fs::exists(tmp / "c/Data/X.DAT"));
  // After a delete of a file that was there the switch is used up: the next missing file is
  // reported.
  tmp.File("c/Data/X.DAT");
  MessageSwitch = "NO MESSAGE";
  DeleteIfPresent("C:\\DATA", "X.DAT");
  // Cleared here so that the box found below can only come from FindFile.
  ui->snapshots.clear();
  std::string dir = "C:\\DATA", result;
  FindFile(dir, result, "Y.DAT");
  EXPECT_EQ(result, "ABORT");
  EXPECT_TRUE(AnyBox());
  // Only exactly "NO MESSAGE" silences; another one-shot word stays for its owner.
  MessageSwitch = "no message";
  std::string d = "C:\\DATA", r;
  FindFile(d, r, "Y.DAT");
  EXPECT_TRUE(AnyBox());
  EXPECT_EQ(MessageSwitch, "no message");
  // ResolveFileSpec clears any word, whatever its outcome.
  for (const char* spec : {"C:\\NOPE\\X.DAT", "1:\\X.DAT", "X.DAT"}) {
    MessageSwitch = "KEEP";
    std::string s = spec;
    ResolveFileSpec(s, "", r);
    EXPECT_EQ(r, "ABORT") << spec;
    EXPECT_EQ(MessageSwitch, "") << spec;
  }
}

// A bare name takes the default directory, and `spec` is then rewritten to the full path.
// "c:data\PAGE.HTM" gains its missing backslash but keeps its letters as typed. On "ABORT" the
// caller gets `spec` back unchanged.
TEST_F(FilesTest, ResolveFileSpecTable) {
  tmp.File("c/Data/page.htm");
  tmp.File("c/WEB/page.htm");
  struct Case {
    const char* spec;
    const char* defaultDir;
    const char* result;
    const char* specAfter;
  } cases[] = {
      {"c:\\data\\page.htm", "", "", "c:\\data\\page.htm"},
      {"page.htm", "C:\\WEB", "", "C:\\WEB\\page.htm"},
      {"c:data\\PAGE.HTM", "", "", "c:\\data\\PAGE.HTM"},
      {"C:\\PAGE.HTM", "", "ABORT", "C:\\PAGE.HTM"},
      {"page.htm", "", "ABORT", "page.htm"},
      {"C:\\DATA\\", "", "ABORT", "C:\\DATA\\"},
      {"1:\\page.htm", "", "ABORT", "1:\\page.htm"},
      {"C:\\NOPE\\page.htm", "", "ABORT", "C:\\NOPE\\page.htm"},
      {"C:\\DATA\\NONE.HTM", "", "ABORT", "C:\\DATA\\NONE.HTM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    std::string spec = c.spec;
    std::string result = "stale";
    ResolveFileSpec(spec, c.defaultDir, result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(spec, c.specAfter);
    EXPECT_EQ(Cwd(), "C:\\WORK");
    EXPECT_EQ(MessageSwitch, "");
  }
}

// The same name lies in two folders, so deleting in the current directory instead of the given one
// would remove the wrong copy.
TEST_F(FilesTest, DeleteIfPresentDeletesTheFileItFound) {
  tmp.File("c/Data/DUP.TXT", "data");
  tmp.File("c/WORK/DUP.TXT", "work");
  DeleteIfPresent("C:\\DATA", "dup.txt");
  EXPECT_FALSE(fs::exists(tmp / "c/Data/DUP.TXT"));
  EXPECT_TRUE(fs::exists(tmp / "c/WORK/DUP.TXT"));

  tmp.File("c/Data/DUP.TXT", "data");
  // With an empty directory the path inside the name decides where to delete.
  DeleteIfPresent("", "C:\\DATA\\DUP.TXT");
  EXPECT_FALSE(fs::exists(tmp / "c/Data/DUP.TXT"));
  EXPECT_TRUE(fs::exists(tmp / "c/WORK/DUP.TXT"));

  DeleteIfPresent("", "DUP.TXT");  // the current directory
  EXPECT_FALSE(fs::exists(tmp / "c/WORK/DUP.TXT"));

  ui->snapshots.clear();
  // A file that is already gone is no error here: no box appears, and the switch is left empty for
  // the next caller.
  DeleteIfPresent("C:\\DATA", "NONE.TXT");
  EXPECT_FALSE(AnyBox());
  EXPECT_EQ(MessageSwitch, "");
  EXPECT_TRUE(fs::exists(tmp / "c/Data/Sub"));
}

// A path too long for the screen: each box shows it cut (its start and end kept, "..." between),
// stands whole on the screen with its right edge, and gives back every cell it covered.
TEST_F(FilesTest, BoxesCutALongPathToFitTheScreen) {
  // Eight folders of 21 characters, backslash included, after the 7 of C:\WORK give 175
  // characters, more than twice the width of the screen. None of the folders exists, so the
  // lookups fail and show their boxes.
  std::string deep = "C:\\WORK";
  for (int i = 1; i <= 8; ++i) deep += "\\AVERYLONGFOLDERNAME" + std::to_string(i);
  struct Case {
    const char* what;
    int row;  // the box's top row
    std::function<void()> call;
    std::string start, end;  // of the line in the box
  } cases[] = {
      {"NormalisePath", 16,
       [&] {
         // Swapping the drive letter for a digit makes NormalisePath refuse the path while its
         // length stays the same.
         std::string p = "1" + deep.substr(1);
         NormalisePath(p);
       },
       "Path: 1:\\WORK\\AVERY", "NAME7\\AVERYLONGFOLDERNAME8"},
      {"CheckPath", 20,
       [&] {
         std::string result;
         CheckPath(deep, result, "N", "N");
       },
       "Path C:\\WORK\\AVERY", "AVERYLONGFOLDERNAME8 does not exist."},
      {"FindFile", 20,
       [&] {
         std::string dir = deep, result;
         FindFile(dir, result, "PAGE.HTM");
       },
       "File C:\\WORK\\AVERY", "LONGFOLDERNAME8\\PAGE.HTM not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::SetColors(7, 0);
    varnolib::ClearScreen();
    // A mark in the last cell: if drawing a box scrolled the screen, it would move up a row and
    // the final comparison would find it missing.
    platform::WriteCell(25, 80, 'z', 0x07);
    ui->snapshots.clear();
    c.call();
    // The left edge depends on the width of the shortened text, so it is looked up; 0 means no
    // frame in that row.
    const int left = FrameColumn(ui->snapshots.front(), c.row);
    ASSERT_NE(left, 0);
    const testing_support::Box box = testing_support::BoxAt(ui->snapshots.front(), c.row, left);
    ASSERT_GT(box.width, 0) << "the box runs off the screen";
    // Columns left + 1 to left + width - 2 lie between the two side borders, which keeps frame
    // characters out of the text.
    const std::string line = ui->snapshots.front().Text(c.row + 1, left + 1, left + box.width - 2);
    const size_t from = line.find_first_not_of(' ');
    const size_t to = line.find_last_not_of(' ');
    // A blank line would make substr start at npos and throw, so the test stops here first.
    ASSERT_NE(from, std::string::npos);
    const std::string text = line.substr(from, to - from + 1);
    EXPECT_EQ(text.substr(0, c.start.size()), c.start) << text;
    EXPECT_NE(text.find("..."), std::string::npos) << text;
    // The sizes are unsigned, so a text shorter than the ending would wrap round in the
    // subtraction below.
    ASSERT_GE(text.size(), c.end.size());
    EXPECT_EQ(text.substr(text.size() - c.end.size()), c.end) << text;
    for (int r = 1; r <= platform::kRows; ++r) {
      for (int col = 1; col <= platform::kCols; ++col) {
        const bool corner = r == 25 && col == 80;
        EXPECT_EQ(platform::ReadCell(r, col).ch, corner ? 'z' : ' ') << r << "," << col;
      }
    }
  }
}

}  // namespace
