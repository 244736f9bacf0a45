// The site's lists as text (see table.h).
#include "pagemend/site/table.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "pagemend/table_field.h"
#include "pagemend/url_escapes.h"

namespace pagemend::site {
namespace {

// Turns the site's file lists into tab-separated text and back. Text is split into lines, lines
// into fields, and fields are unescaped only after splitting, so an escaped tab or line end in a
// path can't break a row. A name table and a manifest share the same file line reader; the
// manifest asks it for the figures too. Digests are built from bytes fed in any pieces, then
// printed in the fixed width the reader requires.
constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kFirstWord = "pagemend site";

// The views point into `line`, so its text must outlive them. Empty fields are kept: "a", tab,
// tab, "b" gives three, and an empty line gives one.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  for (;;) {
    const size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string_view::npos ? line.npos : tab - at));
    if (tab == std::string_view::npos) return fields;
    at = tab + 1;
  }
}

// "-" stands for a figure not known yet and becomes -1. Otherwise the whole field must be a
// number: "12x" fails because parsing stops before the end.
bool Number(std::string_view text, int64_t& value) {
  if (text == "-") {
    value = -1;
    return true;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Calls line(text) for each line; stops at the first call that returns false.
template <class Line>
void EachLine(std::string_view text, Line&& line) {
  // A line end closing the text yields no extra empty line, while an empty line in the middle is
  // passed on.
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (!line(text.substr(at, end - at))) return;
    at = end + 1;
  }
}

// One file line: source and name, and the manifest's figures when `figures`.
bool FileLine(std::string_view text, bool figures, TableLine& line) {
  const std::vector<std::string_view> f = Fields(text);
  // Kind and why (fields 2 and 3) are never looked at, so a table of two columns will do for
  // names.
  if (f.size() < (figures ? 8u : 2u)) return false;
  if (!Unescaped(f[0], line.source) || !Unescaped(f[1], line.name)) return false;
  if (!figures) return true;
  return Number(f[4], line.size) && Number(f[5], line.modified) && Number(f[6], line.outputSize) &&
         (f[7] == "-" ||
          (f[7].size() == 16 &&
           std::from_chars(f[7].data(), f[7].data() + 16, line.digest, 16).ec == std::errc()));
}

}  // namespace

std::string Escaped(std::string_view text) {
  return EscapeField(text);
}

bool Unescaped(std::string_view text, std::string& out) {
  // `out` is emptied before `text` is read, so `text` must not be a view of it. On failure it
  // holds what was decoded so far.
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 'x':
        // Here i is at the "x" and both digits must lie inside the text. "\x1b" gives 1 * 16 + 11
        // = 27.
        if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) {
          return false;
        }
        out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
        break;
      default:
        return false;
    }
  }
  return true;
}

size_t ReadNameTable(std::string_view text, std::vector<TableLine>& lines) {
  lines.clear();
  size_t number = 0, bad = 0;
  bool inFiles = false;
  EachLine(text, [&](std::string_view line) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!inFiles) {
      // A prefix test, because a manifest's header carries further columns after these.
      if (line.starts_with(kFileHeader)) {
        inFiles = true;
      } else if (number > 1 || !line.starts_with(kFirstWord)) {
        bad = number;
      }
      return bad == 0;
    }
    if (line == kReferenceHeader) return false;
    TableLine entry;
    if (!FileLine(line, false, entry)) {
      bad = number;
      return false;
    }
    lines.push_back(std::move(entry));
    return true;
  });
  // Without a file header the line after the last is reported, so an empty text gives 1.
  if (!inFiles && bad == 0) bad = number + 1;
  return bad;
}

bool ReadManifest(std::string_view text, Manifest& manifest) {
  manifest = Manifest{};
  const size_t firstEnd = text.find('\n');
  if (firstEnd == std::string_view::npos) return false;
  const std::vector<std::string_view> first = Fields(text.substr(0, firstEnd));
  if (first.size() != 3 || first[0] != kFirstWord || !Unescaped(first[1], manifest.root)) {
    return false;
  }
  if (first[2] != "flat" && first[2] != "tree") return false;
  manifest.tree = first[2] == "tree";
  const std::string_view rest = text.substr(firstEnd + 1);
  const size_t headerEnd = rest.find('\n');
  // The header must match in full, which refuses a plan, whose header lacks the figures' columns.
  if (headerEnd == std::string_view::npos ||
      rest.substr(0, headerEnd) != std::string(kFileHeader) + std::string(kManifestColumns)) {
    return false;
  }
  bool good = true;
  manifest.complete = true;
  // One line per file: sized once, so that the lines of a large site are not moved while read.
  const std::string_view lines = rest.substr(headerEnd + 1);
  manifest.lines.reserve(static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n')) + 1);
  EachLine(lines, [&](std::string_view line) {
    TableLine entry;
    good = FileLine(line, true, entry);
    // One output without a size is enough to make this a running mark; its lines are still read.
    if (good && entry.outputSize < 0) manifest.complete = false;
    if (good) manifest.lines.push_back(std::move(entry));
    return good;
  });
  return good;
}

std::string ManifestFirstLine(const std::string& root, bool tree) {
  return std::string(kFirstWord) + "\t" + Escaped(root) + "\t" + (tree ? "tree" : "flat") + "\n";
}

uint64_t Digest(std::string_view bytes) {
  Digester digester(bytes.size());
  digester.Feed(bytes.data(), bytes.size());
  return digester.Finish();
}

// Eight bytes a step: each word mixed in by a multiply and a rotation, the tail byte by byte.
Digester::Digester(uint64_t size) : h_(0xcbf29ce484222325ull ^ size) {}

void Digester::Feed(const char* p, size_t n) {
  // Fills the kept tail to a full word first, so word boundaries don't depend on how the bytes
  // were cut. Pieces of 5 and 7 bytes mix one word (5 + 3) and keep 4, as one piece of 12 would.
  if (tailLength_ > 0) {
    const size_t k = std::min(n, 8 - tailLength_);
    std::memcpy(tail_ + tailLength_, p, k);
    tailLength_ += k;
    p += k;
    n -= k;
    if (tailLength_ < 8) return;
    // Must be zero before the nested call, which would otherwise enter this branch again.
    tailLength_ = 0;
    Feed(tail_, 8);
  }
  size_t i = 0;
  for (; n - i >= 8; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    h_ = std::rotl((h_ ^ word) * 0x9e3779b97f4a7c15ull, 29);
  }
  std::memcpy(tail_, p + i, n - i);
  tailLength_ = n - i;
}

// Works on a copy of the state. The last shift folds the high half into the low half.
uint64_t Digester::Finish() {
  uint64_t h = h_;
  for (size_t i = 0; i < tailLength_; ++i)
    h = (h ^ static_cast<uint8_t>(tail_[i])) * 0x100000001b3ull;
  return h ^ (h >> 32);
}

std::string DigestText(uint64_t digest) {
  std::string text(16, '0');
  // Filled from the right, lowest four bits first, so leading zeros stay: 0x1f ends in "1f" after
  // 14 zeros.
  for (int i = 15; i >= 0; --i, digest >>= 4) text[static_cast<size_t>(i)] = kHex[digest & 15];
  return text;
}

}  // namespace pagemend::site
