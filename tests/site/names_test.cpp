// The short name rules and the name table of a site.
#include "pagemend/site/names.h"
#include "pagemend/site/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pagemend::site {
namespace {

// The digest of bytes handed over in pieces of any sizes is that of them all at once (a page's
// output is digested as it is written, or read back in pieces).
TEST(Digester, PiecesGiveTheDigestOfTheWhole) {
  std::string bytes;
  // The step 37 shares no factor with 256, so the hundred bytes are all different and a piece fed
  // twice or out of order would change the input.
  for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i * 37 + 11);
  // The sizes run from single bytes over 7, 8 and 9 to the whole input in one piece, so pieces end
  // at many different offsets.
  for (const size_t piece : {1u, 3u, 7u, 8u, 9u, 64u, 100u}) {
    // The digester is told the total length before the first byte, so a caller has to know the
    // size of its output up front.
    Digester digester(bytes.size());
    for (size_t at = 0; at < bytes.size(); at += piece) {
      // The last piece is shorter when the size does not divide 100: with 64 the second call feeds
      // 36 bytes.
      digester.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    EXPECT_EQ(digester.Finish(), Digest(bytes)) << piece;
  }
  EXPECT_NE(Digest(bytes), Digest(bytes.substr(1)));
}

// The last dot splits stem and extension, which are put in upper case and cut to 8 and 3
// characters. Earlier dots, spaces, plus signs and bytes such as \xE9 turn into underscores, so
// "3.11.html" gives 3_11.HTM. A few extensions are mapped instead of cut, as .jpeg to JPG.
TEST(SiteNames, PlainNamesOfFilesAndFolders) {
  struct Case {
    const char* name;
    const char* file;  // the file's plain name
    // Set for DOS device names, with or without an extension, and for a name whose stem is empty,
    // as .htaccess. The plain name is still filled in, but it may not be used without a number.
    bool reserved;
  };
  const Case cases[] = {
      {"LongPictureOne.gif", "LONGPICT.GIF", false},
      {"3.11.html", "3_11.HTM", false},
      {"font.woff2", "FONT.WOF", false},
      {"page.SHTML", "PAGE.HTM", false},
      {"page.xhtml", "PAGE.HTM", false},
      {"photo.jpeg", "PHOTO.JPG", false},
      {"Banner Wide+x.gif", "BANNER_W.GIF", false},
      {"a;b=c.p,n", "A_B_C.P_N", false},
      {"\x82t\xE9.png", "_T_.PNG", false},
      {"{x}~!#.(&)", "{X}~!#.(&)", false},
      {"README", "README", false},
      {"trailing.", "TRAILING", false},
      {"CON.html", "CON.HTM", true},
      {"nul", "NUL", true},
      {"com1.txt", "COM1.TXT", true},
      {"lpt9", "LPT9", true},
      {"COM0.txt", "COM0.TXT", false},
      {"CONSOLE.txt", "CONSOLE.TXT", false},
      {".htaccess", ".HTA", true},
  };
  for (const Case& c : cases) {
    const PlainName plain = PlainFileName(c.name);
    EXPECT_EQ(plain.Name(), c.file) << c.name;
    EXPECT_EQ(plain.reserved, c.reserved) << c.name;
  }
  // In a folder name the dot starts no extension: "images.v2" becomes IMAGES_V2 and is then cut to
  // 8 characters.
  EXPECT_EQ(PlainFolderName("images.v2").Name(), "IMAGES_V");
  EXPECT_EQ(PlainFolderName("documentation").Name(), "DOCUMENT");
  EXPECT_TRUE(PlainFolderName("aux").reserved);
}

// The underscore and the digits count towards the 8 characters of the stem. APICHUNK with 2 keeps
// 6 letters, with 13 it keeps 5, and DOCUMENT with 100 keeps 4. A short stem loses nothing, and an
// empty one leaves just the number.
TEST(SiteNames, VariantsCutTheStemToFitTheNumber) {
  const PlainName chunk = PlainFileName("APIchunk.html");
  EXPECT_EQ(VariantName(chunk, 2), "APICHU_2.HTM");
  EXPECT_EQ(VariantName(chunk, 13), "APICH_13.HTM");
  EXPECT_EQ(VariantName(PlainFileName("a.gif"), 2), "A_2.GIF");
  EXPECT_EQ(VariantName(PlainFileName(".htaccess"), 1), "_1.HTA");
  EXPECT_EQ(VariantName(PlainFolderName("documentation"), 100), "DOCU_100");
}

TEST(SiteNames, ShortNamesReadBack) {
  for (const char* good : {"INDEX.HTM", "A", "_1.HTA", "{X}~!#.(&)", "12345678.123"}) {
    EXPECT_TRUE(IsShortName(good)) << good;
  }
  // Refused are lower case, a stem over 8 or an extension over 3 characters, an empty stem or
  // extension, a slash, a space and a second dot. The check is what keeps a name read from a table
  // from being a path.
  for (const char* bad :
       {"", "index.htm", "123456789.A", "A.1234", "A.", ".A", "..", "A/B", "A B.GIF", "A.B.C"}) {
    EXPECT_FALSE(IsShortName(bad)) << bad;
  }
}

// A flat site's items: the root, then files.
std::vector<Item> Files(const std::vector<std::string>& paths) {
  // The root takes index 0, so the path at position i of the list becomes item i + 1. The tree
  // test counts on this when it sets parents by number.
  std::vector<Item> items(1);
  items[0].folder = true;
  for (const std::string& path : paths) {
    Item item;
    item.path = path;
    items.push_back(item);
  }
  return items;
}

// An unknown path gives "(none)", which is no possible short name, so a mistyped path fails the
// comparison instead of matching.
std::string NameOf(const std::vector<Item>& items, const std::string& path) {
  for (const Item& item : items) {
    if (item.path == path) return item.name;
  }
  return "(none)";
}

TEST(SiteNames, PlainNamesGoNearestTheRootAndTheOthersGetTheLowestFreeVariant) {
  std::vector<std::string> paths;
  // The chunks are added from 13 down to 1 to show that the order of the items does not matter.
  // Variants follow the byte order of the paths: 1, 10, 11, 12, 13, 2 and so on to 9. So chunk 10
  // gets _2 and chunk 9, the last, gets _13.
  for (int n = 13; n >= 1; --n) paths.push_back("api/APIchunk" + std::to_string(n) + ".html");
  paths.push_back("docs/index.html");
  paths.push_back("index.html");
  paths.push_back("b/x/Logo.gif");
  paths.push_back("a/logo.gif");
  paths.push_back("CON.html");
  paths.push_back("z/con.htm");
  paths.push_back("LongPictureOne.gif");
  paths.push_back("LongPictureTwo.gif");
  paths.push_back("LONGPI_2.GIF");  // a file whose own plain name is a variant's
  std::vector<Item> items = Files(paths);
  AssignNames(items, false, {}, {"PAGEMEND.LST"});
  EXPECT_EQ(NameOf(items, "api/APIchunk1.html"), "APICHUNK.HTM");
  EXPECT_EQ(NameOf(items, "api/APIchunk10.html"), "APICHU_2.HTM");
  EXPECT_EQ(NameOf(items, "api/APIchunk9.html"), "APICH_13.HTM");
  EXPECT_EQ(NameOf(items, "index.html"), "INDEX.HTM");
  EXPECT_EQ(NameOf(items, "docs/index.html"), "INDEX_2.HTM");
  EXPECT_EQ(NameOf(items, "a/logo.gif"), "LOGO.GIF");
  EXPECT_EQ(NameOf(items, "b/x/Logo.gif"), "LOGO_2.GIF");
  // A reserved name leaves nobody with the plain form, so its variants start at 1, while those of
  // a clash start at 2.
  EXPECT_EQ(NameOf(items, "CON.html"), "CON_1.HTM");
  EXPECT_EQ(NameOf(items, "z/con.htm"), "CON_2.HTM");
  EXPECT_EQ(NameOf(items, "LongPictureOne.gif"), "LONGPICT.GIF");
  EXPECT_EQ(NameOf(items, "LONGPI_2.GIF"), "LONGPI_2.GIF");
  // LONGPI_2.GIF belongs to the file whose own plain name it is, so the search for a free variant
  // goes on to 3. Plain names must therefore all be given out before the first variant.
  EXPECT_EQ(NameOf(items, "LongPictureTwo.gif"), "LONGPI_3.GIF");

  // The lambda looks up clashWith whatever the reason is. The path it gives means something just
  // for a clash or a case twin, so the other checks compare the reason alone.
  const auto why = [&items](const std::string& path) {
    for (const Item& item : items) {
      if (item.path == path) return std::make_pair(item.why, items[item.clashWith].path);
    }
    return std::make_pair(Why::kNone, std::string());
  };
  EXPECT_EQ(why("docs/index.html"), std::make_pair(Why::kClash, std::string("index.html")));
  EXPECT_EQ(why("b/x/Logo.gif"), std::make_pair(Why::kCaseTwin, std::string("a/logo.gif")));
  EXPECT_EQ(why("CON.html").first, Why::kReserved);
  EXPECT_EQ(why("index.html").first, Why::kNone);
}

TEST(SiteNames, TheManifestsNameIsTakenAndKeptNamesComeFirst) {
  std::vector<Item> items = Files({"pagemend.lst", "b.gif", "a/b.gif", "c.gif"});
  // b.gif had a variant before, a/b.gif the plain name: both keep theirs; a kept name that is no
  // short name is not taken.
  AssignNames(items, false,
              {{"b.gif", "B_2.GIF"}, {"a/b.gif", "B.GIF"}, {"c.gif", "../../etc/passwd"}},
              {"PAGEMEND.LST"});
  // A name in the taken list counts like one held by another file, so the numbering starts at 2
  // here too.
  EXPECT_EQ(NameOf(items, "pagemend.lst"), "PAGEME_2.LST");
  // Without the kept names b.gif would win B.GIF, being nearer the root, and links to the earlier
  // output would reach the wrong picture.
  EXPECT_EQ(NameOf(items, "b.gif"), "B_2.GIF");
  EXPECT_EQ(NameOf(items, "a/b.gif"), "B.GIF");
  EXPECT_EQ(NameOf(items, "c.gif"), "C.GIF");
}

TEST(SiteNames, TreeFoldersAreNamedAmongTheirSiblingsAndNeverMerged) {
  // 0 root, 1 documentation1/, 2 documentation2/, 3 and 4 their index pages, 5 a file beside
  // them whose plain name is the first folder's.
  std::vector<Item> items = Files({"documentation1", "documentation2", "documentation1/index.html",
                                   "documentation2/index.html", "documentation3"});
  items[1].folder = items[2].folder = true;
  items[3].parent = 1;
  items[4].parent = 2;
  AssignNames(items, true, {}, {});
  // All three names are cut to DOCUMENT. Folders and files under one parent share one set of
  // names, so the file at index 5 has to take the third.
  EXPECT_EQ(items[1].name, "DOCUMENT");
  EXPECT_EQ(items[2].name, "DOCUME_2");
  EXPECT_EQ(items[5].name, "DOCUME_3");
  EXPECT_EQ(items[3].name, "INDEX.HTM");  // one per folder: no clash
  EXPECT_EQ(items[4].name, "INDEX.HTM");
  EXPECT_EQ(items[3].why, Why::kNone);
  // The page's own name is plain, but its path runs through DOCUME_2, so the reason tells of the
  // folder's clash.
  EXPECT_EQ(items[4].why, Why::kFolderClash);
}

}  // namespace
}  // namespace pagemend::site
