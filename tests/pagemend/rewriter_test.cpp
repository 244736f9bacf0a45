// The conversion of a page: what reaches BWTEMP.WEB, the change count and the two numbers on the
// screen. Every case of the table runs through every way of converting (on the program's thread
// with large or tiny buffers, in pieces on worker threads) and through the byte-by-byte model.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
  int64_t readPos = 0;  // the last byte consumed
};

class Converter {
 public:
  Converter() {
    InstallRecorder();
    disk_ = std::make_unique<TempDisk>();
    varnolib::InitSharedScreen();
    // Tuning is a global, so each Converter begins from the defaults. A test that wants another
    // tuning sets it after this and before it calls Convert.
    pagemend::Tuning = pagemend::ConverterTuning{};
  }
  ~Converter() {
    // Put back here as well, so that the tiny buffers or the pieces of one test do not reach code
    // that runs after it in the same process.
    pagemend::Tuning = pagemend::ConverterTuning{};
    disk_.reset();
  }

  // Converts `page` through ConvertPage with the files opened as the run flow opens them, with
  // the name plan and the sink given (none: the single page plan, no sink).
  Converted Convert(const std::string& page, const pagemend::ReferenceNamer* namer = nullptr,
                    pagemend::ReferenceSink* sink = nullptr, size_t longestValue = 1024 * 1024) {
    disk_->Write("PAGE.HTM", page);
    EXPECT_EQ(
        platform::dos::Open(pagemend::kPageFile, "C:\\PAGE.HTM", platform::dos::OpenMode::kInput),
        0);
    EXPECT_EQ(platform::dos::Open(pagemend::kTempFile, "C:\\BWTEMP.WEB",
                                  platform::dos::OpenMode::kOutput),
              0);
    pagemend::Converter conversion;
    conversion.pageLength = static_cast<int64_t>(page.size());
    conversion.namer = namer;
    conversion.sink = sink;
    conversion.longestValue = longestValue;
    platform::SetColors(15, 4);
    Converted c;
    c.status = RunCode([&conversion] { pagemend::ConvertPage(conversion); });
    c.changes = conversion.changeCount;
    c.readPos = conversion.readPos;
    if (c.status == -1) {
      EXPECT_EQ(conversion.readPos, conversion.pageLength);
      EXPECT_TRUE(platform::dos::IsOpen(pagemend::kPageFile));
      EXPECT_TRUE(platform::dos::IsOpen(pagemend::kTempFile));
    }
    platform::dos::CloseAll();
    c.output = disk_->Read("BWTEMP.WEB");
    return c;
  }

 private:
  std::unique_ptr<TempDisk> disk_;
};

// The framework makes a new fixture for each test, so each test has its own disk and screen.
// Within one test, Convert can be called several times and leaves Tuning and the screen contents
// as the previous call left them.
class RewriterTest : public ::testing::Test {
 protected:
  Converter converter_;
  Converted Convert(const std::string& page) { return converter_.Convert(page); }
};

// A page and what its conversion must give. `changes` can be lower than the number of references
// written anew, since dropping only a path or a fragment is not counted. `what` is printed when
// the case fails.
struct Case {
  const char* what;
  std::string page;
  std::string output;
  int64_t changes;
};

// Adds 12 bytes around the reference: Img("ALongFileName.GIF") is 10 + 17 + 2 = 29 bytes long.
// Positions and sizes expected further down are worked out from this.
std::string Img(const std::string& ref) {
  return "<IMG SRC=\"" + ref + "\">";
}
std::string Href(const std::string& ref) {
  return "<A HREF=\"" + ref + "\">";
}

