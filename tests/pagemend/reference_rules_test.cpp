// The name plan (RewriteReference) and the tag reader over a whole page (ForEachReference), as
// other parts of the program use them: they must give what the conversion does.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pagemend/byte_search.h"
#include "pagemend/reference_rules.h"
#include "pagemend/tag_reader.h"
#include "rewriter_model.h"

namespace {

struct PlanCase {
  const char* reference;
  bool rewritten;
  const char* newName;
  bool counted;
};

TEST(RewriteReference, GivesTheNewNameAndWhetherItCounts) {
  const PlanCase cases[] = {
      {"images/Picture1.gif", true, "Picture1.gif", false},
      {"PHOTO.JPEG", true, "PHOTO.JPG", true},
      {"graphics/background_image.jpeg", true, "backgrou.jpe", true},
      {"longpagename.html#section2", true, "longpage.htm", true},
      {"my.photo.image.gif", true, "my.pho", true},
      {"pic.gif#x", true, "pic.gif", false},
      {"pic.gif", true, "pic.gif", false},
      {"NEWSXJPEG", true, "NEWSXJPE", true},
      {"banner.png", false, "", false},
      {"#top", false, "", false},
      {"http://www.example.com/a.html", false, "", false},
      {"LongFileName.gif#a:b", true, "LongFile.gif", true},
      {"", false, "", false},
      {"gif", false, "", false},
  };
  for (const PlanCase& c : cases) {
    const pagemend::NamePlan plan = pagemend::RewriteReference(c.reference);
    EXPECT_EQ(plan.rewritten, c.rewritten) << c.reference;
    EXPECT_EQ(plan.newName, c.newName) << c.reference;
    EXPECT_EQ(plan.counted, c.counted) << c.reference;
  }
}

// The searches give the first and the last byte of the n asked for, whatever lies after them and
// however many bytes may be read. The bytes that may be read are all there is (a read past them
// is caught under the address sanitizer).
TEST(ByteSearch, FindsOnlyWithinTheBytesAskedFor) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> perMille(0, 999);
  for (int round = 0; round < 6000; ++round) {
    // Many or few '/', searches of up to 150 bytes with up to 80 more readable: the rounds of 64
    // and of 16 bytes end inside the bytes asked for and beyond them.
    const size_t n = static_cast<size_t>(round % 150);
    const size_t room = n + static_cast<size_t>(round / 150 % 5) * 20;
    const int density = round % 2 == 0 ? 250 : 8;
    std::vector<char> bytes(room);
    for (char& c : bytes) c = perMille(rng) < density ? '/' : 'x';
    if (round % 3 == 0) std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(n), bytes.end(), '/');
    const std::string_view asked(bytes.data(), n);
    const size_t first = asked.find('/'), last = asked.rfind('/');
    const char* f = pagemend::byte_search::FindByte(bytes.data(), n, '/', room);
    const char* l = pagemend::byte_search::FindLastByte(bytes.data(), n, '/', room);
    EXPECT_EQ(f == nullptr ? std::string_view::npos : static_cast<size_t>(f - bytes.data()), first);
    EXPECT_EQ(l == nullptr ? std::string_view::npos : static_cast<size_t>(l - bytes.data()), last);
  }
}

// A tag opens at the first "<" followed by a letter among the n positions, the byte after the
// last one looked at too, however the positions fall into the rounds of the search.
TEST(ByteSearch, FindsWhereTheFirstTagOpens) {
  std::mt19937 rng(12);
  const std::string_view alphabet = "<<<aZ@[`{/ x";
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), bytePick(0, 199);
  for (int round = 0; round < 6000; ++round) {
    const size_t n = static_cast<size_t>(round % 200);
    std::vector<char> bytes(n + 1);
    // Mostly plain bytes, with a tag opening anywhere (or nowhere) among them.
    for (char& c : bytes) c = bytePick(rng) < 8 ? alphabet[pick(rng)] : 'x';
    size_t expected = std::string_view::npos;
    for (size_t i = 0; i < n; ++i) {
      const char next = bytes[i + 1];
      if (bytes[i] == '<' && ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) {
        expected = i;
        break;
      }
    }
    const char* open = pagemend::byte_search::FindTagOpen(bytes.data(), n);
    ASSERT_EQ(open == nullptr ? std::string_view::npos : static_cast<size_t>(open - bytes.data()),
              expected)
        << std::string_view(bytes.data(), n + 1);
  }
}

