// The converter's run flow on a real temporary folder mapped as drive C:, through every state:
// title, command line, no-page error, confirmation, progress, empty-page error, conversion with
// ESC, swap, rename error, done and the delete question, and the file failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pagemend/converter.h"
#include "pagemend/failures.h"
#include "pagemend/run_flow.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "support.h"
#include "varnolib/screen/shared_screen.h"

namespace {

using namespace pagemend_test;
using platform::dos::FaultOp;

constexpr int kWhiteOnBlue = 0x1F;
constexpr int kWhiteOnRed = 0x4F;
constexpr int kWhiteOnBlack = 0x0F;
constexpr int kBlueOnGrey = 0x71;
constexpr int kYellowOnBlack = 0x0E;

std::string Img(const std::string& ref) {
  return "<IMG SRC=\"" + ref + "\">";
}
std::string Href(const std::string& ref) {
  return "<A HREF=\"" + ref + "\">";
}

const std::string kPage = "<html><body>\r\n" + Img("images/LongFileName.gif") +
                          Href("Another Long Page.html#top") + Img("http://x.example/a.gif") +
                          "\r\n</body></html>\r\n";
const std::string kConverted = "<html><body>\r\n" + Img("LongFile.gif") + Href("Another .htm") +
                               Img("http://x.example/a.gif") + "\r\n</body></html>\r\n";

// About 1.3 MB, so that the conversion takes many keyboard polls.
std::string BigPage(std::string* converted) {
  std::string page, out;
  for (int i = 0; i < 20000; ++i) {
    page += "<p>Paragraph " + std::to_string(i) + " " + Img("pictures/Photograph.JPEG") + "</p>\n";
    out += "<p>Paragraph " + std::to_string(i) + " " + Img("Photogra.JPG") + "</p>\n";
  }
  *converted = out;
  return page;
}

class RunFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallRecorder();
    disk_ = std::make_unique<TempDisk>();
    disk_->MakeDir("web");
    disk_->MakeDir("home");
    disk_->Write("web/page.htm", kPage);
    pagemend::Tuning = pagemend::ConverterTuning{};
  }
  void TearDown() override { disk_.reset(); }

  // Runs the program from the DOS directory `cwd` with these arguments; `arm` runs after the
  // start-up, just before the converter.
  int RunWith(const std::string& cwd, const std::vector<std::string>& args,
              const std::function<void()>& arm = nullptr) {
    EXPECT_EQ(platform::dos::ChangeDirectory(cwd), 0);
    return RunCode([&] {
      varnolib::InitSharedScreen();
      const pagemend::PageArgument page = pagemend::ReadPageArgument(args, hostFolder_);
      if (arm) arm();
      pagemend::RunConverter(page, options_);
    });
  }

  // The answer to the first question typed ahead; the one to the delete question pressed long
  // after the conversion (a key waiting during the conversion is taken by its keyboard poll).
  static void Answers(const std::string& first, const std::string& atDelete) {
    Type(first);
    TypeAt(36100.0, atDelete);
  }

  std::vector<std::string> Web() const { return disk_->List("web"); }

  // The last error line of the run ("" when none).
  static std::string ErrorLine() {
    return pagemend::ErrorLines.empty() ? "" : pagemend::ErrorLines.back();
  }

  std::unique_ptr<TempDisk> disk_;
  std::string hostFolder_;  // the host's current folder the command line is read from
  pagemend::RunOptions options_;
};

// ---- Command line ------------------------------------------------------------------------------

TEST_F(RunFlowTest, CommandTailJoinsCapitalisesAndTranslatesHostPaths) {
  ASSERT_EQ(platform::dos::ChangeDirectory("C:\\HOME"), 0);
  EXPECT_EQ(pagemend::CommandTail({}), "");
  EXPECT_EQ(pagemend::CommandTail({"   page.htm"}), "PAGE.HTM");
  EXPECT_EQ(pagemend::CommandTail({"my", "page.htm"}), "MY PAGE.HTM");
  EXPECT_EQ(pagemend::CommandTail({"c:\\web\\page.htm"}), "C:\\WEB\\PAGE.HTM");
  EXPECT_EQ(pagemend::CommandTail({"../web/page.htm"}), "C:\\WEB\\PAGE.HTM");
  EXPECT_EQ(pagemend::CommandTail({"c:/web/page.htm"}), "C:\\WEB\\PAGE.HTM");
  EXPECT_EQ(pagemend::CommandTail({"../home/../web/page.htm"}), "C:\\WEB\\PAGE.HTM");
  EXPECT_EQ(pagemend::CommandTail({"..\\web\\page.htm"}), "C:\\WEB\\PAGE.HTM");
  EXPECT_EQ(pagemend::CommandTail({disk_->Host("web/page.htm")}), "C:\\WEB\\PAGE.HTM");
  // A host path under no drive names no page (not some file on drive C:).
  EXPECT_EQ(pagemend::CommandTail({"/no-such-root-folder/web/page.htm"}), "");
}

// ---- Title and the no-page error
// -----------------------------------------------------------------

TEST_F(RunFlowTest, NoArgumentShowsTitleThenTheNoPageError) {
  EXPECT_EQ(RunWith("C:\\WEB", {}), pagemend::kExitNoPage);
  EXPECT_NE(FrameWith(1, 26, " Brimwick's Web page Converter ", kBlueOnGrey), nullptr);
  EXPECT_NE(
      FrameWith(3, 5, "A Web page saved to a file off the Net may contain filenames DOS computers",
                kWhiteOnBlue),
      nullptr);
  EXPECT_NE(
      FrameWith(4, 5, "can not handle.  This program will re-write saved Web page files so that",
                kWhiteOnBlue),
      nullptr);
  EXPECT_NE(
      FrameWith(5, 5, "all image filenames are local and renamed to 8 characters as will be the",
                kWhiteOnBlue),
      nullptr);
  EXPECT_NE(FrameWith(6, 5, "case when graphics are captured using the right mouse button.",
                      kWhiteOnBlue),
            nullptr);
  const auto* f =
      FrameWith(10, 5, " ERROR: No path or filename provided in command line. ", kWhiteOnRed);
  ASSERT_NE(f, nullptr);
  // The two frames: rows 1-8 white on blue, rows 8-16 grey on black.
  EXPECT_EQ(f->at(1, 1).ch, 201);
  EXPECT_EQ(f->at(1, 1).attr, kWhiteOnBlue);
  EXPECT_EQ(f->at(7, 80).ch, 186);
  EXPECT_EQ(f->at(8, 1).ch, 201);
  EXPECT_EQ(f->at(8, 1).attr, 0x07);
  EXPECT_EQ(f->at(15, 80).ch, 186);
  EXPECT_EQ(f->at(16, 1).ch, 200);
  EXPECT_EQ(f->at(16, 80).ch, 188);
  EXPECT_EQ(Recorder().beeps, 1);
  EXPECT_GE(Recorder().now - 36000.0, 3.0);
  // The end: screen cleared, grey on black.
  EXPECT_EQ(RowText(platform::Screen(), 10), std::string(80, ' '));
  EXPECT_EQ(platform::Foreground(), 7);
  EXPECT_EQ(platform::Background(), 0);
  EXPECT_EQ(Web(), (std::vector<std::string>{"page.htm"}));
}

