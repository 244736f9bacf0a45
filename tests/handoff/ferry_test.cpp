// The return to the main program through the ferry file, byte for byte, with a script of the
// test's own standing in for the main program "QV.EXE" (started for real, in a child process).
#include <string>

#include "handoff_fixture.h"

namespace handoff_test {
namespace {

using varnolib::ReturnToMainProgram;

class FerryTest : public HandoffTest {
 protected:
  void SetUp() override {
    HandoffTest::SetUp();
    fs::create_directories(Host("QV"));
    fs::create_directories(Host("FERRYDIR"));
    fs::create_directories(Host("DATA"));
    varnolib::FerryDir = "C:\\FERRYDIR";
    varnolib::MainProgramDir = "C:\\QV";
    original_ = Ferry("NEWDISK", "C:\\DATA", "C:\\QV");
    WriteFile(FerryFile(), original_);
  }
  fs::path FerryFile() const { return Host("FERRYDIR/FERRY"); }
  fs::path Report() const { return Host("report.txt"); }
  // The folder the stand-in main program reported as its working folder ("" if it never ran).
  std::string StartedIn() const {
    std::string s = ReadFile(Report());
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

  std::string original_;
};

// The word slot overwritten in place: new length and word, the old bytes behind it kept.
std::string InPlace(const std::string& before, const std::string& word) {
  std::string after = before;
  const std::string head = std::string{static_cast<char>(word.size()), '\0'} + word;
  after.replace(0, head.size(), head);
  return after;
}

TEST_F(FerryTest, EscapeLeavesTheFerryFileAndTheQuestionAndReturns) {
  varnolib::StartDir = "C:\\DATA";
  varnolib::StatusWord = "WROTE";
  MakeMainProgram(Host("QV/QV.EXE"), Report());
  hl::TypeKeys("\x1b");
  ASSERT_EQ(hl::RunProgram([] { ReturnToMainProgram(); }), -1);

  EXPECT_EQ(ReadFile(FerryFile()), original_);
  EXPECT_EQ(StartedIn(), "");
  std::string dir;
  ASSERT_EQ(dos::CurrentDirectory(0, dir), 0);
  EXPECT_EQ(dir, "C:\\DATA");  // the start directory was made current first
  EXPECT_EQ(hl::RowText(25, 1, 59), " Return to Quorvel main program  ?   YES  NO    ESC=Restart");
  EXPECT_EQ(hl::CellAt(25, 2).attr, Attr(varnolib::ColorScheme[4], 0));
  EXPECT_EQ(hl::RowText(24), std::string(80, ' '));
  EXPECT_EQ(hl::CellAt(24, 40).attr, Attr(varnolib::ColorScheme[2], 0));
  EXPECT_EQ(platform::CursorRow(), 24);
  EXPECT_EQ(platform::CursorCol(), 1);
}

TEST_F(FerryTest, YesStartsTheMainProgramInItsDirectory) {
  struct Case {
    const char* name;
    std::string statusWord;
    std::string expectedFerry;
  };
  const Case cases[] = {
      {"no data written: ferry untouched", "", original_},
      {"data written: RETURNWROTE in place", "WROTE", InPlace(original_, "RETURNWROTE")},
      {"NOFERRY: ferry untouched", "NOFERRY", original_},
  };
  MakeMainProgram(Host("QV/QV.EXE"), Report());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(FerryFile(), original_);
    fs::remove(Report());
    varnolib::StatusWord = c.statusWord;
    hl::ClearKeys();
    hl::TypeKeys("\r");
    const ChildOutcome out = RunInChild([] { ReturnToMainProgram(); });
    EXPECT_EQ(out.kind, ChildOutcome::kOther);
    EXPECT_EQ(out.status, 7);
    EXPECT_EQ(StartedIn(), Host("QV").string());
    EXPECT_EQ(ReadFile(FerryFile()), c.expectedFerry);
  }
  // The edge case in bytes: NEWDISK (length 7) becomes RETURNWROTE (length 11), and string 2
  // no longer starts where it did.
  const std::string after = InPlace(original_, "RETURNWROTE");
  EXPECT_EQ(after.substr(0, 13), std::string("\x0b\x00RETURNWROTE", 13));
  EXPECT_EQ(after.size(), original_.size());
}

TEST_F(FerryTest, YesLooksInTheFerryDirectoryFirstWhenAsked) {
  struct Case {
    const char* name;
    std::string mainInFerryDir;
    bool exeInFerryDir;
    std::string expectedDir;
  };
  const Case cases[] = {
      {"Y, program in ferry dir", "Y", true, "FERRYDIR"},
      {"Y, no program in ferry dir", "Y", false, "QV"},
      {"N, program in both", "N", true, "QV"},
  };
  MakeMainProgram(Host("QV/QV.EXE"), Report());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Host("FERRYDIR/QV.EXE"));
    if (c.exeInFerryDir) MakeMainProgram(Host("FERRYDIR/QV.EXE"), Report());
    fs::remove(Report());
    varnolib::MainInFerryDir = c.mainInFerryDir;
    hl::ClearKeys();
    hl::TypeKeys("\r");
    const ChildOutcome out = RunInChild([] { ReturnToMainProgram(); });
    EXPECT_EQ(out.status, 7);
    EXPECT_EQ(StartedIn(), Host(c.expectedDir).string());
  }
}

