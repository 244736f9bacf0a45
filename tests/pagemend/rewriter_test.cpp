// The byte loop: what reaches BWTEMP.WEB, the change count and the two numbers on the screen.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "pagemend/converter.h"
#include "pagemend/failures.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "rewriter_model.h"
#include "support.h"
#include "varnolib/screen/shared_screen.h"

namespace {

using namespace pagemend_test;

struct Converted {
  int status = 0;
  std::string output;
  int64_t changes = 0;
};

class RewriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallRecorder();
    disk_ = std::make_unique<TempDisk>();
    varnolib::InitSharedScreen();
    pagemend::Tuning = pagemend::ConverterTuning{};
  }
  void TearDown() override {
    pagemend::Tuning = pagemend::ConverterTuning{};
    disk_.reset();
  }

  // Converts `page` through ConvertPage with the files opened as the run flow opens them.
  Converted Convert(const std::string& page) {
    disk_->Write("PAGE.HTM", page);
    EXPECT_EQ(
        platform::dos::Open(pagemend::kPageFile, "C:\\PAGE.HTM", platform::dos::OpenMode::kInput),
        0);
    EXPECT_EQ(platform::dos::Open(pagemend::kTempFile, "C:\\BWTEMP.WEB",
                                  platform::dos::OpenMode::kOutput),
              0);
    pagemend::PageLength = static_cast<int64_t>(page.size());
    pagemend::ReadPos = 0;
    pagemend::ChangeCount = 0;
    pagemend::PositionRow = 12;
    pagemend::PositionColumn = 34;
    pagemend::ChangesRow = 14;
    pagemend::ChangesColumn = 20;
    platform::SetColors(15, 4);
    Converted c;
    c.status = RunCode([] { pagemend::ConvertPage(); });
    c.changes = pagemend::ChangeCount;
    if (c.status == -1) {
      EXPECT_EQ(pagemend::ReadPos, pagemend::PageLength);
      EXPECT_TRUE(platform::dos::IsOpen(pagemend::kPageFile));
      EXPECT_TRUE(platform::dos::IsOpen(pagemend::kTempFile));
    }
    platform::dos::CloseAll();
    c.output = disk_->Read("BWTEMP.WEB");
    return c;
  }

  std::unique_ptr<TempDisk> disk_;
};

struct Case {
  const char* what;
  std::string page;
  std::string output;
  int64_t changes;
};

