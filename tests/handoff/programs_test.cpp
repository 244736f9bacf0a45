// The platform's program services: the interpreter's own COPY and RENAME, the host shell, the
// replacement of the running program, and the host's memory figures.
#include <alloca.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "handoff_fixture.h"
#include "platform/programs.h"

namespace handoff_test {
namespace {

namespace programs = platform::programs;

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
