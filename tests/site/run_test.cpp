// The site run: the converted fixture site, its plan, reruns, failures, and runs over parts.
#include "pagemend/site/run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "pagemend/failures.h"
#include "pagemend/site/names.h"
#include "pagemend/site/page_reader.h"
#include "pagemend/site/resolver.h"
#include "pagemend/site/table.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "site_fixture.h"
#include "support/scripted_backend.h"
#include "varnolib/screen/shared_screen.h"

namespace pagemend::site {
namespace {

using site_test::ReadBytes;
using site_test::ReadTree;
using site_test::WriteBytes;

// Each test gets its own scratch folder with the fixture site in a subfolder, so outputs can be
// put beside the site and one removal clears everything. The error and output lines are shared by
// the whole process and have to be emptied before each test.
class SiteRun : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = site_test::MakeScratch();
    // With an empty scratch path the source would become /site at the root of the host's file
    // system.
    ASSERT_FALSE(scratch.empty());
    source = scratch + "/site";
    site_test::WriteSite(source);
    ErrorLines.clear();
    OutputLines.clear();
  }
  // This runs after a failed assertion too, so a fault injected by one test cannot hit the file
  // calls of the next.
  void TearDown() override {
    platform::dos::ClearFaults();
    site_test::RemoveTree(scratch);
  }
  // The source is read from the fixture at each call, so a test may point it at another site
  // first. The names argument is the path of a name table, and only lists the source paths to do;
  // both empty means a full run that picks its own names.
  int Convert(const std::string& output, bool tree = false, std::string names = "",
              std::vector<std::string> only = {}) {
    SiteOptions options;
    options.source = source;
    options.output = output;
    options.tree = tree;
    options.names = std::move(names);
    options.only = std::move(only);
    return ConvertSite(options);
  }
  std::string Plan(bool tree = false) {
    SiteOptions options;
    options.source = source;
    options.tree = tree;
    std::string out;
    // The plan arrives in pieces that are joined here. EXPECT is used because the ASSERT macros
    // need a function that returns void.
    EXPECT_EQ(PlanSite(options, [&out](std::string_view text) { out += text; }), 0);
    return out;
  }
  std::string scratch, source;
};

// The same readers run over source and output, so the n-th reference before the run can be
// compared with the n-th after it.
std::vector<std::string> References(std::string_view bytes, bool css) {
  std::vector<std::string> refs;
  const auto each = [&](const Span& s) { refs.emplace_back(bytes.substr(s.from, s.to - s.from)); };
  css ? ForEachSheetReference(bytes, each) : ForEachPageReference(bytes, each);
  return refs;
}

