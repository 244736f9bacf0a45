// The command runner and the file copy on real folders mapped as drive C:.
#include <cstdlib>
#include <string>

#include "handoff_fixture.h"

namespace handoff_test {
namespace {

using varnolib::ColorScheme;
using varnolib::CopyFile;
using varnolib::DarkScheme;
using varnolib::RunDosCommand;

// An all-blank string comes out empty: find_last_not_of gives npos, npos + 1 wraps to 0, and
// erase(0) removes everything. Leading blanks stay, and the expected "        1 file(s) copied"
// lines depend on that.
std::string Trimmed(const std::string& s) {
  std::string out = s;
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

class ShellTest : public HandoffTest {
 protected:
  // The result starts as "stale", so a command that never sets it cannot pass for one that
  // returned "". The check inside is an EXPECT because ASSERT macros cannot be used in a function
  // that returns a value.
  std::string Run(const std::string& command) {
    std::string result = "stale";
    EXPECT_EQ(hl::RunProgram([&] { RunDosCommand(command, result); }), -1);
    return result;
  }
  // True when a marker file that an escaped shell command would make exists anywhere near.
  bool MarkerMade() const {
    // The whole file name is compared, so test files such as "A;touch${IFS}pwned", which merely
    // contain the word, do not count as markers. The folder of the drive is searched in depth, the
    // current and temporary directories only at their top level.
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      const std::string name = e.path().filename().string();
      if (name == "pwned" || name == "PWNED") return true;
    }
    return fs::exists(fs::current_path() / "pwned") ||
           fs::exists(fs::temp_directory_path() / "pwned");
  }
};

// ---- RunDosCommand
// -------------------------------------------------------------------------------

TEST_F(ShellTest, CopyAndRenameKeepShellCharactersInNames) {
  // ${IFS} stands for a blank in a shell, so each of these names could run a touch command without
  // holding a blank, which would split it into two parameters. The first four try ;, $(...),
  // backquotes and &; the last has quotes that a shell would strip from the name.
  const std::string names[] = {
      "A;touch${IFS}pwned", "B$(touch${IFS}pwned)", "C`touch${IFS}pwned`", "D&touch${IFS}pwned&",
      "E'quoted'",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    WriteFile(Host(name), "content of " + name);
    hl::Install();
    EXPECT_EQ(Run("COPY C:\\" + name + " C:\\COPY.OUT"), "");
    EXPECT_EQ(ReadFile(Host("COPY.OUT")), "content of " + name);
    EXPECT_EQ(Trimmed(hl::RowText(1)), "        1 file(s) copied");
    // COPY.OUT has to go before the next round, and the entry count at the end of the test also
    // relies on its absence.
    fs::remove(Host("COPY.OUT"));

    // The new name is given without drive or directory, since a path there is refused as "Invalid
    // parameter". The pair of renames goes from name to name2 and back, so each round leaves the
    // folder as it found it.
    EXPECT_EQ(Run("RENAME C:\\" + name + " " + name + "2"), "");
    EXPECT_TRUE(fs::exists(Host(name + "2")));
    EXPECT_FALSE(fs::exists(Host(name)));
    EXPECT_EQ(Run("ren C:\\" + name + "2 " + name), "");
    EXPECT_TRUE(fs::exists(Host(name)));
    EXPECT_FALSE(MarkerMade());
  }
  // Nothing but the named files was made.
  size_t entries = 0;
  // This count does not descend into folders. Five names were written, COPY.OUT was removed each
  // time and each rename was undone, so a sixth entry could only be a stray file.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_)) ++entries;
  EXPECT_EQ(entries, std::size(names));
}

TEST_F(ShellTest, BlanksSeparateNamesAndNoPieceBecomesAFile) {
  WriteFile(Host("MY FILE.TXT"), "x");
  // Split at the blanks, this gives three names: C:\MY, FILE.TXT and C:\OUT.TXT. COPY takes two,
  // and the message names the first one too many, which is the third.
  EXPECT_EQ(Run("COPY C:\\MY FILE.TXT C:\\OUT.TXT"), "");
  EXPECT_EQ(Trimmed(hl::RowText(1)), "Too many parameters - C:\\OUT.TXT");
  EXPECT_EQ(Run("RENAME C:\\MY FILE.TXT NEW.TXT"), "");
  EXPECT_TRUE(fs::exists(Host("MY FILE.TXT")));
  for (const char* made : {"MY", "FILE.TXT", "OUT.TXT", "NEW.TXT"}) {
    EXPECT_FALSE(fs::exists(Host(made))) << made;
  }
}

TEST_F(ShellTest, DosMessagesOfCopyAndRename) {
  struct Case {
    const char* command;
    std::string row1, row2;
  };
  // The files are made once, before the loop, so the cases share one disk and run in order. The
  // contents checked after the loop show that no refused command changed A.TXT or B.TXT.
  WriteFile(Host("A.TXT"), "a");
  WriteFile(Host("B.TXT"), "b");
  fs::create_directories(Host("SUB"));
  // An empty row2 means that the second row must stay blank. The second case differs from its
  // source only in letter case and must still count as the same file.
  const Case cases[] = {
      {"COPY C:\\NONE.TXT C:\\X.TXT", "File not found - C:\\NONE.TXT", "        0 file(s) copied"},
      {"COPY C:\\A.TXT C:\\a.txt", "File cannot be copied onto itself", "        0 file(s) copied"},
      {"COPY", "Required parameter missing", ""},
      {"COPY C:\\A.TXT C:\\SUB /V", "        1 file(s) copied", ""},
      {"RENAME C:\\NONE.TXT Y.TXT", "Duplicate file name or file not found", ""},
      {"REN C:\\A.TXT B.TXT", "Duplicate file name or file not found", ""},
      {"REN C:\\A.TXT C:\\Z.TXT", "Invalid parameter", ""},
      {"REN C:\\A.TXT", "Required parameter missing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    hl::Install();
    // The result is empty even for the commands that fail: a missing file or a bad parameter shows
    // only as a message on the screen, so a caller cannot tell it from the result.
    EXPECT_EQ(Run(c.command), "");
    EXPECT_EQ(Trimmed(hl::RowText(1)), c.row1);
    EXPECT_EQ(Trimmed(hl::RowText(2)), c.row2);
  }
  EXPECT_EQ(ReadFile(Host("SUB/A.TXT")), "a");
  EXPECT_EQ(ReadFile(Host("A.TXT")), "a");
  EXPECT_EQ(ReadFile(Host("B.TXT")), "b");
  EXPECT_FALSE(fs::exists(Host("X.TXT")));
  EXPECT_FALSE(fs::exists(Host("Z.TXT")));
}

TEST_F(ShellTest, OtherCommandsRunInTheShellInTheDosCurrentDirectory) {
  fs::create_directories(Host("WORK"));
  // This is an ASSERT because the command below writes made.txt by a relative name, which would
  // land in another folder if the change of directory had failed.
  ASSERT_EQ(dos::ChangeDirectory("C:\\WORK"), 0);
  const double start = hl::Now();
  // Neither echo nor pwd is COPY or RENAME, so the line goes to the host shell as it stands, with
  // its redirections and the semicolon. The second line of the file proves which directory the
  // shell ran in.
  EXPECT_EQ(Run("echo made > made.txt; pwd -P >> made.txt"), "");
  EXPECT_EQ(ReadFile(Host("WORK/made.txt")), "made\n" + Host("WORK").string() + "\n");
  EXPECT_GE(hl::Now() - start, 0.5);  // the half-second look at the output
}

TEST_F(ShellTest, EmptyCommandShowsTheBannerAndRunsTheUsersShell) {
  const fs::path shell = Host("myshell");
  WriteFile(shell, "#!/bin/sh\npwd -P > '" + Host("shell.out").string() + "'\n");
  // Without the execute permission the script could not be started, and the run would end as in
  // ShellThatCannotBeExecutedCountsAsNotStarted.
  fs::permissions(shell, fs::perms::owner_all);
  const char* old = std::getenv("SHELL");
  // The text is copied before setenv, which may invalidate the pointer from getenv. Afterwards the
  // old pointer serves only to tell an unset variable from an empty one.
  const std::string saved = old != nullptr ? old : "";
  setenv("SHELL", shell.c_str(), 1);
  const std::string result = Run("");
  // The variable is put back before the checks, and removed if it was not set before, so later
  // tests in the same process see the environment they started with.
  if (old != nullptr) {
    setenv("SHELL", saved.c_str(), 1);
  } else {
    unsetenv("SHELL");
  }
  EXPECT_EQ(result, "");
  // No directory change was made in this test, so the shell has to start in the root of the mapped
  // drive.
  EXPECT_EQ(ReadFile(Host("shell.out")), root_.string() + "\n");
  // The banner fills columns 1 to 36 with its two blanks on either side; column 3, whose colours
  // are checked next, holds its first letter.
  EXPECT_EQ(hl::RowText(1, 1, 36), "  Type (EXIT) to return to Quorvel  ");
  EXPECT_EQ(hl::CellAt(1, 3).attr, Attr(DarkScheme[2], ColorScheme[1]));
  EXPECT_EQ(platform::CursorRow(), 2);
  EXPECT_EQ(platform::Foreground(), ColorScheme[2]);
  EXPECT_EQ(platform::Background(), 0);
}

TEST_F(ShellTest, InterpreterThatCannotStartShowsItsWindowExceptForCopy) {
  setenv("VARNO_NO_SHELL", "1", 1);
  WriteFile(Host("A.TXT"), "a");

  // COPY: silent.
  const auto before = platform::Screen().cells;
  EXPECT_EQ(Run("copy C:\\A.TXT C:\\B.TXT"), "ABORT");
  EXPECT_TRUE(platform::Screen().cells == before);
  EXPECT_FALSE(fs::exists(Host("B.TXT")));

  // RENAME at row 12, the interactive interpreter at row 2; both centred, 28 wide, 6 high.
  for (const auto& [command, row] : {std::pair<std::string, int>{"RENAME C:\\A.TXT B.TXT", 12},
                                     std::pair<std::string, int>{"", 2}}) {
    SCOPED_TRACE(command);
    // Each command gets a new backend with one key to close its window, so the last shot cannot
    // come from the previous command. The shared screen has to be set up again on it before the
    // clean state is saved.
    platform::InstallBackend(std::make_unique<SnapshotBackend>("x", platform::MemoryFigures{}));
    ASSERT_EQ(hl::RunProgram([] { varnolib::InitSharedScreen(); }), -1);
    const auto clean = platform::Screen().cells;
    EXPECT_EQ(Run(command), "ABORT");
    ASSERT_FALSE(Shots().empty());
    const platform::ScreenState& shot = Shots().back();
    // These are the four corners of the frame: columns 26 to 53 make the width of 28, and rows row
    // to row + 5 the height of 6. The text rows inside run from column 27 to 52, which is why the
    // blank row is 26 wide.
    EXPECT_EQ(shot.at(row, 26).ch, 218);
    EXPECT_EQ(shot.at(row, 53).ch, 191);
    EXPECT_EQ(shot.at(row + 5, 26).ch, 192);
    EXPECT_EQ(shot.at(row + 5, 53).ch, 217);
    EXPECT_EQ(ShotText(shot, row + 1, 29, 50), "Insufficient memory to");
    EXPECT_EQ(ShotText(shot, row + 2, 29, 49), "execute DOS command !");
    EXPECT_EQ(ShotText(shot, row + 3, 27, 52), std::string(26, ' '));
    EXPECT_EQ(ShotText(shot, row + 4, 29, 45), "   Press ANY key.");
    EXPECT_EQ(shot.at(row + 1, 29).attr, Attr(DarkScheme[2], ColorScheme[9]));
    // Only RENAME is held to a fully restored screen; the empty command is left out of this
    // comparison.
    if (!command.empty()) {
      EXPECT_TRUE(platform::Screen().cells == clean);  // closed again
    }
    EXPECT_EQ(platform::Foreground(), ColorScheme[2]);
    EXPECT_EQ(platform::Background(), DarkScheme[1]);
  }
  EXPECT_TRUE(fs::exists(Host("A.TXT")));
}

// A shell command with a control character is refused: "ABORT", without the memory window.
TEST_F(ShellTest, ControlCharacterInAShellCommandIsRefusedWithoutAWindow) {
  hl::TypeKeys("x");
  const auto before = platform::Screen().cells;
  // The newline is the control character here. A shell would take what follows it as a second
  // command, so the whole line has to be refused before any part of it runs.
  EXPECT_EQ(Run("echo a > made.txt\ntouch pwned"), "ABORT");
  EXPECT_TRUE(platform::Screen().cells == before);
  EXPECT_EQ(hl::KeysLeft(), 1u);  // no window waited for a key
  EXPECT_FALSE(fs::exists(Host("made.txt")));
  EXPECT_FALSE(MarkerMade());
  // Spellings of COPY are still COPY when the interpreter cannot start: silent.
  setenv("VARNO_NO_SHELL", "1", 1);
  // The leading @ and the switch attached to the word must not hide that this is COPY; taken for
  // another command, it would open the window and use up the waiting key.
  EXPECT_EQ(Run("@copy/b C:\\A.TXT C:\\B.TXT"), "ABORT");
  EXPECT_TRUE(platform::Screen().cells == before);
  EXPECT_EQ(hl::KeysLeft(), 1u);
}

TEST_F(ShellTest, ShellThatCannotBeExecutedCountsAsNotStarted) {
  const char* old = std::getenv("SHELL");
  const std::string saved = old != nullptr ? old : "";
  setenv("SHELL", Host("no-such-shell").c_str(), 1);
  // The single key is the probe: a window that waits takes it, so none left means that the window
  // was shown.
  hl::TypeKeys("x");
  const std::string result = Run("");
  if (old != nullptr) {
    setenv("SHELL", saved.c_str(), 1);
  } else {
    unsetenv("SHELL");
  }
  EXPECT_EQ(result, "ABORT");
  EXPECT_EQ(hl::KeysLeft(), 0u);  // the window waited for its key
}

// ---- CopyFile
// ------------------------------------------------------------------------------------

class CopyTest : public HandoffTest {
 protected:
  void SetUp() override {
    HandoffTest::SetUp();
    fs::create_directories(Host("SRC"));
    fs::create_directories(Host("DST"));
  }
  struct Outcome {
    std::string result, code;
  };
  // The names are passed by value because CopyFile can rewrite the destination it is given; the
  // changed copies are kept in lastDestName_ and lastDestDir_. A code still "-" afterwards means
  // that CopyFile set none. The default empty check leaves the checks off, "ON" turns them on.
  Outcome Copy(std::string S, std::string s, std::string D, std::string d,
               const std::string& check = "") {
    Outcome o{"stale", "-"};
    EXPECT_EQ(hl::RunProgram([&] { CopyFile(S, s, D, d, o.result, o.code, check); }), -1);
    lastDestName_ = d;
    lastDestDir_ = D;
    return o;
  }
  std::string lastDestName_, lastDestDir_;
};

// Both ways of copying: the COPY command of the interpreter, and the block copy.
const char* const kMethods[] = {"", "NON SHELL"};

TEST_F(CopyTest, ThreeBlocksOfTheBlockCopyAndOneCommandCopy) {
  const std::string data = Pattern(2500);
  WriteFile(Host("SRC/PAGE.HTM"), data);
  for (const char* method : kMethods) {
    SCOPED_TRACE(method);
    varnolib::CopyMethod = method;
    fs::remove(Host("DST/PAGE.HTM"));
    dos::ClearFaults();  // also resets the operation counts
    const Outcome o = Copy("C:\\SRC", "PAGE.HTM", "C:\\DST", "PAGE.HTM");
    EXPECT_EQ(o.result, "");
    EXPECT_EQ(o.code, "-");
    EXPECT_EQ(ReadFile(Host("DST/PAGE.HTM")), data);
    // Blocks of 1000, 1000 and 500 bytes; the COPY command copies in one piece.
    EXPECT_EQ(dos::OperationCount(dos::FaultOp::kWrite), std::string(method).empty() ? 1 : 3);
    // A copy that worked must leave the method as it was; the switch to the block copy is for the
    // cases tested further down.
    EXPECT_EQ(varnolib::CopyMethod, method);
  }
}

TEST_F(CopyTest, LongerOldDestinationIsCutToTheSourceLength) {
  for (const char* method : kMethods) {
    SCOPED_TRACE(method);
    varnolib::CopyMethod = method;
    WriteFile(Host("SRC/A.DAT"), "short");
    // With 5 bytes copied over 5000, a destination that was not cut would keep 4995 old bytes.
    // Both files are written anew for each method, since the first copy already shortens the
    // destination.
    WriteFile(Host("DST/A.DAT"), Pattern(5000));
    EXPECT_EQ(Copy("C:\\SRC", "A.DAT", "C:\\DST", "A.DAT").result, "");
    EXPECT_EQ(ReadFile(Host("DST/A.DAT")), "short");
  }
}

TEST_F(CopyTest, SameFileIsRefusedAndLeftAlone) {
  WriteFile(Host("SRC/A.DAT"), "keep me");
  struct Case {
    const char *S, *s, *D, *d;
  };
  const Case cases[] = {
      {"C:\\SRC", "A.DAT", "C:\\SRC", "A.DAT"},
      {"C:\\SRC\\", "A.DAT", "C:\\SRC", ""},
      {"C:\\SRC", "A.DAT", "c:\\src", "a.dat"},     // the same file under another spelling
      {"C:\\SRC", "A.DAT", "C:\\DST", "LINK.DAT"},  // a second name of the file (hard link)
  };
  fs::create_directories(Host("DST"));
  // Both names lead to the same data, so emptying the destination would destroy the source.
  // Comparing the paths as text cannot find this case.
  fs::create_hard_link(Host("SRC/A.DAT"), Host("DST/LINK.DAT"));
  for (const char* method : kMethods) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(method) + " " + c.D + " " + c.d);
      varnolib::CopyMethod = method;
      const Outcome o = Copy(c.S, c.s, c.D, c.d);
      EXPECT_EQ(o.result, "ABORT");
      EXPECT_EQ(o.code, "5");
      EXPECT_EQ(ReadFile(Host("SRC/A.DAT")), "keep me");
    }
  }
}