TEST_F(RunFlowTest, MissingPageShowsTheFileMessageBeforeTheError) {
  EXPECT_EQ(RunWith("C:\\WEB", {"nothere.htm"}), pagemend::kExitNoPage);
  EXPECT_NE(FindFrame([](const platform::ScreenState& s) {
              return RowText(s, 21).find("NOTHERE.HTM not found.") != std::string::npos;
            }),
            nullptr);
  EXPECT_NE(FrameWith(10, 5, " ERROR: No path or filename provided in command line. ", kWhiteOnRed),
            nullptr);
  EXPECT_EQ(Web(), (std::vector<std::string>{"page.htm"}));
}

TEST_F(RunFlowTest, DirectoryGivenAsThePageIsNoPage) {
  EXPECT_EQ(RunWith("C:\\", {"web"}), pagemend::kExitNoPage);
  EXPECT_EQ(disk_->List(), (std::vector<std::string>{"home", "web"}));
  EXPECT_EQ(Web(), (std::vector<std::string>{"page.htm"}));
}

// ---- A whole run
// ---------------------------------------------------------------------------------

TEST_F(RunFlowTest, BareNameIsConvertedInTheStartDirectory) {
  Answers("Y", "N");
  EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitConverted);
  // The page keeps its real name; the old one is kept as OLDWEB.HTM.
  EXPECT_EQ(Web(), (std::vector<std::string>{"OLDWEB.HTM", "page.htm"}));
  EXPECT_EQ(disk_->Read("web/page.htm"), kConverted);
  EXPECT_EQ(disk_->Read("web/OLDWEB.HTM"), kPage);

  // The question, with the path in capitals and highlighted.
  const std::string path = "C:\\WEB\\PAGE.HTM";
  const auto* q = FrameWith(10, 5, "Begin checking file " + path + " ?    YES  NO ");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->at(10, 5).attr, kWhiteOnBlack);
  EXPECT_EQ(q->at(10, 25).attr, kYellowOnBlack);
  EXPECT_EQ(q->at(10, 25 + static_cast<int>(path.size())).attr, kWhiteOnBlack);
  const int yes = 25 + static_cast<int>(path.size()) + 5;
  EXPECT_EQ(q->at(10, yes).attr, kWhiteOnRed);  // " YES " preselected
  // The progress screen.
  const auto* p = FrameWith(10, 5, "Checking file " + path);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(RowText(*p, 12, 5, 33), "Reading character position:  ");
  EXPECT_EQ(RowText(*p, 14, 5, 19), "Changes made:  ");
  // Done, with the final numbers, and the delete question on row 20.
  const auto* d = FrameWith(10, 5, "DONE", kYellowOnBlack);
  ASSERT_NE(d, nullptr);
  const std::string length = " " + std::to_string(kPage.size()) + " ";
  EXPECT_EQ(RowText(*d, 12, 34, 33 + static_cast<int>(length.size())), length);
  EXPECT_EQ(d->at(12, 35).attr, kWhiteOnRed);
  EXPECT_EQ(RowText(*d, 14, 20, 22), " 2 ");
  EXPECT_NE(FrameWith(20, 1, " Delete old Web file now saved as OLDWEB.HTM  ?   YES  NO ", -1),
            nullptr);
  EXPECT_EQ(platform::Foreground(), 7);
  EXPECT_EQ(platform::Background(), 0);
}

TEST_F(RunFlowTest, PathFromAnotherFolderKeepsEveryFileThere) {
  const std::vector<std::vector<std::string>> commandLines = {{"C:\\WEB\\PAGE.HTM"},
                                                              {"c:\\web\\page.htm"},
                                                              {"../web/page.htm"},
                                                              {disk_->Host("web/page.htm")}};
  for (const auto& args : commandLines) {
    disk_->Write("web/page.htm", kPage);
    InstallRecorder();
    Answers("Y", "Y");  // go on, then delete the old copy
    EXPECT_EQ(RunWith("C:\\HOME", args), pagemend::kExitConverted) << args[0];
    EXPECT_EQ(Web(), (std::vector<std::string>{"page.htm"})) << args[0];
    EXPECT_EQ(disk_->Read("web/page.htm"), kConverted) << args[0];
    EXPECT_TRUE(disk_->List("home").empty()) << args[0];
    EXPECT_NE(FrameWith(10, 5, "Begin checking file C:\\WEB\\PAGE.HTM ?"), nullptr) << args[0];
  }
}

TEST_F(RunFlowTest, OldCopyFromAnEarlierRunIsKept) {
  disk_->Write("web/OLDWEB.HTM", "an older page");
  Answers("Y", "Y");
  EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitConverted);
  EXPECT_EQ(Web(), (std::vector<std::string>{"OLDWEB1.HTM", "page.htm"}));
  EXPECT_EQ(disk_->Read("web/OLDWEB1.HTM"), "an older page");
  EXPECT_EQ(disk_->Read("web/page.htm"), kConverted);
}

TEST_F(RunFlowTest, EmptyPageShowsTheProgressScreenThenTheError) {
  disk_->Write("web/page.htm", "");
  Type("Y");
  EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitEmptyPage);
  EXPECT_NE(FrameWith(12, 5, "Reading character position:  "), nullptr);
  EXPECT_NE(FrameWith(10, 5, " File size = 0.  Program terminated. ", kWhiteOnRed), nullptr);
  EXPECT_EQ(Recorder().beeps, 1);
  EXPECT_EQ(Web(), (std::vector<std::string>{"page.htm"}));
}

