// The name plan of one reference (see reference_rules.h).
#include "pagemend/reference_rules.h"

#include <algorithm>
#include <cstring>

#include "pagemend/byte_search.h"

namespace pagemend {

namespace {

// Only the 26 letters a-z are folded.
inline char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Four characters as one number, for comparing a reference's ending with the listed ones.
constexpr uint32_t Key(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(d));
}
constexpr std::array<uint32_t, 8> EndingKeys() {
  std::array<uint32_t, 8> keys{};
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string_view e = ReferenceEndings[i];
    keys[i] = Key(e[0], e[1], e[2], e[3]);
  }
  return keys;
}
constexpr std::array<uint32_t, 8> kEndingKeys = EndingKeys();

// Whether the n bytes at b (at least 4) end in one of the listed endings, folded to capitals.
inline bool HasListedEnding(const char* b, size_t n) {
  const uint32_t key = Key(Fold(b[n - 4]), Fold(b[n - 3]), Fold(b[n - 2]), Fold(b[n - 1]));
  bool listed = false;
  for (const uint32_t k : kEndingKeys) listed |= k == key;
  return listed;
}

// Appends the extension, the `extension` bytes from the "." at e to the reference's end, to the
// name: ".JPEG" (in capitals) becomes ".JPG", any other is cut to 4 characters.
inline void AppendExtension(ShortName& name, const char* e, size_t extension) {
  if (extension == 5 && e[1] == 'J' && e[2] == 'P' && e[3] == 'E' && e[4] == 'G') {
    e = ".JPG";
    extension = 4;
  }
  extension = std::min<size_t>(extension, 4);
  for (size_t i = 0; i < extension; ++i) name.bytes[name.size + i] = e[i];
  name.size += extension;
}

// The change counts when the new name differs from the reference's name part (the `length`
// bytes at base). Mostly the new name is shorter; when it is not, it is compared byte by byte
// (a call of memcmp would cost more than the comparison).
inline void SetCounted(ShortName& name, const char* base, size_t length) {
  bool same = name.size == length;
  for (size_t i = 0; same && i < length; ++i) same = name.bytes[i] == base[i];
  name.counted = !same;
}

}  // namespace

#if defined(__SSE2__)
// The bits of the positions below n (at most 64).
inline uint64_t Below(size_t n) {
  return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

// The plan of a reference of at most 64 bytes with at least kRoom bytes readable from its start:
// one look at its bytes finds every "#", ":", "/" and "." in it, and the plan is made from their
// places without a search of its own for each rule.
constexpr size_t kRoom = 80;
bool ShortenShort(const char* b, size_t size, ShortName& name) {
  uint64_t hashes = 0, colons = 0, slashes = 0, dots = 0;
  for (size_t at = 0; at < size; at += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
    const auto bits = [&x](char c) {
      return static_cast<uint64_t>(
          static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(c)))));
    };
    hashes |= bits('#') << at;
    colons |= bits(':') << at;
    slashes |= bits('/') << at;
    dots |= bits('.') << at;
  }
  // The fragment goes; a ":" before it leaves the reference alone.
  hashes &= Below(size);
  const size_t n = hashes != 0 ? static_cast<size_t>(__builtin_ctzll(hashes)) : size;
  if (n < 4 || (colons & Below(n)) != 0) return false;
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
    AppendExtension(name, e, static_cast<size_t>(b + n - e));
  }
  SetCounted(name, b + r, length);
  return true;
}
#endif

bool ShortenReference(std::string_view reference, size_t readable, ShortName& name) {
#if defined(__SSE2__)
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
      AppendExtension(name, dot, static_cast<size_t>(r + length - dot));
    }
  }
  SetCounted(name, r, length);
  return true;
}

NamePlan PlanReference(std::string_view reference) {
  NamePlan plan;
  ShortName name;
  if (!ShortenReference(reference, name)) return plan;
  plan.rewritten = true;
  plan.newName.assign(name.view());
  plan.counted = name.counted;
  return plan;
}

}  // namespace pagemend
