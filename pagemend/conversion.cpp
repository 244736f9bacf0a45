// The converter's loop over the page (see conversion.h).
#include "pagemend/conversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pagemend/byte_search.h"

namespace pagemend {

ConverterTuning Tuning;

namespace conversion {
namespace {

// Puts `name` in the place of the reference at positions from .. to - 1.
inline void PutName(Converter& c, int64_t from, int64_t to, const char* name, size_t size) {
  c.page.Emit(c.writer, from);
  c.writer.Put(name, size);
  c.page.pending = to;
}

// The reference at positions from .. to - 1 gets its new name, if it has one.
inline void Rename(Converter& c, int64_t from, int64_t to) {
  const size_t size = static_cast<size_t>(to - from);
  if (c.namer != nullptr) {
    std::string_view name;
    bool counted = false;
    if (!c.namer->Name({c.page.At(from), size}, name, counted)) return;
    c.changesDue = true;
    if (counted) {
      ++c.changeCount;
    } else if (name == std::string_view(c.page.At(from), size)) {
      return;
    }
    PutName(c, from, to, name.data(), name.size());
    return;
  }
  ShortName name;
  const size_t readable = static_cast<size_t>(c.page.End() - from);
  if (!RewriteReference({c.page.At(from), size}, readable, name)) return;
  c.changesDue = true;
  if (name.counted) {
    ++c.changeCount;
  } else if (name.size == size) {
    // The name is the reference's name part, and that is all of the reference: the page's bytes
    // stay as they are.
    return;
  }
  PutName(c, from, to, name.bytes.data(), name.size);
}

// The tag at y, whole in view (`n` bytes of it readable), read once more to tell the sink of its
// references as each gets its name.
void TellAndRename(Converter& c, int64_t y, size_t n, bool ends) {
  const char* const p = c.page.At(y);
  const std::string_view tag(p + 1, tag_reader::TagNameLength(p, n));
  tag_reader::ReadTag(p, n, ends,
                      [&](size_t nameFrom, size_t nameTo, size_t from, size_t to, char quote) {
                        FoundReference found;
                        found.tag = tag;
                        found.attribute = std::string_view(p + nameFrom, nameTo - nameFrom);
                        found.value = std::string_view(p + from, to - from);
                        found.valueOffset = y - 1 + static_cast<int64_t>(from);
                        found.quote = quote;
                        c.sink->Found(found);
                        Rename(c, y + static_cast<int64_t>(from), y + static_cast<int64_t>(to));
                      });
}

// The rewriter's renames of the text whose first byte is at position `at`.
void PutRenames(Converter& c, int64_t at) {
  for (const Renaming& r : c.renames) {
    c.changesDue = true;
    ++c.changeCount;
    PutName(c, at + static_cast<int64_t>(r.from), at + static_cast<int64_t>(r.to), r.name.data(),
            r.name.size());
  }
}

// Where "</style" (any case) starts among the n bytes at p, or n.
size_t StyleEnd(const char* p, size_t n) {
  constexpr std::string_view kEnd = "</style";
  for (size_t i = 0; n - i >= kEnd.size(); ++i) {
    const char* const open = byte_search::FindByte(p + i, n - i - kEnd.size() + 1, '<');
    if (open == nullptr) break;
    i = static_cast<size_t>(open - p);
    if (p[i + 1] != '/') continue;
    size_t k = 2;  // the letters, a-z folded
    while (k < kEnd.size() && (p[i + k] | 0x20) == kEnd[k]) ++k;
    if (k == kEnd.size()) return i;
  }
  return n;
}

// The style text from position `from` on (c.readPos is from - 1), held whole in view, handed to
// the rewriter; c.readPos then stands before the "</style" that ends it.
void RewriteStyleText(Converter& c, int64_t from) {
  page_io::PageWindow& page = c.page;
  size_t searched = 0;  // bytes from `from` on that hold no "</style" start
  for (;;) {
    const size_t n = static_cast<size_t>(std::max<int64_t>(page.End() - from, 0));
    const bool ends = page.End() > c.pageLength;
    const size_t end = n == 0 ? 0 : searched + StyleEnd(page.At(from) + searched, n - searched);
    if (end < n || ends) {
      c.renames.clear();
      c.rewriter->StyleText(from - 1, {page.At(from), end}, c.renames);
      PutRenames(c, from);
      c.readPos = from + static_cast<int64_t>(end) - 1;
      return;
    }
    searched = n >= 7 ? n - 6 : 0;
    page.Refill(c.writer,
                page.End() + std::max<int64_t>(static_cast<int64_t>(page.chunk), page.End() - from),
                from, c.pageLength);
  }
}

// The tag at y, whole in view and `length` bytes long, renamed by the rewriter.
void RewriteTag(Converter& c, int64_t y, size_t length) {
  c.renames.clear();
  const bool style = c.rewriter->Tag(y - 1, {c.page.At(y), length}, c.renames);
  PutRenames(c, y);
  c.readPos = y + static_cast<int64_t>(length) - 1;
  if (style && c.readPos < c.pageLength) RewriteStyleText(c, c.readPos + 1);
}

// The step of a tag that outgrows the window (c.readPos is y - 1), read as ReadTag reads it but
// attribute by attribute, the window sliding along: only the bytes from `keep` on stay in view
// (the attribute name being read, a reference value up to c.longestValue bytes), so a tag of any
// length, a quote that never closes included, takes no more memory than the window.
void ConvertLongTag(Converter& c, int64_t y) {
  const int64_t last = c.pageLength;
  page_io::PageWindow& page = c.page;
  int64_t keep = y;  // the first byte that must stay in view
  std::string tagName, attribute;
  // Whether position `at` is on the page; it is then in view.
  const auto have = [&](int64_t at) {
    if (at > last) return false;
    if (at >= page.End()) page.Refill(c.writer, at + 1, keep, last);
    return true;
  };
  const auto byte = [&](int64_t at) { return *page.At(at); };
  // The first position from `at` on whose byte `stops`, or last + 1; the window follows along
  // (the bytes passed over stay in view when `hold`).
  const auto skip = [&](int64_t at, bool hold, auto stops) {
    for (;;) {
      if (!have(at)) return last + 1;
      const char* const p = page.At(at);
      const size_t n = static_cast<size_t>(page.End() - at);
      size_t k = 0;
      while (k < n && !stops(p[k])) ++k;
      at += static_cast<int64_t>(k);
      if (k < n) return at;
      if (!hold) keep = at;
    }
  };
  const auto is = [](uint8_t classes) {
    return [classes](char ch) { return tag_reader::kClasses.Is(ch, classes); };
  };
  const auto isNot = [](uint8_t classes) {
    return [classes](char ch) { return !tag_reader::kClasses.Is(ch, classes); };
  };
  // A reference value from `from` on, up to the byte that `stops` it: renamed, and its end (or
  // last + 1 when the page ends first: a quoted one, `quote` not 0, is then no reference).
  const auto reference = [&](int64_t from, char quote, auto stops) {
    const bool closed = quote != '\0';
    keep = from;
    int64_t at = from;
    const bool digest = c.namer == nullptr && c.sink == nullptr;
    for (;;) {
      if (!have(at)) break;
      const char* const p = page.At(at);
      const size_t n = static_cast<size_t>(page.End() - at);
      size_t k = 0;
      while (k < n && !stops(p[k])) ++k;
      at += static_cast<int64_t>(k);
      if (k < n) break;
      if (digest && static_cast<uint64_t>(at - from) > c.longestValue) {
        // Too long to keep: on from a digest of it, the bytes read again should they stay.
        page.Emit(c.writer, from);
        ReferenceDigest plan;
        plan.Feed(page.At(from), static_cast<size_t>(at - from));
        for (;;) {
          page.Forget(at);
          keep = at;
          if (!have(at)) break;
          const char* const q = page.At(at);
          const size_t m = static_cast<size_t>(page.End() - at);
          size_t j = 0;
          while (j < m && !stops(q[j])) ++j;
          plan.Feed(q, j);
          at += static_cast<int64_t>(j);
          if (j < m) break;
        }
        page.Forget(at);
        ShortName name;
        const bool ends = at > last;
        if ((ends && closed) || !plan.Finish(name)) {
          page.EmitFromFile(c.writer, from, at);
        } else {
          c.changesDue = true;
          if (name.counted) ++c.changeCount;
          c.writer.Put(name.bytes.data(), name.size);
        }
        // The byte that ended the value back in view.
        keep = at;
        have(at);
        return at;
      }
    }
    if (at <= last || !closed) {
      const int64_t to = std::min(at, last + 1);
      if (c.sink != nullptr) {
        FoundReference found;
        found.tag = tagName;
        found.attribute = attribute;
        found.value = std::string_view(page.At(from), static_cast<size_t>(to - from));
        found.valueOffset = from - 1;
        found.quote = quote;
        c.sink->Found(found);
      }
      Rename(c, from, to);
    }
    keep = at;
    return at;
  };

  // A sink is told the tag's name and the attribute's with each reference: both are kept.
  int64_t i = skip(y + 2, c.sink != nullptr, is(tag_reader::kTagName));
  if (c.sink != nullptr) tagName.assign(page.At(y + 1), static_cast<size_t>(i - y - 1));
  for (;;) {
    keep = i;
    i = skip(i, false, isNot(tag_reader::kBetween));
    if (i > last) break;
    if (byte(i) == '>') {
      c.readPos = i;
      return;
    }
    // The attribute's name: its first byte may be an "=". Only a name of a few bytes can be that
    // of a reference, so only so many are kept in view.
    const int64_t nameFrom = i;
    keep = nameFrom;
    bool named = false;
    for (i = nameFrom + 1; i <= nameFrom + 11 && have(i) &&
                           !tag_reader::kClasses.Is(byte(i), tag_reader::kAttributeName);
         ++i) {
    }
    if (i <= nameFrom + 11) {
      const size_t length = static_cast<size_t>(i - nameFrom);
      named = tag_reader::IsReferenceName(page.At(nameFrom), length,
                                          static_cast<size_t>(page.End() - nameFrom));
      if (named) attribute.assign(page.At(nameFrom), length);
    } else {
      i = skip(i, false, is(tag_reader::kAttributeName));
    }
    keep = i;
    i = skip(i, false, isNot(tag_reader::kBlank));
    if (i > last) break;
    if (byte(i) != '=') continue;  // no value
    i = skip(i + 1, false, isNot(tag_reader::kBlank));
    if (i > last) break;
    const char quote = byte(i);
    if (quote == '"' || quote == '\'') {
      const auto closes = [quote](char ch) { return ch == quote; };
      const int64_t to = named ? reference(i + 1, quote, closes) : skip(i + 1, false, closes);
      if (to > last) break;  // never closed: no reference
      i = to + 1;
      continue;
    }
    if (quote == '>') {
      c.readPos = i;
      return;
    }
    // An unquoted value: its first byte is neither a blank nor a ">".
    const auto ends = is(tag_reader::kUnquoted);
    i = named ? reference(i, '\0', ends) : skip(i + 1, false, ends);
    if (i > last) break;
    if (byte(i) == '>') {
      c.readPos = i;
      return;
    }
  }
  c.readPos = last;  // the tag runs to the page's end
}

// The step of the tag whose "<" is at y (c.readPos is y - 1).
void ConvertTag(Converter& c, int64_t y) {
  // The references are acted on once the whole tag is in view: noted while it is read, or, for a
  // tag with more than kNoted of them, found again.
  constexpr size_t kNoted = 16;
  struct Value {
    uint32_t from, to;
  };
  for (;;) {
    const size_t n = static_cast<size_t>(c.page.End() - y);
    const bool ends = c.page.End() > c.pageLength;
    std::array<Value, kNoted> values;
    size_t count = 0;
    const char* const p = c.page.At(y);
    const size_t length = tag_reader::ReadTag(
        p, n, ends, [&values, &count](size_t, size_t, size_t from, size_t to, char) {
          if (count < kNoted) {
            values[count] = Value{static_cast<uint32_t>(from), static_cast<uint32_t>(to)};
          }
          ++count;
        });
    if (length != tag_reader::kMore) {
      if (c.rewriter != nullptr) {
        RewriteTag(c, y, length);
        return;
      }
      if (c.sink != nullptr) {
        if (count > 0) TellAndRename(c, y, n, ends);
      } else if (count <= kNoted && n <= UINT32_MAX) {
        for (size_t k = 0; k < count; ++k) Rename(c, y + values[k].from, y + values[k].to);
      } else {
        tag_reader::ReadTag(p, n, ends, [&c, y](size_t, size_t, size_t from, size_t to, char) {
          Rename(c, y + static_cast<int64_t>(from), y + static_cast<int64_t>(to));
        });
      }
      c.readPos = y + static_cast<int64_t>(length) - 1;
      return;
    }
    // The tag goes on past the window: a window from its "<" on, twice as long, up to the
    // window's own size; a tag longer than that is read sliding the window along it (a rewriter's
    // tag is held whole, the window growing to its length).
    if (n >= c.page.chunk && c.rewriter == nullptr) {
      ConvertLongTag(c, y);
      return;
    }
    c.page.Refill(
        c.writer,
        c.page.End() + std::max<int64_t>(static_cast<int64_t>(c.page.chunk), c.page.End() - y),
        c.readPos + 1, c.pageLength);
  }
}

}  // namespace

void RunSteps(Converter& c, int64_t stop) {
  stop = std::min(stop, c.pageLength);
  while (c.readPos < stop) {
    const int64_t x = c.readPos + 1;
    if (x + 1 >= c.page.End() && c.page.End() <= c.pageLength) {
      c.page.Refill(c.writer, x + 2, c.readPos + 1, c.pageLength);
    }
    if (x == c.pageLength) {
      c.readPos = x;  // the last byte: a "<" there opens no tag
      break;
    }
    // The positions up to `last` have the byte after them in view.
    const int64_t last = std::min(stop, c.page.End() - 2);
    const char* open = byte_search::FindTagOpen(c.page.At(x), static_cast<size_t>(last - x + 1));
    if (open == nullptr) {
      c.readPos = last;
      continue;
    }
    const int64_t y = x + (open - c.page.At(x));
    c.readPos = y - 1;
    ConvertTag(c, y);
  }
}

}  // namespace conversion
}  // namespace pagemend
