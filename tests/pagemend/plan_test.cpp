// --plan and --files: the references of a page with the files they name, resolved from the
// page's folder, and the copies that give those files their short names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pagemend/converter.h"
#include "pagemend/failures.h"
#include "pagemend/plan.h"
#include "pagemend/run_flow.h"
#include "platform/dos.h"
#include "support.h"
#include "varnolib/screen/shared_screen.h"

namespace {

using namespace pagemend_test;
namespace fs = std::filesystem;

class PlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallRecorder();
    disk_ = std::make_unique<TempDisk>();
    pagemend::Tuning = pagemend::ConverterTuning{};
  }
  void TearDown() override {
    platform::dos::ClearDiskSpaceOverrides();
    disk_.reset();
  }

  // The sample page with its files, as C:\PAGE.
  void CopySample() {
    fs::copy(std::string(VARNO_SOURCE_DIR) + "/examples/page", disk_->Host("page"),
             fs::copy_options::recursive);
  }

  // A page whose references clash, are missing, or find their short name taken.
  void WriteTrickyPage() {
    for (const char* dir : {"web", "web/a", "web/b", "web/c", "web/d"}) disk_->MakeDir(dir);
    disk_->Write("web/page.htm",
                 "<IMG SRC=\"a/Picture.gif\"><IMG SRC=\"b/picture.gif\">\n"
                 "<IMG SRC=\"gone/Vanished.gif\"><IMG SRC='c/Taken.gif'>\n"
                 "<IMG SRC=\"d/Same.gif\"><A HREF=\"my%20long%20page.html#top\">\n"
                 "<IMG SRC=\"http://example.com/x.gif\"><IMG SRC=\"Short.gif\">\n");
    disk_->Write("web/a/Picture.gif", "picture a");
    disk_->Write("web/b/picture.gif", "picture b");
    disk_->Write("web/c/Taken.gif", "taken, new");
    disk_->Write("web/Taken.gif", "taken, someone else's");
    disk_->Write("web/d/Same.gif", "same bytes");
    disk_->Write("web/Same.gif", "same bytes");
    disk_->Write("web/my long page.html", "<p>another page</p>");
    disk_->Write("web/Short.gif", "short");
  }

  int Convert(const std::string& cwd, const std::string& page, bool files) {
    EXPECT_EQ(platform::dos::ChangeDirectory(cwd), 0);
    return RunCode([&] {
      varnolib::InitSharedScreen();
      pagemend::RunOptions options;
      options.copyFiles = files;
      pagemend::RunConverter(pagemend::ReadPageArgument({page}), options);
    });
  }

  std::unique_ptr<TempDisk> disk_;
};

TEST_F(PlanTest, SamplePagePlanListsEveryRewrittenReferenceAsFound) {
  CopySample();
  pagemend::FilePlan plan;
  ASSERT_EQ(pagemend::MakeFilePlan("C:\\PAGE\\HOLIDAY.HTML", plan), 0);
  EXPECT_EQ(pagemend::PlanTable(plan),
            "tag\tattribute\treference\tnew name\tcounted\tfile\n"
            "IMG\tSRC\timages/Picture1.gif\tPicture1.gif\tno\tfound\n"
            "img\tsrc\tPHOTO.JPEG\tPHOTO.JPG\tyes\tfound\n"
            "IMG\tSRC\tgraphics/background_image.jpeg\tbackgrou.jpe\tyes\tfound\n"
            "IMG\tSRC\tALongFileName.GIF\tALongFil.GIF\tyes\tfound\n"
            "IMG\tSRC\tALongFileName.GIF\tALongFil.GIF\tyes\tfound\n"
            "IMG\tSRC\tmy.photo.image.gif\tmy.pho\tyes\tfound\n"
            "IMG\tSRC\tpic.gif#x\tpic.gif\tno\tfound\n"
            "A\tHREF\tlongpagename.html#section2\tlongpage.htm\tyes\tfound\n");
  EXPECT_FALSE(pagemend::HasClashes(plan));
  // --plan changes nothing.
  EXPECT_FALSE(disk_->Exists("page/PHOTO.JPG"));
}

