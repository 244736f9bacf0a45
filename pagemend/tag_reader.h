// The tag reader: where the references of a page stand.
//
//  - A tag opens at a "<" directly followed by a letter (a-z, A-Z). Any other "<" is an ordinary
//    byte, like every byte outside a tag. The tag's name runs up to a blank, tab, CR, LF, form
//    feed, "/" or ">".
//  - Then come attributes, separated by blanks, tabs, CR, LF, form feeds or "/". An attribute is
//    a name (up to one of those, "=" or ">"; an "=" where a name begins, a quote or a "<" are
//    bytes of the name), optionally followed by blanks, "=", blanks and a value: a double-quoted
//    string, a single-quoted string, or an unquoted run of bytes up to a blank, tab, CR, LF, form
//    feed or ">" (a "/" there is a byte of the value). Quoted values may hold ">", "<" and line
//    ends. The tag ends at the first ">" outside a quoted value, or at the page's end.
//  - The references are the values of the attributes named SRC, LOWSRC, HREF or BACKGROUND (a-z
//    folded to A-Z), in any tag, every one of them. A quoted value whose closing quote never comes
//    is no reference. An attribute without a value (no "=", or "=" right before ">") has none.
//
// Comments, scripts and the text of TEXTAREA, TITLE, XMP or PLAINTEXT get no special treatment:
// a tag written there is read like any other.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

#include "pagemend/byte_search.h"