// The name plan gives the same with more bytes readable after the reference as without.
TEST(RewriteReference, SameWhateverFollowsTheReference) {
  const std::string page = "a/b/LongPicture.gif#x/y.z\"/q.gif:/#.html" + std::string(64, '/');
  for (size_t from = 0; from < 20; ++from) {
    for (size_t to = from; to < 40; ++to) {
      const std::string_view ref(page.data() + from, to - from);
      pagemend::ShortName alone, inPage;
      const bool a = pagemend::RewriteReference(std::string(ref), alone);
      const bool b = pagemend::RewriteReference(ref, page.size() - from, inPage);
      ASSERT_EQ(a, b) << ref;
      if (a) {
        EXPECT_EQ(alone.view(), inPage.view()) << ref;
        EXPECT_EQ(alone.counted, inPage.counted) << ref;
      }
    }
  }
  // References up to 70 bytes long, made of the bytes the plan looks for, each one followed by
  // a plain run and by a run of those same bytes.
  std::mt19937 rng(437);
  const std::string_view alphabet = "/.#:xJPEGjpeghtmlHTMLgifGIF";
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), length(0, 70);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(length(rng) + 100, '\0');
    for (char& c : bytes) c = alphabet[pick(rng)];
    if (round % 2 == 0) std::fill(bytes.end() - 100, bytes.end(), 'x');
    const std::string_view ref(bytes.data(), bytes.size() - 100);
    pagemend::ShortName alone, inPage;
    const bool a = pagemend::RewriteReference(std::string(ref), alone);
    const bool b = pagemend::RewriteReference(ref, bytes.size(), inPage);
    ASSERT_EQ(a, b) << ref;
    if (a) {
      ASSERT_EQ(alone.view(), inPage.view()) << ref;
      ASSERT_EQ(alone.counted, inPage.counted) << ref;
    }
  }
}

struct Found {
  std::string tag, attribute, value;
  int64_t offset;
  char quote;
  bool operator==(const Found&) const = default;
};

std::vector<Found> FindAll(std::string_view page) {
  std::vector<Found> all;
  pagemend::ForEachReference(page, [&](const pagemend::FoundReference& r) {
    all.push_back(Found{std::string(r.tag), std::string(r.attribute), std::string(r.value),
                        r.valueOffset, r.quote});
  });
  return all;
}

TEST(ForEachReference, ReportsEveryReferenceWithItsPlaceAndQuoting) {
  const std::string page =
      "<P><IMG alt=\"<a href=x.htm>\" SRC=\"a/b.gif\" LowSrc='c.gif'>\n"
      "<frame src=d.html><td\tbackground = e.jpeg><a href=\"#top\"><a href=\"never";
  const std::vector<Found> expected = {
      {"IMG", "SRC", "a/b.gif", 34, '"'},   {"IMG", "LowSrc", "c.gif", 51, '\''},
      {"frame", "src", "d.html", 70, '\0'}, {"td", "background", "e.jpeg", 94, '\0'},
      {"a", "href", "#top", 110, '"'},
  };
  EXPECT_EQ(FindAll(page), expected);
  for (const Found& f : expected) {
    EXPECT_EQ(page.substr(static_cast<size_t>(f.offset), f.value.size()), f.value);
  }
  EXPECT_TRUE(FindAll("<img src>< img src=a.gif></a href=b.htm><img data-src=c.gif>").empty());
}