// The main program file counts only in the main program's directory: when that directory cannot
// be entered, the process is left in another one, and a program file there is not the one meant.
TEST_F(FerryTest, MainProgramIsTakenOnlyFromItsOwnDirectory) {
  varnolib::MainProgramDir = "C:\\NOPE";
  MakeMainProgram(Host("QV.EXE"), Report());  // in C:\, where the failed entering ends
  hl::TypeKeys("\rx");
  const ChildOutcome out = RunInChild([] { ReturnToMainProgram(); });
  EXPECT_EQ(out.kind, ChildOutcome::kReturned);
  EXPECT_EQ(StartedIn(), "");
}

TEST_F(FerryTest, RootFerryDirectoryIsWrittenNormally) {
  varnolib::FerryDir = "C:";
  WriteFile(Host("FERRY"), original_);
  varnolib::StatusWord = "WROTE";
  MakeMainProgram(Host("QV/QV.EXE"), Report());
  hl::TypeKeys("\r");
  const ChildOutcome out = RunInChild([] { ReturnToMainProgram(); });
  EXPECT_EQ(out.status, 7);
  EXPECT_EQ(ReadFile(Host("FERRY")), InPlace(original_, "RETURNWROTE"));
}

TEST_F(FerryTest, EmptyFerryFileIsNeverWritten) {
  WriteFile(FerryFile(), "");
  varnolib::StatusWord = "WROTE";
  MakeMainProgram(Host("QV/QV.EXE"), Report());
  hl::TypeKeys("\r");
  const ChildOutcome out = RunInChild([] { ReturnToMainProgram(); });
  EXPECT_EQ(out.status, 7);
  EXPECT_EQ(ReadFile(FerryFile()), "");
}

TEST_F(FerryTest, UnreachableFerryDirectoryReturnsWithoutStarting) {
  varnolib::FerryDir = "C:\\NOPE";
  varnolib::StatusWord = "WROTE";
  MakeMainProgram(Host("QV/QV.EXE"), Report());
  hl::TypeKeys("\r");
  const ChildOutcome out = RunInChild([] { ReturnToMainProgram(); });
  EXPECT_EQ(out.kind, ChildOutcome::kReturned);
  EXPECT_EQ(StartedIn(), "");
  EXPECT_FALSE(fs::exists(Host("NOPE")));
}

TEST_F(FerryTest, NoWritesAbortAndEndsTheProgram) {
  hl::TypeKeys("N");
  EXPECT_EQ(hl::RunProgram([] { ReturnToMainProgram(); }), 0);
  EXPECT_EQ(ReadFile(FerryFile()), InPlace(original_, "ABORT"));
  EXPECT_EQ(ReadFile(FerryFile()).substr(0, 7), std::string("\x05\x00"
                                                            "ABORT",
                                                            7));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(hl::RowText(row), std::string(80, ' '));
}

TEST_F(FerryTest, NoWithNewDiskReturnsWithoutWriting) {
  varnolib::FerryWord = "NEWDISK";
  hl::TypeKeys("N");
  EXPECT_EQ(hl::RunProgram([] { ReturnToMainProgram(); }), -1);
  EXPECT_EQ(ReadFile(FerryFile()), original_);
}

