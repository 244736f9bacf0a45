// The name plan of one reference (see reference_rules.h).
#include "pagemend/reference_rules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "pagemend/byte_search.h"

namespace pagemend {

namespace {

// Four characters as one number (in the order of their bytes in memory), for comparing a
// reference's ending with the listed ones.
inline uint32_t Word(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}
constexpr std::array<uint32_t, 8> EndingKeys() {
  std::array<uint32_t, 8> keys{};
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string_view e = ReferenceEndings[i];
    keys[i] = std::bit_cast<uint32_t>(std::array<char, 4>{e[0], e[1], e[2], e[3]});
  }
  return keys;
}
constexpr std::array<uint32_t, 8> kEndingKeys = EndingKeys();

// The four bytes of a word with a-z folded to A-Z (only those 26 letters), all at once: a byte
// is a-z when its low 7 bits are from 'a' to 'z' and its high bit is clear. No sum carries from
// one byte into the next.
inline uint32_t Fold(uint32_t word) {
  const uint32_t low = word & 0x7F7F7F7F;
  const uint32_t fromA = low + 0x1F1F1F1F;  // high bit set from 'a' (0x61) on
  const uint32_t pastZ = low + 0x05050505;  // high bit set from '{' (0x7B) on
  const uint32_t letters = fromA & ~pastZ & ~word & 0x80808080;
  return word ^ (letters >> 2);  // 0x80 >> 2 is the bit that a-z has and A-Z has not
}

// Whether the n bytes at b (at least 4) end in one of the listed endings, folded to capitals.
inline bool HasListedEnding(const char* b, size_t n) {
  const uint32_t key = Fold(Word(b + n - 4));
  bool listed = false;
  for (const uint32_t k : kEndingKeys) listed |= k == key;
  return listed;
}

// Appends the extension, the `extension` bytes from the "." at e to the reference's end, to the
// name: ".JPEG" (in capitals) becomes ".JPG", any other is cut to 4 characters. With `wide`, the
// 4 bytes from e on are readable and copied at once (those past the extension are not part of
// the name).
inline void AppendExtension(ShortName& name, const char* e, size_t extension, bool wide) {
  if (extension == 5 && std::memcmp(e + 1, "JPEG", 4) == 0) {
    e = ".JPG";
    extension = 4;
  }
  extension = std::min<size_t>(extension, 4);
  if (wide) {
    std::memcpy(name.bytes.data() + name.size, e, 4);
  } else {
    for (size_t i = 0; i < extension; ++i) name.bytes[name.size + i] = e[i];
  }
  name.size += extension;
}

// The change counts when the new name differs from the reference's name part (the `length`
// bytes at base). The name is the part's first bytes followed by bytes from later in it (or
// ".JPG" for the five of ".JPEG"), so it is the same only where it is as long as the part.
inline void SetCounted(ShortName& name, size_t length) {
  name.counted = name.size != length;
}

}  // namespace

#if defined(PAGEMEND_SIMD)
// The bits of the positions below n (at most 64).
inline uint64_t Below(size_t n) {
  return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

// The plan of a reference of at most 64 bytes with at least kRoom bytes readable from its start:
// one look at its bytes finds every "#", ":", "/" and "." in it, and the plan is made from their
// places without a search of its own for each rule.
constexpr size_t kRoom = 80;
bool ShortenShort(const char* b, size_t size, ShortName& name) {
  uint64_t stops = 0, slashes = 0, dots = 0;  // stops: "#" and ":"
  const auto look = [&](size_t at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
    const auto is = [&x](char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
    const auto bits = [](__m128i m) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m)));
    };
    stops |= bits(_mm_or_si128(is('#'), is(':'))) << at;
    slashes |= bits(is('/')) << at;
    dots |= bits(is('.')) << at;
  };
  // Four looks whatever the size: a choice by size would be a branch hard to foresee.
  look(0);
  look(16);
  look(32);
  look(48);
  // The fragment goes; a ":" before it leaves the reference alone.
  stops &= Below(size);
  const size_t n = stops != 0 ? static_cast<size_t>(__builtin_ctzll(stops)) : size;
  if (n < 4 || (n < size && b[n] == ':')) return false;
  if (!HasListedEnding(b, n)) return false;
  // The path: everything up to the last "/" before the final character.
  const uint64_t path = slashes & Below(n - 1);
  const size_t r = path != 0 ? 64 - static_cast<size_t>(__builtin_clzll(path)) : 0;
  const size_t length = n - r;
  // The base name: up to the first "." and at most 8 characters (8 bytes are copied: those past
  // the name are not part of it).
  dots &= ~Below(r);
  const size_t stop = dots != 0 ? static_cast<size_t>(__builtin_ctzll(dots)) : 64;
  const size_t s = std::min<size_t>({stop - r, 8, length});
  std::memcpy(name.bytes.data(), b + r, 8);
  name.size = s;
  // The extension: from the first "." at s or later, the final character not looked at.
  if (const uint64_t after = dots & ~Below(r + s) & Below(n - 1); after != 0) {
    const char* e = b + __builtin_ctzll(after);
    AppendExtension(name, e, static_cast<size_t>(b + n - e), true);
  }
  SetCounted(name, length);
  return true;
}
#endif