TEST_F(RunFlowTest, FirstQuestionEscOrNoEndsAndSpaceGoesOn) {
  for (const std::string key : {"\x1b", "N", "n"}) {
    InstallRecorder();
    Type(key);
    EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitConverted);
    EXPECT_EQ(Web(), (std::vector<std::string>{"page.htm"}));
    EXPECT_EQ(disk_->Read("web/page.htm"), kPage);
    // Plain end: cleared screen, without the grey-on-black of the converter's end.
    EXPECT_EQ(RowText(platform::Screen(), 10), std::string(80, ' '));
    EXPECT_EQ(platform::Background(), 1);
  }
  InstallRecorder();
  Answers(" ", "N");
  EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitConverted);
  EXPECT_EQ(disk_->Read("web/page.htm"), kConverted);
  EXPECT_EQ(disk_->Read("web/OLDWEB.HTM"), kPage);
}

// ---- ESC during the conversion
// -------------------------------------------------------------------

const platform::ScreenState* QuitWindow() {
  return FindFrame([](const platform::ScreenState& s) {
    for (int row = 12; row <= 15; ++row) {
      if (RowText(s, row).find("Quit EDITING  ?") != std::string::npos) return true;
    }
    return false;
  });
}

int64_t PositionShown(const platform::ScreenState& s) {
  const std::string cells = RowText(s, 12, 35, 46);
  return std::stoll(cells);
}

TEST_F(RunFlowTest, EscThenNoCarriesOnWhereItWas) {
  std::string converted;
  const std::string page = BigPage(&converted);
  disk_->Write("web/page.htm", page);
  Type("Y");
  TypeAt(36000.02, "\x1b");
  TypeAt(36000.02, "N");
  TypeAt(36100.0, "N");  // the delete question, long after the conversion
  EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitConverted);
  const auto* w = QuitWindow();
  ASSERT_NE(w, nullptr);
  // The window came up in the middle of the page.
  const auto& frames = Recorder().frames;
  const int64_t before = PositionShown(frames[static_cast<size_t>(w - frames.data()) - 1]);
  EXPECT_GT(before, 0);
  EXPECT_LT(before, static_cast<int64_t>(page.size()) / 2);
  EXPECT_EQ(disk_->Read("web/page.htm"), converted);
  EXPECT_EQ(disk_->Read("web/OLDWEB.HTM"), page);
}

TEST_F(RunFlowTest, EscThenYesQuitsAndLeavesThePageUntouched) {
  std::string converted;
  const std::string page = BigPage(&converted);
  disk_->Write("web/page.htm", page);
  Type("Y");
  TypeAt(36000.02, "\x1b");
  TypeAt(36000.02, "Y");
  EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitQuit);
  EXPECT_NE(QuitWindow(), nullptr);
  // The partial BWTEMP.WEB goes with the program; the page is as it was.
  EXPECT_EQ(Web(), (std::vector<std::string>{"page.htm"}));
  EXPECT_EQ(disk_->Read("web/page.htm"), page);
  EXPECT_EQ(platform::Foreground(), 7);
  EXPECT_EQ(platform::Background(), 0);
}

// ---- The swap
// --------------------------------------------------------------------------------------

TEST_F(RunFlowTest, RenameThatCannotBeDoneLeavesEverything) {
  // OLDWEB.HTM is a folder: it is neither deleted nor moved, and the page cannot take its name.
  disk_->MakeDir("web/OLDWEB.HTM");
  Type("Y");
  EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitRenameFailed);
  EXPECT_NE(FrameWith(10, 5, " Could not rename file.  Operation aborted. ", kWhiteOnRed), nullptr);
  EXPECT_EQ(Recorder().beeps, 1);
  EXPECT_EQ(Web(), (std::vector<std::string>{"BWTEMP.WEB", "OLDWEB.HTM", "page.htm"}));
  EXPECT_EQ(disk_->Read("web/page.htm"), kPage);
  EXPECT_EQ(disk_->Read("web/BWTEMP.WEB"), kConverted);
  EXPECT_EQ(FrameWith(10, 5, "DONE"), nullptr);
}