TEST_F(CopyTest, MissingAndEmptySources) {
  WriteFile(Host("SRC/EMPTY.DAT"), "");
  for (const char* method : kMethods) {
    SCOPED_TRACE(method);
    varnolib::CopyMethod = method;
    Outcome o = Copy("C:\\SRC", "NONE.DAT", "C:\\DST", "");
    EXPECT_EQ(o.result, "ABORT");
    EXPECT_EQ(o.code, "5");
    EXPECT_FALSE(fs::exists(Host("SRC/NONE.DAT")));  // no empty file left behind
    EXPECT_FALSE(fs::exists(Host("DST/NONE.DAT")));

    // An empty source: the block copy refuses it (and keeps it); the COPY command copies it.
    o = Copy("C:\\SRC", "EMPTY.DAT", "C:\\DST", "");
    EXPECT_TRUE(fs::exists(Host("SRC/EMPTY.DAT")));
    if (std::string(method).empty()) {
      // This also shows that the missing source just before did not switch the method: the block
      // copy would have refused the empty file.
      EXPECT_EQ(o.result, "");
      EXPECT_EQ(ReadFile(Host("DST/EMPTY.DAT")), "");
    } else {
      EXPECT_EQ(o.result, "ABORT");
      EXPECT_EQ(o.code, "5");
    }
  }
}