TEST_F(PlanTest, TrickyPagePlanShowsClashesAndMissingFiles) {
  WriteTrickyPage();
  pagemend::FilePlan plan;
  ASSERT_EQ(pagemend::MakeFilePlan("C:\\WEB\\PAGE.HTM", plan), 0);
  EXPECT_EQ(pagemend::PlanTable(plan),
            "tag\tattribute\treference\tnew name\tcounted\tfile\n"
            "IMG\tSRC\ta/Picture.gif\tPicture.gif\tno\tclash\n"
            "IMG\tSRC\tb/picture.gif\tpicture.gif\tno\tclash\n"
            "IMG\tSRC\tgone/Vanished.gif\tVanished.gif\tno\tmissing\n"
            "IMG\tSRC\tc/Taken.gif\tTaken.gif\tno\tclash\n"
            "IMG\tSRC\td/Same.gif\tSame.gif\tno\tfound\n"
            "A\tHREF\tmy%20long%20page.html#top\tmy%20lon.htm\tyes\tfound\n"
            "IMG\tSRC\tShort.gif\tShort.gif\tno\tfound\n");
  EXPECT_TRUE(pagemend::HasClashes(plan));
}

// A backslash is written escaped too, so that a tab and a backslash followed by "t" differ.
TEST_F(PlanTest, PlanTableEscapesTabsLineEndsAndBackslashes) {
  disk_->MakeDir("web");
  disk_->Write("web/page.htm", "<IMG SRC=\"pics\\tree.gif\"><IMG SRC=\"pics\ttree.gif\">\n");
  pagemend::FilePlan plan;
  ASSERT_EQ(pagemend::MakeFilePlan("C:\\WEB\\PAGE.HTM", plan), 0);
  EXPECT_EQ(pagemend::PlanTable(plan),
            "tag\tattribute\treference\tnew name\tcounted\tfile\n"
            "IMG\tSRC\tpics\\\\tree.gif\tpics\\\\tre.gif\tyes\tmissing\n"
            "IMG\tSRC\tpics\\ttree.gif\tpics\\ttre.gif\tyes\tmissing\n");
}

TEST_F(PlanTest, RunPlanResolvesThePageAndGivesItsStatus) {
  WriteTrickyPage();
  ASSERT_EQ(platform::dos::ChangeDirectory("C:\\WEB"), 0);
  std::string out;
  EXPECT_EQ(pagemend::RunPlan(pagemend::ReadPageArgument({"page.htm"}), out),
            pagemend::kExitPlanClashes);
  EXPECT_EQ(out.rfind("tag\tattribute\treference\tnew name\tcounted\tfile\n", 0), 0u);
  out.clear();
  EXPECT_EQ(pagemend::RunPlan(pagemend::ReadPageArgument({"none.htm"}), out),
            pagemend::kExitNoPage);
  EXPECT_EQ(out, "");
  EXPECT_EQ(pagemend::ErrorLines, (std::vector<std::string>{"pagemend: none.htm: not found"}));
}

TEST_F(PlanTest, FilesGivesTheSampleItsShortNamesAndKeepsTheOriginals) {
  CopySample();
  Type("Y");
  TypeAt(36100.0, "N");
  EXPECT_EQ(Convert("C:\\PAGE", "holiday.html", true), pagemend::kExitConverted);
  const std::pair<const char*, const char*> copies[] = {
      {"images/Picture1.gif", "Picture1.gif"},
      {"PHOTO.JPEG", "PHOTO.JPG"},
      {"graphics/background_image.jpeg", "backgrou.jpe"},
      {"ALongFileName.GIF", "ALongFil.GIF"},
      {"my.photo.image.gif", "my.pho"},
      {"longpagename.html", "longpage.htm"},
  };
  for (const auto& [original, copy] : copies) {
    ASSERT_TRUE(disk_->Exists("page/" + std::string(copy))) << copy;
    EXPECT_EQ(disk_->Read("page/" + std::string(copy)),
              disk_->Read("page/" + std::string(original)))
        << copy;
  }
  const std::string summary = "Files: 6 copied, 1 already there, 0 missing, 0 clashes, 0 failed";
  EXPECT_NE(FrameWith(22, 1, " " + summary + ". "), nullptr);
  EXPECT_NE(FrameWith(10, 5, "DONE"), nullptr);
  ASSERT_FALSE(pagemend::OutputLines.empty());
  EXPECT_EQ(pagemend::OutputLines.front(), summary);

  // Once more: the converted page names its files by their short names now, and those that
  // are still eligible (backgrou.jpe and my.pho are not) are all there.
  InstallRecorder();
  Type("Y");
  TypeAt(36100.0, "Y");
  EXPECT_EQ(Convert("C:\\PAGE", "holiday.html", true), pagemend::kExitConverted);
  EXPECT_EQ(pagemend::OutputLines.front(),
            "Files: 0 copied, 5 already there, 0 missing, 0 clashes, 0 failed");
}