bool RewriteReference(std::string_view reference, size_t readable, ShortName& name) {
#if defined(PAGEMEND_SIMD)
  if (reference.size() <= 64 && readable >= kRoom) {
    return ShortenShort(reference.data(), reference.size(), name);
  }
#endif
  const char* const b = reference.data();
  size_t n = reference.size();
  // The fragment goes; a ":" before it leaves the reference alone.
  if (const char* hash = byte_search::FindByte(b, n, '#', readable); hash != nullptr) {
    n = static_cast<size_t>(hash - b);
  }
  if (n < 4 || byte_search::FindByte(b, n, ':', readable) != nullptr) return false;
  if (!HasListedEnding(b, n)) return false;
  // The path: everything up to the last "/" before the final character.
  const char* r = b;
  if (const char* slash = byte_search::FindLastByte(b, n - 1, '/', readable); slash != nullptr) {
    r = slash + 1;
  }
  const size_t length = static_cast<size_t>(b + n - r);
  // The base name: up to the first "." and at most 8 characters.
  size_t s = 0;
  while (s < length && s < 8 && r[s] != '.') {
    name.bytes[s] = r[s];
    ++s;
  }
  name.size = s;
  // The extension: from the first "." at s or later, the final character not looked at.
  if (s + 1 < length) {
    if (const char* dot = byte_search::FindByte(r + s, length - 1 - s, '.',
                                                readable - static_cast<size_t>(r + s - b));
        dot != nullptr) {
      AppendExtension(name, dot, static_cast<size_t>(r + length - dot), false);
    }
  }
  SetCounted(name, length);
  return true;
}

void ReferenceDigest::Feed(const char* p, size_t n) {
  for (size_t i = 0; i < n && !cut_; ++i) Add(p[i]);
}

void ReferenceDigest::Add(char c) {
  if (c == '#') {
    cut_ = true;
    return;
  }
  colon_ |= c == ':';
  last_ = {last_[1], last_[2], last_[3], c};
  const int64_t at = size_++;
  if (c == '/') {
    // A "/" as the final character ends no path, but then the ending is no listed one anyway.
    part_ = Part{};
    part_.start = at + 1;
    return;
  }
  Part& part = part_;
  const int64_t in = at - part.start;
  if (!part.baseDone) {
    if (c == '.') {
      part.baseDone = true;
      part.dot = in;
    } else {
      part.base[part.s++] = c;
      part.baseDone = part.s == part.base.size();
    }
  } else if (part.dot < 0 && c == '.') {
    part.dot = in;
  }
  if (part.dot >= 0 && part.extensionBytes < part.extension.size()) {
    part.extension[part.extensionBytes++] = c;
  }
}

bool ReferenceDigest::Finish(ShortName& name) const {
  const int64_t n = size_;
  if (n < 4 || colon_) return false;
  if (!HasListedEnding(last_.data(), 4)) return false;
  const Part& part = part_;
  const size_t length = static_cast<size_t>(n - part.start);
  const size_t s = part.s;
  std::memcpy(name.bytes.data(), part.base.data(), s);
  name.size = s;
  // The extension: from the first "." at s or later, the final character not looked at.
  if (s + 1 < length && part.dot >= 0 && static_cast<size_t>(part.dot) < length - 1) {
    // Only the length matters beyond 5 bytes (".JPEG" is exactly 5), and no more than 4 bytes
    // of the extension are copied otherwise.
    const size_t extension = length - static_cast<size_t>(part.dot);
    AppendExtension(name, part.extension.data(), std::min<size_t>(extension, 6), false);
  }
  SetCounted(name, length);
  return true;
}

NamePlan RewriteReference(std::string_view reference) {
  NamePlan plan;
  ShortName name;
  if (!RewriteReference(reference, name)) return plan;
  plan.rewritten = true;
  plan.newName.assign(name.view());
  plan.counted = name.counted;
  return plan;
}

}  // namespace pagemend