// The expected outputs follow from the name plan. For "my.photo.image.gif" the base stops at the
// first dot, "my", and the rest, ".photo.image.gif", is cut to four characters, giving "my.pho".
// For "images/Picture1.gif" the path goes first and the name is compared after that, so nothing is
// counted.
const std::vector<Case>& Cases() {
  // Built once, on the first call, and shared by the tests that go through it; the reference
  // returned stays valid until the program ends.
  static const std::vector<Case> cases = {
      // The name plan.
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
      {"8 characters, ending without dot", Img("NEWSJPEG"), Img("NEWSJPEG"), 0},
      {"9 characters, ending without dot", Img("NEWSXJPEG"), Img("NEWSXJPE"), 1},
      {"Index.HTML", Href("Index.HTML"), Href("Index.HTM"), 1},
      {"photo.Jpeg", Img("photo.Jpeg"), Img("photo.Jpe"), 1},
      {"photo.JPEG", Img("photo.JPEG"), Img("photo.JPG"), 1},
      {"backslash is no separator", Img("pics\\LongFileName.gif"), Img("pics\\Lon.gif"), 1},
      {"last '/' is the final character", Img("dir/"), Img("dir/"), 0},
      {"ending checked after the fragment is cut", Img("page.html#x.png"), Img("page.htm"), 1},
      {"colon after the fragment does not count", Img("LongFileName.gif#a:b"), Img("LongFile.gif"),
       1},
      {"other endings", Img("a/b/Diagram123.xbm") + Img("Painting.pict") + Img("RAW.IMG"),
       Img("Diagram1.xbm") + Img("Painting.pic") + Img("RAW.IMG"), 2},
      {"bytes above 127 pass through", "\xff\x80<IMG SRC=\"\xe9t\xe9LongName.gif\">\xfe",
       "\xff\x80<IMG SRC=\"\xe9t\xe9LongN.gif\">\xfe", 1},
      // One-letter tags before the tag.
      {"P before IMG", "<P><IMG SRC=\"a/LongPicture.gif\">", "<P><IMG SRC=\"LongPict.gif\">", 1},
      {"b before a", "<b><a href=\"LongPagename.html\">", "<b><a href=\"LongPage.htm\">", 1},
      {"end tag and p before a", "</h2><p><a href=\"LongPagename.html\">x</a>",
       "</h2><p><a href=\"LongPage.htm\">x</a>", 1},
      {"'<' right after '<'", "<<img src=\"LongPicture.gif\"><<<a href=LongPagename.html>",
       "<<img src=\"LongPict.gif\"><<<a href=LongPage.htm>", 2},
      // Where a tag opens.
      {"'<' and a blank", "< img src=\"LongPicture.gif\">", "< img src=\"LongPicture.gif\">", 0},
      {"'<' and '/', '!', '?', a digit",
       "</a href=\"LongPagename.html\"><!a src=\"LongPicture.gif\"><?a src=\"LongPicture.gif\">"
       "<1 src=\"LongPicture.gif\">",
       "</a href=\"LongPagename.html\"><!a src=\"LongPicture.gif\"><?a src=\"LongPicture.gif\">"
       "<1 src=\"LongPicture.gif\">",
       0},
      {"'<' at the page's end", "ab<", "ab<", 0},
      {"one byte", "<", "<", 0},
      {"tag name to the page's end", "ab<IMG\"", "ab<IMG\"", 0},
      {"NUL is no blank", std::string("<img") + '\0' + "src=\"LongPicture.gif\">",
       std::string("<img") + '\0' + "src=\"LongPicture.gif\">", 0},
      // Which attributes.
      {"other attributes first", "<img alt=\"logo\" src=\"a/LongPicture.gif\">",
       "<img alt=\"logo\" src=\"LongPict.gif\">", 1},
      {"class before href", "<a class=\"x\" href=\"LongPagename.html\">",
       "<a class=\"x\" href=\"LongPage.htm\">", 1},
      {"ALIGN before SRC", "<IMG ALIGN=\"left\" SRC=\"LongFileName.gif\">",
       "<IMG ALIGN=\"left\" SRC=\"LongFile.gif\">", 1},
      {"frame, area, body and td",
       "<frame src=LongFramename.html><area shape=rect href=\"Areaname.html\">"
       "<body background=\"img/Backgroundimage.gif\"><td background='Cellbackground.jpeg'>",
       "<frame src=LongFram.htm><area shape=rect href=\"Areaname.htm\">"
       "<body background=\"Backgrou.gif\"><td background='Cellback.jpe'>",
       4},
      {"LOWSRC, names in any case",
       "<img Src=\"LongPicture1.gif\" LowSrc=\"LongPicture2.gif\"><A hReF=LongPagename.htm>",
       "<img Src=\"LongPict.gif\" LowSrc=\"LongPict.gif\"><A hReF=LongPage.htm>", 3},
      {"look-alike names",
       "<img data-src=\"LongPicture.gif\" srcset=\"LongPicture.gif 2x\">"
       "<a xlink:href=\"LongPagename.html\" hrefs=\"LongPagename.html\">",
       "<img data-src=\"LongPicture.gif\" srcset=\"LongPicture.gif 2x\">"
       "<a xlink:href=\"LongPagename.html\" hrefs=\"LongPagename.html\">",
       0},
      {"two references in one tag, and the same one twice",
       "<img src=\"LongPicture1.gif\" lowsrc=\"LongPicture2.gif\" src=\"OtherPicture.gif\">",
       "<img src=\"LongPict.gif\" lowsrc=\"LongPict.gif\" src=\"OtherPic.gif\">", 3},
      {"IMGX is a tag like any other", "<IMGX SRC=\"LongFileName.gif\">",
       "<IMGX SRC=\"LongFile.gif\">", 1},
      {"a quoted word after IMGX is a name", "<IMGX \"longname.gif\">", "<IMGX \"longname.gif\">",
       0},
      {"any tag name", "<x-y src=LongPicture.gif><q href=\"LongPagename.html\">",
       "<x-y src=LongPict.gif><q href=\"LongPage.htm\">", 2},
      // Spacing and line ends.
      {"two blanks", "<a  href=\"LongPagename.html\">", "<a  href=\"LongPage.htm\">", 1},
      {"tab", "<a\thref=\"LongPagename.html\">", "<a\thref=\"LongPage.htm\">", 1},
      {"line end", "<A\r\nHREF=\"LongPagename.html\">", "<A\r\nHREF=\"LongPage.htm\">", 1},
      {"blanks around '='", "<img src = \"LongPicture.gif\" lowsrc\n=\f'LowPicture.gif'>",
       "<img src = \"LongPict.gif\" lowsrc\n=\f'LowPictu.gif'>", 2},
      {"'/' between attributes", "<img/src=\"LongPicture.gif\"/><br/>",
       "<img/src=\"LongPict.gif\"/><br/>", 1},
      {"'/' after the name: no value", "<img src/=\"LongPicture.gif\">",
       "<img src/=\"LongPicture.gif\">", 0},
      {"'=' where a name begins", "<img =src=\"LongPicture.gif\">",
       "<img =src=\"LongPicture.gif\">", 0},
      {"quote and '<' in a name", "<img a\"src=\"LongPicture.gif\" <src=\"LongPicture.gif\">",
       "<img a\"src=\"LongPicture.gif\" <src=\"LongPicture.gif\">", 0},
      // Value forms.
      {"single quotes", "<img src='LongPicture.gif'>", "<img src='LongPict.gif'>", 1},
      {"unquoted", "<img src=LongPicture.gif>", "<img src=LongPict.gif>", 1},
      {"unquoted with a path", "<img src=/img/LongPicture.gif width=2>",
       "<img src=LongPict.gif width=2>", 1},
      {"quote inside an unquoted value", "<img src=Long\"Picture.gif>", "<img src=Long\"Pic.gif>",
       1},
      {"other quote inside a quoted value", "<img src=\"it's/LongPicture.gif\" alt='say \"hi\"'>",
       "<img src=\"LongPict.gif\" alt='say \"hi\"'>", 1},
      {"'>', '<' and line ends inside quotes",
       "<img alt=\"a > b <img src=x/LongPicture.gif>\" title='\r\n>' src=\"LongPicture.gif\">",
       "<img alt=\"a > b <img src=x/LongPicture.gif>\" title='\r\n>' src=\"LongPict.gif\">", 1},
      {"text after the tag is not looked at", "<img src=a.gif> He said \"see otherpagename.html\"",
       "<img src=a.gif> He said \"see otherpagename.html\"", 0},
      {"the tag ends at its '>'", "<img src=\"a.gif\"> src=\"LongPicture.gif\">",
       "<img src=\"a.gif\"> src=\"LongPicture.gif\">", 0},
      {"attributes without values",
       "<img ismap src><img src=><img src= ><img src=\"LongPicture.gif\">",
       "<img ismap src><img src=><img src= ><img src=\"LongPict.gif\">", 1},
      {"value right after another", "<img alt=\"x\"src=\"LongPicture.gif\">",
       "<img alt=\"x\"src=\"LongPict.gif\">", 1},
      // The page's end.
      {"quote never closed", "<img src=\"LongPicture.gif", "<img src=\"LongPicture.gif", 0},
      {"single quote never closed", "<img src='LongPicture.gif>x", "<img src='LongPicture.gif>x",
       0},
      {"closing quote is the last byte", "<IMG SRC=\"LongFileName.gif\"",
       "<IMG SRC=\"LongFile.gif\"", 1},
      {"earlier reference in a tag cut off",
       "<img src=\"LongPicture1.gif\" lowsrc=\"LongPicture2.gif",
       "<img src=\"LongPict.gif\" lowsrc=\"LongPicture2.gif", 1},
      {"unquoted value at the page's end", "<img src=LongPicture.gif", "<img src=LongPict.gif", 1},
      {"tag cut off after the name or '='", "<a href=", "<a href=", 0},
      // Nested looking tags, comments, scripts.
      {"a tag inside a tag is an attribute",
       "<a href=\"LongPagename.html\"<img src=\"LongPicture.gif\">>",
       "<a href=\"LongPage.htm\"<img src=\"LongPict.gif\">>", 2},
      {"comment", "<!-- <img src=\"LongPicture.gif\"> -->", "<!-- <img src=\"LongPict.gif\"> -->",
       1},
      {"script", "<script>document.write('<img src=\"LongPicture.gif\">')</script>",
       "<script>document.write('<img src=\"LongPict.gif\">')</script>", 1},
      {"text of TEXTAREA is read as tags too", "<textarea><a href=LongPagename.html></textarea>",
       "<textarea><a href=LongPage.htm></textarea>", 1},
      // The examples of the user documentation.
      {"documented examples",
       "<P><IMG SRC=\"images/LongPicture.gif\"><img alt=\"logo\" src='pics/Photo.JPEG'>"
       "<a  href=docs/longpagename.html#part2><body background=\"img/Tile.gif\">"
       "<frame src=\"http://example.com/Frame.html\"><img data-src=\"LongPicture.gif\">"
       "<img src=\"banner.png\">",
       "<P><IMG SRC=\"LongPict.gif\"><img alt=\"logo\" src='Photo.JPG'>"
       "<a  href=longpage.htm><body background=\"Tile.gif\">"
       "<frame src=\"http://example.com/Frame.html\"><img data-src=\"LongPicture.gif\">"
       "<img src=\"banner.png\">",
       3},
      {"tag spans line ends", "<IMG\r\n SRC=\r\n\"LongFileName.gif\">",
       "<IMG\r\n SRC=\r\n\"LongFile.gif\">", 1},
  };
  return cases;
}