// The swap by a second name, and by a copy where the file system keeps no second names (LinkFile
// answers 75): every failing step leaves the page under its name with its bytes, no OLDWEB.HTM,
// and a line that says so.
TEST_F(RunFlowTest, FailedSwapStepsKeepThePageUnderItsName) {
  struct Case {
    const char* what;
    bool links;
    FaultOp op;
    long failing;  // 0: none
    int status;
  };
  const Case cases[] = {
      {"by link, clean", true, FaultOp::kRename, 0, pagemend::kExitConverted},
      {"by link, the rename over the page fails", true, FaultOp::kRename, 1,
       pagemend::kExitRenameFailed},
      {"by copy, clean", false, FaultOp::kRename, 0, pagemend::kExitConverted},
      {"by copy, the rename over the page fails", false, FaultOp::kRename, 1,
       pagemend::kExitRenameFailed},
      {"by copy, OLDWEB.HTM cannot be opened", false, FaultOp::kOpen, 4,
       pagemend::kExitRenameFailed},
      {"by copy, OLDWEB.HTM cannot be written", false, FaultOp::kFlush, 2,
       pagemend::kExitRenameFailed},
      {"by copy, the folder cannot be flushed", false, FaultOp::kFlush, 3,
       pagemend::kExitRenameFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    disk_->Write("web/page.htm", kPage);
    std::filesystem::remove(disk_->Host("web/BWTEMP.WEB"));
    std::filesystem::remove(disk_->Host("web/OLDWEB.HTM"));
    InstallRecorder();
    Answers("Y", "N");
    const int status = RunWith("C:\\WEB", {"page.htm"}, [&c] {
      if (!c.links) platform::dos::InjectFault(FaultOp::kLink, 1, 75);
      if (c.failing > 0) platform::dos::InjectFault(c.op, c.failing, 70);
    });
    platform::dos::ClearFaults();
    EXPECT_EQ(status, c.status);
    if (status == pagemend::kExitConverted) {
      EXPECT_EQ(Web(), (std::vector<std::string>{"OLDWEB.HTM", "page.htm"}));
      EXPECT_EQ(disk_->Read("web/page.htm"), kConverted);
      EXPECT_EQ(disk_->Read("web/OLDWEB.HTM"), kPage);
    } else {
      EXPECT_EQ(Web(), (std::vector<std::string>{"BWTEMP.WEB", "page.htm"}));
      EXPECT_EQ(disk_->Read("web/page.htm"), kPage);
      EXPECT_EQ(disk_->Read("web/BWTEMP.WEB"), kConverted);
      EXPECT_NE(FrameWith(10, 5, " Could not rename file.  Operation aborted. ", kWhiteOnRed),
                nullptr);
      EXPECT_EQ(ErrorLine(),
                "pagemend: page.htm: could not rename the page to OLDWEB.HTM and the converted "
                "page to its name (the page is as it was; BWTEMP.WEB holds the converted page)");
    }
  }
}

// The page's name is worked out before anything is renamed; when that fails, nothing is.
TEST_F(RunFlowTest, FailedNameLookupRenamesNothing) {
  Answers("Y", "N");
  const int status =
      RunWith("C:\\WEB", {"page.htm"}, [] { platform::dos::InjectFault(FaultOp::kLookup, 1, 67); });
  EXPECT_EQ(status, pagemend::kExitRenameFailed);
  EXPECT_EQ(Web(), (std::vector<std::string>{"BWTEMP.WEB", "page.htm"}));
  EXPECT_EQ(disk_->Read("web/page.htm"), kPage);
}

// The page is a symbolic link: the converted page takes the link's own name; the link's target
// keeps its name and bytes, and OLDWEB.HTM leads to it.
TEST_F(RunFlowTest, LinkedPageKeepsItsOwnName) {
  disk_->Write("web/target.htm", kPage);
  std::filesystem::remove(disk_->Host("web/page.htm"));
  std::filesystem::create_symlink("target.htm", disk_->Host("web/page.htm"));
  Answers("Y", "N");
  EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitConverted);
  EXPECT_EQ(Web(), (std::vector<std::string>{"OLDWEB.HTM", "page.htm", "target.htm"}));
  EXPECT_FALSE(std::filesystem::is_symlink(disk_->Host("web/page.htm")));
  EXPECT_EQ(disk_->Read("web/page.htm"), kConverted);
  EXPECT_EQ(disk_->Read("web/target.htm"), kPage);
  EXPECT_EQ(disk_->Read("web/OLDWEB.HTM"), kPage);
}

// p.htm and P.HTM in one folder: the name typed picks that host entry; the other stays as is.
TEST_F(RunFlowTest, HostNameTypedPicksThatExactEntry) {
  for (const std::string name : {"p.htm", "P.HTM"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(disk_->Host("web"));
    disk_->MakeDir("web");
    disk_->Write("web/p.htm", kPage);
    disk_->Write("web/P.HTM", "<p>the other page</p>");
    const std::string other = name == "p.htm" ? "P.HTM" : "p.htm";
    const std::string otherBytes = disk_->Read("web/" + other);
    disk_->Write("web/" + name, kPage);
    InstallRecorder();
    Answers("Y", "N");
    EXPECT_EQ(RunWith("C:\\WEB", {name}), pagemend::kExitConverted);
    EXPECT_EQ(Web(), (std::vector<std::string>{"OLDWEB.HTM", "P.HTM", "p.htm"}));
    EXPECT_EQ(disk_->Read("web/" + name), kConverted);
    EXPECT_EQ(disk_->Read("web/" + other), otherBytes);
    EXPECT_EQ(disk_->Read("web/OLDWEB.HTM"), kPage);
  }
}

// A relative path is taken from the host's current folder: on a drive it is that folder's page,
// under no drive it names no page (and never the page of some drive's current directory).
TEST_F(RunFlowTest, RelativePathIsTakenFromTheHostFolder) {
  disk_->Write("page.htm", kPage);  // at the root of C:, the DOS current directory
  hostFolder_ = disk_->Host("web");
  Answers("Y", "N");
  EXPECT_EQ(RunWith("C:\\", {"page.htm"}), pagemend::kExitConverted);
  EXPECT_EQ(disk_->Read("web/page.htm"), kConverted);
  EXPECT_EQ(disk_->Read("page.htm"), kPage);

  const std::string outside = disk_->root() + "-outside";
  std::filesystem::create_directories(outside);
  for (const std::string path : {"page.htm", "web/page.htm", "..\\page.htm"}) {
    SCOPED_TRACE(path);
    hostFolder_ = outside;
    InstallRecorder();
    Answers("Y", "N");
    EXPECT_EQ(RunWith("C:\\", {path}), pagemend::kExitNoPage);
    EXPECT_EQ(disk_->Read("page.htm"), kPage);
    EXPECT_EQ(ErrorLine(), "pagemend: " + path + ": the path lies on no drive");
  }
  std::filesystem::remove_all(outside);
}

// Flushing BWTEMP.WEB before the swap or the folder after it fails: the flush failure, the page
// under its name with its bytes, no delete question.
TEST_F(RunFlowTest, FlushFailureBeforeOrAfterTheSwapKeepsThePage) {
  for (long which : {1L, 2L}) {
    SCOPED_TRACE(which);
    disk_->Write("web/page.htm", kPage);
    InstallRecorder();
    Answers("Y", "Y");
    const int status = RunWith("C:\\WEB", {"page.htm"},
                               [which] { platform::dos::InjectFault(FaultOp::kFlush, which, 72); });
    platform::dos::ClearFaults();
    EXPECT_EQ(status, pagemend::kExitFlushFailed);
    EXPECT_EQ(Web(), (std::vector<std::string>{"page.htm"}));
    EXPECT_EQ(disk_->Read("web/page.htm"), kPage);
    EXPECT_EQ(FrameWith(10, 5, "DONE"), nullptr);
    EXPECT_NE(FrameWith(10, 5,
                        which == 1 ? " ERROR: Cannot save BWTEMP.WEB (disk-media error)."
                                   : " ERROR: Cannot save the page's folder (disk-media error).",
                        kWhiteOnRed),
              nullptr);
  }
}

// The page changes while it is converted (here while the quit window waits): the run stops with
// the read failure before anything is renamed.
TEST_F(RunFlowTest, PageChangedDuringTheConversionIsNotSwapped) {
  for (const bool sameSize : {false, true}) {
    SCOPED_TRACE(sameSize ? "rewritten in place" : "grown");
    std::string converted;
    const std::string page = BigPage(&converted);
    disk_->Write("web/page.htm", page);
    InstallRecorder();
    std::string changed = page;
    if (sameSize) {
      changed[10] = 'X';
    } else {
      changed += "<p>more</p>";
    }
    bool done = false;
    Recorder().onWaitKey = [&] {
      if (done || QuitWindow() == nullptr) return;
      done = true;
      // Changed in place, not truncated: the page may be mapped while it is read.
      const auto when = std::filesystem::last_write_time(disk_->Host("web/page.htm"));
      std::fstream file(disk_->Host("web/page.htm"),
                        std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(sameSize ? 10 : static_cast<std::streamoff>(page.size()));
      file << (sameSize ? std::string(1, changed[10]) : changed.substr(page.size()));
      file.close();
      std::filesystem::last_write_time(disk_->Host("web/page.htm"), when + std::chrono::seconds(5));
    };
    Type("Y");
    TypeAt(36000.02, "\x1b");
    TypeAt(36000.02, "N");
    TypeAt(36100.0, "N");
    EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitReadFailed);
    EXPECT_TRUE(done);
    EXPECT_EQ(Web(), (std::vector<std::string>{"page.htm"}));
    EXPECT_EQ(disk_->Read("web/page.htm"), changed);
    EXPECT_NE(FrameWith(10, 5, " ERROR: The page changed while it was converted.", kWhiteOnRed),
              nullptr);
  }
}

// Another program puts its own file under the page's name or under BWTEMP.WEB while the page is
// converted (here while the quit window waits): nothing is renamed over it or removed, and the
// run says so with the status of the step.
TEST_F(RunFlowTest, FilesPutUnderTheRunsNamesMeanwhileAreLeftAlone) {
  struct Case {
    const char* name;
    int status;
    const char* line;
  };
  const Case cases[] = {
      {"page.htm", pagemend::kExitReadFailed,
       "pagemend: page.htm: the page changed while it was converted (nothing was changed; start "
       "again)"},
      {"BWTEMP.WEB", pagemend::kExitRenameFailed,
       "pagemend: page.htm: BWTEMP.WEB is no longer the converted page: another program replaced "
       "it (the page is as it was)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string converted;
    disk_->Write("web/page.htm", BigPage(&converted));
    std::filesystem::remove(disk_->Host("web/BWTEMP.WEB"));
    InstallRecorder();
    bool done = false;
    Recorder().onWaitKey = [&] {
      if (done || QuitWindow() == nullptr) return;
      done = true;
      disk_->Write("web/other.tmp", "another program's file");
      std::filesystem::rename(disk_->Host("web/other.tmp"),
                              disk_->Host(std::string("web/") + c.name));
    };
    Type("Y");
    TypeAt(36000.02, "\x1b");
    TypeAt(36000.02, "N");
    TypeAt(36100.0, "N");
    EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), c.status);
    EXPECT_TRUE(done);
    EXPECT_EQ(disk_->Read(std::string("web/") + c.name), "another program's file");
    EXPECT_FALSE(disk_->Exists("web/OLDWEB.HTM"));
    EXPECT_EQ(ErrorLine(), c.line);
  }
}