std::string Img(const std::string& ref) {
  return "<IMG SRC=\"" + ref + "\">";
}
std::string Href(const std::string& ref) {
  return "<A HREF=\"" + ref + "\">";
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // The worked examples.
      {"path dropped, not counted", Img("images/Picture1.gif"), Img("Picture1.gif"), 0},
      {".JPEG becomes .JPG", Img("PHOTO.JPEG"), Img("PHOTO.JPG"), 1},
      {"long name and .jpeg", Img("graphics/background_image.jpeg"), Img("backgrou.jpe"), 1},
      {"link with fragment", Href("longpagename.html#section2"), Href("longpage.htm"), 1},
      {"long base name", Img("ALongFileName.GIF"), Img("ALongFil.GIF"), 1},
      {"several dots", Img("my.photo.image.gif"), Img("my.pho"), 1},
      {"fragment only, not counted", Img("pic.gif#x"), Img("pic.gif"), 0},
      {"ending not listed", Img("banner.png"), Img("banner.png"), 0},
      {"fragment alone", Href("#top"), Href("#top"), 0},
      {"scheme", Href("http://www.example.com/LongPageName.html#s"),
       Href("http://www.example.com/LongPageName.html#s"), 0},
      {"drive", Img("C:\\PICTURES\\LongFileName.GIF"), Img("C:\\PICTURES\\LongFileName.GIF"), 0},
      {"empty reference", Img(""), Img(""), 0},
      // Edge cases.
      {"one byte", "<", "<", 0},
      {"'<' among the last five bytes", "ab<IMG\"", "ab<IMG\"", 0},
      {"reference open at the end", "<IMG\"LongFileName.gif", "<IMG\"LongFileName.gif", 0},
      {"closing quote is the last byte", "<IMG SRC=\"LongFileName.gif\"",
       "<IMG SRC=\"LongFileName.gif\"", 0},
      {"small letters", "<img src=\"LongFileName.gif\">", "<img src=\"LongFile.gif\">", 1},
      {"blank before IMG", "< IMG SRC=\"LongFileName.gif\">", "< IMG SRC=\"LongFileName.gif\">", 0},
      {"small link tag", "<a href=\"LongPageName.htm\">", "<a href=\"LongPage.htm\">", 1},
      {"two blanks in the link tag", "<A  HREF=\"LongPageName.htm\">",
       "<A  HREF=\"LongPageName.htm\">", 0},
      {"line end in the link tag", "<A\nHREF=\"LongPageName.htm\">",
       "<A\nHREF=\"LongPageName.htm\">", 0},
      {"NUL is no blank", std::string("<A") + '\0' + "HREF=\"LongPageName.htm\">",
       std::string("<A") + '\0' + "HREF=\"LongPageName.htm\">", 0},
      {"first quoted value belongs to ALIGN", "<IMG ALIGN=\"left\" SRC=\"LongFileName.gif\">",
       "<IMG ALIGN=\"left\" SRC=\"LongFileName.gif\">", 0},
      {"unquoted SRC takes the next quote",
       "<IMG SRC=LongFileName.gif> and <A HREF=\"LongName.html\">",
       "<IMG SRC=LongFileName.gif> and <A HREF=\"LongName.htm\">", 1},
      {"8 characters, ending without dot", Img("NEWSJPEG"), Img("NEWSJPEG"), 0},
      {"9 characters, ending without dot", Img("NEWSXJPEG"), Img("NEWSXJPE"), 1},
      {"Index.HTML", Href("Index.HTML"), Href("Index.HTM"), 1},
      {"photo.Jpeg", Img("photo.Jpeg"), Img("photo.Jpe"), 1},
      {"photo.JPEG", Img("photo.JPEG"), Img("photo.JPG"), 1},
      {"longer keyword IMGX", "<IMGX SRC=\"LongFileName.gif\">", "<IMGX SRC=\"LongFile.gif\">", 1},
      {"second '<' inside the first group", "<<IMG SRC=\"LongFileName.gif\">",
       "<<IMG SRC=\"LongFileName.gif\">", 0},
      {"second group beyond the page", "<A HRE", "<A HRE", 0},
      {"backslash is no separator", Img("pics\\LongFileName.gif"), Img("pics\\Lon.gif"), 1},
      {"last '/' is the final character", Img("dir/"), Img("dir/"), 0},
      {"only the first quoted value",
       "<IMG SRC=\"LongFileName1.gif\" LOWSRC=\"LongFileName2.gif\">",
       "<IMG SRC=\"LongFile.gif\" LOWSRC=\"LongFileName2.gif\">", 1},
      {"ending checked after the fragment is cut", Img("page.html#x.png"), Img("page.htm"), 1},
      {"colon after the fragment does not count", Img("LongFileName.gif#a:b"), Img("LongFile.gif"),
       1},
      {"other endings", Img("a/b/Diagram123.xbm") + Img("Painting.pict") + Img("RAW.IMG"),
       Img("Diagram1.xbm") + Img("Painting.pic") + Img("RAW.IMG"), 2},
      {"tag spans a line end before the quote", "<IMG\r\n SRC=\r\n\"LongFileName.gif\">",
       "<IMG\r\n SRC=\r\n\"LongFile.gif\">", 1},
      {"bytes above 127 pass through", "\xff\x80<IMG SRC=\"\xe9t\xe9LongName.gif\">\xfe",
       "\xff\x80<IMG SRC=\"\xe9t\xe9LongN.gif\">\xfe", 1},
  };
  return cases;
}