// The output path a reference written in the output file at `from` names: relative to that
// file's folder, the fragment cut, %XX decoded.
std::string Target(const std::string& from, std::string reference) {
  // The fragment is cut before decoding. In the other order the %23 of a name that contains #
  // would turn into a fragment and the name would be cut short.
  reference = PercentDecoded(reference.substr(0, reference.find('#')));
  std::vector<std::string> parts;
  std::string path = from.find('/') == std::string::npos
                         ? reference
                         : from.substr(0, from.find_last_of('/') + 1) + reference;
  // The bound includes the end of the path so that the last part, which has no slash after it, is
  // handled too. The position then moves to one past the end and the loop stops.
  for (size_t at = 0; at <= path.size();) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(at, slash - at);
    // For ../DOCS/INDEX.HTM in NAV/INDEX.HTM the parts are NAV, "..", DOCS and INDEX.HTM, which
    // leave DOCS/INDEX.HTM. A ".." with no folder left to drop is kept as a part, so a reference
    // that climbs out of the output matches no file there.
    if (part == ".." && !parts.empty()) {
      parts.pop_back();
    } else if (!part.empty()) {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
  return joined;
}

// Each reference of the fixture, as written in its source file, and the source file it names
// ("" for one that is to stay as written).
const std::map<std::pair<std::string, std::string>, std::string> kExpected = {
    {{"index.html", "css/site.css"}, "css/site.css"},
    {{"index.html", "images/LongPictureTwo.gif"}, "images/LongPictureTwo.gif"},
    {{"index.html", "nav/index.html"}, "nav/index.html"},
    {{"index.html", "docs/Introduction.html"}, "docs/Introduction.html"},
    {{"index.html", "images/LongPictureOne.gif"}, "images/LongPictureOne.gif"},
    {{"index.html", "images/Sky.jpeg"}, "images/Sky.jpeg"},
    {{"index.html", "images/Logo.gif"}, "images/Logo.gif"},
    {{"index.html", "images/logo.gif"}, "images/logo.gif"},
    {{"index.html", "docs/Chapter%20Two.html#sec2"}, "docs/Chapter Two.html"},
    {{"index.html", "docs/IntroductionPartTwo.html?print=1"}, "docs/IntroductionPartTwo.html"},
    {{"index.html", "docs/"}, "docs/index.html"},
    {{"index.html", "http://example.com/x.html"}, ""},
    {{"index.html", "gone.html"}, ""},
    {{"index.html", "#top"}, ""},
    {{"index.html", "images/Banner Wide.gif"}, "images/Banner Wide.gif"},
    {{"index.html", "/images/Boat.PNG"}, "images/Boat.PNG"},
    {{"index.html", "images/Boat.PNG"}, "images/Boat.PNG"},
    {{"nav/index.html", "../index.html"}, "index.html"},
    {{"nav/index.html", "../docs/index.html"}, "docs/index.html"},
    {{"docs/index.html", "Introduction.html"}, "docs/Introduction.html"},
    {{"docs/index.html", "Chapter Two.html"}, "docs/Chapter Two.html"},
    {{"docs/Introduction.html", "../images/Logo.gif"}, "images/Logo.gif"},
    {{"docs/IntroductionPartTwo.html", "/index.html#top"}, "index.html"},
    {{"docs/Chapter Two.html", "./../docs/./Introduction.html"}, "docs/Introduction.html"},
    {{"css/site.css", "print.css"}, "css/print.css"},
    {{"css/site.css", "../images/Sky.jpeg"}, "images/Sky.jpeg"},
    {{"css/site.css", "../images/missing.gif"}, ""},
    {{"css/print.css", "../images/Logo.gif"}, "images/Logo.gif"},
};

// Checks a converted fixture: every name a valid and unique short name, every file of the site
// there once, each reference reaching the copy of the file it named in the source (its fragment
// kept) or left as written.
void ExpectWorkingOutput(const std::string& source, const std::string& output) {
  // Both trees are maps from relative path to content, taken after the run.
  const std::map<std::string, std::string> in = ReadTree(source), out = ReadTree(output);
  Manifest manifest;
  ASSERT_TRUE(ReadManifest(out.at("PAGEMEND.LST"), manifest));
  ASSERT_EQ(manifest.lines.size(), in.size());
  std::map<std::string, std::string> sourceOf;  // output path -> source path
  // A plain set is enough to find names that differ in case alone, because IsShortName has refused
  // lower case in each part.
  std::set<std::string> upper;
  for (const TableLine& line : manifest.lines) {
    sourceOf[line.name] = line.source;
    // Each part of the path is checked by itself: a flat output has one per name, a tree one for
    // each folder and one for the file.
    for (size_t at = 0, slash; at <= line.name.size(); at = slash + 1) {
      slash = line.name.find('/', at);
      if (slash == std::string::npos) slash = line.name.size();
      EXPECT_TRUE(IsShortName(line.name.substr(at, slash - at))) << line.name;
    }
    EXPECT_TRUE(upper.insert(line.name).second) << line.name;
    ASSERT_EQ(out.count(line.name), 1u) << line.name;
  }
  // The listed names are unique and all present, so an equal count proves that the output holds no
  // stray file, such as a running mark left behind.
  EXPECT_EQ(out.size(), in.size() + 1);  // and the manifest
  for (const auto& [name, bytes] : out) {
    if (name == "PAGEMEND.LST") continue;
    const std::string& from = sourceOf.at(name);
    const Kind kind = KindOfName(from);
    // Files that are neither page nor style sheet must be copied byte for byte.
    if (kind == Kind::kFile) {
      EXPECT_EQ(bytes, in.at(from)) << name;
      continue;
    }
    const std::vector<std::string> before = References(in.at(from), kind == Kind::kStyleSheet);
    const std::vector<std::string> after = References(bytes, kind == Kind::kStyleSheet);
    // The loop pairs references by position, so a lost or added one has to stop the check here.
    ASSERT_EQ(before.size(), after.size()) << name;
    for (size_t i = 0; i < before.size(); ++i) {
      // The key is the source file together with the reference as it stands there, since the same
      // text can name different files from different folders. A reference missing from the map
      // fails, which keeps the map in step with the fixture.
      const auto expected = kExpected.find({from, before[i]});
      ASSERT_NE(expected, kExpected.end()) << from << ": " << before[i];
      if (expected->second.empty()) {
        EXPECT_EQ(after[i], before[i]) << from;
        continue;
      }
      // The new reference is followed from the output file's own place and mapped back to a source
      // file. Target does not cut a query, so one left in the text, as ?print=1, would make this
      // lookup fail.
      const std::string target = Target(name, after[i]);
      ASSERT_EQ(sourceOf.count(target), 1u) << from << ": " << before[i] << " -> " << after[i];
      EXPECT_EQ(sourceOf.at(target), expected->second) << from << ": " << before[i];
      // The fragment must be the same from the # on, and a reference that had none must not gain
      // one.
      const size_t hash = before[i].find('#');
      EXPECT_EQ(after[i].find('#') == std::string::npos ? "" : after[i].substr(after[i].find('#')),
                hash == std::string::npos ? "" : before[i].substr(hash));
    }
  }
}

TEST_F(SiteRun, FlatAndTreeOutputsWorkAndTheSourceStaysAsItWas) {
  // Taken before either run, so the comparison further down covers both of them.
  const auto before = ReadTree(source);
  ASSERT_EQ(Convert(scratch + "/flat"), 0) << (ErrorLines.empty() ? "" : ErrorLines[0]);
  ExpectWorkingOutput(source, scratch + "/flat");
  ASSERT_EQ(Convert(scratch + "/tree", true), 0) << (ErrorLines.empty() ? "" : ErrorLines[0]);
  ExpectWorkingOutput(source, scratch + "/tree");
  EXPECT_EQ(ReadTree(source), before);
  // Flat: the start page keeps its name, the nearer index.html has the plain name.
  const auto flat = ReadTree(scratch + "/flat");
  EXPECT_EQ(flat.count("INDEX.HTM"), 1u);
  // The source links to the folder docs/. In the output that has to be the index page itself,
  // under the variant it got because the start page holds INDEX.HTM.
  EXPECT_NE(flat.at("INDEX.HTM").find("<a href=\"INDEX_2.HTM\">the docs</a>"), std::string::npos);
  // "Chapter Two" becomes CHAPTER_TWO and is cut to CHAPTER_, while #sec2 is carried over.
  EXPECT_NE(flat.at("INDEX.HTM").find("href=\"CHAPTER_.HTM#sec2\""), std::string::npos);
  const auto tree = ReadTree(scratch + "/tree");
  EXPECT_NE(tree.at("NAV/INDEX.HTM").find("href=\"../DOCS/INDEX.HTM\""), std::string::npos);
}

TEST_F(SiteRun, ThePlanListsEveryFileWithWhyAndWhatIsLeftAsWritten) {
  const std::string plan = Plan();
  // The newline in front ties a match to the start of a line, or index.html would also be found
  // inside docs/index.html. The header comes first in the plan and has no newline before it.
  for (const char* line : {
           "source\tnew name\tkind\twhy\n",
           "\ncss/site.css\tSITE.CSS\tstyle sheet\t\n",
           "\ndocs/Chapter Two.html\tCHAPTER_.HTM\tpage\t\n",
           "\ndocs/IntroductionPartTwo.html\tINTROD_2.HTM\tpage\tclash with "
           "docs/Introduction.html\n",
           "\ndocs/index.html\tINDEX_2.HTM\tpage\tclash with index.html\n",
           "\nimages/Logo.gif\tLOGO.GIF\tfile\t\n",
           "\nimages/logo.gif\tLOGO_2.GIF\tfile\tcase twin of images/Logo.gif\n",
           "\nimages/LongPictureTwo.gif\tLONGPI_2.GIF\tfile\tclash with "
           "images/LongPictureOne.gif\n",
           "\nimages/Sky.jpeg\tSKY.JPG\tfile\t\n",
           "\nindex.html\tINDEX.HTM\tpage\t\n",
           "\npage\treference\treason\n",
           "\ncss/site.css\t../images/missing.gif\tmissing\n",
           "\nindex.html\thttp://example.com/x.html\texternal\n",
           "\nindex.html\tgone.html\tmissing\n",
       }) {
    EXPECT_NE(plan.find(line), std::string::npos) << line << "\n" << plan;
  }
  EXPECT_EQ(plan.find("#top"), std::string::npos);  // a place in the page itself is not listed
  const std::string tree = Plan(true);
  // In a tree each folder has its own set of names, so the index pages no longer clash and the
  // last column is empty.
  EXPECT_NE(tree.find("\ndocs/index.html\tDOCS/INDEX.HTM\tpage\t\n"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("clash with index.html"), std::string::npos);
}

TEST_F(SiteRun, APageAsTheSiteBringsWhatItReachesOnly) {
  // No page links to this one, and it must stay out of the output although it lies in the folder
  // of the start page.
  WriteBytes(source + "/docs/unlinked.html", "<img src=\"../images/Boat.PNG\">");
  SiteOptions options;
  options.source = source + "/docs/Introduction.html";
  options.output = scratch + "/out";
  ASSERT_EQ(ConvertSite(options), 0);
  const auto out = ReadTree(scratch + "/out");
  // Its folder is the root: "../images" lies above it.
  EXPECT_EQ(out.size(), 2u);
  // The page's one reference points above the new root, so it is left as written and the page
  // comes out unchanged. The other file counted above is the manifest.
  EXPECT_EQ(out.at("INTRODUC.HTM"), ReadBytes(source + "/docs/Introduction.html"));
}

TEST_F(SiteRun, ARerunKeepsTheNamesAndDoesOnlyWhatChanged) {
  const std::string output = scratch + "/out";
  ASSERT_EQ(Convert(output), 0);
  // Introduction.html goes: IntroductionPartTwo keeps its variant. A new file Logo.GIF (another
  // case twin) comes, a page changes.
  ::unlink((source + "/docs/Introduction.html").c_str());
  WriteBytes(source + "/images/LOGO.GIF", "GIF89a LOGO");
  WriteBytes(source + "/docs/Chapter Two.html", "<a href=\"../images/LOGO.GIF\">");
  struct stat st {};
  ASSERT_EQ(::stat((output + "/SKY.JPG").c_str(), &st), 0);
  // The time is copied out because the same structure is filled again after the second run.
  const auto skyBefore = st.st_mtim;
  OutputLines.clear();
  ASSERT_EQ(Convert(output), 0) << (ErrorLines.empty() ? "" : ErrorLines[0]);
  const auto out = ReadTree(output);
  // A file whose source has gone is removed from the output on a rerun.
  EXPECT_EQ(out.count("INTRODUC.HTM"), 0u);
  // The reference starts after the 9 characters of the opening tag up to its quote, and
  // /index.html#top is 15 long. Replacing just that range gives the whole expected page.
  EXPECT_EQ(out.at("INTROD_2.HTM"),
            ReadBytes(source + "/docs/IntroductionPartTwo.html").replace(9, 15, "INDEX.HTM#top"));
  EXPECT_EQ(out.at("LOGO.GIF"), "GIF89a Logo");
  EXPECT_EQ(out.at("LOGO_2.GIF"), "GIF89a logo");
  // In byte order LOGO.GIF comes before Logo.gif and would win the plain name in a fresh run. The
  // names kept from the earlier manifest come first, so the newcomer gets the next free number.
  EXPECT_EQ(out.at("LOGO_3.GIF"), "GIF89a LOGO");
  EXPECT_EQ(out.at("CHAPTER_.HTM"), "<a href=\"LOGO_3.GIF\">");
  ASSERT_EQ(::stat((output + "/SKY.JPG").c_str(), &st), 0);
  // An unchanged modification time shows that the picture was not written again, which equal
  // content could not tell.
  EXPECT_EQ(st.st_mtim.tv_nsec, skyBefore.tv_nsec);
  EXPECT_EQ(st.st_mtim.tv_sec, skyBefore.tv_sec);
  ASSERT_EQ(OutputLines.size(), 1u);
  // Done again: Chapter Two (changed), index.html and docs/index.html (their links to
  // Introduction.html now miss), and the new picture.
  EXPECT_NE(OutputLines[0].find("3 pages and style sheets converted, 1 files copied"),
            std::string::npos)
      << OutputLines[0];
}

// A site whose lists are far longer than one piece the run writes at a time.
TEST_F(SiteRun, TheManifestOfALargeSiteListsEveryFileAsPlannedAndARerunSkipsThemAll) {
  // Convert and Plan read this member, so from here on they work on the large site instead of the
  // fixture.
  source = scratch + "/large";
  constexpr int kFiles = 1500;
  for (int n = 0; n < kFiles; ++n) {
    WriteBytes(
        source + "/pictures of the summer/a picture with a long name " + std::to_string(n) + ".gif",
        "GIF89a " + std::to_string(n));
  }
  WriteBytes(source + "/index.html",
             "<img src=\"pictures of the summer/a picture with a long name "
             "1499.gif\">");
  const std::string output = scratch + "/out";
  ASSERT_EQ(Convert(output, true), 0);
  Manifest manifest;
  ASSERT_TRUE(ReadManifest(ReadBytes(output + "/PAGEMEND.LST"), manifest));
  EXPECT_TRUE(manifest.complete);
  std::vector<TableLine> planned;
  // The plan goes through the same parser that reads a name table handed to a run, and 0 is its
  // result for success.
  ASSERT_EQ(ReadNameTable(Plan(true), planned), 0u);
  ASSERT_EQ(manifest.lines.size(), size_t{kFiles} + 1);
  ASSERT_EQ(planned.size(), manifest.lines.size());
  // Comparing by index checks the order as well as the names, so a piece lost, repeated or swapped
  // while writing would show.
  for (size_t i = 0; i < planned.size(); ++i) {
    EXPECT_EQ(manifest.lines[i].source, planned[i].source);
    EXPECT_EQ(manifest.lines[i].name, planned[i].name);
  }
  // Paths are listed in byte order, where the picture numbered 999 comes after 1499 and is the
  // last. Its content proves that the name belongs to that source.
  EXPECT_EQ(ReadBytes(output + "/" + manifest.lines.back().name), "GIF89a 999");
  OutputLines.clear();
  ASSERT_EQ(Convert(output, true), 0);
  ASSERT_EQ(OutputLines.size(), 1u);
  // The 1501 are the 1500 pictures and the index page.
  EXPECT_NE(OutputLines[0].find("0 files copied, 1501 unchanged"), std::string::npos)
      << OutputLines[0];
}

TEST_F(SiteRun, AFailedWriteLeavesWholeFilesAndNoManifestAndARerunGoesOn) {
  // A complete run into another folder gives the bytes that the broken run and its repeat are
  // measured against.
  ASSERT_EQ(Convert(scratch + "/whole"), 0);
  const auto whole = ReadTree(scratch + "/whole");
  // The third file written (after the running mark) fails; with several workers others may
  // have been written before the run stops.
  platform::dos::InjectFault(platform::dos::FaultOp::kWrite, 4, 61);
  EXPECT_EQ(Convert(scratch + "/out"), kExitSiteWriteFailed);
  platform::dos::ClearFaults();
  const auto partial = ReadTree(scratch + "/out");
  // The manifest is there just after a finished run, while the running mark stays behind when a
  // run stops early. The pair tells a later run that this folder is an unfinished output.
  EXPECT_EQ(partial.count("PAGEMEND.LST"), 0u);
  EXPECT_EQ(partial.count("PAGEMEND.RUN"), 1u);
  for (const auto& [name, bytes] : partial) {
    if (name != "PAGEMEND.RUN") {
      // Each file that did get its name must be complete: a half-written one may not stand under a
      // final name.
      EXPECT_EQ(bytes, whole.at(name)) << name;
    }
  }
  EXPECT_LT(partial.size(), whole.size());
  // The folder is not empty and has no manifest, yet the rerun accepts it and finishes the work.
  // Equality with the whole output also shows that the running mark is gone again.
  ASSERT_EQ(Convert(scratch + "/out"), 0);
  EXPECT_EQ(ReadTree(scratch + "/out"), whole);
}

TEST_F(SiteRun, AnUnreadableFileIsListedAndTheOthersAreDone) {
  // The fault hits the first read of the run, so exactly one file of the site is lost.
  platform::dos::InjectFault(platform::dos::FaultOp::kRead, 1, 72);
  EXPECT_EQ(Convert(scratch + "/out"), kExitSiteUnreadable);
  platform::dos::ClearFaults();
  ASSERT_EQ(ErrorLines.size(), 1u);
  EXPECT_NE(ErrorLines[0].find("cannot read"), std::string::npos) << ErrorLines[0];
  Manifest manifest;
  // Unlike a failed write, a failed read does not stop the run: the manifest is written, but
  // without a line for the lost file.
  ASSERT_TRUE(ReadManifest(ReadBytes(scratch + "/out/PAGEMEND.LST"), manifest));
  EXPECT_EQ(manifest.lines.size(), ReadTree(source).size() - 1);
  // The output lacks the unreadable file and has the manifest in addition, so the two counts come
  // out equal.
  EXPECT_EQ(ReadTree(scratch + "/out").size(), ReadTree(source).size());
}

TEST_F(SiteRun, TheOutputFolderMustBeEmptyOrAnEarlierOutputOfTheSameSite) {
  WriteBytes(scratch + "/foreign/notes.txt", "mine");
  // A real earlier output is needed for two refusals: the flat folder asked for as a tree, and the
  // same folder asked for by another site.
  ASSERT_EQ(Convert(scratch + "/flat"), 0);
  struct Case {
    std::string output;
    bool tree;
  };
  const Case refused[] = {
      {scratch + "/foreign", false},     // somebody's files
      {source + "/out", false},          // inside the site
      {source + "/images", false},       // a folder of the site
      {scratch, false},                  // holds the site
      {scratch + "/flat", true},         // the flat output, asked as a tree
      {scratch + "/no/such/out", false}  // no parent folder
  };
  for (const Case& c : refused) {
    // Emptied for each case so that the count below proves one message per refusal.
    ErrorLines.clear();
    EXPECT_EQ(Convert(c.output, c.tree), kExitSiteOutput) << c.output;
    EXPECT_EQ(ErrorLines.size(), 1u) << c.output;
  }
  // A refusal must come before anything is written or removed in the folder.
  EXPECT_EQ(ReadBytes(scratch + "/foreign/notes.txt"), "mine");
  // What a run killed while it gave a file its name leaves is no output of anybody's.
  WriteBytes(scratch + "/killed/.pagemend-12-0", "half");
  EXPECT_EQ(Convert(scratch + "/killed"), 0);
  // The temporary file neither makes the folder count as foreign nor survives the run.
  EXPECT_EQ(ReadTree(scratch + "/killed").count(".pagemend-12-0"), 0u);
  // The refused case inside the site must not have left an output there, where a later run would
  // take it for part of the site.
  EXPECT_EQ(ReadTree(source).count("out/PAGEMEND.LST"), 0u);
  // Another site's output.
  WriteBytes(scratch + "/other/index.html", "x");
  SiteOptions other;
  other.source = scratch + "/other";
  other.output = scratch + "/flat";
  // The flat folder was made from the fixture site, and a manifest of one source does not open the
  // folder to another.
  EXPECT_EQ(ConvertSite(other), kExitSiteOutput);
}

TEST_F(SiteRun, FilesOutsideTheSiteAreNeverReadOrCopied) {
  WriteBytes(scratch + "/secret.txt", "secret");
  ASSERT_EQ(::symlink((scratch + "/secret.txt").c_str(), (source + "/images/out.gif").c_str()), 0);
  // This link stays inside the site, so unlike the other two entries it can be followed.
  ASSERT_EQ(::symlink("Logo.gif", (source + "/images/same.gif").c_str()), 0);
  ASSERT_EQ(::mkfifo((source + "/images/pipe.gif").c_str(), 0644), 0);
  WriteBytes(
      source + "/links.html",
      "<img src=\"images/out.gif\"><img src=\"images/pipe.gif\"><img src=\"images/same.gif\">"
      "<a href=\"../secret.txt\">");
  const std::string plan = Plan();
  for (const char* line :
       {"\nlinks.html\timages/out.gif\toutside\n", "\nlinks.html\timages/pipe.gif\toutside\n",
        "\nlinks.html\t../secret.txt\toutside\n"}) {
    EXPECT_NE(plan.find(line), std::string::npos) << line << plan;
  }
  ASSERT_EQ(Convert(scratch + "/out"), 0);
  const auto out = ReadTree(scratch + "/out");
  // All output files are compared, so a copy of the outside file would be found under whatever
  // name it got.
  for (const auto& [name, bytes] : out) EXPECT_NE(bytes, "secret") << name;
  // The reference to the inner link is turned to the copy of the file the link leads to. The three
  // that lead outside stay as written.
  EXPECT_EQ(out.at("LINKS.HTM"),
            "<img src=\"images/out.gif\"><img src=\"images/pipe.gif\"><img src=\"LOGO.GIF\">"
            "<a href=\"../secret.txt\">");
}

TEST_F(SiteRun, RunsOverPartsWithTheNameTableGiveTheBytesOfOneRun) {
  ASSERT_EQ(Convert(scratch + "/whole"), 0);
  auto whole = ReadTree(scratch + "/whole");
  // Runs over parts write no manifest, so it is taken out of the whole output before the
  // comparison.
  whole.erase("PAGEMEND.LST");
  WriteBytes(scratch + "/plan.txt", Plan());
  std::vector<std::string> first, second;
  // The paths go to the two lists in turn, so pages and the files they link to fall into different
  // runs. Their names agree because both runs take them from the plan.
  for (const auto& [path, bytes] : ReadTree(source))
    (first.size() <= second.size() ? first : second).push_back(path);
  ASSERT_EQ(Convert(scratch + "/parts", false, scratch + "/plan.txt", first), 0);
  // The second run writes into a folder that already holds the files of the first, and must
  // neither refuse it nor remove them.
  ASSERT_EQ(Convert(scratch + "/parts", false, scratch + "/plan.txt", second), 0);
  EXPECT_EQ(ReadTree(scratch + "/parts"), whole);
  // A table that lacks a file of the site, or names a file twice, is refused.
  WriteBytes(scratch + "/short.txt",
             "source\tnew name\tkind\twhy\nindex.html\tINDEX.HTM\tpage\t\n");
  // The table names the one file asked for, but it has to cover the whole site, since links may
  // need the name of any file.
  EXPECT_EQ(Convert(scratch + "/x", false, scratch + "/short.txt", {"index.html"}), kExitSiteNames);
  WriteBytes(scratch + "/evil.txt", Plan() + "");
  std::string evil = Plan();
  // The tab in the search text makes sure that a whole name is found, and the replacement is also
  // 9 characters long, so the columns of the table stay intact.
  evil.replace(evil.find("INDEX.HTM\t"), 9, "../../x.h");
  WriteBytes(scratch + "/evil.txt", evil);
  EXPECT_EQ(Convert(scratch + "/x", false, scratch + "/evil.txt", {"index.html"}), kExitSiteNames);
  EXPECT_EQ(ReadTree(scratch).count("x.h"), 0u);
  std::string manifestName = Plan();
  // PAGEMEND.LST is a valid short name, but the run needs it for its own manifest, so a table may
  // not give it to a page.
  manifestName.replace(manifestName.find("INDEX.HTM\t"), 9, "PAGEMEND.LST");
  WriteBytes(scratch + "/own.txt", manifestName);
  EXPECT_EQ(Convert(scratch + "/x", false, scratch + "/own.txt", {"index.html"}), kExitSiteNames);
}

TEST_F(SiteRun, EscAndYesStopTheRunWithoutAManifest) {
  // The scripted keys are Esc and then Y, which answers the question whether to stop.
  platform::InstallBackend(std::make_unique<testing_support::ScriptedBackend>("\x1bY"));
  // The shared screen state has to be set up again for the backend that has just been installed.
  varnolib::InitSharedScreen();
  SiteOptions options;
  options.source = source;
  options.output = scratch + "/out";
  // Convert leaves this off. It is set here so that the run works with the screen and takes keys.
  options.screen = true;
  EXPECT_EQ(ConvertSite(options), kExitQuit);
  const auto out = ReadTree(scratch + "/out");
  EXPECT_EQ(out.count("PAGEMEND.LST"), 0u);
  // The stopped run leaves the same state as a failed write: the running mark and no manifest.
  EXPECT_EQ(out.count("PAGEMEND.RUN"), 1u);
  // The backend is shared by the whole process, so the scripted one is replaced before the next
  // test starts.
  platform::headless::Install();
}

}  // namespace
}  // namespace pagemend::site
