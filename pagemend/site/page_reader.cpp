// Where the references of a site's page stand (see page_reader.h).
#include "pagemend/site/page_reader.h"

#include <algorithm>
#include <vector>

#include "pagemend/byte_search.h"
#include "pagemend/site/css_reader.h"
#include "pagemend/site/page_loop.h"
#include "pagemend/tag_reader.h"

namespace pagemend::site {
namespace {

using tag_reader::kClasses;

bool SameNoCase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && css_detail::StartsWithNoCase(text, 0, lower);
}

// The bound adds to `i` instead of subtracting sizes, so a text shorter than `lower` gives npos
// rather than an unsigned wrap.
size_t FindNoCase(std::string_view text, std::string_view lower, size_t from) {
  for (size_t i = from; i + lower.size() <= text.size(); ++i) {
    if (css_detail::StartsWithNoCase(text, i, lower)) return i;
  }
  return std::string_view::npos;
}

struct Attribute {
  // A view into the tag's bytes, valid only as long as they are.
  std::string_view name;
  size_t from = 0, to = 0;  // the value, offsets in the tag
};

// Every attribute with a value of the tag at p (length n, as the tag reader measured it), by the
// tag reader's rules.
std::vector<Attribute> Attributes(const char* p, size_t n) {
  using tag_reader::detail::SkipTo;
  std::vector<Attribute> out;
  // Starts at 2, past "<" and the name's first byte.
  size_t i = SkipTo<tag_reader::kTagName>(p, 2, n);
  while (i < n) {
    while (i < n && kClasses.Is(p[i], tag_reader::kBetween)) ++i;
    if (i >= n || p[i] == '>') break;
    const size_t nameFrom = i;
    // The first byte is taken as part of the name whatever it is, so each round moves forward.
    i = SkipTo<tag_reader::kAttributeName>(p, i + 1, n);
    const std::string_view name(p + nameFrom, i - nameFrom);
    while (i < n && tag_reader::IsBlank(p[i])) ++i;
    // An attribute without a value is left out; `i` already stands on whatever follows it.
    if (i >= n || p[i] != '=') continue;
    ++i;
    while (i < n && tag_reader::IsBlank(p[i])) ++i;
    if (i >= n || p[i] == '>') break;
    if (p[i] == '"' || p[i] == '\'') {
      const char* close = static_cast<const char*>(std::memchr(p + i + 1, p[i], n - i - 1));
      // An unclosed quote ends the list; the attributes before it are still returned.
      if (close == nullptr) break;
      const size_t to = static_cast<size_t>(close - p);
      // The quotes stay outside the value: in <a href="x"> the opening one is at 8, so the span is
      // 9 to 10.
      out.push_back({name, i + 1, to});
      i = to + 1;
    } else {
      const size_t from = i;
      i = SkipTo<tag_reader::kUnquoted>(p, i + 1, n);
      out.push_back({name, from, i});
    }
  }
  return out;
}

// Splits the value into addresses and skips their descriptors: "a.gif 1x, b.gif 2x" gives 0 to 5
// and 10 to 15, each shifted by `base`. An address runs to the next blank, so a comma inside it
// belongs to it; only commas at its end are cut off.
void SrcsetReferences(std::string_view value, size_t base, std::vector<Span>& spans) {
  size_t i = 0;
  const size_t n = value.size();
  while (i < n) {
    while (i < n && (css_detail::IsBlank(value[i]) || value[i] == ',')) ++i;
    const size_t from = i;
    while (i < n && !css_detail::IsBlank(value[i])) ++i;
    size_t to = i;
    const bool commaEnded = to > from && value[to - 1] == ',';
    while (to > from && value[to - 1] == ',') --to;
    if (to > from) spans.push_back({base + from, base + to, true});
    // In "a.gif, b.gif" the comma closed the candidate, so no descriptor follows; skipping to the
    // next comma here would lose b.gif.
    if (commaEnded) continue;
    while (i < n && value[i] != ',') ++i;  // the descriptor
  }
}

// Reads a delay, a ";" or ",", then "url=" and the address: "5; url=next.htm" gives 7 to 15. A
// delay alone, such as "5", names no other page and adds nothing.
void RefreshReference(std::string_view content, size_t base, std::vector<Span>& spans) {
  size_t i = 0;
  const size_t n = content.size();
  while (i < n && (css_detail::IsBlank(content[i]) || (content[i] >= '0' && content[i] <= '9') ||
                   content[i] == '.')) {
    ++i;
  }
  if (i >= n || (content[i] != ';' && content[i] != ',')) return;
  ++i;
  while (i < n && css_detail::IsBlank(content[i])) ++i;
  if (!css_detail::StartsWithNoCase(content, i, "url")) return;
  i += 3;
  while (i < n && css_detail::IsBlank(content[i])) ++i;
  if (i >= n || content[i] != '=') return;
  ++i;
  while (i < n && css_detail::IsBlank(content[i])) ++i;
  size_t to = n;
  if (i < n && (content[i] == '"' || content[i] == '\'')) {
    // Searched before `i` steps over the opening quote, as content[i] is the byte to match.
    // Without a closing quote the address runs to the end of the value.
    const size_t close = content.find(content[i], i + 1);
    ++i;
    if (close != std::string_view::npos) to = close;
  }
  while (to > i && css_detail::IsBlank(content[to - 1])) --to;
  if (to > i) spans.push_back({base + i, base + to, true});
}

void StyleReferences(std::string_view css, size_t base, bool attribute, std::vector<Span>& spans) {
  ForEachStyleReference(css, [&](size_t from, size_t to) {
    spans.push_back({base + from, base + to, attribute});
  });
}

// The references of the tag `text` that the tag reader does not report.
void OtherReferences(std::string_view text, std::string_view name, std::vector<Span>& spans) {
  const bool meta = SameNoCase(name, "meta");
  // A cheap test that spares other tags the attribute list. It looks at the whole tag, values
  // included, so a hit proves nothing yet; the loop below compares the real attribute names.
  if (!meta && FindNoCase(text, "srcset", 0) == std::string_view::npos &&
      FindNoCase(text, "style", 0) == std::string_view::npos) {
    return;
  }
  const std::vector<Attribute> attributes = Attributes(text.data(), text.size());
  bool refresh = false;
  // Points into `attributes`, which must therefore stay unchanged until the reference is read.
  const Attribute* content = nullptr;
  for (const Attribute& a : attributes) {
    const std::string_view value = text.substr(a.from, a.to - a.from);
    if (SameNoCase(a.name, "srcset")) {
      SrcsetReferences(value, a.from, spans);
    } else if (SameNoCase(a.name, "style")) {
      StyleReferences(value, a.from, true, spans);
    } else if (meta && SameNoCase(a.name, "http-equiv")) {
      refresh = SameNoCase(value, "refresh");
    } else if (meta && SameNoCase(a.name, "content") && content == nullptr) {
      content = &a;
    }
  }
  // Done after the loop because content may stand before http-equiv in the tag.
  if (refresh && content != nullptr) {
    RefreshReference(text.substr(content->from, content->to - content->from), content->from, spans);
  }
}

// Hands the spans of a page's tags and style texts, at their offsets in the page, to `found`.
class SpanReporter : public TagRewriter {
 public:
  explicit SpanReporter(const std::function<void(const Span&)>& found) : found_(found) {}
  // Adds no renaming, only reports; the result tells whether the tag is a <style> tag.
  bool Tag(int64_t offset, std::string_view tag, std::vector<Renaming>&) override {
    spans_.clear();
    const bool style = TagReferences(tag, spans_);
    Report(offset);
    return style;
  }
  void StyleText(int64_t offset, std::string_view text, std::vector<Renaming>&) override {
    spans_.clear();
    StyleTextReferences(text, spans_);
    Report(offset);
  }