TEST_F(RewriterTest, WorkedExamplesAndEdgeCases) {
  for (const Case& c : Cases()) {
    const Converted got = Convert(c.page);
    EXPECT_EQ(got.status, -1) << c.what;
    EXPECT_EQ(got.output, c.output) << c.what;
    EXPECT_EQ(got.changes, c.changes) << c.what;
  }
}

// The same table with buffers of a few bytes and a poll after every byte, so that every tag,
// group and reference straddles a refill of the page window and of the output buffer.
TEST_F(RewriterTest, TinyBuffersGiveTheSameBytes) {
  pagemend::Tuning = pagemend::ConverterTuning{1, 1, 1};
  for (const Case& c : Cases()) {
    const Converted got = Convert(c.page);
    EXPECT_EQ(got.output, c.output) << c.what;
    EXPECT_EQ(got.changes, c.changes) << c.what;
  }
}

// ---- Pieces on worker threads -------------------------------------------------------------------

// A page longer than `bytes` is converted in pieces of that many bytes, `workers` at a time; small
// buffers besides.
pagemend::ConverterTuning PieceTuning(size_t bytes, size_t margin, size_t lookahead, int workers,
                                      size_t bytesPerPoll = 3) {
  pagemend::ConverterTuning t;
  t.readBuffer = 13;
  t.writeBuffer = 7;
  t.bytesPerPoll = bytesPerPoll;
  t.pieceBytes = bytes;
  t.pieceMargin = margin;
  t.pieceLookahead = lookahead;
  t.pieceWorkers = workers;
  return t;
}

// Pieces of a few bytes, so that even the table's short pages are cut: pieces that begin inside a
// tag or a reference, workers that start right at their piece or well before it, and views that
// end right after the piece or far beyond, so that the program's thread takes pieces over too.
const pagemend::ConverterTuning kPieceTunings[] = {
    PieceTuning(7, 3, 5, 2), PieceTuning(16, 0, 24, 3), PieceTuning(32, 16, 0, 1, 1),
    PieceTuning(5, 40, 80, 4, 1000)};

TEST_F(RewriterTest, PiecesOnWorkerThreadsGiveTheSameBytes) {
  for (const pagemend::ConverterTuning& tuning : kPieceTunings) {
    pagemend::Tuning = tuning;
    for (const Case& c : Cases()) {
      const Converted got = Convert(c.page);
      EXPECT_EQ(got.output, c.output) << c.what << ", pieces of " << tuning.pieceBytes;
      EXPECT_EQ(got.changes, c.changes) << c.what << ", pieces of " << tuning.pieceBytes;
    }
  }
}

// ---- Random pages against the byte-by-byte model of the rewriter --------------------------

std::string RandomPage(std::mt19937& rng) {
  static const std::vector<std::string> tokens = {
      "<",     "<IMG ",        "<img",  "<A HREF", "<a href", "<A  HREF", "<a Href",  " SRC=",
      "\"",    "\"",           "\"",    "#",       ":",       "/",        ".",        "gif",
      ".GIF",  ".jpeg",        ".JPEG", "html",    ".htm",    "pict",     ".xbm",     ".img",
      "Index", "LongFileName", "x",     "\n",      "ab",      "\\",       "NEWSJPEG", "a.b.c",
      ">",     "<<",           "IMG",   "<P>",     "<a",      "<A",       "<i",       "<<<",
      "<I",    "HREF",         "<B><"};
  std::uniform_int_distribution<size_t> pick(0, tokens.size() - 1);
  std::uniform_int_distribution<int> count(0, 40);
  std::string page;
  for (int i = count(rng); i > 0; --i) page += tokens[pick(rng)];
  return page;
}

TEST_F(RewriterTest, RandomPagesMatchTheByteByByteModel) {
  std::mt19937 rng(20261223);
  const pagemend::ConverterTuning tunings[] = {{}, {1, 1, 1}, {7, 5, 3}};
  for (int i = 0; i < 3000; ++i) {
    const std::string page = RandomPage(rng);
    if (page.empty()) continue;
    const rewriter_model::Result m = rewriter_model::Rewrite(page);
    pagemend::Tuning = tunings[i % 3];
    const Converted got = Convert(page);
    ASSERT_EQ(got.output, m.out) << "page: " << page;
    ASSERT_EQ(got.changes, m.changes) << "page: " << page;
  }
}

