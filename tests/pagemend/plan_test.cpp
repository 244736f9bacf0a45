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

// Every byte of a field can be told back: a backslash is written escaped too, so that a tab and
// a backslash followed by "t" differ, and every control byte (C0, DEL, C1) is written as \xHH.
TEST(EscapeField, WritesEveryControlByteEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain name.gif", "plain name.gif"},
      {"a\\b\tc\rd\ne", "a\\\\b\\tc\\rd\\ne"},
      {std::string("x\0y", 3), "x\\x00y"},
      {"\x1b[2J\b\v\f\x7f", "\\x1b[2J\\x08\\x0b\\x0c\\x7f"},
      {"\x80\x85\x9f", "\\x80\\x85\\x9f"},
      {"\xa0\xe9\xff", "\xa0\xe9\xff"},  // code page 437 letters stay
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(pagemend::EscapeField(text), escaped);
}

TEST_F(PlanTest, PlanTableEscapesItsFields) {
  disk_->MakeDir("web");
  disk_->Write("web/page.htm",
               std::string("<IMG SRC=\"pics\ttree.gif\"><IMG SRC=\"nul\0.gif\">\n", 47));
  pagemend::FilePlan plan;
  ASSERT_EQ(pagemend::MakeFilePlan("C:\\WEB\\PAGE.HTM", plan), 0);
  EXPECT_EQ(pagemend::PlanTable(plan),
            "tag\tattribute\treference\tnew name\tcounted\tfile\n"
            "IMG\tSRC\tpics\\ttree.gif\tpics\\ttre.gif\tyes\tmissing\n"
            "IMG\tSRC\tnul\\x00.gif\tnul\\x00.gif\tno\tmissing\n");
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

// A reference that would reach another file than it reaches now (two files, one short name; a
// different file under the short name already): --files stops before anything changes, lists
// them and points to --site.
TEST_F(PlanTest, FilesStopsBeforeAnythingChangesWhenAReferenceWouldReachAnotherFile) {
  WriteTrickyPage();
  const std::string page = disk_->Read("web/page.htm");
  const std::vector<std::string> before = disk_->List("web");
  Type("Y");
  EXPECT_EQ(Convert("C:\\WEB", "page.htm", true), pagemend::kExitPlanClashes);
  EXPECT_EQ(disk_->Read("web/page.htm"), page);
  EXPECT_EQ(disk_->List("web"), before);  // no copy, no OLDWEB.HTM, no BWTEMP.WEB
  EXPECT_NE(FrameWith(10, 5, " ERROR: Files would share a short name.  Nothing was changed. "),
            nullptr);
  EXPECT_EQ(pagemend::ErrorLines,
            (std::vector<std::string>{
                "pagemend: page.htm: clash: a/Picture.gif would become Picture.gif, the name of "
                "another file",
                "pagemend: page.htm: clash: b/picture.gif would become picture.gif, the name of "
                "another file",
                "pagemend: page.htm: clash: c/Taken.gif would become Taken.gif, the name of "
                "another file",
                "pagemend: page.htm: 3 reference(s) would reach another file than they reach now "
                "(nothing was changed); pagemend --site gives such files names of their own"}));
}

// Two references whose files differ but whose names differ only in case are a clash: on DOS
// both would open one file.
TEST_F(PlanTest, CaseTwinsAreAClash) {
  disk_->MakeDir("web");
  disk_->Write("web/page.htm",
               "<IMG SRC=\"Logo.gif\"><IMG SRC=\"logo.gif\"><IMG SRC=\"LOGO.GIF\">");
  disk_->Write("web/Logo.gif", "the big logo");
  disk_->Write("web/logo.gif", "the small logo");
  if (disk_->List("web").size() != 3) GTEST_SKIP() << "the host folds case";
  ASSERT_EQ(platform::dos::ChangeDirectory("C:\\WEB"), 0);
  std::string out;
  EXPECT_EQ(pagemend::RunPlan(pagemend::ReadPageArgument({"page.htm"}), out),
            pagemend::kExitPlanClashes);
  // LOGO.GIF names no file of its own: the DOS view finds one of the two.
  EXPECT_EQ(out,
            "tag\tattribute\treference\tnew name\tcounted\tfile\n"
            "IMG\tSRC\tLogo.gif\tLogo.gif\tno\tclash\n"
            "IMG\tSRC\tlogo.gif\tlogo.gif\tno\tclash\n"
            "IMG\tSRC\tLOGO.GIF\tLOGO.GIF\tno\tclash\n");
}

// A saved page is outside input: --files copies no file that lies outside the page's folder
// tree, however the reference reaches it, and lists every one it refuses; the references stay as
// written.
TEST_F(PlanTest, FilesCopiesNothingFromOutsideThePagesFolder) {
  for (const char* dir : {"web", "web/pics", "private"}) disk_->MakeDir(dir);
  disk_->Write("private/secret.jpg", "secret");
  disk_->Write("private/key.gif", "key");
  disk_->Write("web/pics/Fine.gif", "fine");
  fs::create_directory_symlink(disk_->Host("private"), disk_->Host("web/pics/away"));
  fs::create_symlink(disk_->Host("private/key.gif"), disk_->Host("web/pics/Linked.gif"));
  disk_->Write("web/.profile.gif", "dot");
  const std::vector<std::string> refused = {"../private/secret.jpg",
                                            "%2e%2e/private/secret.jpg",
                                            "pics/../../private/secret.jpg",
                                            "..\\private\\secret.jpg",
                                            "pics\\Fine.gif",
                                            "/private/secret.jpg",
                                            disk_->Host("private/secret.jpg"),
                                            "pics/Fine.gif?/x.gif",
                                            "pics/away/key.gif",
                                            "pics/Linked.gif",
                                            ".profile.gif",
                                            "pics%5cFine.gif"};
  std::string page = "<IMG SRC=\"pics/Fine.gif\">";
  for (const std::string& ref : refused) page += "<IMG SRC=\"" + ref + "\">";
  disk_->Write("web/page.htm", page);
  const std::vector<std::string> parent = disk_->List("");

  pagemend::FilePlan plan;
  ASSERT_EQ(pagemend::MakeFilePlan("C:\\WEB\\PAGE.HTM", plan), 0);
  ASSERT_EQ(plan.references.size(), refused.size() + 1);
  for (size_t i = 1; i < plan.references.size(); ++i) {
    EXPECT_EQ(plan.references[i].file, pagemend::PlannedReference::File::kOutside)
        << plan.references[i].reference;
  }
  EXPECT_NE(pagemend::PlanTable(plan).find("\tpics/Linked.gif\tLinked.gif\tno\toutside\n"),
            std::string::npos);

  Type("Y");
  TypeAt(36100.0, "N");
  EXPECT_EQ(Convert("C:\\WEB", "page.htm", true), pagemend::kExitConverted);
  EXPECT_EQ(disk_->List("web"), (std::vector<std::string>{".profile.gif", "Fine.gif", "OLDWEB.HTM",
                                                          "page.htm", "pics"}));
  EXPECT_EQ(disk_->List(""), parent);
  // The refused references reach what they reached before.
  std::string converted = "<IMG SRC=\"Fine.gif\">";
  for (const std::string& ref : refused) converted += "<IMG SRC=\"" + ref + "\">";
  EXPECT_EQ(disk_->Read("web/page.htm"), converted);
  const std::string summary =
      "Files: 1 copied, 0 already there, 0 missing, 0 clashes, 0 failed, 12 outside";
  ASSERT_EQ(pagemend::OutputLines.size(), 2 + refused.size());
  EXPECT_EQ(pagemend::OutputLines.back(), "The old page is kept as OLDWEB.HTM.");
  EXPECT_EQ(pagemend::OutputLines[0], summary);
  EXPECT_NE(FrameWith(22, 1, " " + summary + ". "), nullptr);
  EXPECT_NE(FrameWith(23, 1, " Outside the page's folder: ../private/secret.jpg, %2e%2e/pr"),
            nullptr);
  ASSERT_EQ(pagemend::ErrorLines.size(), refused.size());
  for (size_t i = 0; i < refused.size(); ++i) {
    EXPECT_EQ(pagemend::OutputLines[1 + i], "outside\t" + pagemend::EscapeField(refused[i]));
    EXPECT_EQ(pagemend::ErrorLines[i],
              "pagemend: page.htm: not copied, outside the page's folder: " +
                  pagemend::EscapeField(refused[i]));
  }
}

// A reference to the page itself reaches the converted page: it stays as written, and no copy
// of the old page is made under the short name.
TEST_F(PlanTest, FilesLeavesAReferenceToThePageItself) {
  disk_->MakeDir("web");
  const std::string page =
      "<A HREF=\"LongPageName.html#top\"><A HREF=\"../web/LongPageName.html\">"
      "<IMG SRC=\"LongPicture.gif\">";
  disk_->Write("web/LongPageName.html", page);
  disk_->Write("web/LongPicture.gif", "picture");
  Type("Y");
  TypeAt(36100.0, "N");
  EXPECT_EQ(Convert("C:\\WEB", "LongPageName.html", true), pagemend::kExitConverted);
  EXPECT_EQ(disk_->Read("web/LongPageName.html"),
            "<A HREF=\"LongPageName.html#top\"><A HREF=\"../web/LongPageName.html\">"
            "<IMG SRC=\"LongPict.gif\">");
  EXPECT_EQ(disk_->List("web"), (std::vector<std::string>{"LongPageName.html", "LongPict.gif",
                                                          "LongPicture.gif", "OLDWEB.HTM"}));
}

// A disk too full for a copy: the library's copy says so, no part of the file is left, and the
// run ends with the copy failure after the conversion.
TEST_F(PlanTest, FilesOnAFullDiskLeavesNoPartialCopy) {
  WriteTrickyPage();
  disk_->Write("web/page.htm",
               "<IMG SRC=\"gone/Vanished.gif\"><IMG SRC=\"d/Same.gif\">"
               "<A HREF=\"my%20long%20page.html#top\">");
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
            "Files: 0 copied, 1 already there, 1 missing, 0 clashes, 1 failed");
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