// ---- Every case through every way of converting ------------------------------------------------

// A page longer than `bytes` is converted in pieces of that many bytes, `workers` at a time; small
// buffers besides.
pagemend::ConverterTuning PieceTuning(size_t bytes, size_t margin, size_t lookahead, int workers,
                                      size_t bytesPerPoll = 3) {
  pagemend::ConverterTuning t;
  // Shorter than most tags of the table: the 29 bytes of Img("ALongFileName.GIF") fit in neither
  // buffer, so a tag meets buffer ends as well as piece ends. A test that wants larger buffers
  // sets them after this call.
  t.readBuffer = 13;
  t.writeBuffer = 7;
  t.bytesPerPoll = bytesPerPoll;
  t.pieceBytes = bytes;
  t.pieceMargin = margin;
  t.pieceLookahead = lookahead;
  t.pieceWorkers = workers;
  return t;
}

// With no workers the page is converted on the calling thread whatever its length, so the piece
// sizes can stay at their defaults.
pagemend::ConverterTuning OneThread(size_t read, size_t write, size_t poll) {
  pagemend::ConverterTuning t;
  t.readBuffer = read;
  t.writeBuffer = write;
  t.bytesPerPoll = poll;
  t.pieceWorkers = 0;
  return t;
}

// One way to convert a page. When `model` is true, the tuning is not used. The name becomes part
// of the test's name, so it must be unique and hold only letters, digits and underscores.
struct Way {
  std::string name;
  bool model = false;
  pagemend::ConverterTuning tuning;
};