// ---- Old copies ----------------------------------------------------------------------------

TEST_F(RunFlowTest, EarlierOldCopiesAreKeptUnderTheNextFreeNumber) {
  // The page converted twice: the first old copy becomes OLDWEB1.HTM.
  Answers("Y", "N");
  ASSERT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitConverted);
  EXPECT_EQ(FrameWith(18, 1, " The earlier OLDWEB.HTM"), nullptr);
  InstallRecorder();
  Answers("Y", "N");
  ASSERT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitConverted);
  EXPECT_EQ(Web(), (std::vector<std::string>{"OLDWEB.HTM", "OLDWEB1.HTM", "page.htm"}));
  EXPECT_EQ(disk_->Read("web/OLDWEB1.HTM"), kPage);
  EXPECT_EQ(disk_->Read("web/OLDWEB.HTM"), kConverted);
  const auto* done = FrameWith(18, 1, " The earlier OLDWEB.HTM is kept as OLDWEB1.HTM. ");
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(RowText(*done, 10, 5, 8), "DONE");
  EXPECT_EQ(RowText(*done, 20, 1, 49), " Delete old Web file now saved as OLDWEB.HTM  ?  ");

  // A second page in the folder, with OLDWEB2.HTM taken by something else: OLDWEB3.HTM.
  disk_->Write("web/other.htm", kPage);
  disk_->Write("web/OLDWEB2.HTM", "someone's file");
  InstallRecorder();
  Answers("Y", "N");
  ASSERT_EQ(RunWith("C:\\WEB", {"other.htm"}), pagemend::kExitConverted);
  EXPECT_EQ(disk_->Read("web/OLDWEB.HTM"), kPage);
  EXPECT_EQ(disk_->Read("web/OLDWEB1.HTM"), kPage);
  EXPECT_EQ(disk_->Read("web/OLDWEB2.HTM"), "someone's file");
  EXPECT_EQ(disk_->Read("web/OLDWEB3.HTM"), kConverted);
  EXPECT_EQ(disk_->Read("web/other.htm"), kConverted);
  EXPECT_NE(FrameWith(18, 1, " The earlier OLDWEB.HTM is kept as OLDWEB3.HTM. "), nullptr);
}

TEST_F(RunFlowTest, AllNineOldCopyNamesTakenStopsBeforeAnything) {
  disk_->Write("web/OLDWEB.HTM", "copy 0");
  for (char n = '1'; n <= '9'; ++n) disk_->Write(std::string("web/oldweb") + n + ".htm", "copy");
  const std::vector<std::string> before = Web();
  Answers("Y", "N");
  EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitTooManyBackups);
  EXPECT_EQ(Web(), before);
  EXPECT_EQ(disk_->Read("web/page.htm"), kPage);
  EXPECT_EQ(disk_->Read("web/OLDWEB.HTM"), "copy 0");
  EXPECT_NE(
      FrameWith(10, 5, " ERROR: OLDWEB.HTM and OLDWEB1.HTM to OLDWEB9.HTM all exist.", kWhiteOnRed),
      nullptr);
  EXPECT_EQ(ErrorLine().rfind("pagemend: page.htm: OLDWEB.HTM and OLDWEB1.HTM to OLDWEB9.HTM", 0),
            0u);
}

