// The DOS view of real host folders: drive map, current directories, names, "..", links, search.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "dos/temp_drive.h"
#include "platform/dos.h"

namespace dos = platform::dos;
using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

// Restores an environment variable and the host working directory when a test changes them.
class EnvGuard {
 public:
  // The value is copied into a string because a later setenv may invalidate the pointer getenv
  // returned. An unset variable leaves old_ empty, which is different from a variable set to "".
  // The destructor also runs when an ASSERT returns early from the test body.
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      // The variable did not exist before, so it is removed rather than set to an empty string.
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// As a local of the test body it is destroyed before the fixture's tmp, so the process has left
// the temporary folder by the time that folder object goes away.
class CwdGuard {
 public:
  CwdGuard() : old_(fs::current_path()) {}
  ~CwdGuard() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// The DOS form of a host path under the root: upper case, backslashes.
std::string DosOfRootPath(const fs::path& p) {
  // An absolute host path begins with '/', which becomes the backslash after the colon: /tmp/ab
  // gives C:\TMP\AB.
  std::string out = "C:";
  for (char c : p.string()) {
    // toupper is undefined for negative values, and a plain char may be negative for bytes above
    // 127, hence the cast to unsigned char.
    out += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// The drive map, open files and faults outlive a single test, so SetUp resets them and leaves C as
// the one mapped drive, on a folder of the test's own. GoogleTest builds a new fixture object for
// each test, so tmp is new each time.
class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::CloseAll();
    dos::ClearFaults();
    dos::ClearDiskSpaceOverrides();
    dos::ClearDrives();
    dos::MapDrive('C', tmp.path().string());
    // Has to follow MapDrive, since selecting an unmapped letter fails with 68.
    ASSERT_EQ(dos::SelectDrive('C'), 0);
  }
  void TearDown() override {
    dos::CloseAll();
    dos::ClearFaults();
  }
  // Letter 0 asks for the current drive. The check is EXPECT because ASSERT needs a function
  // returning void; after a failure the caller still gets whatever d holds.
  std::string Cwd(char letter = 0) {
    std::string d;
    EXPECT_EQ(dos::CurrentDirectory(letter, d), 0);
    return d;
  }
  TempFolder tmp;
};

TEST_F(DriveTest, DefaultMapIsHostRootWithTheWorkingDirectoryCurrent) {
  EnvGuard drives("VARNO_DRIVES");
  CwdGuard cwd;
  unsetenv("VARNO_DRIVES");
  tmp.Dir("home/ann/web");
  fs::current_path(tmp / "home/ann/web");
  // The reload comes after both the variable and the working directory are changed, because the
  // new map and current directory are worked out from them. It also replaces the C mapping made in
  // SetUp.
  dos::ReloadDriveSettings();
  EXPECT_EQ(dos::DriveFolder('C'), "/");
  EXPECT_FALSE(dos::DriveExists('D'));
  EXPECT_EQ(dos::CurrentDrive(), 'C');
  EXPECT_EQ(Cwd(), DosOfRootPath(tmp / "home/ann/web"));
}

TEST_F(DriveTest, MapSettingWithTheWorkingDirectoryOnAnotherDrive) {
  EnvGuard drives("VARNO_DRIVES");
  CwdGuard cwd;
  tmp.Dir("d/Sub/Deeper");
  tmp.Dir("c");
  // The setting mixes a lower-case letter, a trailing slash that DriveFolder must return without,
  // and a folder that does not exist. The last still counts as a drive, so A exists below while
  // the unlisted B does not.
  std::string map = "C=" + (tmp / "c").string() + ";d=" + (tmp / "d").string() + "/;A=/nowhere";
  setenv("VARNO_DRIVES", map.c_str(), 1);
  fs::current_path(tmp / "d/Sub/Deeper");
  dos::ReloadDriveSettings();
  EXPECT_EQ(dos::DriveFolder('D'), (tmp / "d").string());
  EXPECT_EQ(dos::CurrentDrive(), 'D');
  EXPECT_EQ(Cwd(), "D:\\SUB\\DEEPER");
  // The working directory lies outside the folder of C, so that drive starts at its root.
  EXPECT_EQ(Cwd('C'), "C:\\");
  EXPECT_TRUE(dos::DriveExists('A'));
  EXPECT_FALSE(dos::DriveExists('B'));
}

TEST_F(DriveTest, UnmappedLetterIsNoDrive) {
  std::string d;
  dos::DiskFree f;
  EXPECT_EQ(dos::SelectDrive('Q'), 68);
  // A failed selection leaves the previous drive current.
  EXPECT_EQ(dos::CurrentDrive(), 'C');
  EXPECT_EQ(dos::CurrentDirectory('Q', d), 68);
  EXPECT_EQ(dos::Open(1, "Q:\\X.TXT", dos::OpenMode::kOutput), 68);
  EXPECT_EQ(dos::DiskSpace('Q', f), 68);
  EXPECT_EQ(dos::ChangeDirectory("Q:\\"), 68);
}

TEST_F(DriveTest, MissingFolderIsAnEmptyFloppyDriveUntilTheFolderAppears) {
  dos::MapDrive('A', (tmp / "floppy").string());
  std::string d;
  dos::DirEntry e;
  dos::DiskFree f;
  // Selecting succeeds although the folder is missing. The letter is mapped, so the calls that
  // need the folder report 71, not the 68 of an unmapped letter.
  EXPECT_EQ(dos::SelectDrive('A'), 0);
  EXPECT_EQ(dos::CurrentDrive(), 'A');
  EXPECT_EQ(dos::CurrentDirectory('A', d), 71);
  EXPECT_EQ(dos::CurrentDirectory(0, d), 71);
  EXPECT_EQ(dos::FindFirst("A:\\*.*", 0, e), 71);
  EXPECT_EQ(dos::Open(2, "A:\\X", dos::OpenMode::kOutput), 71);
  EXPECT_EQ(dos::DiskSpace('A', f), 71);
  tmp.File("floppy/DISK.TXT", "x");  // the disk goes in
  // No new MapDrive is made: the folder is looked for again on each use, so the same mapping
  // starts to work once it exists.
  EXPECT_EQ(Cwd('A'), "A:\\");
  EXPECT_EQ(dos::FindFirst("A:\\*.*", 0, e), 0);
  EXPECT_EQ(e.name, "DISK.TXT");
}

TEST_F(DriveTest, PerDriveCurrentDirectories) {
  tmp.Dir("Data/Sub");
  TempFolder other;
  other.Dir("Work");
  dos::MapDrive('D', other.path().string());
  ASSERT_EQ(dos::ChangeDirectory("data\\sub"), 0);
  ASSERT_EQ(dos::ChangeDirectory("D:work"), 0);  // another drive's directory, current drive kept
  EXPECT_EQ(dos::CurrentDrive(), 'C');
  EXPECT_EQ(Cwd(), "C:\\DATA\\SUB");
  EXPECT_EQ(Cwd('D'), "D:\\WORK");
  ASSERT_EQ(dos::SelectDrive('d'), 0);
  EXPECT_EQ(Cwd(), "D:\\WORK");
  EXPECT_EQ(Cwd('C'), "C:\\DATA\\SUB");
  // A failed change keeps the directory that was current before; the next line checks it.
  EXPECT_EQ(dos::ChangeDirectory("C:\\NOPE"), 76);
  EXPECT_EQ(Cwd('C'), "C:\\DATA\\SUB");
  tmp.File("Data/file.txt");
  // Naming a file as the directory gives the same 76 as a name that does not exist.
  EXPECT_EQ(dos::ChangeDirectory("C:\\DATA\\FILE.TXT"), 76);
}

// Each DOS path, with C:\DATA\SUB current, in the canonical form and as the host path it
// designates (relative to the drive folder).
TEST_F(DriveTest, CanonicalFormsAndDotDotNeverAboveTheRoot) {
  tmp.Dir("Data/Sub");
  tmp.File("Data/Page.Htm");
  ASSERT_EQ(dos::ChangeDirectory("C:\\DATA\\SUB"), 0);
  struct Case {
    const char* dos;
    const char* canonical;
    const char* host;
  } cases[] = {
      {"X.TXT", "C:\\DATA\\SUB\\X.TXT", "Data/Sub/X.TXT"},
      {"..\\page.htm", "C:\\DATA\\PAGE.HTM", "Data/Page.Htm"},
      {"\\DATA\\.\\SUB", "C:\\DATA\\SUB", "Data/Sub"},
      {"C:new.txt", "C:\\DATA\\SUB\\NEW.TXT", "Data/Sub/new.txt"},
      {"c:/data//sub/", "C:\\DATA\\SUB", "Data/Sub"},
      {"..\\..\\..\\..\\..", "C:\\", ""},
      {"C:\\..\\..\\data\\..\\..\\Data\\new", "C:\\DATA\\NEW", "Data/new"},
      {"C:\\DATA\\..\\..\\..\\Data\\Page.htm", "C:\\DATA\\PAGE.HTM", "Data/Page.Htm"},
  };
  // The canonical form is upper case, while the host path takes the spelling of entries that exist
  // (Page.Htm) and keeps the typed spelling of those that do not (new.txt). With five ".." from
  // C:\DATA\SUB, two reach the root and the other three stay there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    std::string canonical, host;
    ASSERT_EQ(dos::Canonical(c.dos, canonical), 0);
    EXPECT_EQ(canonical, c.canonical);
    ASSERT_EQ(dos::HostPath(c.dos, host), 0);
    std::string want = tmp.path().string();
    // An empty host entry stands for the drive folder itself, which is expected without a trailing
    // slash.
    if (*c.host != '\0') want += std::string("/") + c.host;
    EXPECT_EQ(host, want);
  }
  ASSERT_EQ(dos::ChangeDirectory("..\\..\\..\\.."), 0);
  EXPECT_EQ(Cwd(), "C:\\");
}

TEST_F(DriveTest, NamesAreFoundWhateverTheirCase) {
  // Both spellings must exist as separate files, so the test needs a host folder that tells case
  // apart. "b.TXT" equals neither, and 'B' (66) sorts before 'b' (98), so B.TXT is taken.
  tmp.File("b.txt", "lower");
  tmp.File("B.TXT", "upper");
  tmp.File("MiXed.Htm", "mixed");
  tmp.File("A Long Host Name.html", "long");
  struct Case {
    const char* dos;
    const char* host;
  } cases[] = {
      {"b.txt", "b.txt"},  // exact spelling first
      {"B.TXT", "B.TXT"},  // exact spelling first
      {"b.TXT", "B.TXT"},  // else the first in byte order
      {"mixed.htm", "MiXed.Htm"}, {"A LONG HOST NAME.HTML", "A Long Host Name.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    std::string host;
    ASSERT_EQ(dos::HostPath(c.dos, host), 0);
    EXPECT_EQ(host, (tmp / c.host).string());
  }
  ASSERT_EQ(dos::Open(1, "MIXED.HTM", dos::OpenMode::kInput), 0);
  char buf[16];
  size_t got = 0;
  ASSERT_EQ(dos::Read(1, buf, sizeof buf, got), 0);
  EXPECT_EQ(std::string(buf, got), "mixed");
  EXPECT_EQ(dos::Close(1), 0);
  // A file created where no name matches gets the name as written.
  ASSERT_EQ(dos::Open(2, "NewFile.Txt", dos::OpenMode::kOutput), 0);
  ASSERT_EQ(dos::Close(2), 0);
  EXPECT_TRUE(fs::exists(tmp / "NewFile.Txt"));
  ASSERT_EQ(dos::MakeDirectory("SomeDir"), 0);
  EXPECT_TRUE(fs::is_directory(tmp / "SomeDir"));
  dos::DirEntry e;
  ASSERT_EQ(dos::FindFirst("a long*.*", 0, e), 0);
  EXPECT_EQ(e.name, "A LONG HOST NAME.HTML");
  // The size is that of the content "long", four bytes.
  EXPECT_EQ(e.size, 4);
}

TEST_F(DriveTest, LinksAreFollowedOnlyInsideTheDriveFolder) {
  TempFolder outside;
  outside.File("secret.txt", "secret");
  tmp.Dir("inner/deep");
  tmp.File("inner/deep/ok.txt", "ok");
  fs::create_directory_symlink(outside.path(), tmp / "escape");
  fs::create_directory_symlink("inner/deep", tmp / "shortcut");
  fs::create_directory_symlink("/", tmp / "hostroot");
  fs::create_symlink(outside / "secret.txt", tmp / "evil.txt");
  // The target does not exist, so an output open that followed the link would create it outside
  // the drive. The last check of the test makes sure that it was not made.
  fs::create_symlink(outside / "made-by-link.txt", tmp / "dangling.txt");
  // A relative target counts from the folder holding the link: from inner/deep, "../.." is the
  // drive folder, so this link stays inside. The ".." link below sits in the drive folder itself
  // and so leads out of it.
  fs::create_directory_symlink("../..", tmp / "inner/deep/up");
  fs::create_directory_symlink("..", tmp / "parent");

  // Inside: followed, the DOS view keeps the link's own name.
  ASSERT_EQ(dos::ChangeDirectory("C:\\SHORTCUT"), 0);
  std::string d;
  ASSERT_EQ(dos::CurrentDirectory(0, d), 0);
  EXPECT_EQ(d, "C:\\SHORTCUT");
  EXPECT_EQ(dos::Open(1, "OK.TXT", dos::OpenMode::kInput), 0);
  EXPECT_EQ(dos::Close(1), 0);
  ASSERT_EQ(dos::ChangeDirectory("C:\\INNER\\DEEP\\UP"), 0);  // ../.. lands on the drive root

  // Outside: refused, for reading, writing, creating, entering and searching.
  for (const char* path : {"C:\\ESCAPE\\SECRET.TXT", "C:\\EVIL.TXT", "C:\\HOSTROOT\\ETC\\PASSWD",
                           "C:\\DANGLING.TXT", "C:\\PARENT\\X"}) {
    SCOPED_TRACE(path);
    // Only failure is required here, since the paths may fail with different codes; the exact
    // codes are pinned after the loop.
    EXPECT_NE(dos::Open(3, path, dos::OpenMode::kInput), 0);
    EXPECT_NE(dos::Open(3, path, dos::OpenMode::kOutput), 0);
    EXPECT_NE(dos::Open(3, path, dos::OpenMode::kBinary), 0);
    EXPECT_FALSE(dos::IsOpen(3));
    std::string host;
    EXPECT_NE(dos::HostPath(path, host), 0);
  }
  EXPECT_EQ(dos::Open(3, "C:\\EVIL.TXT", dos::OpenMode::kOutput), 75);
  EXPECT_EQ(dos::ChangeDirectory("C:\\ESCAPE"), 75);
  EXPECT_EQ(dos::MakeDirectory("C:\\ESCAPE\\NEW"), 75);
  EXPECT_EQ(dos::DeleteFile("C:\\ESCAPE\\SECRET.TXT"), 75);
  EXPECT_EQ(dos::RenameFile("C:\\ESCAPE\\SECRET.TXT", "MINE.TXT"), 75);
  dos::DirEntry e;
  // A search does not report the refusal: the link matches the pattern but is passed over, so the
  // result is 53, no match, instead of 75.
  EXPECT_EQ(dos::FindFirst("C:\\ES*.*", dos::kAttrDirectory, e), 53);
  EXPECT_EQ(dos::FindFirst("C:\\EVIL.*", 0, e), 53);
  EXPECT_EQ(TempFolder::Read(outside / "secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(outside / "made-by-link.txt"));
}

// Random mixtures of "..", links and names: whatever resolves lies inside the drive folder.
TEST_F(DriveTest, NoPathResolvesOutsideTheDriveFolder) {
  TempFolder outside;
  outside.Dir("x/y");
  tmp.Dir("a/b");
  fs::create_directory_symlink(outside.path(), tmp / "out");
  fs::create_directory_symlink("..", tmp / "a/up");
  fs::create_directory_symlink("../..", tmp / "a/b/upup");
  fs::create_directory_symlink("/", tmp / "a/root");
  const char* parts[] = {"..", ".", "A", "B", "OUT", "UP", "UPUP", "ROOT", "X", "Y", "NEW"};
  // The fixed seed gives the same sequence of paths on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  const std::string root = tmp.path().string();
  int resolved = 0;
  for (int i = 0; i < 4000; ++i) {
    // Half the paths are relative and start from the current directory, which the wandering below
    // keeps changing.
    std::string path = rng() % 2 ? "C:\\" : "";
    // n counts down from 0 to 6, giving one to seven parts, with a separator after each but the
    // last.
    for (int n = rng() % 7; n >= 0; --n) {
      path += parts[rng() % std::size(parts)];
      if (n > 0) path += rng() % 2 ? "\\" : "/";
    }
    std::string host;
    if (dos::HostPath(path, host) != 0) continue;
    ++resolved;
    // rfind with position 0 tests for a prefix. The added slash matters: without it a sibling such
    // as /tmp/ab2 would pass as lying inside /tmp/ab.
    ASSERT_TRUE(host == root || host.rfind(root + "/", 0) == 0) << path << " -> " << host;
    std::error_code ec;
    // The first check sees only the text of the path. This one resolves the links in the part that
    // exists and keeps a missing tail such as NEW. On an error the result is an empty path, which
    // fails the assertion.
    fs::path real = fs::weakly_canonical(host, ec);
    ASSERT_TRUE(real.string() == root || real.string().rfind(root + "/", 0) == 0)
        << path << " -> " << real;
    // The result is ignored, because the path may resolve to something that is no directory; the
    // current directory then stays as it was.
    if (i % 3 == 0) dos::ChangeDirectory(path);  // wander about as well
  }
  // Unresolved paths are skipped, so without a lower bound the test could pass having checked
  // nothing.
  EXPECT_GT(resolved, 1000);
}

TEST(WildcardMatch, DosRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "PAGE.HTM", true},
      {"*.*", "NOEXT", true},
      {"*", "NOEXT", true},
      {"*", "PAGE.HTM", false},
      {"*.", "NOEXT", true},
      {"*.HTM", "page.htm", true},
      {"*.HTM", "PAGE.HTML", false},
      {"?.TXT", "A.TXT", true},
      {"?.TXT", "AB.TXT", false},
      {"???.TXT", "A.TXT", true},
      {"A*B.TXT", "AXYZ.TXT", true},  // after '*' the rest of the part is not looked at
      {"PA?E.H?M", "PAGE.HTM", true},
      {"PAGE.HTM", "PAGE.HTM", true},
      {"PAGE.HTM", "PAGE.HT", false},
      {"*.T?T", "ARCHIVE.TAR.TXT", true},
      {"B*", "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

TEST_F(DriveTest, FindFirstTakesTheFirstMatchInByteOrder) {
  tmp.File("zeta.htm", "1");
  tmp.File("Beta.htm", "22");
  tmp.File("alpha.txt", "333");
  tmp.Dir("Folder.htm");
  tmp.Dir("Sub");
  dos::DirEntry e;
  // Beta.htm comes before zeta.htm because capitals sort before small letters in byte order; the
  // size 2 confirms which file was found.
  ASSERT_EQ(dos::FindFirst("*.HTM", 0, e), 0);
  EXPECT_EQ(e.name, "BETA.HTM");
  EXPECT_EQ(e.size, 2);
  EXPECT_EQ(e.attributes & dos::kAttrDirectory, 0);
  ASSERT_EQ(dos::FindFirst("F*.*", dos::kAttrDirectory, e), 0);
  EXPECT_EQ(e.name, "FOLDER.HTM");
  EXPECT_NE(e.attributes & dos::kAttrDirectory, 0);
  EXPECT_EQ(dos::FindFirst("F*.*", 0, e), 53);  // directories only when asked for
  EXPECT_EQ(dos::FindFirst("SUB", 0, e), 53);
  EXPECT_EQ(dos::FindFirst("ALPHA.TXT", 0, e), 0);
  EXPECT_EQ(e.name, "ALPHA.TXT");
  EXPECT_EQ(dos::FindFirst("*.DOC", 0, e), 53);
  // A missing folder gives 76, while an existing folder with nothing in it gives 53.
  EXPECT_EQ(dos::FindFirst("C:\\NOPE\\*.*", 0, e), 76);
  EXPECT_EQ(dos::FindFirst("C:\\SUB\\*.*", 0, e), 53);
}

TEST_F(DriveTest, DirectoriesMadeAndRemoved) {
  EXPECT_EQ(dos::MakeDirectory("C:\\NEW"), 0);
  EXPECT_EQ(dos::MakeDirectory("C:\\new"), 75);  // exists
  EXPECT_EQ(dos::MakeDirectory("C:\\NOPE\\NEW"), 76);
  tmp.File("NEW/file.txt");
  EXPECT_EQ(dos::RemoveDirectory("C:\\NEW"), 75);  // not empty
  fs::remove(tmp / "NEW/file.txt");
  ASSERT_EQ(dos::ChangeDirectory("C:\\NEW"), 0);
  EXPECT_EQ(dos::RemoveDirectory("C:\\NEW"), 75);  // current
  // Moves off the directory, since it cannot be removed while it is current.
  ASSERT_EQ(dos::ChangeDirectory("\\"), 0);
  EXPECT_EQ(dos::RemoveDirectory("C:\\NEW"), 0);
  EXPECT_FALSE(fs::exists(tmp / "NEW"));
  EXPECT_EQ(dos::RemoveDirectory("C:\\NEW"), 76);
  // The root is refused with 75, though it exists.
  EXPECT_EQ(dos::RemoveDirectory("C:\\"), 75);
}

TEST_F(DriveTest, BadNames) {
  for (const char* path : {"A<B.TXT", "A|B", "X\"Y", "Q?.TXT", "*.TXT", "C:\\A:B"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(dos::Open(1, path, dos::OpenMode::kOutput), 64);
    std::string c;
    // Canonical refuses the same names, so the error comes from the form of the name and not from
    // opening a file. Wildcards are valid in a search but not here.
    EXPECT_EQ(dos::Canonical(path, c), 64);
  }
  EXPECT_EQ(dos::Open(1, std::string(300, 'A'), dos::OpenMode::kOutput), 64);
}

TEST_F(DriveTest, HostPathsBackToDos) {
  TempFolder other;
  other.Dir("Inner/bin");
  dos::MapDrive('D', other.path().string());
  dos::MapDrive('E', (other / "Inner").string());  // the longer match wins
  std::string d;
  // The folder lies under both drives and could be D:\INNER\BIN; the drive with the longer folder
  // gives E:\BIN.
  ASSERT_EQ(dos::DosPathOfHost((other / "Inner/bin").string(), d), 0);
  EXPECT_EQ(d, "E:\\BIN");
  ASSERT_EQ(dos::DosPathOfHost(other.path().string(), d), 0);
  EXPECT_EQ(d, "D:\\");
  // A relative path belongs to no drive, so only its slashes are turned and its case is kept.
  ASSERT_EQ(dos::DosPathOfHost("sub/file.txt", d), 0);
  EXPECT_EQ(d, "sub\\file.txt");
  EXPECT_EQ(dos::DosPathOfHost("/definitely/not/mapped", d), 76);

  EnvGuard path("PATH");
  // Of the four entries, the unmapped and the relative one are dropped and the other two are
  // joined with ';'. The tools folder is never created, so an entry need not exist to be
  // translated.
  std::string host = "/definitely/not/mapped:" + (other / "Inner/bin").string() +
                     ":relative:" + (tmp / "tools").string();
  setenv("PATH", host.c_str(), 1);
  EXPECT_EQ(dos::Environment("PATH"), "E:\\BIN;C:\\TOOLS");
  setenv("PATH", "/usr/bin", 1);
  EXPECT_EQ(dos::Environment("PATH"), "");
  EnvGuard other_var("VARNO_TEST_VALUE");
  setenv("VARNO_TEST_VALUE", "a/b", 1);
  // Unlike PATH, this variable comes back unchanged, slash included.
  EXPECT_EQ(dos::Environment("VARNO_TEST_VALUE"), "a/b");
}

TEST(DosVersion, FromTheSetting) {
  EnvGuard ver("VARNO_DOSVER");
  struct Case {
    const char* setting;
    int major, minor;
  } cases[] = {{nullptr, 6, 22}, {"5.0", 5, 0}, {"3.30", 3, 30}, {"7", 7, 0},
               {"junk", 6, 22},  {"6.", 6, 22}, {"999.1", 6, 22}};
  // The digits after the dot are read as a whole number, so "3.30" gives minor 30, and "7" alone
  // gives minor 0. A setting that does not fit, such as "6." or "999.1", is dropped entirely in
  // favour of 6.22.
  for (const Case& c : cases) {
    if (c.setting) {
      setenv("VARNO_DOSVER", c.setting, 1);
    } else {
      unsetenv("VARNO_DOSVER");
    }
    // The setting takes effect on a reload, so each case reloads after changing the variable.
    dos::ReloadDriveSettings();
    dos::Version v = dos::DosVersion();
    EXPECT_EQ(v.major, c.major) << (c.setting ? c.setting : "(unset)");
    EXPECT_EQ(v.minor, c.minor) << (c.setting ? c.setting : "(unset)");
  }
  // The guard restores the variable but does not reload, so the settings are read once more with
  // it unset; otherwise the last case's setting would be the one last read.
  unsetenv("VARNO_DOSVER");
  dos::ReloadDriveSettings();
}

}  // namespace
