// The byte searches of the converter: where the next tag may open, and where a byte comes next.
// They look at the page 16 bytes at a time; most searches end after a few dozen bytes, where a
// call to memchr costs more than the search itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pagemend::byte_search {

// The first `c` among the n bytes at p, or nullptr. `room` (at least n) bytes are readable from
// p on: a short search ends with one look at 16 bytes where they are there.
inline const char* FindByte(const char* p, size_t n, char c, size_t room) {
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi8(c);
  size_t i = 0;
  for (; i < n && room - i >= 16; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle)));
    if (n - i < 16) mask &= (1u << (n - i)) - 1;
    if (mask != 0) return p + i + static_cast<size_t>(__builtin_ctz(mask));
  }
  for (; i < n; ++i) {
    if (p[i] == c) return p + i;
  }
  return nullptr;
#else
  (void)room;
  return static_cast<const char*>(std::memchr(p, c, n));
#endif
}

inline const char* FindByte(const char* p, size_t n, char c) {
  return FindByte(p, n, c, n);
}

// The last `c` among the n bytes at p, or nullptr; `room` as for FindByte.
inline const char* FindLastByte(const char* p, size_t n, char c, size_t room) {
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi8(c);
  const auto matches = [&](size_t at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle)));
  };
  size_t i = n;
  for (; i >= 16; i -= 16) {
    const unsigned mask = matches(i - 16);
    if (mask != 0) return p + i - 16 + (31 - static_cast<size_t>(__builtin_clz(mask)));
  }
  if (i > 0 && room >= 16) {
    const unsigned mask = matches(0) & ((1u << i) - 1);
    return mask != 0 ? p + (31 - static_cast<size_t>(__builtin_clz(mask))) : nullptr;
  }
  while (i > 0) {
    if (p[--i] == c) return p + i;
  }
  return nullptr;
#else
  (void)room;
  return static_cast<const char*>(memrchr(p, c, n));
#endif
}

// The first of the n positions at p where a "<" is followed by a letter (a-z, A-Z): where a tag
// opens. The byte after the last position is looked at, so n + 1 bytes must be readable.
inline const char* FindTagOpen(const char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i small = _mm_set1_epi8(0x20);
  const __m128i a = _mm_set1_epi8('a');
  const __m128i z = _mm_set1_epi8(25);
  const auto hits = [&](size_t at) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    // (next | 0x20) - 'a' is at most 25 (unsigned) for a letter only.
    const __m128i next = _mm_sub_epi8(
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1)), small), a);
    const __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(next, z), next);
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, lt), letter)));
  };
  for (; i + 32 <= n; i += 32) {
    const unsigned mask = hits(i) | hits(i + 16) << 16;
    if (mask != 0) return p + i + static_cast<size_t>(__builtin_ctz(mask));
  }
  for (; i + 16 <= n; i += 16) {
    const unsigned mask = hits(i);
    if (mask != 0) return p + i + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == '<' && static_cast<uint8_t>((p[i + 1] | 0x20) - 'a') < 26) return p + i;
  }
  return nullptr;
}

}  // namespace pagemend::byte_search
