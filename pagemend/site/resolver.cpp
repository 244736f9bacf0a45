// The reference resolver (see resolver.h).
#include "pagemend/site/resolver.h"

#include <vector>

#include "pagemend/site/css_reader.h"

namespace pagemend::site {
namespace {

// Turns a reference as written into a Resolved verdict, and a pair of output paths into the
// relative text that replaces it. Resolve works on a cleaned copy: it sorts out empty, external
// and query-only references first, then folds the rest into one path from the site's root and asks
// the inventory what stands there. The fragment's position is the exception, measured in the raw
// text so that a caller can copy those bytes unchanged. Nothing is kept between calls, so the
// result depends on the arguments alone.
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One character reference at text[i] ("&" there); appends its byte and returns its length, or 0
// when none stands there. Numbers above 255 are no byte of the page's code page: left alone.
size_t CharacterReference(std::string_view text, size_t i, std::string& out) {
  // The closing ";" is part of each name and case counts, so "&amp" without it or "&AMP;" stays as
  // written.
  static constexpr struct {
    std::string_view name;
    char byte;
  } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& named : kNamed) {
    if (text.substr(i, named.name.size()) == named.name) {
      out += named.byte;
      return named.name.size();
    }
  }
  if (i + 2 >= text.size() || text[i + 1] != '#') return 0;
  const bool hex = text[i + 2] == 'x' || text[i + 2] == 'X';
  size_t j = i + (hex ? 3 : 2);
  int value = 0;
  const size_t digits = j;
  // Stopping once the value passes 255 also keeps it small: the largest it can reach is 255 * 16 +
  // 15 = 4095, however many digits follow.
  for (; j < text.size() && value <= 255; ++j) {
    const int d = HexValue(text[j]);
    if (d < 0 || (!hex && d > 9)) break;
    value = value * (hex ? 16 : 10) + d;
  }
  // "&#65;" ends with j on the ";" and returns 5, the whole length. "&#;" has no digits and
  // "&#300;" is too large, so both return 0 and are copied byte by byte.
  if (j == digits || value > 255 || j >= text.size() || text[j] != ';') return 0;
  out += static_cast<char>(value);
  return j + 1 - i;
}

std::string Cleaned(std::string_view reference, bool attribute) {
  std::string text;
  if (attribute && reference.find('&') != std::string_view::npos) {
    for (size_t i = 0; i < reference.size();) {
      // A decoded byte goes straight to `text` and is not looked at again, so "&amp;lt;" becomes
      // "&lt;" and not "<". With n == 0 the "&" itself is copied and the scan moves on by one
      // byte.
      const size_t n = reference[i] == '&' ? CharacterReference(reference, i, text) : 0;
      if (n == 0) text += reference[i++];
      i += n;
    }
  } else {
    text = reference;
  }
  size_t from = 0, to = text.size();
  while (from < to && css_detail::IsBlank(text[from])) ++from;
  while (to > from && css_detail::IsBlank(text[to - 1])) --to;
  std::string out;
  for (size_t i = from; i < to; ++i) {
    const char c = text[i];
    // This runs after decoding, so a line end written as "&#10;" goes as well.
    if (c == '\t' || c == '\n' || c == '\r') continue;
    out += c == '\\' ? '/' : c;
  }
  return out;
}

// The first byte that cannot belong to a scheme decides: "page:2.html" has one, "a/b:c" has none
// because the "/" comes before the ":".
bool HasScheme(std::string_view url) {
  if (url.empty() || !IsLetter(url[0])) return false;
  for (size_t i = 1; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':') return true;
    if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// A path without "/" lies in the root and gives an empty view, which adds no parts in Resolve. The
// result points into the argument's bytes.
std::string_view FolderOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace

const char* ReasonWord(Reason reason) {
  switch (reason) {
    case Reason::kExternal:
      return "external";
    case Reason::kMissing:
      return "missing";
    case Reason::kFolderWithoutIndex:
      return "folder without index";
    case Reason::kOutside:
      return "outside";
    case Reason::kSite:
    case Reason::kItself:
      break;
  }
  return "";
}

Resolved Resolve(const Inventory& site, uint32_t from, std::string_view reference, bool attribute) {
  Resolved result;
  // The fragment's "#" as written (in an attribute, "&#" opens a character reference).
  for (size_t i = 0; i < reference.size(); ++i) {
    // The search is done before cleaning because decoding shifts offsets: "&amp;" shrinks from
    // five bytes to one. In an attribute "a&#35;b" has no fragment by this test; in a style sheet
    // the same bytes have one at the "#".
    if (reference[i] == '#' && !(attribute && i > 0 && reference[i - 1] == '&')) {
      result.fragment = i;
      break;
    }
  }
  const std::string url = Cleaned(reference, attribute);
  if (url.empty() || url[0] == '#') {
    result.reason = Reason::kItself;
    return result;
  }
  // Backslashes are slashes by now, so "\\host\x" counts as external too.
  if (HasScheme(url) || url.compare(0, 2, "//") == 0) {
    result.reason = Reason::kExternal;
    return result;
  }
  const std::string_view beforeQuery = std::string_view(url).substr(0, url.find_first_of("?#"));
  if (beforeQuery.empty()) {
    result.reason = Reason::kSite;
    result.item = from;
    return result;
  }
  // Decoding comes after the cut, so "a%23b.html?x" names the file "a#b.html" and its "#" is not
  // taken for a fragment. `parts` holds views into this string, which therefore has to outlive it.
  const std::string path = PercentDecoded(beforeQuery);
  // The parts of the path from the root.
  std::vector<std::string_view> parts;
  const std::string_view base =
      path[0] == '/' ? std::string_view() : FolderOf(site.items[from].path);
  // Adds a path's parts to those already there; false means a ".." met an empty list. With base
  // "a/b" and path "../c/d.html" the list ends as a, c, d.html. An empty text yields one empty
  // part, which is skipped.
  const auto add = [&parts](std::string_view text) {
    size_t at = 0;
    while (at <= text.size()) {
      size_t slash = text.find('/', at);
      if (slash == std::string_view::npos) slash = text.size();
      const std::string_view part = text.substr(at, slash - at);
      if (part == "..") {
        if (parts.empty()) return false;
        parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      at = slash + 1;
    }
    return true;
  };
  // The base has to go in first, since a ".." of the path takes away the base's last part.
  if (!add(base) || !add(path)) {
    result.reason = Reason::kOutside;
    return result;
  }
  const char last = path.back();
  const bool folderOnly =
      last == '/' || path.ends_with("/.") || path.ends_with("/..") || path == "." || path == "..";
  std::string joined;
  for (const std::string_view part : parts) {
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  uint32_t item = 0;
  // No parts left means the root itself, which is a folder without asking the inventory.
  const Found found = joined.empty() ? Found::kFolder : site.Look(joined, item);
  if (found == Found::kOutside) {
    result.reason = Reason::kOutside;
    return result;
  }
  if (found == Found::kFile && !folderOnly) {
    result.reason = Reason::kSite;
    result.item = item;
    return result;
  }
  // A file asked for as a folder ("x.html/") also ends here, as missing.
  if (found != Found::kFolder) {
    result.reason = Reason::kMissing;
    return result;
  }
  result.reason = Reason::kFolderWithoutIndex;
  for (const char* index : {"index.html", "index.htm"}) {
    const std::string page = joined.empty() ? index : joined + "/" + index;
    const Found f = site.Look(page, item);
    if (f == Found::kFile) {
      result.reason = Reason::kSite;
      result.item = item;
      break;
    }
    // An index.html that is outside settles the matter; index.htm is not tried after it.
    if (f == Found::kOutside) {
      result.reason = Reason::kOutside;
      break;
    }
  }
  return result;
}

std::string ReferenceText(std::string_view fromOutput, std::string_view targetOutput) {
  // The folders both paths share are left out; each other folder of `fromOutput` is one "../".
  size_t common = 0;
  // `common` moves only past a "/", so a shared start of a name does not count. From "a/b/x.htm"
  // to "a/c/y.htm" it is 2, the rest "b/x.htm" holds one "/", and the text is "../c/y.htm".
  for (size_t i = 0; i < fromOutput.size() && i < targetOutput.size(); ++i) {
    if (fromOutput[i] != targetOutput[i]) break;
    if (fromOutput[i] == '/') common = i + 1;
  }
  std::string text;
  for (size_t i = common; i < fromOutput.size(); ++i) {
    if (fromOutput[i] == '/') text += "../";
  }
  static constexpr std::string_view kEscaped = "%#&'()";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : targetOutput.substr(common)) {
    // "%" is escaped along with the others, or a name holding "%41" would be decoded to another
    // one. "#" is 0x23 and becomes "%23".
    if (kEscaped.find(c) != std::string_view::npos) {
      text += '%';
      text += kHex[static_cast<uint8_t>(c) >> 4];
      text += kHex[static_cast<uint8_t>(c) & 15];
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace pagemend::site