TEST_F(CopyTest, EmptyDestinationNameAndTrailingBackslashes) {
  WriteFile(Host("SRC/A.DAT"), "abc");
  for (const char* method : kMethods) {
    SCOPED_TRACE(method);
    varnolib::CopyMethod = method;
    fs::remove(Host("DST/A.DAT"));
    EXPECT_EQ(Copy("C:\\SRC\\", "A.DAT", "C:\\DST\\", "").result, "");
    // CopyFile hands the completed destination back to its caller: the empty name is filled in
    // from the source, and the trailing backslash is dropped from the directory.
    EXPECT_EQ(lastDestName_, "A.DAT");
    EXPECT_EQ(lastDestDir_, "C:\\DST");
    EXPECT_EQ(ReadFile(Host("DST/A.DAT")), "abc");
  }
}

TEST_F(CopyTest, CheckCodes) {
  WriteFile(Host("SRC/A.DAT"), "abc");
  struct Case {
    const char* name;
    std::string S, s, D;
    std::string code;
  };
  // Trouble with the source ends as code 1 and trouble with the destination directory as code 3.
  // These codes need the checks turned on; without them a missing source gives 5, as in
  // MissingAndEmptySources.
  const Case cases[] = {
      {"no source directory", "", "A.DAT", "C:\\DST", "1"},
      {"no source name: 2, then replaced by 1", "C:\\SRC", "", "C:\\DST", "1"},
      {"source missing", "C:\\SRC", "NONE.DAT", "C:\\DST", "1"},
      {"no destination directory", "C:\\SRC", "A.DAT", "", "3"},
      {"destination directory missing", "C:\\SRC", "A.DAT", "C:\\NODIR", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hl::Install();
    hl::TypeKeys("xxxx");  // the message boxes go at a key
    const Outcome o = Copy(c.S, c.s, c.D, "B.DAT", "ON");
    EXPECT_EQ(o.result, "ABORT");
    EXPECT_EQ(o.code, c.code);
    EXPECT_FALSE(fs::exists(Host("DST/B.DAT")));
  }
  // The checks pass: the copy is made.
  hl::Install();
  // No key is typed for this run, so a message box would find nothing to close it.
  EXPECT_EQ(Copy("C:\\SRC", "A.DAT", "C:\\DST", "B.DAT", "ON").result, "");
  EXPECT_EQ(ReadFile(Host("DST/B.DAT")), "abc");
}

TEST_F(CopyTest, NotEnoughDiskSpaceIsCode6) {
  WriteFile(Host("SRC/A.DAT"), Pattern(2500));
  varnolib::CopyMethod = "NON SHELL";
  // The file needs 2500 bytes and the drive reports 2048. Only the reported figure is small, which
  // is why the same copy succeeds below once the checks are off.
  dos::SetHostSpace('C', 2048, 1 << 20);  // about 2,000 bytes free
  hl::TypeKeys("x");                      // the "Insuficient disk space" box
  Outcome o = Copy("C:\\SRC", "A.DAT", "C:\\DST", "", "ON");
  EXPECT_EQ(o.result, "ABORT");
  EXPECT_EQ(o.code, "6");
  EXPECT_FALSE(fs::exists(Host("DST/A.DAT")));
  // Without the checks nobody asks.
  o = Copy("C:\\SRC", "A.DAT", "C:\\DST", "");
  EXPECT_EQ(o.result, "");
}

TEST_F(CopyTest, LittleFarMemoryShrinksTheBufferOrRefuses) {
  WriteFile(Host("SRC/A.DAT"), Pattern(1000));
  WriteFile(Host("DST/A.DAT"), "old destination");
  varnolib::CopyMethod = "NON SHELL";
  hl::SetMemoryFigures({100, 20'000, 4'000});
  Outcome o = Copy("C:\\SRC", "A.DAT", "C:\\DST", "");
  EXPECT_EQ(o.result, "ABORT");
  EXPECT_EQ(o.code, "7");
  EXPECT_EQ(ReadFile(Host("DST/A.DAT")), "old destination");  // not emptied for nothing

  hl::SetMemoryFigures({500, 20'000, 4'000});  // blocks of 400 bytes
  dos::ClearFaults();
  o = Copy("C:\\SRC", "A.DAT", "C:\\DST", "");
  EXPECT_EQ(o.result, "");
  EXPECT_EQ(ReadFile(Host("DST/A.DAT")), Pattern(1000));
  // The 1000 bytes go out as 400, 400 and 200. The refused run cannot add to this count, because
  // ClearFaults reset it in between.
  EXPECT_EQ(dos::OperationCount(dos::FaultOp::kWrite), 3);
}

TEST_F(CopyTest, WindowsOrAnInterpreterThatCannotStartSwitchToTheBlockCopyForGood) {
  WriteFile(Host("SRC/A.DAT"), Pattern(2500));
  varnolib::WindowsActive = "Y";
  dos::ClearFaults();
  EXPECT_EQ(Copy("C:\\SRC", "A.DAT", "C:\\DST", "").result, "");
  EXPECT_EQ(varnolib::CopyMethod, "NON SHELL");
  EXPECT_EQ(dos::OperationCount(dos::FaultOp::kWrite), 3);

  varnolib::WindowsActive = "N";
  // The first half left the method at the block copy, so it has to be cleared for the second half
  // to try the interpreter at all.
  varnolib::CopyMethod.clear();
  setenv("VARNO_NO_SHELL", "1", 1);
  fs::remove(Host("DST/A.DAT"));
  EXPECT_EQ(Copy("C:\\SRC", "A.DAT", "C:\\DST", "").result, "");
  EXPECT_EQ(varnolib::CopyMethod, "NON SHELL");
  EXPECT_EQ(ReadFile(Host("DST/A.DAT")), Pattern(2500));
  unsetenv("VARNO_NO_SHELL");
  dos::ClearFaults();
  fs::remove(Host("DST/A.DAT"));
  EXPECT_EQ(Copy("C:\\SRC", "A.DAT", "C:\\DST", "").result, "");  // still the block copy
  // The interpreter could start again by now, yet three writes instead of one show that the block
  // copy was used: the switch outlasts its cause.
  EXPECT_EQ(dos::OperationCount(dos::FaultOp::kWrite), 3);
}

TEST_F(CopyTest, CommandCopyOutputIsHiddenAndItsRowBlanked) {
  WriteFile(Host("SRC/A.DAT"), "abc");
  // The screen is filled with a visible colour pair first, so that text written in black on black
  // can be told from text in the colours already there.
  platform::SetColors(7, 1);
  platform::ClearScreen();
  platform::Locate(10, 1);
  EXPECT_EQ(Copy("C:\\SRC", "A.DAT", "C:\\DST", "").result, "");
  EXPECT_EQ(hl::RowText(10), std::string(80, ' '));
  // The "1 file(s) copied" line went black on black.
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const platform::Cell cell = hl::CellAt(row, col);
      if (cell.ch != ' ') {
        // The mask 0x77 keeps the three colour bits of the foreground and of the background and
        // ignores the bright and blink bits. Blank cells are skipped because they may keep the
        // background set above.
        EXPECT_EQ(cell.attr & 0x77, 0) << row << "," << col;
      }
    }
  }
}

