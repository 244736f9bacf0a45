// The platform's program services: the interpreter's own COPY and RENAME, the host shell, the
// replacement of the running program, and the host's memory figures.
#include <alloca.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "handoff_fixture.h"
#include "platform/programs.h"

namespace handoff_test {
namespace {

namespace programs = platform::programs;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class ProgramsTest : public HandoffTest {};

TEST_F(ProgramsTest, CommandStatusOfEachKindOfCommand) {
  WriteFile(Host("A.TXT"), "a");
  struct Case {
    std::string command;
    int started, status;
  };
  const Case cases[] = {
      {"COPY C:\\A.TXT C:\\B.TXT", 0, 0},
      {"COPY C:\\NONE C:\\B.TXT", 0, 1},
      {"REN C:\\B.TXT C.TXT", 0, 0},
      {"REN C:\\B.TXT C.TXT", 0, 1},
      {"exit 3", 0, 3},
      {"true", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    int status = -7;
    EXPECT_EQ(programs::RunCommandLine(c.command, &status), c.started);
    EXPECT_EQ(status, c.status);
  }
  setenv("VARNO_NO_SHELL", "1", 1);
  for (const char* command : {"COPY C:\\A.TXT C:\\D.TXT", "true", ""}) {
    EXPECT_EQ(programs::RunCommandLine(command), -1) << command;
  }
  EXPECT_FALSE(fs::exists(Host("D.TXT")));
}

TEST_F(ProgramsTest, CopyThatFailsHalfwayLeavesNoDestination) {
  WriteFile(Host("BIG.DAT"), Pattern(200'000));
  WriteFile(Host("OLD.DAT"), "old");
  dos::InjectFault(dos::FaultOp::kWrite, 2, 61);
  int status = 0;
  EXPECT_EQ(programs::RunCommandLine("COPY C:\\BIG.DAT C:\\OUT.DAT", &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(fs::exists(Host("OUT.DAT")));
  EXPECT_EQ(hl::RowText(1, 1, 23), "Insufficient disk space");

  dos::InjectFault(dos::FaultOp::kRead, 1, 72);
  EXPECT_EQ(programs::RunCommandLine("COPY C:\\BIG.DAT C:\\OLD.DAT", &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(fs::exists(Host("OLD.DAT")));
  EXPECT_EQ(ReadFile(Host("BIG.DAT")), Pattern(200'000));
}

// Every spelling DOS reads as COPY or RENAME is carried out here, so its names never reach the
// shell: before, each of these lines went to /bin/sh -c and ran the command after the line end
// or the ';'.
TEST_F(ProgramsTest, CommandLinesDosReadsAsCopyOrRenameNeverReachTheShell) {
  struct Case {
    std::string command;
    int status;
    const char* made;  // the file the command makes from A.TXT, or nullptr
  };
  const Case cases[] = {
      {"COPY/B C:\\A.TXT C:\\B.TXT", 0, "B.TXT"},
      {"@COPY C:\\A.TXT C:\\B.TXT", 0, "B.TXT"},
      {" @ copy C:\\A.TXT C:\\B.TXT", 0, "B.TXT"},
      {"COPY+C:\\A.TXT C:\\B.TXT", 0, "B.TXT"},
      {"COPY.EXE C:\\A.TXT C:\\B.TXT", 0, "B.TXT"},
      {"copy.com C:\\A.TXT C:\\B.TXT", 0, "B.TXT"},
      {"C:COPY C:\\A.TXT C:\\B.TXT", 0, "B.TXT"},
      {"COPY\tC:\\A.TXT C:\\B.TXT", 0, "B.TXT"},
      {"COPY\nC:\\A.TXT C:\\B.TXT", 0, "B.TXT"},
      {"COPY;C:\\A.TXT C:\\B.TXT", 0, "B.TXT"},
      {"REN\nC:\\A.TXT B.TXT", 0, "B.TXT"},
      {"RENAME\x01"
       "C:\\A.TXT B.TXT",
       0, "B.TXT"},
      {"c:ren.exe C:\\A.TXT B.TXT", 0, "B.TXT"},
      // What the shell would have run as a second command is only a parameter too many here.
      {"COPY/B C:\\A.TXT C:\\B.TXT;touch pwned", 1, nullptr},
      {"COPY\nC:\\A.TXT C:\\B.TXT\ntouch pwned", 1, nullptr},
      {"@COPY C:\\A.TXT C:\\B.TXT && touch pwned", 1, nullptr},
      {"REN\rC:\\A.TXT B.TXT\rtouch pwned", 1, nullptr},
      {"COPY/X C:\\A.TXT C:\\B.TXT", 1, nullptr},
      {"REN C:\\*.TXT B.*", 0, "B.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.command));
    for (const auto& e : fs::directory_iterator(root_)) fs::remove_all(e.path());
    WriteFile(Host("A.TXT"),
              "a\x1A"
              "b");
    hl::Install();
    int status = -7;
    EXPECT_EQ(programs::RunCommandLine(c.command, &status), 0);
    EXPECT_EQ(status, c.status);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    const bool renamed = c.made != nullptr && Upper(c.command).find("REN") != std::string::npos;
    std::vector<std::string> expected;
    if (!renamed) expected.push_back("A.TXT");
    if (c.made != nullptr) expected.push_back(c.made);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    if (c.made != nullptr) {
      EXPECT_EQ(ReadFile(Host(c.made)),
                "a\x1A"
                "b");
    }
  }
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

// Any other command line goes to the shell, but never with a control character in it.
TEST_F(ProgramsTest, ControlCharactersInAShellCommandAreRefused) {
  ASSERT_EQ(dos::ChangeDirectory("C:\\"), 0);
  for (const char* command : {"echo a > made.txt\ntouch pwned", "echo a > made.txt\rtouch pwned",
                              "echo a > made.txt\ttouch pwned", "echo a > made.txt\x1b"}) {
    SCOPED_TRACE(testing::PrintToString(command));
    int status = -7;
    EXPECT_EQ(programs::RunCommandLine(command, &status), programs::kRefused);
    EXPECT_FALSE(fs::exists(Host("made.txt")));
    EXPECT_FALSE(fs::exists(Host("pwned")));
  }
  EXPECT_EQ(programs::RunCommandLine("echo a > made.txt"), 0);
  EXPECT_EQ(ReadFile(Host("made.txt")), "a\n");
}

// The forms of COPY: switches alone or after a name, combining with '+', appending to the first
// source, ASCII mode (a file ends at its first Ctrl-Z; the destination gets one) as the default
// when combining, binary otherwise.
TEST_F(ProgramsTest, EveryFormOfCopy) {
  struct Case {
    const char* command;
    int status;
    const char* file;
    std::string content;  // of that file afterwards; "-" it does not exist
    const char* message;  // a row of the screen shows it
  };
  const std::string a =
      "ab\x1A"
      "cd";
  const Case cases[] = {
      {"COPY C:\\A.TXT C:\\C.TXT", 0, "C.TXT", a, "1 file(s) copied"},
      {"COPY C:\\A.TXT+C:\\B.TXT C:\\C.TXT", 0, "C.TXT", "abxy\x1A", "1 file(s) copied"},
      {"COPY C:\\A.TXT + C:\\B.TXT C:\\C.TXT", 0, "C.TXT", "abxy\x1A", "C:\\B.TXT"},
      {"COPY /B C:\\A.TXT+C:\\B.TXT C:\\C.TXT", 0, "C.TXT", a + "xy", "1 file(s) copied"},
      {"COPY C:\\A.TXT/B+C:\\B.TXT C:\\C.TXT", 0, "C.TXT", a + "xy", "1 file(s) copied"},
      {"COPY C:\\B.TXT+C:\\A.TXT C:\\C.TXT /B", 0, "C.TXT", "xyab", "1 file(s) copied"},
      {"COPY C:\\A.TXT /A C:\\C.TXT", 0, "C.TXT", "ab\x1A", "1 file(s) copied"},
      {"COPY C:\\A.TXT C:\\C.TXT/A", 0, "C.TXT", a + "\x1A", "1 file(s) copied"},
      {"copy/v/b c:\\a.txt C:\\C.TXT /y", 0, "C.TXT", a, "1 file(s) copied"},
      {"COPY C:\\A.TXT C:\\SUB\\", 0, "SUB/A.TXT", a, "1 file(s) copied"},
      {"COPY C:\\B.TXT+C:\\A.TXT", 0, "B.TXT", "xyab\x1A", "1 file(s) copied"},
      {"COPY C:\\B.TXT+C:\\A.TXT C:\\b.txt", 0, "B.TXT", "xyab\x1A", "1 file(s) copied"},
      {"COPY /B C:\\B.TXT+C:\\A.TXT", 0, "B.TXT", "xy" + a, "1 file(s) copied"},
      {"COPY C:\\T.TXT+C:\\B.TXT", 0, "T.TXT", "1xy\x1A", "1 file(s) copied"},
      {"COPY /B C:\\T.TXT+C:\\B.TXT", 0, "T.TXT",
       "1\x1A"
       "2xy",
       "1 file(s) copied"},
      {"COPY C:\\A.TXT+C:\\B.TXT C:\\B.TXT", 1, "B.TXT", "xy",
       "Content of destination lost before copy"},
      {"COPY C:\\A.TXT+C:\\NONE.TXT C:\\C.TXT", 1, "C.TXT", "-", "File not found - C:\\NONE.TXT"},
      {"COPY C:\\A.TXT C:\\C.TXT C:\\D.TXT", 1, "C.TXT", "-", "Too many parameters - C:\\D.TXT"},
      {"COPY /X C:\\A.TXT C:\\C.TXT", 1, "C.TXT", "-", "Invalid switch - /X"},
      {"COPY /B", 1, "C.TXT", "-", "Required parameter missing"},
      {"COPY C:\\A.TXT", 1, "A.TXT", a, "File cannot be copied onto itself"},
      // Wildcards: each file into a folder or under a wildcard target, or all into one file.
      {"COPY C:\\*.TXT C:\\SUB", 0, "SUB/T.TXT",
       "1\x1A"
       "2",
       "3 file(s) copied"},
      {"COPY C:\\?.TXT C:\\SUB\\*.BAK", 0, "SUB/B.BAK", "xy", "3 file(s) copied"},
      {"COPY C:\\*.TXT C:\\ALL.DAT", 0, "ALL.DAT", "abxy1\x1A", "1 file(s) copied"},
      {"COPY /B C:\\*.TXT C:\\A.TXT", 0, "A.TXT",
       a + "xy1\x1A"
           "2",
       "1 file(s) copied"},
      {"COPY C:\\B*.TXT+C:\\A.TXT", 0, "B.TXT", "xyab\x1A", "1 file(s) copied"},
      {"COPY C:\\*.TXT", 1, "A.TXT", a, "0 file(s) copied"},
      {"COPY C:\\*.NO C:\\SUB", 1, "SUB/A.NO", "-", "File not found - C:\\*.NO"},
      {"COPY C:\\A.TXT+C:\\B.TXT C:\\*.DAT", 1, "A.DAT", "-", "Invalid parameter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (const auto& e : fs::directory_iterator(root_)) fs::remove_all(e.path());
    WriteFile(Host("A.TXT"), a);
    WriteFile(Host("B.TXT"), "xy");
    WriteFile(Host("T.TXT"),
              "1\x1A"
              "2");
    fs::create_directories(Host("SUB"));
    hl::Install();
    int status = -7;
    EXPECT_EQ(programs::RunCommandLine(c.command, &status), 0);
    EXPECT_EQ(status, c.status);
    if (c.content == "-") {
      EXPECT_FALSE(fs::exists(Host(c.file)));
    } else {
      EXPECT_EQ(ReadFile(Host(c.file)), c.content);
    }
    bool shown = false;
    for (int row = 1; row <= 12; ++row) {
      shown = shown || hl::RowText(row).find(c.message) != std::string::npos;
    }
    EXPECT_TRUE(shown) << c.message;
    if (c.status != 0) {
      EXPECT_EQ(ReadFile(Host("A.TXT")), a);
      EXPECT_EQ(ReadFile(Host("B.TXT")), "xy");
    }
  }
}

// RENAME with wildcards renames every file the name matches, each after its own name.
// A destination that is a second name of a source (a hard link) is that source: opening it to
// write would empty the source. COPY compares the files, not their names, before it opens one.
TEST_F(ProgramsTest, CopyOntoASecondNameOfASourceLeavesTheSource) {
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"COPY C:\\A.TXT C:\\LINK.TXT", "File cannot be copied onto itself"},
      {"COPY /B C:\\A.TXT C:\\SUB\\A.TXT", "File cannot be copied onto itself"},
      {"COPY C:\\A.TXT C:\\SUB", "File cannot be copied onto itself"},
      {"COPY C:\\*.TXT C:\\SUB", "File cannot be copied onto itself"},
      {"COPY C:\\B.DAT+C:\\A.TXT C:\\LINK.TXT", "Content of destination lost before copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (const auto& e : fs::directory_iterator(root_)) fs::remove_all(e.path());
    WriteFile(Host("A.TXT"), "keep me");
    WriteFile(Host("B.DAT"), "b");
    fs::create_directories(Host("SUB"));
    fs::create_hard_link(Host("A.TXT"), Host("LINK.TXT"));
    fs::create_hard_link(Host("A.TXT"), Host("SUB/A.TXT"));
    hl::Install();
    int status = -7;
    EXPECT_EQ(programs::RunCommandLine(c.command, &status), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadFile(Host("A.TXT")), "keep me");
    bool shown = false;
    for (int row = 1; row <= 25; ++row) {
      shown = shown || hl::RowText(row, 1, 80).find(c.message) != std::string::npos;
    }
    EXPECT_TRUE(shown);
  }
}

TEST_F(ProgramsTest, RenameWithWildcards) {
  for (const char* name : {"ONE.TXT", "TWO.TXT", "KEEP.DAT"}) WriteFile(Host(name), name);
  int status = -7;
  EXPECT_EQ(programs::RunCommandLine("REN C:\\*.TXT *.OLD", &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(Host("ONE.OLD")), "ONE.TXT");
  EXPECT_EQ(ReadFile(Host("TWO.OLD")), "TWO.TXT");
  EXPECT_TRUE(fs::exists(Host("KEEP.DAT")));
  EXPECT_FALSE(fs::exists(Host("ONE.TXT")));
  EXPECT_EQ(programs::RunCommandLine("RENAME C:\\T??.OLD X?O.*", &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(Host("XWO.OLD")), "TWO.TXT");
  hl::Install();
  EXPECT_EQ(programs::RunCommandLine("REN C:\\*.NO *.OLD", &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(hl::RowText(1, 1, 37), "Duplicate file name or file not found");
}

// Appending to the first source that fails part-way (disk full, a read error, a failed close)
// gives the first source back exactly as it was, including what followed its end mark.
TEST_F(ProgramsTest, AppendThatFailsGivesTheFirstSourceBack) {
  const std::string first =
      "text\x1A"
      "after the mark";
  struct Case {
    dos::FaultOp op;
    long n;
    int error;
    const char* message;
  };
  const Case cases[] = {
      {dos::FaultOp::kWrite, 2, 61, "Insufficient disk space"},
      {dos::FaultOp::kRead, 4, 72, "Data error reading drive C"},
      {dos::FaultOp::kClose, 2, 29, "Write fault error writing drive C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteFile(Host("LOG.TXT"), first);
    WriteFile(Host("BIG.DAT"), Pattern(200'000));
    hl::Install();
    dos::InjectFault(c.op, c.n, c.error);
    int status = 0;
    EXPECT_EQ(programs::RunCommandLine("COPY C:\\LOG.TXT+C:\\BIG.DAT/B", &status), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadFile(Host("LOG.TXT")), first);
    bool shown = false;
    for (int row = 1; row <= 5; ++row) {
      shown = shown || hl::RowText(row).find(c.message) != std::string::npos;
    }
    EXPECT_TRUE(shown);
    dos::ClearFaults();
  }
  // Without a fault the text after the mark goes and the file ends with the appended bytes.
  WriteFile(Host("B.TXT"), "xy");
  EXPECT_EQ(programs::RunCommandLine("COPY C:\\LOG.TXT+C:\\B.TXT"), 0);
  EXPECT_EQ(ReadFile(Host("LOG.TXT")), "textxy\x1A");
}

TEST_F(ProgramsTest, ReplaceProgramReturnsWhenItCannotStart) {
  WriteFile(Host("PLAIN.EXE"), "not executable");
  fs::create_directories(Host("DIR.EXE"));
  const fs::path cwd = fs::current_path();
  for (const char* path : {"C:\\NONE.EXE", "C:\\PLAIN.EXE", "C:\\DIR.EXE", ""}) {
    programs::ReplaceProgram(path);
    EXPECT_EQ(fs::current_path(), cwd) << path;
  }
}

TEST_F(ProgramsTest, ReplaceProgramRunsTheFileInTheDosCurrentDirectory) {
  fs::create_directories(Host("QV"));
  MakeMainProgram(Host("QV/qv.exe"), Host("report.txt"));  // found whatever its case
  ASSERT_EQ(dos::ChangeDirectory("C:\\QV"), 0);
  const ChildOutcome out = RunInChild([] { programs::ReplaceProgram("QV.EXE"); });
  EXPECT_EQ(out.kind, ChildOutcome::kOther);
  EXPECT_EQ(out.status, 7);
  EXPECT_EQ(ReadFile(Host("report.txt")), Host("QV").string() + "\n");
}

// Measured from a frame below `depth` bytes of stack.
[[gnu::noinline]] platform::MemoryFigures FiguresBelow(size_t depth) {
  volatile char* used = static_cast<char*>(alloca(depth));
  used[0] = 1;
  used[depth - 1] = 1;
  return platform::HostMemoryFigures();
}

TEST(HostMemoryFigures, AreBoundedAndFollowTheStack) {
  const platform::MemoryFigures m = platform::HostMemoryFigures();
  EXPECT_GT(m.farFree, 0);
  EXPECT_LE(m.farFree, 655'360);  // conventional memory
  EXPECT_GT(m.nearFree, 0);
  EXPECT_LE(m.nearFree, 65'535);
  EXPECT_LE(m.nearFree, m.farFree);
  struct rlimit lim {};
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &lim), 0);
  EXPECT_GT(m.stackFree, 0);
  if (lim.rlim_cur != RLIM_INFINITY) {
    EXPECT_LT(m.stackFree, static_cast<int64_t>(lim.rlim_cur));
  }
  const platform::MemoryFigures deeper = FiguresBelow(200'000);
  EXPECT_LE(deeper.stackFree, m.stackFree - 200'000);
}

}  // namespace
}  // namespace handoff_test