TEST_F(FerryTest, MissingMainProgramSaysFailedToLoad) {
  // No key for the failed-to-load message: the wait for it ends the headless run, with the
  // message still on screen.
  hl::TypeKeys("\r");
  EXPECT_EQ(hl::RunProgram([] { ReturnToMainProgram(); }), hl::kScriptExhausted);
  EXPECT_EQ(hl::RowText(24, 1, 51), "Quorvel failed to load.  Press (RETURN) to continue");
  EXPECT_EQ(hl::CellAt(24, 1).attr, Attr(varnolib::ColorScheme[2], 0));

  hl::TypeKeys("\rx");
  EXPECT_EQ(hl::RunProgram([] { ReturnToMainProgram(); }), -1);
  EXPECT_EQ(hl::RowText(24), std::string(80, ' '));
}

TEST_F(FerryTest, MainProgramThatCannotBeStartedCountsAsNotFound) {
  WriteFile(Host("QV/QV.EXE"), "not a program");  // not executable
  hl::TypeKeys("\rx");
  EXPECT_EQ(hl::RunProgram([] { ReturnToMainProgram(); }), -1);
  EXPECT_EQ(hl::KeysLeft(), 0u);  // the failed-to-load message took its key
}

TEST_F(FerryTest, FerryWriteErrorIsOfferedForRetry) {
  varnolib::StatusWord = "WROTE";
  // Given up: nothing written, the main program not started.
  dos::InjectFault(dos::FaultOp::kWrite, 1, 61);
  hl::TypeKeys("\r\x1b");
  EXPECT_EQ(hl::RunProgram([] { ReturnToMainProgram(); }), -1);
  EXPECT_EQ(ReadFile(FerryFile()), original_);
  EXPECT_EQ(hl::Beeps(), 2);  // the disk error box

  // Retried: written and started.
  MakeMainProgram(Host("QV/QV.EXE"), Report());
  dos::ClearFaults();
  dos::InjectFault(dos::FaultOp::kWrite, 1, 61);
  hl::TypeKeys("\r\r");
  const ChildOutcome out = RunInChild([] { ReturnToMainProgram(); });
  EXPECT_EQ(out.status, 7);
  EXPECT_EQ(ReadFile(FerryFile()), InPlace(original_, "RETURNWROTE"));
}

TEST_F(FerryTest, MissingFileStopOnHardDiskShowsTheWindowAndEnds) {
  varnolib::RunMode = "H";
  std::string key;
  EXPECT_EQ(hl::RunProgram([&] { varnolib::MissingFileStop("MESSAGE.1", key); }),
            hl::kScriptExhausted);
  EXPECT_EQ(hl::CellAt(9, 10).ch, 218);
  EXPECT_EQ(hl::CellAt(9, 69).ch, 191);
  EXPECT_EQ(hl::CellAt(14, 10).ch, 192);
  EXPECT_EQ(hl::RowText(9, 32, 46), " ERROR MESSAGE ");
  EXPECT_EQ(hl::CellAt(9, 32).attr, Attr(varnolib::ColorScheme[2], varnolib::DarkScheme[1]));
  EXPECT_EQ(hl::RowText(11, 13, 39), "File (MESSAGE.1) not found.");
  EXPECT_EQ(hl::CellAt(11, 13).attr, Attr(varnolib::ColorScheme[2], varnolib::DarkScheme[9]));
  EXPECT_NE(hl::CellAt(11, 19).attr, hl::CellAt(11, 13).attr);  // the name is highlighted
  EXPECT_EQ(hl::RowText(13, 13, 62), "Program terminated.     Press (RETURN) to continue");

  hl::TypeKeys("x");
  EXPECT_EQ(hl::RunProgram([&] { varnolib::MissingFileStop("MESSAGE.1", key); }),
            varnolib::kExitMissingFile);
  EXPECT_EQ(key, "X");
  EXPECT_EQ(hl::RowText(11), std::string(80, ' '));
}

TEST_F(FerryTest, MissingFileStopOnFloppiesRetries) {
  varnolib::RunMode = "F";
  std::string key;
  hl::TypeKeys("a\r");
  EXPECT_EQ(hl::RunProgram([&] { varnolib::MissingFileStop("MESSAGE.1", key); }), -1);
  EXPECT_EQ(key, "\r");
}

}  // namespace
}  // namespace handoff_test