// A confirmed Alt-Q at the question: the converter sets no ferry directory, so no file of the
// current directory is deleted as the ferry file.
TEST_F(RunFlowTest, HotKeyQuitDeletesNoFerryFile) {
  disk_->Write("web/ferry", "not the program's");
  TypeAt(36000.0, std::string("\0\x10", 2));  // Alt-Q
  TypeAt(36000.0, "\r");                      // YES in the quit window
  EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), 0);
  EXPECT_EQ(Web(), (std::vector<std::string>{"ferry", "page.htm"}));
  EXPECT_EQ(disk_->Read("web/ferry"), "not the program's");
}

// ---- File failures -----------------------------------------------------------------------------

TEST_F(RunFlowTest, EveryFileFailureIsReportedAndNothingIsSwapped) {
  struct Failure {
    FaultOp op;
    long n;
    int error;
    int status;
    std::string message;
    std::string line;
  };
  const std::vector<Failure> failures = {
      {FaultOp::kOpen, 1, 72, pagemend::kExitOpenFailed,
       " ERROR: Cannot open the page (disk-media error).  Program terminated. ",
       "cannot open the page (disk-media error)"},
      {FaultOp::kOpen, 2, 70, pagemend::kExitOpenFailed,
       " ERROR: Cannot open BWTEMP.WEB (write-protected).  Program terminated. ",
       "cannot open BWTEMP.WEB (write-protected)"},
      {FaultOp::kRead, 1, 72, pagemend::kExitReadFailed,
       " ERROR: Cannot read the page (disk-media error).  Program terminated. ",
       "cannot read the page (disk-media error)"},
      {FaultOp::kRead, 1, 7, pagemend::kExitReadFailed,
       " ERROR: Cannot read the page (out of memory).  Program terminated. ",
       "cannot read the page (out of memory)"},
      {FaultOp::kWrite, 1, 61, pagemend::kExitWriteFailed,
       " ERROR: Cannot write BWTEMP.WEB (disk full).  Program terminated. ",
       "cannot write BWTEMP.WEB (disk full)"},
      {FaultOp::kFlush, 1, 61, pagemend::kExitFlushFailed,
       " ERROR: Cannot save BWTEMP.WEB (disk full).  Program terminated. ",
       "cannot save BWTEMP.WEB (disk full)"},
      {FaultOp::kClose, 1, 61, pagemend::kExitCloseFailed,
       " ERROR: Cannot close BWTEMP.WEB (disk full).  Program terminated. ",
       "cannot close BWTEMP.WEB (disk full)"},
      {FaultOp::kClose, 2, 72, pagemend::kExitCloseFailed,
       " ERROR: Cannot close the page (disk-media error).  Program terminated. ",
       "cannot close the page (disk-media error)"},
  };
  for (const Failure& f : failures) {
    disk_->Write("web/page.htm", kPage);
    std::filesystem::remove(disk_->Host("web/BWTEMP.WEB"));
    InstallRecorder();
    Type("Y");
    const int status =
        RunWith("C:\\WEB", {"page.htm"}, [&f] { platform::dos::InjectFault(f.op, f.n, f.error); });
    EXPECT_EQ(status, f.status) << f.message;
    EXPECT_NE(FrameWith(10, 5, f.message, kWhiteOnRed), nullptr) << f.message;
    EXPECT_EQ(Recorder().beeps, 1) << f.message;
    EXPECT_GE(Recorder().now - 36000.0, 3.0) << f.message;
    EXPECT_EQ(Web(), (std::vector<std::string>{"page.htm"})) << f.message;
    EXPECT_EQ(disk_->Read("web/page.htm"), kPage) << f.message;
    EXPECT_EQ(ErrorLine(), "pagemend: page.htm: " + f.line) << f.message;
    platform::dos::ClearFaults();
  }
}

TEST_F(RunFlowTest, WriteFailureInTheMiddleOfABigPage) {
  std::string converted;
  disk_->Write("web/page.htm", BigPage(&converted));
  const std::string page = disk_->Read("web/page.htm");
  Type("Y");
  const int status =
      RunWith("C:\\WEB", {"page.htm"}, [] { platform::dos::InjectFault(FaultOp::kWrite, 3, 61); });
  EXPECT_EQ(status, pagemend::kExitWriteFailed);
  EXPECT_EQ(disk_->Read("web/page.htm"), page);
  EXPECT_EQ(Web(), (std::vector<std::string>{"page.htm"}));
}

TEST_F(RunFlowTest, ThePageCannotBeOneOfTheConvertersOwnFiles) {
  for (const std::string name : {"OLDWEB.HTM", "bwtemp.web"}) {
    disk_->Write("web/" + name, kPage);
    InstallRecorder();
    Answers("Y", "Y");
    EXPECT_EQ(RunWith("C:\\WEB", {name}), pagemend::kExitReservedName) << name;
    EXPECT_EQ(disk_->Read("web/" + name), kPage) << name;
    EXPECT_NE(FrameWith(10, 5, " ERROR: The page may not be named BWTEMP.WEB or OLDWEB.HTM. ",
                        kWhiteOnRed),
              nullptr);
    std::filesystem::remove(disk_->Host("web/" + name));
  }
}

// ---- Names that a command interpreter would take apart ----------------------------------------

TEST_F(RunFlowTest, NamesWithBlanksAndShellCharactersAreSwappedLikeAnyOther) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> pages = {
      {"my page.htm", {"my", "page.htm"}},
      {"a;b$c`d&e'f.htm", {"a;b$c`d&e'f.htm"}},
      {"x 'q' $(touch y) & z.htm", {"x", "'q'", "$(touch", "y)", "&", "z.htm"}},
  };
  for (const auto& [name, args] : pages) {
    std::filesystem::remove_all(disk_->Host("web"));
    disk_->MakeDir("web");
    disk_->Write("web/" + name, kPage);
    InstallRecorder();
    Answers("Y", "Y");
    EXPECT_EQ(RunWith("C:\\WEB", args), pagemend::kExitConverted) << name;
    EXPECT_EQ(Web(), (std::vector<std::string>{name})) << name;
    EXPECT_EQ(disk_->Read("web/" + name), kConverted) << name;
  }
}