// Pieces of a few bytes cut even the table's short pages: pieces that begin inside a tag or a
// value, workers that start right at their piece or well before it, and views that end right
// after the piece or far beyond, so that the program's thread takes pieces over too.
const std::vector<Way>& Ways() {
  // The names give piece size, margin and lookahead; the last arguments are the workers and, where
  // given, the bytes per poll. With pieces of 7 bytes, a tag of 29 bytes reaches over at least
  // five of them, so some pieces hold neither its start nor its end.
  static const std::vector<Way> ways = {
      {"Model", true, {}},
      {"OneThread", false, OneThread(64 * 1024, 64 * 1024, 16 * 1024)},
      {"TinyBuffers", false, OneThread(1, 1, 1)},
      {"OddBuffers", false, OneThread(7, 5, 3)},
      {"Pieces7Margin3Lookahead5", false, PieceTuning(7, 3, 5, 2)},
      {"Pieces16Margin0Lookahead24", false, PieceTuning(16, 0, 24, 3)},
      {"Pieces32Margin16Lookahead0", false, PieceTuning(32, 16, 0, 1, 1)},
      {"Pieces5Margin40Lookahead80", false, PieceTuning(5, 40, 80, 4, 1000)},
  };
  return ways;
}

// Runs one test body once for each Way. The tests see only Run, so they need not know whether the
// model or the converter made the result.
class EveryWay : public ::testing::TestWithParam<Way> {
 protected:
  Converted Run(const std::string& page) {
    const Way& way = GetParam();
    if (way.model) {
      const rewriter_model::Result m = rewriter_model::Rewrite(page);
      // The model has no exit status, so -1 is filled in to match a conversion that ran to its
      // end; the same checks then fit both.
      return Converted{-1, m.out, m.changes};
    }
    // Set before each conversion, since making the Converter put the defaults in place.
    pagemend::Tuning = way.tuning;
    return converter_.Convert(page);
  }
  Converter converter_;
};

// The checks are EXPECT rather than ASSERT, so one failing case does not hide the ones after it;
// `what` tells which case it was.
TEST_P(EveryWay, ConvertsEveryCase) {
  for (const Case& c : Cases()) {
    const Converted got = Run(c.page);
    EXPECT_EQ(got.status, -1) << c.what;
    EXPECT_EQ(got.output, c.output) << c.what;
    EXPECT_EQ(got.changes, c.changes) << c.what;
  }
}

// A name plan handed to the converter: a table of references and what they become.
class TableNamer final : public pagemend::ReferenceNamer {
 public:
  bool Name(std::string_view reference, std::string_view& name, bool& counted) const override {
    for (const auto& [from, to, count] : kTable) {
      if (reference == from) {
        name = to;
        counted = count;
        return true;
      }
    }
    return false;
  }

 private:
  struct Entry {
    std::string_view from, to;
    bool counted;
  };
  static constexpr Entry kTable[] = {{"pics/Long Picture.png", "LONGPI_2.PNG", true},
                                     {"same.gif", "same.gif", false},
                                     {"dir/x.gif", "../x.gif", false}};
};