namespace pagemend {

struct FoundReference {
  std::string_view tag;        // the tag's name as written
  std::string_view attribute;  // the attribute's name as written
  std::string_view value;      // the value's bytes, without quotes
  int64_t valueOffset = 0;     // the offset of the value's first byte in the page (from 0)
  char quote = 0;              // '"', '\'' or 0 for an unquoted value
};

// Whoever asks for the references a reading of the page meets: they are handed over one at a
// time, in page order, each while its tag is in view (the views are valid during the call only).
class ReferenceSink {
 public:
  virtual ~ReferenceSink() = default;
  virtual void Found(const FoundReference& reference) = 0;
};

// Calls `found` for every reference of `page` (held whole in memory), in page order.
void ForEachReference(std::string_view page,
                      const std::function<void(const FoundReference&)>& found);

namespace tag_reader {

// The classes of bytes: those that end a tag's name (kTagName) or an attribute's name
// (kAttributeName), those that end an unquoted value (kUnquoted), the blanks (kBlank) and the
// bytes between attributes (kBetween: blanks and "/"). A ">" ends all three.
enum : uint8_t { kTagName = 1, kAttributeName = 2, kUnquoted = 4, kBlank = 8, kBetween = 16 };
struct ByteClasses {
  uint8_t of[256] = {};
  constexpr ByteClasses() {
    for (const char c : {' ', '\t', '\n', '\r', '\f'}) {
      of[static_cast<uint8_t>(c)] = kTagName | kAttributeName | kUnquoted | kBlank | kBetween;
    }
    of[static_cast<uint8_t>('/')] = kTagName | kAttributeName | kBetween;
    of[static_cast<uint8_t>('>')] = kTagName | kAttributeName | kUnquoted;
    of[static_cast<uint8_t>('=')] = kAttributeName;
  }
  bool Is(char c, uint8_t classes) const { return (of[static_cast<uint8_t>(c)] & classes) != 0; }
};
inline constexpr ByteClasses kClasses;

inline bool IsBlank(char c) {
  return kClasses.Is(c, kBlank);
}

// Whether the n bytes at p name a reference attribute. `room` (at least n) bytes are readable
// from p on: with 8 of them the name is compared as one word.
inline bool IsReferenceName(const char* p, size_t n, size_t room) {
  if (std::endian::native == std::endian::little && room >= 8) {
    // For each length: the bytes of the name that are compared (at most 8) and what they must
    // be with bit 0x20 set (a-z folded as A-Z). No name of another length matches.
    struct Word {
      uint64_t mask, name;
    };
    static constexpr auto kWords = [] {
      std::array<Word, 11> words{};
      for (Word& w : words) w = Word{0, 1};
      for (const std::string_view lower : {"src", "href", "lowsrc", "background"}) {
        Word& w = words[lower.size()];
        w = Word{0, 0};
        for (size_t i = 0; i < lower.size() && i < 8; ++i) {
          w.mask |= uint64_t{0xFF} << (8 * i);
          w.name |= uint64_t{static_cast<uint8_t>(lower[i])} << (8 * i);
        }
      }
      return words;
    }();
    if (n >= kWords.size()) return false;
    uint64_t bytes;
    std::memcpy(&bytes, p, 8);
    if (((bytes | 0x2020202020202020) & kWords[n].mask) != kWords[n].name) return false;
    return n != 10 || ((p[8] | 0x20) == 'n' && (p[9] | 0x20) == 'd');
  }
  const auto is = [p](std::string_view lower) {
    for (size_t i = 0; i < lower.size(); ++i) {
      if ((p[i] | 0x20) != lower[i]) return false;
    }
    return true;
  };
  switch (n) {
    case 3:
      return is("src");
    case 4:
      return is("href");
    case 6:
      return is("lowsrc");
    case 10:
      return is("background");
    default:
      return false;
  }
}

inline constexpr size_t kMore = SIZE_MAX;

namespace detail {

// The first position from i on, below n, whose byte is of kClass, or n. Four bytes a round, with
// one look at the end of the bytes for the four: a byte is looked at only when those before it
// are not of the class.
template <uint8_t kClass>
inline size_t SkipTo(const char* p, size_t i, size_t n) {
  for (; n - i >= 4; i += 4) {
    if (kClasses.Is(p[i], kClass)) return i;
    if (kClasses.Is(p[i + 1], kClass)) return i + 1;
    if (kClasses.Is(p[i + 2], kClass)) return i + 2;
    if (kClasses.Is(p[i + 3], kClass)) return i + 3;
  }
  while (i < n && !kClasses.Is(p[i], kClass)) ++i;
  return i;
}

}  // namespace detail

// Reads the tag whose "<" is p[0] (a letter follows it) among the n bytes at p; `ends` tells
// whether the page ends after them. Calls found(nameFrom, nameTo, valueFrom, valueTo, quote)
// (offsets from p) for each reference in the tag, in order. Returns the length of the tag (up to
// and with its ">", or n when it runs to the page's end), or kMore when the n bytes end before
// the tag does and the page goes on: the tag is then to be read again with more bytes, and the
// references found so far are to be forgotten.
template <class Found>
inline size_t ReadTag(const char* p, size_t n, bool ends, Found&& found) {
  using detail::SkipTo;
  const size_t open = ends ? n : kMore;
  size_t i = SkipTo<kTagName>(p, 2, n);
  for (;;) {
    // Between attributes: mostly one blank.
    while (i < n && kClasses.Is(p[i], kBetween)) ++i;
    if (i >= n) return open;
    if (p[i] == '>') return i + 1;
    // The attribute's name: its first byte may be an "=".
    const size_t nameFrom = i;
    i = SkipTo<kAttributeName>(p, i + 1, n);
    const size_t nameTo = i;
    while (i < n && IsBlank(p[i])) ++i;
    if (i >= n) return open;
    if (p[i] != '=') continue;  // no value
    ++i;
    while (i < n && IsBlank(p[i])) ++i;
    if (i >= n) return open;
    const char c = p[i];
    if (c == '"' || c == '\'') {
      const char* close = byte_search::FindByte(p + i + 1, n - i - 1, c);
      if (close == nullptr) return open;  // never closed: no reference
      const size_t to = static_cast<size_t>(close - p);
      if (IsReferenceName(p + nameFrom, nameTo - nameFrom, n - nameFrom)) {
        found(nameFrom, nameTo, i + 1, to, c);
      }
      i = to + 1;
      continue;
    }
    if (c == '>') return i + 1;  // no value
    // An unquoted value: its first byte is neither a blank nor a ">".
    const size_t from = i;
    i = SkipTo<kUnquoted>(p, i + 1, n);
    if (i >= n && !ends) return kMore;
    if (IsReferenceName(p + nameFrom, nameTo - nameFrom, n - nameFrom)) {
      found(nameFrom, nameTo, from, i, '\0');
    }
    if (i >= n) return n;
    if (p[i] == '>') return i + 1;
  }
}

// The length of a tag's name, the "<" at p[0], n bytes at p.
inline size_t TagNameLength(const char* p, size_t n) {
  size_t i = 1;
  while (i < n && !kClasses.Is(p[i], kTagName)) ++i;
  return i - 1;
}

}  // namespace tag_reader

}  // namespace pagemend