TEST_F(PlanTest, FilesSkipsClashesAndMissingFilesAndOverwritesNothing) {
  WriteTrickyPage();
  Type("Y");
  TypeAt(36100.0, "N");
  EXPECT_EQ(Convert("C:\\WEB", "page.htm", true), pagemend::kExitConverted);
  EXPECT_FALSE(disk_->Exists("web/Picture.gif"));
  EXPECT_FALSE(disk_->Exists("web/Vanished.gif"));
  EXPECT_EQ(disk_->Read("web/Taken.gif"), "taken, someone else's");
  EXPECT_EQ(disk_->Read("web/Same.gif"), "same bytes");
  // The copy takes the name a browser looks for: the new name with its %XX escapes decoded.
  EXPECT_EQ(disk_->Read("web/my lon.htm"), "<p>another page</p>");
  EXPECT_EQ(
      pagemend::OutputLines,
      (std::vector<std::string>{"Files: 1 copied, 2 already there, 1 missing, 2 clashes, 0 failed",
                                "clash\tPicture.gif", "missing\tgone/Vanished.gif",
                                "clash\tTaken.gif", "The old page is kept as OLDWEB.HTM."}));
}

// A disk too full for a copy: the library's copy says so, no part of the file is left, and the
// run ends with the copy failure after the conversion.
TEST_F(PlanTest, FilesOnAFullDiskLeavesNoPartialCopy) {
  WriteTrickyPage();
  platform::dos::SetHostSpace('C', 0, 1'000'000);
  Type("Y");
  TypeAt(36100.0, " ");  // closes the disk space box
  TypeAt(36200.0, "N");
  EXPECT_EQ(Convert("C:\\WEB", "page.htm", true), pagemend::kExitCopyFailed);
  EXPECT_FALSE(disk_->Exists("web/my lon.htm"));
  EXPECT_NE(FindFrame([](const platform::ScreenState& s) {
              return RowText(s, 19).find("Insuficient disk space") != std::string::npos;
            }),
            nullptr);
  EXPECT_EQ(pagemend::OutputLines.front(),
            "Files: 0 copied, 2 already there, 1 missing, 2 clashes, 1 failed");
  EXPECT_EQ(pagemend::ErrorLines.back(), "pagemend: page.htm: could not copy 1 file(s)");
}

// The page read again for the plan after the conversion, and that read fails (here its open, the
// third of the run): the run ends with the read failure before anything is renamed, and the
// converted page does not stay behind as BWTEMP.WEB.
TEST_F(PlanTest, FilesWhosePlanCannotBeReadLeavesThePageAndNoScratchFile) {
  WriteTrickyPage();
  const std::string page = disk_->Read("web/page.htm");
  Type("Y");
  TypeAt(36100.0, "N");
  const int status = RunCode([&] {
    EXPECT_EQ(platform::dos::ChangeDirectory("C:\\WEB"), 0);
    varnolib::InitSharedScreen();
    pagemend::RunOptions options;
    options.copyFiles = true;
    const pagemend::PageArgument argument = pagemend::ReadPageArgument({"page.htm"});
    platform::dos::InjectFault(platform::dos::FaultOp::kOpen, 3, 7);
    pagemend::RunConverter(argument, options);
  });
  platform::dos::ClearFaults();
  EXPECT_EQ(status, pagemend::kExitReadFailed);
  EXPECT_EQ(disk_->Read("web/page.htm"), page);
  EXPECT_FALSE(disk_->Exists("web/BWTEMP.WEB"));
  EXPECT_FALSE(disk_->Exists("web/OLDWEB.HTM"));
  EXPECT_EQ(pagemend::ErrorLines.back(),
            "pagemend: page.htm: cannot read the page (out of memory)");
}

}  // namespace