// Replacing every reference that ForEachReference reports by what RewriteReference gives makes the
// page the conversion makes, change count included.
TEST(ForEachReference, WithRewriteReferenceGivesTheConvertedPage) {
  static const std::vector<std::string> tokens = {
      "<",  "<img ", "<A ", "<p>", " src=", "HREF",  "lowsrc", "background", "=",
      "\"", "'",     "#",   ":",   "/",     ".gif",  ".JPEG",  "html",       "LongName",
      " ",  "\n",    ">",   "<<",  "<!--",  "data-", "a.b",    "/>",         "x"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pick(0, tokens.size() - 1);
  for (int i = 0; i < 3000; ++i) {
    std::string page;
    for (int k = 0; k < 30; ++k) page += tokens[pick(rng)];
    std::string out;
    int64_t changes = 0;
    size_t at = 0;
    pagemend::ForEachReference(page, [&](const pagemend::FoundReference& r) {
      const pagemend::NamePlan plan = pagemend::RewriteReference(r.value);
      if (!plan.rewritten) return;
      const size_t offset = static_cast<size_t>(r.valueOffset);
      out += page.substr(at, offset - at) + plan.newName;
      at = offset + r.value.size();
      changes += plan.counted ? 1 : 0;
    });
    out += page.substr(at);
    const rewriter_model::Result m = rewriter_model::Rewrite(page);
    ASSERT_EQ(out, m.out) << page;
    ASSERT_EQ(changes, m.changes) << page;
  }
}

// ---- The tag reader wherever the bytes in view end ----------------------------------------

struct TagReading {
  size_t length = 0;
  std::string out;  // the tag with its references renamed as the name plan says
  int64_t changes = 0;
};

// ReadTag over the first n bytes of `page` (a tag opens at its first byte), the n bytes copied
// to a buffer of their own so that a read past them is caught under the address sanitizer.
TagReading ReadFirstTag(const std::string& page, size_t n, bool ends) {
  const std::vector<char> view(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(n));
  TagReading r;
  size_t at = 0;
  r.length = pagemend::tag_reader::ReadTag(
      view.data(), n, ends, [&](size_t, size_t, size_t from, size_t to, char) {
        const pagemend::NamePlan plan =
            pagemend::RewriteReference(std::string_view(view.data() + from, to - from));
        if (!plan.rewritten) return;
        r.out.append(view.data() + at, from - at);
        r.out += plan.newName;
        at = to;
        r.changes += plan.counted ? 1 : 0;
      });
  if (r.length != pagemend::tag_reader::kMore) r.out.append(view.data() + at, r.length - at);
  return r;
}

// Tags of up to a few hundred bytes (long names and values, ">" inside quotes, quotes never
// closed), read with the bytes in view ending at every place: where the page ends there, the
// reading is the model's first step; where it goes on, it is the reading of the whole tag once
// the tag's ">" is in view, and "more" before.
TEST(ReadTag, SameWhereverTheBytesInViewEnd) {
  static const std::vector<std::string> tokens = {" ",
                                                  "  ",
                                                  "\t",
                                                  "\r\n",
                                                  "/",
                                                  "src",
                                                  "SRC",
                                                  "href",
                                                  "Lowsrc",
                                                  "background",
                                                  "alt",
                                                  "width",
                                                  "=",
                                                  "=",
                                                  "\"",
                                                  "\"",
                                                  "'",
                                                  ">",
                                                  "<",
                                                  "x",
                                                  "123",
                                                  "LongFileName",
                                                  ".gif",
                                                  ".JPEG",
                                                  "html",
                                                  "#",
                                                  ":",
                                                  "a > b",
                                                  "a/b/",
                                                  std::string(20, 'y'),
                                                  std::string(40, ' '),
                                                  "\"" + std::string(70, 'q') + "\""};
  std::mt19937 rng(2026);
  std::uniform_int_distribution<size_t> pick(0, tokens.size() - 1);
  std::uniform_int_distribution<int> count(0, 24);
  for (int round = 0; round < 1500; ++round) {
    std::string page = round % 2 == 0 ? "<img" : "<a";
    for (int k = count(rng); k > 0; --k) page += tokens[pick(rng)];
    const size_t total = page.size();
    page += ">" + tokens[pick(rng)];  // the page goes on after the tag's bytes
    const TagReading whole = ReadFirstTag(page, page.size(), true);
    for (size_t n = 2; n <= total + 1; ++n) {
      const TagReading ending = ReadFirstTag(page, n, true);
      const rewriter_model::Result m = rewriter_model::Rewrite(page.substr(0, n), true);
      ASSERT_EQ(ending.length, static_cast<size_t>(m.steps[0].last)) << page << " n=" << n;
      ASSERT_EQ(ending.out, m.out.substr(0, m.steps[0].outLength)) << page << " n=" << n;
      ASSERT_EQ(ending.changes, m.steps[0].changes) << page << " n=" << n;
      const TagReading goingOn = ReadFirstTag(page, n, false);
      if (whole.length <= n) {
        ASSERT_EQ(goingOn.length, whole.length) << page << " n=" << n;
        ASSERT_EQ(goingOn.out, whole.out) << page << " n=" << n;
      } else {
        ASSERT_EQ(goingOn.length, pagemend::tag_reader::kMore) << page << " n=" << n;
      }
    }
  }
}

// The plan made from a digest of a reference fed in pieces is the plan of the whole reference,
// wherever the pieces are cut.
TEST(ReferenceDigest, GivesWhatTheWholeReferenceGives) {
  std::vector<std::string> refs = {"images/Picture1.gif",
                                   "PHOTO.JPEG",
                                   "graphics/background_image.jpeg",
                                   "x.JPEGX.gif",
                                   "longpagename.html#section2",
                                   "my.photo.image.gif",
                                   "pic.gif#x",
                                   "banner.png",
                                   "#top",
                                   "http://example.com/a.gif",
                                   "",
                                   "NEWSJPEG",
                                   "NEWSXJPEG",
                                   "photo.Jpeg",
                                   "dir/",
                                   "a/.gif",
                                   "page.html#x.png",
                                   "LongFileName.gif#a:b",
                                   "pics\\LongFileName.gif",
                                   "a/b/c.d.e.f.html",
                                   "verylongname.JPEG",
                                   "x/y.",
                                   "abc.defgh.gif",
                                   std::string(300, 'n') + ".JPEG",
                                   std::string(100, '/') + "Name.GIF",
                                   "a" + std::string(200, '.') + "gif"};
  std::mt19937 rng(83);
  const std::string alphabet = "ab./#:JPEGgifhtmlHTML";
  for (int k = 0; k < 3000; ++k) {
    std::string r;
    const size_t n = rng() % 40;
    for (size_t i = 0; i < n; ++i) r += alphabet[rng() % alphabet.size()];
    refs.push_back(r);
  }
  for (const std::string& ref : refs) {
    pagemend::ShortName whole;
    const bool rewritten = pagemend::RewriteReference(ref, whole);
    pagemend::ReferenceDigest digest;
    for (size_t at = 0; at < ref.size();) {
      const size_t piece = std::min<size_t>(ref.size() - at, 1 + rng() % 7);
      digest.Feed(ref.data() + at, piece);
      at += piece;
    }
    pagemend::ShortName fed;
    ASSERT_EQ(digest.Finish(fed), rewritten) << ref;
    if (!rewritten) continue;
    EXPECT_EQ(fed.view(), whole.view()) << ref;
    EXPECT_EQ(fed.counted, whole.counted) << ref;
  }
}

}  // namespace