// ---- What the screens and standard error say -----------------------------------------------

TEST_F(RunFlowTest, LongPathIsCutToFitItsRowAndTheQuestionStaysWhole) {
  const std::string folder = "web/a-folder-with-a-long-name/another-folder-name/and-one-more";
  disk_->MakeDir(folder);
  disk_->Write(folder + "/page.htm", kPage);
  const std::string path =
      "C:\\WEB\\A-FOLDER-WITH-A-LONG-NAME\\ANOTHER-FOLDER-NAME\\AND-ONE-MORE\\PAGE.HTM";
  Answers("Y", "N");
  EXPECT_EQ(
      RunWith("C:\\", {"web/a-folder-with-a-long-name/another-folder-name/and-one-more/page.htm"}),
      pagemend::kExitConverted);
  EXPECT_EQ(disk_->Read(folder + "/page.htm"), kConverted);
  const std::string question =
      "Begin checking file " + pagemend::FitPath(path, 41) + " ?    YES  NO ";
  ASSERT_EQ(question.size(), 75u);
  const auto* q = FrameWith(10, 5, question);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->at(10, 80).ch, 186);  // the frame's edge survives
  EXPECT_EQ(pagemend::FitPath(path, 41), "C:\\WEB\\A-FOLDER-WIT...D-ONE-MORE\\PAGE.HTM");
  const auto* p = FrameWith(10, 5, "Checking file " + pagemend::FitPath(path, 61));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->at(10, 80).ch, 186);
  EXPECT_NE(FrameWith(20, 1, " Delete old Web file now saved as OLDWEB.HTM  ?   YES  NO "),
            nullptr);
  // Short paths are shown whole.
  EXPECT_EQ(pagemend::FitPath("C:\\WEB\\PAGE.HTM", 41), "C:\\WEB\\PAGE.HTM");
}

// Every error the screen shows is also one line for standard error, with the path as typed, in
// the words of the screen's box where there is one (with what the box cannot say after them).
TEST_F(RunFlowTest, EveryErrorShownIsAlsoALineForStandardError) {
  disk_->Write("web/empty.htm", "");
  disk_->Write("web/OLDWEB.HTM", "x");
  hostFolder_ = disk_->Host("web");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string line;
    std::string box;  // the words of the path check's box on the screen, "" for none
  };
  const Case cases[] = {
      {{}, pagemend::kExitNoPage, "pagemend: no page named on the command line", ""},
      {{"nothere.htm"},
       pagemend::kExitNoPage,
       "pagemend: nothere.htm: file C:\\WEB\\NOTHERE.HTM not found",
       "File C:\\WEB\\NOTHERE.HTM not found."},
      {{"nodir/page.htm"},
       pagemend::kExitNoPage,
       "pagemend: nodir/page.htm: path C:\\WEB\\NODIR does not exist",
       "Path C:\\WEB\\NODIR does not exist."},
      {{"Q:\\PAGE.HTM"},
       pagemend::kExitNoPage,
       "pagemend: Q:\\PAGE.HTM: path Q:\\ does not exist (there is no drive Q:)",
       "Path Q:\\ does not exist."},
      {{"../web"},
       pagemend::kExitNoPage,
       "pagemend: ../web: file C:\\WEB not found (it is a folder, not a page)",
       "File C:\\WEB not found."},
      {{"empty.htm"}, pagemend::kExitEmptyPage, "pagemend: empty.htm: the page is empty", ""},
      {{"oldweb.htm"},
       pagemend::kExitReservedName,
       "pagemend: oldweb.htm: the page may not be named BWTEMP.WEB or OLDWEB.HTM",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InstallRecorder();
    Type("Y");
    EXPECT_EQ(RunWith("C:\\WEB", c.args), c.status);
    EXPECT_EQ(pagemend::ErrorLines, (std::vector<std::string>{c.line}));
    if (!c.box.empty()) {
      EXPECT_NE(FindFrame([&c](const platform::ScreenState& s) {
                  for (int row = 1; row <= platform::kRows; ++row) {
                    if (RowText(s, row).find(c.box) != std::string::npos) return true;
                  }
                  return false;
                }),
                nullptr);
    }
  }
  // A run that converts leaves no error line.
  InstallRecorder();
  Answers("Y", "N");
  EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitConverted);
  EXPECT_TRUE(pagemend::ErrorLines.empty());
}

// ---- Another run in the folder, the page's rights, the old copy's fate
// ---------------------------

// Another run holds the page's folder (its lock, taken here on a descriptor of the test's own):
// this run says so and waits, touching nothing; ESC stops it with its own status, and once the
// other run lets go it converts as usual.
TEST_F(RunFlowTest, AnotherRunInTheFolderIsWaitedFor) {
  const std::string waiting =
      " Waiting: another run of the converter works in this folder (ESC stops). ";
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "ESC stops the wait" : "the other run ends");
    disk_->Write("web/page.htm", kPage);
    disk_->Write("web/BWTEMP.WEB", "the other run's conversion, half written");
    int other = ::open(disk_->Host("web").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    InstallRecorder();
    bool untouched = true;
    Recorder().onPoll = [&] {
      if (other < 0) return;
      untouched = untouched && disk_->Read("web/BWTEMP.WEB").rfind("the other run's", 0) == 0;
      if (!stop && Recorder().now > 36003.0) {
        ::close(other);
        other = -1;
      }
    };
    Type("Y");
    if (stop) TypeAt(36002.0, "\x1b");
    TypeAt(36100.0, "N");
    const int status = RunWith("C:\\WEB", {"page.htm"});
    if (other >= 0) ::close(other);
    EXPECT_TRUE(untouched);
    EXPECT_NE(FrameWith(10, 5, waiting), nullptr);
    if (stop) {
      EXPECT_EQ(status, pagemend::kExitWaitStopped);
      EXPECT_NE(FrameWith(10, 5, " Stopped: another run of the converter works in this folder. ",
                          kWhiteOnRed),
                nullptr);
      EXPECT_EQ(Web(), (std::vector<std::string>{"BWTEMP.WEB", "page.htm"}));
      EXPECT_EQ(disk_->Read("web/page.htm"), kPage);
      EXPECT_EQ(ErrorLine(),
                "pagemend: page.htm: stopped waiting for another run of the converter in the "
                "page's folder (nothing was changed)");
    } else {
      EXPECT_EQ(status, pagemend::kExitConverted);
      EXPECT_EQ(Web(), (std::vector<std::string>{"OLDWEB.HTM", "page.htm"}));
      EXPECT_EQ(disk_->Read("web/page.htm"), kConverted);
    }
    std::filesystem::remove(disk_->Host("web/OLDWEB.HTM"));
  }
}