// The references get the names of the plan handed over (longer or shorter, counted or not), in
// pieces too; those it does not name stay, whatever the single page plan would make of them.
TEST_P(EveryWay, NamesWithThePlanHandedOver) {
  if (GetParam().model) return;
  const TableNamer namer;
  const std::string page = "<p>" + Img("pics/Long Picture.png") + Img("LongPicture.gif") +
                           Href("same.gif") + "<a href='dir/x.gif'>" + Img("pics/Long Picture.png");
  pagemend::Tuning = GetParam().tuning;
  const Converted got = converter_.Convert(page, &namer);
  EXPECT_EQ(got.status, -1);
  EXPECT_EQ(got.output, "<p>" + Img("LONGPI_2.PNG") + Img("LongPicture.gif") + Href("same.gif") +
                            "<a href='../x.gif'>" + Img("LONGPI_2.PNG"));
  EXPECT_EQ(got.changes, 2);
}

std::string RandomPage(std::mt19937& rng);

// A sink handed to the converter hears of every reference, with its tag, attribute, quoting and
// place, as the reader of a whole page in memory finds them, however small the window; the output
// is the conversion's all the same.
TEST(ConverterSink, HearsEveryReferenceInPageOrder) {
  struct Heard final : pagemend::ReferenceSink {
    std::vector<std::string> lines;
    void Found(const pagemend::FoundReference& r) override {
      lines.push_back(std::string(r.tag) + "|" + std::string(r.attribute) + "|" +
                      std::string(r.value) + "|" + std::to_string(r.valueOffset) + "|" +
                      (r.quote == 0 ? '0' : r.quote));
    }
  };
  std::mt19937 rng(23);
  std::string page;
  while (page.size() < 6000) {
    page += RandomPage(rng) + "<frame\nSRC='a/LongFrame.html'>" + Href("x y.htm#z") +
            "<body background=Tile.gif>";
  }
  Heard whole;
  pagemend::ForEachReference(page, [&whole](const pagemend::FoundReference& r) { whole.Found(r); });
  ASSERT_GT(whole.lines.size(), 100u);
  for (const size_t window : {size_t{8}, size_t{13}, size_t{64 * 1024}}) {
    SCOPED_TRACE(window);
    Converter converter;
    pagemend::Tuning = OneThread(window, 7, 5);
    // Pieces are not used with a sink: its references come in page order.
    pagemend::Tuning.pieceBytes = 16;
    pagemend::Tuning.pieceWorkers = 2;
    Heard heard;
    const Converted got = converter.Convert(page, nullptr, &heard);
    EXPECT_EQ(got.output, rewriter_model::Rewrite(page).out);
    EXPECT_EQ(heard.lines, whole.lines);
  }
}