TEST_F(RewriterTest, RandomPagesInPiecesMatchTheByteByByteModel) {
  std::mt19937 rng(19980101);
  for (int i = 0; i < 3000; ++i) {
    const std::string page = RandomPage(rng);
    if (page.empty()) continue;
    const rewriter_model::Result m = rewriter_model::Rewrite(page);
    pagemend::Tuning = kPieceTunings[static_cast<size_t>(i) % std::size(kPieceTunings)];
    const Converted got = Convert(page);
    ASSERT_EQ(got.output, m.out) << "page: " << page;
    ASSERT_EQ(got.changes, m.changes) << "page: " << page;
  }
}

// ---- The two numbers on the screen -------------------------------------------------------------

TEST_F(RewriterTest, ShowsTheFinalPositionAndTheCountInTheColoursInForce) {
  const std::string page = "<br>\n" + Img("ALongFileName.GIF") + Img("pic.gif") + "</p>";
  const Converted got = Convert(page);
  ASSERT_EQ(got.changes, 1);
  const std::string pos = " " + std::to_string(page.size()) + " ";
  EXPECT_EQ(RowText(platform::Screen(), 12, 34, 33 + static_cast<int>(pos.size())), pos);
  EXPECT_EQ(RowText(platform::Screen(), 14, 20, 22), " 1 ");
  for (int col = 34; col < 34 + static_cast<int>(pos.size()); ++col) {
    EXPECT_EQ(platform::Screen().at(12, col).attr, 0x4F);
  }
  EXPECT_EQ(platform::Screen().at(14, 21).attr, 0x4F);
}

TEST_F(RewriterTest, PositionShownIsThatOfTheLastPass) {
  // The last pass starts at the "<" and its copy to a quote runs to the end of the page.
  Convert("ab<IMG SRC=LongFileName.gif>");
  EXPECT_EQ(RowText(platform::Screen(), 12, 34, 37), " 3  ");
  // A tag whose reference ends before the last byte: the last pass is that byte's.
  Convert("ab<IMG SRC=\"LongFileName.gif\">");
  EXPECT_EQ(RowText(platform::Screen(), 12, 34, 37), " 30 ");
}

TEST_F(RewriterTest, CountIsShownForEveryRewrittenReferenceOnly) {
  // A rewritten but uncounted reference refreshes the count ...
  Convert(Img("pic.gif"));
  EXPECT_EQ(RowText(platform::Screen(), 14, 20, 22), " 0 ");
  // ... one that is not rewritten does not.
  platform::ClearScreen();
  Convert(Img("banner.png") + Href("#top"));
  EXPECT_EQ(RowText(platform::Screen(), 14, 20, 22), "   ");
}

TEST_F(RewriterTest, PositionGrowsOnScreenWhileThePageIsRead) {
  // 64 KiB of text: the position shown after each keyboard poll only grows, and ends at the
  // page length.
  const std::string page(64 * 1024, 'x');
  Convert(page);
  int64_t last = 0;
  int seen = 0;
  std::vector<platform::ScreenState> screens = Recorder().frames;
  screens.push_back(platform::Screen());
  for (const auto& f : screens) {
    const std::string cells = RowText(f, 12, 34, 45);
    if (cells[0] != ' ' || cells[1] < '1' || cells[1] > '9') continue;
    const int64_t n = std::stoll(cells.substr(1));
    EXPECT_GE(n, last);
    last = n;
    ++seen;
  }
  EXPECT_GT(seen, 2);
  EXPECT_EQ(last, static_cast<int64_t>(page.size()));
}

// A page of random markup of about 20 KB, with the byte loop's passes over it.
struct MarkupPage {
  std::string page;
  rewriter_model::Result model;
  MarkupPage() {
    std::mt19937 rng(1998);
    while (page.size() < 20000) page += RandomPage(rng) + Img("some/ALongFileName.GIF");
    model = rewriter_model::Rewrite(page, true);
  }
};

