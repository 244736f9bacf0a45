// The byte searches of the converter: where the next tag may open, and where a byte comes next.
// They look at the page 16 bytes at a time; most searches end after a few dozen bytes, where a
// call to memchr costs more than the search itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// PAGEMEND_SIMD: the 16-byte paths are built where the processor has them and the build has not
// asked for the scalar paths alone (VARNO_SCALAR, which CI builds so that they stay tested).
#if defined(__SSE2__) && !defined(VARNO_SCALAR)
#define PAGEMEND_SIMD 1
#include <emmintrin.h>
#endif

namespace pagemend::byte_search {

#if defined(PAGEMEND_SIMD)
// Where the 16 bytes at p are `needle`'s byte, one bit for each.
inline uint64_t Matches(const char* p, __m128i needle) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle)));
}
#endif

// The first `c` among the n bytes at p, or nullptr. `room` (at least n) bytes are readable from
// p on: a short search ends with one look at 64 or 16 bytes where they are there. Most searches
// (the quote that closes a value) end within 64 bytes: a first round of 64 ends them without a
// loop whose end is hard to foresee.
inline const char* FindByte(const char* p, size_t n, char c, size_t room) {
#if defined(PAGEMEND_SIMD)
  const __m128i needle = _mm_set1_epi8(c);
  size_t i = 0;
  for (; i < n && room - i >= 64; i += 64) {
    uint64_t mask = Matches(p + i, needle) | Matches(p + i + 16, needle) << 16 |
                    Matches(p + i + 32, needle) << 32 | Matches(p + i + 48, needle) << 48;
    if (n - i < 64) mask &= (uint64_t{1} << (n - i)) - 1;
    if (mask != 0) return p + i + static_cast<size_t>(__builtin_ctzll(mask));
  }
  for (; i < n && room - i >= 16; i += 16) {
    uint64_t mask = Matches(p + i, needle);
    if (n - i < 16) mask &= (uint64_t{1} << (n - i)) - 1;
    if (mask != 0) return p + i + static_cast<size_t>(__builtin_ctzll(mask));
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
#if defined(PAGEMEND_SIMD)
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
//
// Text between tags is mostly a few dozen bytes long: 64 positions at a time (four blocks of 16
// in one mask) end most searches in their first round, so the round that finds the tag is
// mostly the only one and its end costs one mispredicted branch at most.
inline const char* FindTagOpen(const char* p, size_t n) {
  size_t i = 0;
#if defined(PAGEMEND_SIMD)
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i small = _mm_set1_epi8(0x20);
  // (next | 0x20) + (0x80 - 'a') is below -128 + 26 (signed) for a letter only.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(0x80 + 26));
  const auto hits = [&](size_t at) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i next = _mm_add_epi8(
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1)), small), shift);
    const __m128i letter = _mm_cmpgt_epi8(limit, next);
    return static_cast<uint64_t>(
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, lt), letter))));
  };
  for (; i + 64 <= n; i += 64) {
    const uint64_t mask = hits(i) | hits(i + 16) << 16 | hits(i + 32) << 32 | hits(i + 48) << 48;
    if (mask != 0) return p + i + static_cast<size_t>(__builtin_ctzll(mask));
  }
  for (; i + 16 <= n; i += 16) {
    const uint64_t mask = hits(i);
    if (mask != 0) return p + i + static_cast<size_t>(__builtin_ctzll(mask));
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == '<' && static_cast<uint8_t>((p[i + 1] | 0x20) - 'a') < 26) return p + i;
  }
  return nullptr;
}

}  // namespace pagemend::byte_search