TEST_F(CopyTest, CommandCopyThatFailsIsNeverReportedAsDone) {
  WriteFile(Host("SRC/A.DAT"), Pattern(2500));
  // The COPY command meets a full disk: the block copy tries again, and succeeds.
  dos::InjectFault(dos::FaultOp::kWrite, 1, 61);
  // The fault falls on write 1, the command's only one. The three blocks that follow are writes 2
  // to 4 and go through.
  EXPECT_EQ(Copy("C:\\SRC", "A.DAT", "C:\\DST", "").result, "");
  EXPECT_EQ(ReadFile(Host("DST/A.DAT")), Pattern(2500));

  // Both meet it, and the user gives up at the disk error box: nothing is left.
  fs::remove(Host("DST/A.DAT"));
  // The operation counts start again here, so the numbers below belong to this copy alone: write 1
  // is the command's, write 2 the first block and write 3 the second.
  dos::ClearFaults();
  dos::InjectFault(dos::FaultOp::kWrite, 1, 61);
  dos::InjectFault(dos::FaultOp::kWrite, 3, 61);  // the block copy's second block
  hl::TypeKeyAt(hl::Now() + 1.0, "\x1b");         // after the command's half-second look
  const Outcome o = Copy("C:\\SRC", "A.DAT", "C:\\DST", "");
  EXPECT_EQ(o.result, "ABORT");
  EXPECT_FALSE(fs::exists(Host("DST/A.DAT")));

  // A source directory with a blank cannot go through COPY: the block copy does it.
  fs::create_directories(Host("MY DIR"));
  WriteFile(Host("MY DIR/B.DAT"), "spaced");
  // The command line splits names at blanks, so COPY would see C:\MY and DIR\B.DAT as separate
  // parameters.
  EXPECT_EQ(Copy("C:\\MY DIR", "B.DAT", "C:\\DST", "").result, "");
  EXPECT_EQ(ReadFile(Host("DST/B.DAT")), "spaced");

  // A '+' in a name would make COPY combine other files (here of the same length): the block
  // copy copies the file that was named.
  WriteFile(Host("SRC/A"), "1");
  WriteFile(Host("SRC/B.DAT"), "2");
  WriteFile(Host("SRC/A+B.DAT"), "xyz");
  // With SRC as the current directory, the bare B.DAT after the plus sign would be found, so a
  // combining COPY really could succeed. The content, not the length, then shows which file was
  // copied.
  ASSERT_EQ(dos::ChangeDirectory("C:\\SRC"), 0);
  EXPECT_EQ(Copy("C:\\SRC", "A+B.DAT", "C:\\DST", "OUT.DAT").result, "");
  EXPECT_EQ(ReadFile(Host("DST/OUT.DAT")), "xyz");

  // A '?' in a host name (no DOS name holds one) would make COPY copy every file it matches:
  // the block copy refuses the name, and nothing else is copied either.
  WriteFile(Host("SRC/Q?.DAT"), "q");
  WriteFile(Host("SRC/QX.DAT"), "other");
  // The pattern matches both Q?.DAT and QX.DAT, so a COPY given this name would also bring over a
  // file that nobody asked for.
  EXPECT_EQ(Copy("C:\\SRC", "Q?.DAT", "C:\\DST", "").result, "ABORT");
  EXPECT_FALSE(fs::exists(Host("DST/QX.DAT")));
}