 private:
  void Report(int64_t offset) {
    const size_t base = static_cast<size_t>(offset);
    // Tag offsets become page offsets: a span 9 to 10 in a tag at 100 is reported as 109 to 110.
    for (const Span& span : spans_) found_({base + span.from, base + span.to, span.attribute});
  }
  // Held by reference, so the function must outlive the reporter.
  const std::function<void(const Span&)>& found_;
  std::vector<Span> spans_;
};

}  // namespace

bool TagReferences(std::string_view tag, std::vector<Span>& spans) {
  // Spans the caller already had in the vector keep their places; only those added from here on
  // are sorted.
  const size_t first = spans.size();
  const std::string_view name(tag.data() + 1, tag_reader::TagNameLength(tag.data(), tag.size()));
  tag_reader::ReadTag(tag.data(), tag.size(), true,
                      [&](size_t, size_t, size_t valueFrom, size_t valueTo, char) {
                        spans.push_back({valueFrom, valueTo, true});
                      });
  OtherReferences(tag, name, spans);
  // The tag reader's spans come first and the others after them, whatever their places in the tag,
  // so sorting restores the order of the text.
  std::sort(spans.begin() + static_cast<std::ptrdiff_t>(first), spans.end(),
            [](const Span& a, const Span& b) { return a.from < b.from; });
  return SameNoCase(name, "style");
}

void StyleTextReferences(std::string_view text, std::vector<Span>& spans) {
  StyleReferences(text, 0, false, spans);
}

void ForEachPageReference(std::string_view page, const std::function<void(const Span&)>& found) {
  TextSource source(page);
  SpanReporter reporter(found);
  bool readFailed = false;
  // With a null output the converted bytes are dropped, and the run serves only to call the
  // reporter, with offsets in `page`.
  RunPage(source, static_cast<int64_t>(page.size()), nullptr, reporter, readFailed);
}

// A sheet is scanned directly, without the page loop, so its offsets need no shift.
void ForEachSheetReference(std::string_view css, const std::function<void(const Span&)>& found) {
  ForEachStyleReference(css, [&](size_t from, size_t to) { found(Span{from, to, false}); });
}

}  // namespace pagemend::site