// Reads a page from the source tree byte for byte. Binary mode matters: the line ends are part of
// what is compared, and a text mode could change them on some platforms.
std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(VARNO_SOURCE_DIR) + "/tests/pagemend/pages/" + relative,
                   std::ios::binary);
  // ASSERT cannot be used in a function that returns a value. A file that will not open is
  // therefore reported here and the function goes on to return an empty string.
  EXPECT_TRUE(in.good()) << relative;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Saved pages as real sites write them (a manual page with navigation, image maps, forms, code
// examples and a comment; a frameset), with their conversions checked by hand.
TEST_P(EveryWay, ConvertsRealLookingPages) {
  // Each name stands for a pair of files, the page and its expected conversion. A further page
  // needs both files and its name in this list.
  for (const char* name : {"manual", "frames"}) {
    const Converted got = Run(SourceFile(std::string(name) + ".html"));
    EXPECT_EQ(got.output, SourceFile(std::string(name) + ".converted.html")) << name;
  }
}

// ---- Random pages against the byte-by-byte model --------------------------------------------

std::string RandomPage(std::mt19937& rng) {
  // Pieces of markup rather than whole tags, so that quotes left open, names run together and tags
  // cut off by the page's end come up by chance. Both quotes are listed twice and so are drawn
  // twice as often as the other tokens, which lets more quoted values close.
  static const std::vector<std::string> tokens = {"<",           "<img ",
                                                  "<IMG",        "<a ",
                                                  "<A\n",        "<p>",
                                                  "<b><",        "</a>",
                                                  " src=",       "SRC",
                                                  "href",        "LowSrc",
                                                  "=",           "\"",
                                                  "\"",          "'",
                                                  "'",           "#",
                                                  ":",           "/",
                                                  ".",           "gif",
                                                  ".GIF",        ".jpeg",
                                                  ".JPEG",       "html",
                                                  ".htm",        "pict",
                                                  ".xbm",        ".img",
                                                  "Index",       "LongFileName",
                                                  "x",           " ",
                                                  "\t",          "\r\n",
                                                  ">",           "<<",
                                                  "<!--",        "-->",
                                                  "background=", "data-src=",
                                                  "\\",          "a.b.c",
                                                  "<frame",      " alt=\"a > b\" ",
                                                  "NEWSJPEG",    "<?",
                                                  "< ",          "/>",
                                                  "<x"};
  std::uniform_int_distribution<size_t> pick(0, tokens.size() - 1);
  // Both ends are included, so a page has up to 40 tokens and can be empty; callers have to allow
  // for that.
  std::uniform_int_distribution<int> count(0, 40);
  std::string page;
  for (int i = count(rng); i > 0; --i) page += tokens[pick(rng)];
  return page;
}

// The ways of the converter, without the model.
std::vector<Way> ConverterWays() {
  // A filtered copy in the order of Ways(), so a way added there is taken up here without further
  // change.
  std::vector<Way> ways;
  for (const Way& way : Ways()) {
    if (!way.model) ways.push_back(way);
  }
  return ways;
}

// A suite of its own, so that the comparison with the model can be given a list of ways that
// leaves the model out: comparing it with itself would prove nothing. Run and the Converter come
// from EveryWay.
class EveryConverterWay : public EveryWay {};

TEST_P(EveryConverterWay, RandomPagesMatchTheByteByByteModel) {
  // A fixed seed gives each way the same 1500 pages, run after run with the same standard library,
  // so a failure can be repeated and compared between ways.
  std::mt19937 rng(20261223);
  for (int i = 0; i < 1500; ++i) {
    const std::string page = RandomPage(rng);
    // A token count of 0, about one round in 41, gives an empty page, which is passed over.
    if (page.empty()) continue;
    const rewriter_model::Result m = rewriter_model::Rewrite(page);
    const Converted got = Run(page);
    // The first difference ends the test, with the page printed; ASSERT keeps one fault from being
    // reported for hundreds of further pages.
    ASSERT_EQ(got.output, m.out) << "page: " << page;
    ASSERT_EQ(got.changes, m.changes) << "page: " << page;
  }
}

// Gives each test the name of its way in place of a running number, so a failure shows which
// tuning was in force.
std::string WayName(const ::testing::TestParamInfo<Way>& info) {
  return info.param.name;
}
// Both instantiations can have the same prefix because they belong to different suites; the full
// test names still differ.
INSTANTIATE_TEST_SUITE_P(Rewriter, EveryWay, ::testing::ValuesIn(Ways()), WayName);
INSTANTIATE_TEST_SUITE_P(Rewriter, EveryConverterWay, ::testing::ValuesIn(ConverterWays()),
                         WayName);

// ---- The two numbers on the screen -------------------------------------------------------------

TEST_F(RewriterTest, ShowsTheFinalPositionAndTheCountInTheColoursInForce) {
  // The page is 5 + 29 + 19 + 4 = 57 bytes long, so the position must end as " 57 ". Only the
  // first picture counts: "pic.gif" is written anew but keeps its name.
  const std::string page = "<br>\n" + Img("ALongFileName.GIF") + Img("pic.gif") + "</p>";
  const Converted got = Convert(page);
  ASSERT_EQ(got.changes, 1);
  const std::string pos = " " + std::to_string(page.size()) + " ";
  // The last column is included: four cells from column 34 end at 33 + 4 = 37.
  EXPECT_EQ(RowText(platform::Screen(), 12, 34, 33 + static_cast<int>(pos.size())), pos);
  EXPECT_EQ(RowText(platform::Screen(), 14, 20, 22), " 1 ");
  for (int col = 34; col < 34 + static_cast<int>(pos.size()); ++col) {
    EXPECT_EQ(platform::Screen().at(12, col).attr, 0x4F);
  }
  // The count " 1 " fills columns 20 to 22, so column 21 is the digit itself.
  EXPECT_EQ(platform::Screen().at(14, 21).attr, 0x4F);
}

TEST_F(RewriterTest, PositionShownIsTheLastByteConsumed) {
  // A tag that runs to the page's end is consumed whole.
  Convert("ab<IMG SRC=\"LongFileName.gif");
  // 2 bytes of text, 10 up to the opening quote and 16 of the name make 28. The quote is never
  // closed, yet the position still reaches the end of the page.
  EXPECT_EQ(RowText(platform::Screen(), 12, 34, 37), " 28 ");
  // A poll after every byte: the tag is one step, so its first bytes are never shown.
  InstallRecorder();
  // Set up again along with the recorder: a " 28 " left from the first conversion would fail the
  // check of the cells below.
  varnolib::InitSharedScreen();
  pagemend::Tuning = OneThread(64, 64, 1);
  Convert("ab<IMG SRC=\"LongFileName.gif\">cd");
  // The recorded frames need not include the last state of the screen, so that is added at the
  // end.
  std::vector<platform::ScreenState> screens = Recorder().frames;
  screens.push_back(platform::Screen());
  for (const auto& s : screens) {
    const std::string cells = RowText(s, 12, 34, 37);
    // The tag is 28 bytes long and starts at byte 3, so it ends at byte 30. The two bytes before
    // it and the two after it are steps of their own, hence 1, 2, 31 and 32; four blanks mean that
    // no number has been shown yet.
    EXPECT_TRUE(cells == "    " || cells == " 1  " || cells == " 2  " || cells == " 30 " ||
                cells == " 31 " || cells == " 32 ")
        << cells;
  }
}

TEST_F(RewriterTest, CountIsShownForEveryRewrittenReferenceOnly) {
  // A rewritten but uncounted reference refreshes the count ...
  Convert(Img("pic.gif"));
  // "pic.gif" is written as "pic.gif": the reference is rewritten, but the name stays the same and
  // the count remains 0.
  EXPECT_EQ(RowText(platform::Screen(), 14, 20, 22), " 0 ");
  // ... one that is not rewritten does not.
  platform::ClearScreen();
  Convert(Img("banner.png") + Href("#top") + "<img alt=\"LongPicture.gif\">");
  // The screen was cleared after the 0 above, so blanks here show that nothing was written, not
  // even a 0. The three references fail for different reasons: an ending not listed, nothing left
  // before the "#", and an attribute that holds no reference.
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
    // Frames from before the first position is shown have blanks here and are passed over. A
    // position shown is at least 1, so its first digit cannot be 0.
    if (cells[0] != ' ' || cells[1] < '1' || cells[1] > '9') continue;
    const int64_t n = std::stoll(cells.substr(1));
    // Equal values are allowed, since the same position can be on the screen in several frames.
    EXPECT_GE(n, last);
    last = n;
    ++seen;
  }
  // Without this the loop could pass having found hardly any number to compare.
  EXPECT_GT(seen, 2);
  EXPECT_EQ(last, static_cast<int64_t>(page.size()));
}

