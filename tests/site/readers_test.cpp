// The style sheet reader and the page reader: where references stand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pagemend/site/css_reader.h"
#include "pagemend/site/page_reader.h"

namespace pagemend::site {
namespace {

// The reader reports half-open offsets into the text it was given. Cutting the text out with them
// shows that quotes, brackets and surrounding blanks lie outside the range, which is what a writer
// replacing the range relies on.
std::vector<std::string> StyleReferences(std::string_view css) {
  std::vector<std::string> found;
  ForEachStyleReference(
      css, [&](size_t from, size_t to) { found.emplace_back(css.substr(from, to - from)); });
  return found;
}

using Refs = std::vector<std::string>;

TEST(StyleSheetReader, FindsUrlAndImportValues) {
  struct Case {
    const char* css;
    Refs refs;
  };
  // Values come back as written, so the backslash in q\'s.gif stays. Comments and ordinary strings
  // are skipped, and an unclosed comment swallows the rest. A url( that continues a longer word,
  // as in myurl( or -url(, does not count, and neither does an empty or unclosed value.
  const Case cases[] = {
      {"a{background:url(x.gif)}", {"x.gif"}},
      {"a{background:URL( \"b c.gif\" )}", {"b c.gif"}},
      {"a{background:url('q\\'s.gif')}", {"q\\'s.gif"}},
      {"@import \"a.css\";@IMPORT 'b.css' screen;", {"a.css", "b.css"}},
      {"@import url(c.css);", {"c.css"}},
      {"/* url(no.gif) */ b{x:url(yes.gif)}", {"yes.gif"}},
      {"/* never closed url(no.gif)", {}},
      {"a{content:\"url(no.gif)\"} b{x:url(yes.gif)}", {"yes.gif"}},
      {"a{x:myurl(no.gif); y:-url(no.gif); z:url(a.png),url(b.png)}", {"a.png", "b.png"}},
      {"a{x:url()} b{x:url(\"\")}", {}},
      {"a{x:url(open", {}},
      {"a{x:url(\"open)}", {}},
      {"@importx 'no.css'; @import", {}},
      {"a{x:url(\nline.gif\n)}", {"line.gif"}},
  };
  for (const Case& c : cases) EXPECT_EQ(StyleReferences(c.css), c.refs) << c.css;
}

Refs PageReferences(std::string_view page) {
  Refs found;
  // The flag tells whether HTML character references apply to the value, which they do in an
  // attribute but not in the text of a style element.
  ForEachPageReference(page, [&](const Span& span) {
    found.emplace_back(std::string(span.attribute ? "@" : "") +
                       std::string(page.substr(span.from, span.to - span.from)));
  });
  return found;
}

TEST(PageReader, FindsEveryKindOfReferenceInPageOrder) {
  struct Case {
    const char* page;
    Refs refs;  // "@" before a value that stands in an HTML attribute
  };
  // A srcset address ends at a blank or at a comma that closes the entry: in "b c.jpg 2x" the
  // address is b and the rest its descriptor, while the comma inside "c,d.jpg" belongs to the
  // name. A meta refresh counts in either attribute order, but needs http-equiv and a url part.
  // Inside a style element tags are plain text, and an unclosed element is still read to the end
  // of the page.
  const Case cases[] = {
      {"<img src=a.gif lowsrc='b.gif'><body background=\"c.gif\"><a href=d.html>",
       {"@a.gif", "@b.gif", "@c.gif", "@d.html"}},
      {"<img srcset=\"a.jpg 1x, b c.jpg 2x,c.jpg\" src=d.jpg>",
       {"@a.jpg", "@b", "@c.jpg", "@d.jpg"}},
      {"<img srcset='a.jpg 1x,b.jpg 2x, c,d.jpg'>", {"@a.jpg", "@b.jpg", "@c,d.jpg"}},
      {"<meta http-equiv=\"Refresh\" content=\"0; URL='next.html'\">", {"@next.html"}},
      {"<meta content=\"5;url=a b.html \" http-equiv=refresh>", {"@a b.html"}},
      {"<meta http-equiv=\"refresh\" content=\"5\">", {}},
      {"<meta name=refresh content=\"0; url=no.html\">", {}},
      {"<div style=\"background:url('Banner Wide.gif')\" title=url(no.gif)>", {"@Banner Wide.gif"}},
      {"<STYLE type=text/css>a{x:url(a.gif)} <img src=no.gif></style><img src=b.gif>",
       {"a.gif", "@b.gif"}},
      {"<style>@import 'x.css'", {"x.css"}},
      {"text url(no.gif) < img src=no.gif> <p data-style=\"url(no.gif)\">", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PageReferences(c.page), c.refs) << c.page;
}

}  // namespace
}  // namespace pagemend::site
