// Where the references of a site's page stand: those the single page rules find (the SRC,
// LOWSRC, HREF and BACKGROUND values the tag reader reports), and also
//  - each candidate URL of a SRCSET value (the candidates are separated by commas; a candidate is
//    its URL, a run of bytes up to a blank, then an optional descriptor up to the next comma; a
//    URL's trailing commas are no part of it);
//  - the URL of a META tag whose HTTP-EQUIV is "refresh" (any case): in its CONTENT value, after
//    the delay and a ";" or ",", "url" (any case), "=" (blanks around both allowed) and an
//    optional quote, up to that quote or the value's end, blanks at its end left out;
//  - every style sheet reference (css_reader.h) in a STYLE attribute's value and in the text of a
//    <style> block (from the end of its tag to the next "</style", any case, or the page's end).
// Attributes are read by the tag reader's rules (tag_reader.h), tag names and attribute names
// compared with a-z folded.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace pagemend::site {

struct Span {
  size_t from = 0, to = 0;  // the reference's bytes in the text
  bool attribute = false;   // it is (or stands in) an HTML attribute's value
};

// The references of the tag `tag` (from its "<", whole, as long as the tag reader measured it),
// offsets in the tag, appended to `spans` in order. True when it is a STYLE tag, whose block text
// follows it.
bool TagReferences(std::string_view tag, std::vector<Span>& spans);
// The references of the text of a <style> block, appended to `spans` in order.
void StyleTextReferences(std::string_view text, std::vector<Span>& spans);

// Calls found for every reference of a page, in page order (read through the converter's loop).
void ForEachPageReference(std::string_view page, const std::function<void(const Span&)>& found);
// The same for a style sheet file.
void ForEachSheetReference(std::string_view css, const std::function<void(const Span&)>& found);

}  // namespace pagemend::site