// A page of random markup of about 20 KB, with the model's steps over it.
struct MarkupPage {
  std::string page;
  rewriter_model::Result model;
  // The text added after each random page closes whatever that page left open. Inside double
  // quotes, the quotation mark closes the value and the last ">" the tag; inside single quotes,
  // the apostrophe does so; elsewhere in a tag, the first ">" is enough. The picture that follows
  // is therefore a real tag, and it adds one counted change per round.
  MarkupPage() {
    std::mt19937 rng(1998);
    while (page.size() < 20000) page += RandomPage(rng) + ">\"'>" + Img("some/ALongFileName.GIF");
    // Asks for the steps, which are left out by default; the two tests that use this page look
    // positions up in them.
    model = rewriter_model::Rewrite(page, true);
  }
};

// A number shown at row, col; -1 when none is.
int64_t NumberAt(const platform::ScreenState& s, int row, int col) {
  const std::string cells = RowText(s, row, col, col + 11);
  // Unlike a position, the count can be 0, so 0 is accepted as a first digit. Numbers shown are
  // not negative, which leaves -1 free to mean that none is there.
  if (cells[0] != ' ' || cells[1] < '0' || cells[1] > '9') return -1;
  return std::stoll(cells.substr(1));
}

// The two numbers on the screen at each poll are the last byte of a step and the count after
// it; on this thread and in pieces alike.
TEST_F(RewriterTest, NumbersShownAreThoseAfterAStep) {
  const MarkupPage markup;
  std::map<int64_t, int64_t> countAfter;  // last byte of a step -> the count after it
  // Each step ends further on than the one before, so no two share a key and no count is
  // overwritten.
  for (const rewriter_model::Step& step : markup.model.steps) countAfter[step.last] = step.changes;
  for (const int workers : {0, 3}) {
    SCOPED_TRACE(workers == 0 ? "on the program's thread" : "in pieces");
    // Done for each pass, so that the frames and numbers of the first do not mix with those of the
    // second.
    InstallRecorder();
    varnolib::InitSharedScreen();
    pagemend::Tuning = PieceTuning(512, 64, 64, workers, 64);
    platform::dos::ClearFaults();
    const Converted got = Convert(markup.page);
    EXPECT_EQ(got.output, markup.model.out);
    // The page has at least 20000 bytes, so with pieces of 512 at least 39 reads are expected;
    // taking the page in one read would fail here.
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
      // A position inside a tag is not in the map. Finding one would mean that a tag was shown
      // half consumed.
      const auto step = countAfter.find(position);
      ASSERT_NE(step, countAfter.end()) << "no step ends at " << position;
      const int64_t count = NumberAt(s, 14, 20);
      // The count appears only with the first rewritten reference, so early frames can have a
      // position without one. Once both are there, they must belong to the same step.
      if (count >= 0) {
        EXPECT_EQ(count, step->second) << "at " << position;
      }
      ++seen;
    }
    // Guards against a run that passes because the frames held few numbers or none.
    EXPECT_GT(seen, 20);
    EXPECT_EQ(NumberAt(platform::Screen(), 14, 20), markup.model.changes);
  }
}