TEST_F(CopyTest, MidCopyFailuresOfTheBlockCopy) {
  WriteFile(Host("SRC/A.DAT"), Pattern(2500));
  varnolib::CopyMethod = "NON SHELL";
  struct Case {
    const char* name;
    dos::FaultOp op;
    int error;
    std::string keys;
    std::string result;
    std::string boxLine;
  };
  const Case cases[] = {
      {"disk full, given up", dos::FaultOp::kWrite, 61, "\x1b", "ABORT", "Disk (C ) full."},
      {"disk full, retried", dos::FaultOp::kWrite, 61, "\r", "", "Disk (C ) full."},
      {"read error, given up", dos::FaultOp::kRead, 72, " ", "ABORT", "Disk ( C ) is bad."},
      {"read error, retried", dos::FaultOp::kRead, 72, "\r", "", "Disk ( C ) is bad."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Host("DST/A.DAT"));
    platform::InstallBackend(
        std::make_unique<SnapshotBackend>(c.keys, platform::MemoryFigures{300'000, 20'000, 4'000}));
    ASSERT_EQ(hl::RunProgram([] { varnolib::InitSharedScreen(); }), -1);
    dos::ClearFaults();
    // Failing the second operation lets the copy get under way first: a failing second write
    // leaves 1000 bytes already written, which must be removed when the user gives up. The fault
    // strikes once, so a retry succeeds.
    dos::InjectFault(c.op, 2, c.error);
    Outcome o = Copy("C:\\SRC", "A.DAT", "C:\\DST", "");
    EXPECT_EQ(o.result, c.result);
    // A failure in the middle of the copy sets no code, unlike the refusals made before it starts;
    // a caller has only "ABORT" to go by.
    EXPECT_EQ(o.code, "-");
    ASSERT_FALSE(Shots().empty());
    // The box text starts at column 5, so a line of 15 characters such as "Disk (C ) full." is
    // read from columns 5 to 19.
    EXPECT_EQ(ShotText(Shots().back(), 21, 5, 4 + static_cast<int>(c.boxLine.size())), c.boxLine);
    if (c.result.empty()) {
      EXPECT_EQ(ReadFile(Host("DST/A.DAT")), Pattern(2500));
    } else {
      EXPECT_FALSE(fs::exists(Host("DST/A.DAT")));  // no short copy left behind
    }
  }
  // A failure to close the copy also counts.
  fs::remove(Host("DST/A.DAT"));
  hl::Install();
  dos::ClearFaults();
  dos::InjectFault(dos::FaultOp::kClose, 2, 61);
  // All blocks were written by this time, but an error may surface only at the close, so the copy
  // cannot count as done until that has succeeded.
  EXPECT_EQ(Copy("C:\\SRC", "A.DAT", "C:\\DST", "").result, "ABORT");
  EXPECT_FALSE(fs::exists(Host("DST/A.DAT")));
}

}  // namespace
}  // namespace handoff_test