// The converted page and OLDWEB.HTM get the page's mode (whatever the umask), and its owner and
// group where the program may give them; the same where second names fail and the old page is
// copied.
TEST_F(RunFlowTest, ConvertedPageKeepsThePagesRights) {
  const bool mayChown = ::geteuid() == 0;
  const mode_t umaskBefore = ::umask(0);
  for (const bool links : {true, false}) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}}) {
      SCOPED_TRACE(std::string(links ? "by link, mode " : "by copy, mode ") + std::to_string(mode));
      std::filesystem::remove(disk_->Host("web/OLDWEB.HTM"));
      disk_->Write("web/page.htm", kPage);
      ASSERT_EQ(::chmod(disk_->Host("web/page.htm").c_str(), mode), 0);
      if (mayChown) {
        ASSERT_EQ(::chown(disk_->Host("web/page.htm").c_str(), 65534, 65534), 0);
      }
      InstallRecorder();
      Answers("Y", "N");
      EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"},
                        [links] {
                          if (!links) platform::dos::InjectFault(FaultOp::kLink, 1, 75);
                        }),
                pagemend::kExitConverted);
      platform::dos::ClearFaults();
      EXPECT_EQ(disk_->Read("web/page.htm"), kConverted);
      EXPECT_EQ(disk_->Read("web/OLDWEB.HTM"), kPage);
      for (const char* name : {"web/page.htm", "web/OLDWEB.HTM"}) {
        struct stat st {};
        ASSERT_EQ(::stat(disk_->Host(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << name;
        if (mayChown) {
          EXPECT_EQ(st.st_uid, 65534u) << name;
          EXPECT_EQ(st.st_gid, 65534u) << name;
        }
      }
    }
  }
  ::umask(umaskBefore);
}

// A read-only page is refused as DOS refuses to open it for writing; nothing changes.
TEST_F(RunFlowTest, ReadOnlyPageIsRefusedUnchanged) {
  ASSERT_EQ(::chmod(disk_->Host("web/page.htm").c_str(), 0444), 0);
  Answers("Y", "N");
  EXPECT_EQ(RunWith("C:\\WEB", {"page.htm"}), pagemend::kExitOpenFailed);
  EXPECT_NE(
      FrameWith(10, 5, " ERROR: Cannot open the page (write-protected).  Program terminated. ",
                kWhiteOnRed),
      nullptr);
  EXPECT_EQ(ErrorLine(), "pagemend: page.htm: cannot open the page (write-protected)");
  EXPECT_EQ(Web(), (std::vector<std::string>{"page.htm"}));
  EXPECT_EQ(disk_->Read("web/page.htm"), kPage);
  struct stat st {};
  ASSERT_EQ(::stat(disk_->Host("web/page.htm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// What became of OLDWEB.HTM is said on the screen and on standard output; a deletion that cannot
// be done (OLDWEB.HTM is no longer the old page, or the folder refuses it) is shown, written to
// standard error and ends with its own status, the page converted and the file kept.
TEST_F(RunFlowTest, TheDeleteAnswerIsSaidAndAFailedDeletionIsReported) {
  struct Case {
    const char* what;
    const char* answer;
    std::function<void()> atQuestion;  // what another program does while the question waits
    int status;
    std::string outcome;
    std::string error;  // "" for none
  };
  const std::string kept = "The old page is kept as OLDWEB.HTM.";
  const std::string web = disk_->Host("web");
  std::vector<Case> cases = {
      {"N keeps it", "N", nullptr, pagemend::kExitConverted, kept, ""},
      {"Y deletes it", "Y", nullptr, pagemend::kExitConverted,
       "The old page (OLDWEB.HTM) is deleted.", ""},
      {"another file stands under the name", "Y",
       [this] {
         // Written before the old page goes, so that it cannot get the old page's file number.
         disk_->Write("web/other.tmp", "another program's file");
         std::filesystem::rename(disk_->Host("web/other.tmp"), disk_->Host("web/OLDWEB.HTM"));
       },
       pagemend::kExitDeleteFailed, kept,
       "pagemend: page.htm: cannot delete OLDWEB.HTM (it is no longer the old page); the page is "
       "converted and its old copy stays as OLDWEB.HTM"},
  };
  if (::geteuid() != 0) {
    cases.push_back({"the folder refuses the deletion", "Y", [web] { ::chmod(web.c_str(), 0555); },
                     pagemend::kExitDeleteFailed, kept,
                     "pagemend: page.htm: cannot delete OLDWEB.HTM (write-protected); the page "
                     "is converted and its old copy stays as OLDWEB.HTM"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(disk_->Host("web/OLDWEB.HTM"));
    disk_->Write("web/page.htm", kPage);
    InstallRecorder();
    bool asked = false;
    Recorder().onWaitKey = [&] {
      if (asked || FrameWith(20, 1, " Delete old Web file now saved as OLDWEB.HTM") == nullptr) {
        return;
      }
      asked = true;
      if (c.atQuestion) c.atQuestion();
    };
    Answers("Y", c.answer);
    const int status = RunWith("C:\\WEB", {"page.htm"});
    ::chmod(web.c_str(), 0755);
    EXPECT_TRUE(asked);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(disk_->Read("web/page.htm"), kConverted);
    ASSERT_FALSE(pagemend::OutputLines.empty());
    EXPECT_EQ(pagemend::OutputLines.back(), c.outcome);
    EXPECT_EQ(c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error},
              pagemend::ErrorLines);
    if (c.error.empty()) {
      EXPECT_NE(FrameWith(21, 1, " " + c.outcome + " "), nullptr);
      EXPECT_EQ(disk_->Exists("web/OLDWEB.HTM"), c.outcome == kept);
    } else {
      EXPECT_TRUE(disk_->Exists("web/OLDWEB.HTM"));
      EXPECT_NE(FrameWith(10, 5, " ERROR: Cannot delete OLDWEB.HTM (", kWhiteOnRed), nullptr);
    }
  }
}

}  // namespace