// ESC, then Y in the middle of a page, on this thread and in pieces: BWTEMP.WEB holds the output
// of the steps up to the last byte consumed, no more and no less.
TEST_F(RewriterTest, QuitKeepsTheOutputOfTheStepsMade) {
  const MarkupPage markup;
  for (const int workers : {0, 3}) {
    SCOPED_TRACE(workers == 0 ? "on the program's thread" : "in pieces");
    InstallRecorder();
    varnolib::InitSharedScreen();
    pagemend::Tuning = PieceTuning(512, 64, 64, workers, 64);
    TypeAt(36000.05, "\x1b");
    TypeAt(36000.05, "Y");
    const Converted got = Convert(markup.page);
    EXPECT_EQ(got.status, pagemend::kExitQuit);
    const int64_t consumed = got.readPos;
    EXPECT_GT(consumed, 0);
    EXPECT_LT(consumed, static_cast<int64_t>(markup.page.size()) / 2);
    const rewriter_model::Step* last = nullptr;
    for (const rewriter_model::Step& step : markup.model.steps) {
      if (step.last == consumed) last = &step;
    }
    ASSERT_NE(last, nullptr) << "no step ends at " << consumed;
    EXPECT_EQ(got.output, markup.model.out.substr(0, last->outLength));
  }
}

// 40000 is above 32767, the largest signed 16-bit value; kept in such a number, the count would
// come out as 40000 - 65536 = -25536.
TEST_F(RewriterTest, CountsBeyondSixteenBits) {
  std::string page;
  const std::string tag = Img("ALongFileName.GIF");
  for (int i = 0; i < 40000; ++i) page += tag;
  const Converted got = Convert(page);
  EXPECT_EQ(got.changes, 40000);
  EXPECT_EQ(RowText(platform::Screen(), 14, 20, 26), " 40000 ");
  // Each name goes from 17 bytes to the 12 of "ALongFil.GIF", so each tag loses 5: from 1160000
  // bytes to 960000.
  EXPECT_EQ(got.output.size(), page.size() - 40000 * 5);
}

// A tag far longer than the page window (a quote never closed until much later): the window
// grows to hold it, on this thread and when a piece's view is too short for it.
TEST_F(RewriterTest, TagLongerThanTheWindow) {
  // The alt value alone is longer than 73 pieces of 4096 bytes, and the reference to be changed
  // comes after it, so the tag has to be held whole before that reference can be dealt with.
  const std::string tag =
      "<img alt=\"" + std::string(300000, 'x') + "\" src=\"pics/LongPicture.gif\">";
  // The second picture and the text after it show that reading goes on at the right byte once the
  // long tag is done.
  const std::string page = "<p>" + tag + Img("ALongFileName.GIF") + std::string(1000, 'y');
  const rewriter_model::Result m = rewriter_model::Rewrite(page);
  // Checks the model first: "LongPict.gif" and "ALongFil.GIF" both count. If this fails, comparing
  // the converter with the model would say little.
  ASSERT_EQ(m.changes, 2);
  for (const int workers : {0, 2}) {
    pagemend::Tuning = PieceTuning(4096, 64, 256, workers, 1024);
    // Must come after the line above, which assigns the whole tuning and with it the tiny buffers
    // of PieceTuning.
    pagemend::Tuning.readBuffer = 1024;
    pagemend::Tuning.writeBuffer = 64 * 1024;
    const Converted got = Convert(page);
    EXPECT_EQ(got.output, m.out) << workers;
    EXPECT_EQ(got.changes, 2) << workers;
  }
}

// Tags far longer than the window are read with the window sliding along them, and reference
// values longer than the converter keeps are planned from their digest: the output is the
// model's whatever the value, its end and the sizes.
TEST_F(RewriterTest, TagsAndValuesLongerThanTheWindow) {
  const std::string big(5000, 'x');
  const std::vector<std::string> pages = {
      "<p><img alt=\"" + big + "\" src=\"pics/" + big + ".gif\">after",
      "<img src=\"" + big + "/Name.JPEG\" alt=x>" + Img("ALongFileName.GIF"),
      "<img src='" + big + ".png'><a href=" + big + ".html>x",
      "<a href=\"" + big + ":" + big + ".htm\"><a href=\"" + big + "#" + big + ":.gif\">",
      "<img title=\"" + big + " src=\"LongPicture.gif\">",  // the quote never closes
      "<img src=\"" + big + ".gif",                         // nor here
      "<a href=" + big + ".html",                           // an unquoted value to the end
      "<img " + big + "=\"a\" src" + big + "=b.gif lowsrc=\"" + big + "LOWSRC.gif\"/>",
      "<" + big + " href=\"" + big + "/x.gif\">" + Href("longpagename.html#s")};
  for (const std::string& page : pages) {
    const rewriter_model::Result m = rewriter_model::Rewrite(page);
    for (const size_t longest : {size_t{1}, size_t{64}, size_t{1024 * 1024}}) {
      for (const pagemend::ConverterTuning& tuning :
           {OneThread(8, 7, 3), OneThread(1000, 64, 4096), PieceTuning(3000, 64, 256, 2, 1024)}) {
        SCOPED_TRACE(page.substr(0, 20) + " longest " + std::to_string(longest) + " window " +
                     std::to_string(tuning.readBuffer));
        pagemend::Tuning = tuning;
        const Converted got = converter_.Convert(page, nullptr, nullptr, longest);
        EXPECT_EQ(got.status, -1);
        EXPECT_EQ(got.output, m.out);
        EXPECT_EQ(got.changes, m.changes);
      }
    }
  }
}

}  // namespace
