// The reference resolver: which file of the site a reference names, and the text written for it.
#include "pagemend/site/resolver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/host_tree.h"
#include "site_fixture.h"

namespace pagemend::site {
namespace {

TEST(SiteResolver, ResolvesAsABrowserDoes) {
  const std::string scratch = site_test::MakeScratch();
  const std::string root = scratch + "/site";
  for (const char* file : {"index.html", "a b.gif", "docs/index.htm", "docs/page.html",
                           "docs/x&y.gif", "empty/readme.txt", "real/pic.gif"}) {
    site_test::WriteBytes(root + "/" + file, "x");
  }
  // This file lies beside the site's root. The cases try to reach it by dots, by a link to the
  // file and by a link to its folder.
  site_test::WriteBytes(scratch + "/secret.gif", "secret");
  ASSERT_EQ(::symlink("real", (root + "/linked").c_str()), 0);
  ASSERT_EQ(::symlink((scratch + "/secret.gif").c_str(), (root + "/out.gif").c_str()), 0);
  ASSERT_EQ(::symlink(scratch.c_str(), (root + "/away").c_str()), 0);
  // Opening a pipe that has no writer blocks, so a resolver that tried to read this entry would
  // hang the test.
  ASSERT_EQ(::mkfifo((root + "/fifo.gif").c_str(), 0644), 0);
  std::string real;
  ASSERT_EQ(platform::host_tree::RealPath(root, real), 0);
  Inventory site;
  ASSERT_EQ(site.Read(real, false), 0);
  // Look fills in the index of docs/page.html, the page that the references below are relative to.
  uint32_t page = 0;
  ASSERT_EQ(site.Look("docs/page.html", page), Found::kFile);

  struct Case {
    const char* reference;
    // True for a value from an HTML attribute, where &amp; stands for an ampersand. With false the
    // same text is taken literally and names no file.
    bool attribute;
    Reason reason;
    const char* file;      // the file reached, for kSite
    const char* fragment;  // what is kept from the reference as written
  };
  // Blanks around a reference and its query are dropped, %20 is decoded and a backslash works as a
  // slash. The # of &#38; starts no fragment. A folder stands for its index page, with or without
  // a final slash. "?print=1" names the page's own file, but "#sec2" and an empty reference count
  // as the page itself. A path through a link that leaves the site is outside even where it leads
  // back in, as away/site/index.html does.
  const Case cases[] = {
      {"index.htm", true, Reason::kSite, "docs/index.htm", ""},
      {"../a%20b.gif", true, Reason::kSite, "a b.gif", ""},
      {"/a b.gif", true, Reason::kSite, "a b.gif", ""},
      {" ../index.html?x=1#top ", true, Reason::kSite, "index.html", "#top "},
      {"..\\index.html", true, Reason::kSite, "index.html", ""},
      {"x&amp;y.gif", true, Reason::kSite, "docs/x&y.gif", ""},
      {"x&amp;y.gif", false, Reason::kMissing, "", ""},
      {"x&#38;y.gif#a", true, Reason::kSite, "docs/x&y.gif", "#a"},
      {"?print=1", true, Reason::kSite, "docs/page.html", ""},
      {"./", true, Reason::kSite, "docs/index.htm", ""},
      {"/", true, Reason::kSite, "index.html", ""},
      {"../docs", true, Reason::kSite, "docs/index.htm", ""},
      {"../empty/", true, Reason::kFolderWithoutIndex, "", ""},
      {"page.html/", true, Reason::kMissing, "", ""},
      {"nothere.gif", true, Reason::kMissing, "", ""},
      {"../../secret.gif", true, Reason::kOutside, "", ""},
      {"../out.gif", true, Reason::kOutside, "", ""},
      {"../fifo.gif", true, Reason::kOutside, "", ""},
      {"../away/secret.gif", true, Reason::kOutside, "", ""},
      {"../away/site/index.html", true, Reason::kOutside, "", ""},
      {"../linked/pic.gif", true, Reason::kSite, "real/pic.gif", ""},
      {"http://example.com/a.gif", true, Reason::kExternal, "", ""},
      {"MAILTO:ann@example.com", true, Reason::kExternal, "", ""},
      {"//example.com/a.gif", true, Reason::kExternal, "", ""},
      {"#sec2", true, Reason::kItself, "", ""},
      {"", true, Reason::kItself, "", ""},
  };
  for (const Case& c : cases) {
    const Resolved r = Resolve(site, page, c.reference, c.attribute);
    EXPECT_EQ(r.reason, c.reason) << c.reference;
    // The item index has a meaning for kSite alone. The second half keeps a case that has already
    // failed from indexing the items with an unset value.
    if (c.reason != Reason::kSite || r.reason != Reason::kSite) continue;
    EXPECT_EQ(site.items[r.item].path, c.file) << c.reference;
    const std::string_view ref = c.reference;
    // The fragment is an offset into the reference as written, not into its decoded form, so for
    // "x&#38;y.gif#a" it has to point at the last #.
    EXPECT_EQ(r.fragment == std::string_view::npos ? "" : ref.substr(r.fragment), c.fragment)
        << c.reference;
  }
  site_test::RemoveTree(scratch);
}

TEST(SiteResolver, TheTextForATargetIsRelativeAndEscaped) {
  struct Case {
    const char *from, *to, *text;
  };
  // Common leading folders are dropped and each one left in the source path costs one "../".
  // Folders are compared by whole names: DOC is no prefix match for DOCS. A percent sign or # in a
  // name is escaped, or it would be read as an escape or a fragment. The ampersand, brackets and
  // quote are escaped as well, so the text fits both an attribute and a url() value.
  const Case cases[] = {
      {"INDEX.HTM", "LOGO.GIF", "LOGO.GIF"},
      {"DOCS/A.HTM", "IMAGES/B.GIF", "../IMAGES/B.GIF"},
      {"DOCS/SUB/A.HTM", "DOCS/B.GIF", "../B.GIF"},
      {"DOCS/A.HTM", "DOCS/SUB/B.GIF", "SUB/B.GIF"},
      {"DOC/A.HTM", "DOCS/B.GIF", "../DOCS/B.GIF"},
      {"INDEX.HTM", "100%.GIF", "100%25.GIF"},
      {"INDEX.HTM", "#1&(X)'.GIF", "%231%26%28X%29%27.GIF"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReferenceText(c.from, c.to), c.text) << c.from << c.to;
}

}  // namespace
}  // namespace pagemend::site