// A number shown at row, col; -1 when none is.
int64_t NumberAt(const platform::ScreenState& s, int row, int col) {
  const std::string cells = RowText(s, row, col, col + 11);
  if (cells[0] != ' ' || cells[1] < '0' || cells[1] > '9') return -1;
  return std::stoll(cells.substr(1));
}

// The two numbers on the screen at each poll are those the byte loop shows after one of its
// passes: the position of the pass's first byte and the count after it; on this thread and in
// pieces alike.
TEST_F(RewriterTest, NumbersShownAreThoseOfAPass) {
  const MarkupPage markup;
  std::map<int64_t, int64_t> countAfter;  // first byte of a pass -> the count after it
  for (const rewriter_model::Pass& pass : markup.model.passes) {
    countAfter[pass.first] = pass.changes;
  }
  for (const int workers : {0, 3}) {
    SCOPED_TRACE(workers == 0 ? "on the program's thread" : "in pieces");
    InstallRecorder();
    varnolib::InitSharedScreen();
    pagemend::Tuning = PieceTuning(512, 64, 64, workers, 64);
    platform::dos::ClearFaults();
    const Converted got = Convert(markup.page);
    EXPECT_EQ(got.output, markup.model.out);
    if (workers > 0) {
      // The page was taken a piece at a time.
      EXPECT_GE(platform::dos::OperationCount(platform::dos::FaultOp::kRead),
                static_cast<long>(markup.page.size() / 512));
    }
    std::vector<platform::ScreenState> screens = Recorder().frames;
    screens.push_back(platform::Screen());
    int seen = 0;
    for (const platform::ScreenState& s : screens) {
      const int64_t position = NumberAt(s, 12, 34);
      if (position < 0) continue;
      const auto pass = countAfter.find(position);
      ASSERT_NE(pass, countAfter.end()) << "no pass starts at " << position;
      const int64_t count = NumberAt(s, 14, 20);
      if (count >= 0) {
        EXPECT_EQ(count, pass->second) << "at " << position;
      }
      ++seen;
    }
    EXPECT_GT(seen, 20);
    EXPECT_EQ(NumberAt(platform::Screen(), 14, 20), markup.model.changes);
  }
}

// ESC, then Y in the middle of a page converted in pieces: BWTEMP.WEB holds the output of the
// passes up to the last byte consumed, no more and no less.
TEST_F(RewriterTest, QuitDuringPiecesKeepsTheOutputOfThePassesMade) {
  const MarkupPage markup;
  pagemend::Tuning = PieceTuning(512, 64, 64, 3, 64);
  TypeAt(36000.05, "\x1b");
  TypeAt(36000.05, "Y");
  const Converted got = Convert(markup.page);
  EXPECT_EQ(got.status, pagemend::kExitQuit);
  const int64_t consumed = pagemend::ReadPos;
  EXPECT_GT(consumed, 0);
  EXPECT_LT(consumed, static_cast<int64_t>(markup.page.size()) / 2);
  const rewriter_model::Pass* last = nullptr;
  for (const rewriter_model::Pass& pass : markup.model.passes) {
    if (pass.last == consumed) last = &pass;
  }
  ASSERT_NE(last, nullptr) << "no pass ends at " << consumed;
  EXPECT_EQ(got.output, markup.model.out.substr(0, last->outLength));
}

TEST_F(RewriterTest, CountsBeyondSixteenBits) {
  std::string page;
  const std::string tag = Img("ALongFileName.GIF");
  for (int i = 0; i < 40000; ++i) page += tag;
  const Converted got = Convert(page);
  EXPECT_EQ(got.changes, 40000);
  EXPECT_EQ(RowText(platform::Screen(), 14, 20, 26), " 40000 ");
  EXPECT_EQ(got.output.size(), page.size() - 40000 * 5);
}

}  // namespace
