// The reference rewriter: the byte loop of the converter.
//
// The page is read in place through a window (ReadView), in chunks of Tuning.readBuffer bytes,
// and the output goes out through a buffer of Tuning.writeBuffer bytes; a full large buffer is
// handed to the file layer whole and written in the background. The output is the page itself
// except where a rewritten name takes the place of a reference, so the consumed bytes are handed
// to the output in stretches, not one by one. The passes of the loop jump from one place where a
// tag can open to the next; the keyboard poll and the two numbers on the screen are brought up to
// date once for every Tuning.bytesPerPoll bytes consumed. The bytes written, the numbers shown at
// each poll and the keys taken are those of a byte-by-byte loop that polls on every pass; only the
// number of polls between two keys differs, by microseconds.
//
// A page longer than Tuning.pieceBytes is converted in pieces on the platform's worker threads,
// with the same passes and the same results (see "Pieces on worker threads" below).
#include "pagemend/converter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pagemend/failures.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/workers.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace pagemend {

constinit thread_local int64_t PageLength = 0;
constinit thread_local int64_t ReadPos = 0;
constinit thread_local int64_t ChangeCount = 0;
int16_t PositionRow = 12, PositionColumn = 34;
int16_t ChangesRow = 14, ChangesColumn = 20;

ConverterTuning Tuning;

namespace {

constexpr char kTempName[] = "BWTEMP.WEB";
constexpr char kPageLabel[] = "the page";
constexpr int64_t kNoHold = INT64_MAX;

// Set on a worker thread that converts a piece of the page (see ConvertPiece): there the page is
// only the piece's view, and the output only the piece's buffer.
constinit thread_local bool onWorker = false;
// Thrown on a worker thread when a pass needs page bytes beyond the piece's view, or more room
// than its buffer has; the program's thread then converts that piece itself.
struct OutOfPiece {};

// The searches below look at the page 16 bytes at a time. `room` is the number of bytes readable
// from p on (at least n): a last block that would end beyond it is searched byte by byte.

#if defined(__SSE2__)
inline unsigned Matches(const char* p, __m128i needle) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle)));
}
#endif

// The first `c` among the n bytes at p, or nullptr. Most searches end after a few dozen bytes,
// where a call to memchr costs more than the search itself.
inline const char* FindByte(const char* p, size_t n, size_t room, char c) {
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi8(c);
  size_t i = 0;
  for (; i < n && room - i >= 16; i += 16) {
    const unsigned mask = Matches(p + i, needle);
    if (mask != 0) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      return at < n ? p + at : nullptr;
    }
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

// Only the 26 letters a-z are folded.
inline char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Four characters as one number, for comparing a reference's ending with the listed ones.
constexpr uint32_t Key(const char* e) {
  return static_cast<uint32_t>(static_cast<uint8_t>(e[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(e[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(e[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(e[3]));
}
constexpr std::array<uint32_t, 8> EndingKeys() {
  std::array<uint32_t, 8> keys{};
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = Key(ReferenceEndings[i].data());
  return keys;
}
constexpr std::array<uint32_t, 8> kEndingKeys = EndingKeys();

// The output buffer of "BWTEMP.WEB": the bytes of a vector it is given (Use), of which it fills
// capacity bytes; the vector has kSlack bytes more for the blocks of PutBlocks and PutName.
class TempWriter {
 public:
  static constexpr size_t kSlack = 16;

  // Starts writing into `store` (resized to capacity + kSlack) from its first byte.
  void Use(std::vector<char>& store, size_t capacity) {
    cap_ = std::max<size_t>(capacity, 1);
    if (store.size() != cap_ + kSlack) store.assign(cap_ + kSlack, '\0');
    store_ = &store;
    data_ = store.data();
    len_ = 0;
    active_ = true;
  }
  bool active() const { return active_; }
  size_t length() const { return len_; }
  // The first n bytes of the vector count as written (n at most the capacity).
  void SetLength(size_t n) { len_ = std::min(n, cap_); }

  void Put(const char* p, size_t n) {
    if (n > cap_ - len_) {
      if (onWorker) throw OutOfPiece{};
      Drain();
      if (n >= cap_) {
        WriteOut(p, n);
        return;
      }
    }
    std::memcpy(data_ + len_, p, n);
    len_ += n;
  }

#if defined(__SSE2__)
  // Puts a name: `base` (at most 8) bytes at p, 16 readable there, then `extLength` (at most 4)
  // bytes at ext, 4 readable there.
  void PutName(const char* p, size_t base, const char* ext, size_t extLength) {
    if (base + extLength > cap_ - len_) {
      Put(p, base);
      Put(ext, extLength);
      return;
    }
    char* to = data_ + len_;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    std::memcpy(to + base, ext, 4);
    len_ += base + extLength;
  }

  // Put for n bytes at p with 15 more readable after them: copied in whole blocks.
  void PutBlocks(const char* p, size_t n) {
    if (n > cap_ - len_) {
      Put(p, n);
      return;
    }
    char* to = data_ + len_;
    for (size_t i = 0; i < n; i += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    }
    len_ += n;
  }
#endif

  // Hands what is buffered to the file. A large buffer is handed over whole (the file layer
  // writes it in the background and gives back another one), a small one is copied.
  void Drain() {
    if (len_ == 0) return;
    const size_t n = len_;
    len_ = 0;
    if (cap_ < kHandOver) {
      WriteOut(data_, n);
      return;
    }
    const int error = platform::dos::WriteBuffer(kTempFile, *store_, n);
    data_ = store_->data();
    if (error != 0) Fail(error);
  }

  void Finish() {
    Drain();
    active_ = false;
  }

  // Ends the writer on the way out of the program: the rest is written, errors ignored.
  void Abandon() {
    if (!active_) return;
    active_ = false;
    if (len_ > 0) platform::dos::Write(kTempFile, std::string_view(data_, len_));
    len_ = 0;
  }

 private:
  static constexpr size_t kHandOver = 16 * 1024;

  void WriteOut(const char* p, size_t n) {
    const int error = platform::dos::Write(kTempFile, std::string_view(p, n));
    if (error != 0) Fail(error);
  }

  [[noreturn]] void Fail(int error) {
    active_ = false;
    len_ = 0;
    FileFailure(FileStep::kWrite, kTempName, error);
  }

  std::vector<char>* store_ = nullptr;
  char* data_ = nullptr;  // store_'s bytes
  size_t cap_ = 1;
  size_t len_ = 0;
  bool active_ = false;
};

constinit thread_local TempWriter writer;

// The page in view: the bytes at positions base .. base + len - 1 (positions from 1), read in
// place through the file layer (ReadView), so they are not copied on their way in.
//
// The output is the page itself except where a reference is rewritten, so the bytes consumed are
// not copied one by one: `pending` is the first consumed byte not yet handed to the writer, and
// the stretch from there is handed over in one piece when a rewritten name must go in its place,
// when the window moves on, and at the end. While a reference is being collected, `hold` keeps
// its first byte (and everything after it) in view: the window grows for a very long one.
struct PageWindow {
  const char* data = nullptr;  // the byte at position base
  int64_t base = 1;
  size_t len = 0;
  int64_t pending = 1;
  int64_t hold = kNoHold;

  size_t chunk = 0;  // bytes asked of the file at once

  // Nothing in view; the next bytes are read from position `from` of the page on.
  void Start(size_t capacity, int64_t from) {
    chunk = std::max<size_t>(capacity, 8);
    data = nullptr;
    base = from;
    len = 0;
    pending = from;
    hold = kNoHold;
  }
  int64_t End() const { return base + static_cast<int64_t>(len); }
  const char* At(int64_t pos) const { return data + (pos - base); }

  // Hands the consumed bytes before `upTo` to the writer.
  void Emit(int64_t upTo) {
    if (upTo > pending) writer.Put(At(pending), static_cast<size_t>(upTo - pending));
    pending = upTo;
  }

  // Makes the `want` bytes from `pos` on (pos > ReadPos, all within the page) available.
  __attribute__((always_inline)) void Ensure(int64_t pos, size_t want) {
    if (pos + static_cast<int64_t>(want) > End()) Refill(pos + static_cast<int64_t>(want));
  }

  __attribute__((noinline)) void Refill(int64_t needEnd) {
    if (onWorker) throw OutOfPiece{};
    // What the view will no longer hold goes to the writer first.
    Emit(std::min(hold, ReadPos + 1));
    while (End() < needEnd) {
      const int64_t left = PageLength - End() + 1;
      const size_t ask = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(chunk)));
      const char* view = nullptr;
      size_t got = 0;
      const int error = platform::dos::ReadView(kPageFile, pending - 1, ask, view, got);
      if (error != 0) FileFailure(FileStep::kRead, kPageLabel, error);
      // The page is shorter than it was when it was opened.
      if (got == 0) FileFailure(FileStep::kRead, kPageLabel, 62);
      len = static_cast<size_t>(End() - pending) + got;
      base = pending;
      data = view;
    }
  }
};

constinit thread_local PageWindow page;
// The position shown by the last pass: that of its first byte.
constinit thread_local int64_t passPos = 0;
// A rewritten reference waits for the change count to be shown, and it came after the last
// position shown.
constinit thread_local bool changesDue = false;
constinit thread_local bool changesLast = false;

void ShowNumber(int16_t row, int16_t col, int64_t value) {
  char text[24];
  text[0] = ' ';
  char* end = std::to_chars(text + 1, text + sizeof text - 1, value).ptr;
  *end++ = ' ';
  platform::Locate(row, col);
  platform::Print(std::string_view(text, static_cast<size_t>(end - text)));
}

// Brings the two numbers on the screen up to date, in the order the passes showed them.
void ShowProgress() {
  if (changesDue && !changesLast) ShowNumber(ChangesRow, ChangesColumn, ChangeCount);
  ShowNumber(PositionRow, PositionColumn, passPos);
  if (changesDue && changesLast) ShowNumber(ChangesRow, ChangesColumn, ChangeCount);
  changesDue = changesLast = false;
}

// The new name of a reference R (at most 8 + 4 characters, into `name`). False when R is left as
// it was: a ":" in it, or none of the listed endings.
bool ShortName(std::string_view ref, char* name, size_t& size, bool& counted) {
  // One look at R: the fragment is cut off at the first "#"; a ":" before it (a scheme or a
  // drive) leaves the reference alone; the last two "/" are noted for the path cut.
  const char* b = ref.data();
  size_t n = ref.size();
  for (size_t i = 0; i < n; ++i) {
    if (b[i] == ':') return false;
    if (b[i] == '#') {
      n = i;
      break;
    }
  }
  if (n < 4) return false;
  size_t last = std::string_view::npos, before = std::string_view::npos;
  if (const void* at = memrchr(b, '/', n); at != nullptr) {
    last = static_cast<size_t>(static_cast<const char*>(at) - b);
    if (const void* prior = memrchr(b, '/', last); prior != nullptr) {
      before = static_cast<size_t>(static_cast<const char*>(prior) - b);
    }
  }
  const uint32_t key = Key(
      std::array<char, 4>{Fold(b[n - 4]), Fold(b[n - 3]), Fold(b[n - 2]), Fold(b[n - 1])}.data());
  if (std::find(kEndingKeys.begin(), kEndingKeys.end(), key) == kEndingKeys.end()) return false;
  // Path: everything up to the last "/" before the final character goes.
  const size_t slash = last + 1 < n ? last : before;
  const std::string_view r =
      std::string_view(b, n).substr(slash == std::string_view::npos ? 0 : slash + 1);
  // Base name: up to the first "." and at most 8 characters.
  size_t s = 0;
  while (s < r.size() && s < 8 && r[s] != '.') ++s;
  std::memcpy(name, r.data(), s);
  size = s;
  if (s < r.size()) {
    // Extension: from the first "." at s or later, the last character not examined.
    for (size_t k = s; k + 1 < r.size(); ++k) {
      if (r[k] != '.') continue;
      std::string_view ext = r.substr(k);
      if (ext.size() > 4) ext = (ext == ".JPEG") ? std::string_view(".JPG") : ext.substr(0, 4);
      std::memcpy(name + size, ext.data(), ext.size());
      size += ext.size();
      break;
    }
  }
  counted = std::string_view(name, size) != r;
  return true;
}

#if defined(__SSE2__)
inline uint64_t Mask16(__m128i block, __m128i c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, c)));
}

// ShortName for a reference of at most 64 characters with kShortRoom bytes readable from its
// start: the bytes that matter ("#", ":", "/", ".") are found for the whole reference at once, as
// bit masks. The new name is the `base` characters at b + from followed by the `extLength`
// characters at `ext` (4 readable there); `same` tells whether it is the reference itself, as
// collected.
constexpr int64_t kShortRoom = 64 + 16;
struct ShortPlan {
  size_t from = 0, base = 0, extLength = 0;
  const char* ext = nullptr;
  bool counted = false, same = false;
};
bool ShortNameOfShort(const char* b, size_t length, ShortPlan& plan) {
  const __m128i hash = _mm_set1_epi8('#'), colon = _mm_set1_epi8(':');
  const __m128i slash = _mm_set1_epi8('/'), dot = _mm_set1_epi8('.');
  uint64_t hashes = 0, colons = 0, slashes = 0, dots = 0;
  // Always the four blocks of 64 bytes (kShortRoom readable): the bits past the reference are
  // cleared below, and a loop of fixed length is not a branch that goes wrong.
  for (size_t i = 0; i < 64; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    hashes |= Mask16(block, hash) << i;
    colons |= Mask16(block, colon) << i;
    slashes |= Mask16(block, slash) << i;
    dots |= Mask16(block, dot) << i;
  }
  // The bits of the positions below k.
  const auto below = [](size_t k) { return k >= 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1; };
  // Fragment: R ends before its first "#"; a ":" before that leaves it alone.
  hashes &= below(length);
  const size_t n = hashes != 0 ? static_cast<size_t>(__builtin_ctzll(hashes)) : length;
  if ((colons & below(n)) != 0 || n < 4) return false;
  const uint32_t key = Key(
      std::array<char, 4>{Fold(b[n - 4]), Fold(b[n - 3]), Fold(b[n - 2]), Fold(b[n - 1])}.data());
  const __m128i k = _mm_set1_epi32(static_cast<int>(key));
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kEndingKeys.data()));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kEndingKeys.data() + 4));
  if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(low, k), _mm_cmpeq_epi32(high, k))) == 0) {
    return false;
  }
  // Path: everything up to the last "/" before the final character goes; R is then b[from, n).
  const uint64_t cuts = slashes & below(n - 1);
  const size_t from = cuts != 0 ? 64 - static_cast<size_t>(__builtin_clzll(cuts)) : 0;
  // Base name: up to the first "." and at most 8 characters.
  const uint64_t stops = dots & below(n) & ~below(from);
  const size_t dotAt = stops != 0 ? static_cast<size_t>(__builtin_ctzll(stops)) : n;
  const size_t s = std::min(dotAt, from + 8);
  plan.from = from;
  plan.base = s - from;
  plan.ext = b;
  plan.extLength = 0;
  plan.counted = false;
  if (s < n) {
    // Extension: from the first "." at s or later, the last character not examined. The name
    // is R itself only when that "." is at s and the extension is kept whole.
    plan.counted = true;
    const uint64_t starts = dots & below(n - 1) & ~below(s);
    if (starts != 0) {
      const size_t at = static_cast<size_t>(__builtin_ctzll(starts));
      const size_t e = n - at;
      plan.ext = (e == 5 && std::memcmp(b + at, ".JPEG", 5) == 0) ? ".JPG" : b + at;
      plan.extLength = std::min<size_t>(e, 4);
      plan.counted = !(at == s && e <= 4);
    }
  }
  plan.same = !plan.counted && from == 0 && n == length;
  return true;
}
#endif

// The reference at positions from .. to - 1, its closing quote at `to` (consumed): a rewritten
// name takes its place in the output; one that is not rewritten stays as it was.
void RewriteReference(int64_t from, int64_t to) {
  const std::string_view ref(page.At(from), static_cast<size_t>(to - from));
#if defined(__SSE2__)
  if (ref.size() <= 64 && page.End() - from >= kShortRoom) {
    ShortPlan plan;
    if (!ShortNameOfShort(ref.data(), ref.size(), plan)) return;
    if (plan.counted) ++ChangeCount;
    if (!plan.same) {
      // The stretch before the reference ends well inside the window.
      if (from > page.pending) {
        writer.PutBlocks(page.At(page.pending), static_cast<size_t>(from - page.pending));
      }
      writer.PutName(ref.data() + plan.from, plan.base, plan.ext, plan.extLength);
      page.pending = to;
    }
    changesDue = true;
    changesLast = true;
    return;
  }
#endif
  char name[16];
  size_t size = 0;
  bool counted = false;
  if (!ShortName(ref, name, size, counted)) return;
  if (counted) ++ChangeCount;
  if (std::string_view(name, size) != ref) {
    page.Emit(from);
    writer.Put(name, size);
    page.pending = to;
  }
  changesDue = true;
  changesLast = true;
}

// Collects the reference after the opening quote at ReadPos, up to its closing quote. The page's
// last byte is never collected: it is left to the main loop, and a reference still open there
// stays in the output as it was.
void CollectReference() {
  const int64_t from = ReadPos + 1;
  page.hold = from;
  while (ReadPos + 1 < PageLength) {
    page.Ensure(ReadPos + 1, 1);
    const char* p = page.At(ReadPos + 1);
    const size_t room = static_cast<size_t>(page.End() - (ReadPos + 1));
    const size_t limit = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(room), PageLength - 1 - ReadPos));
    const char* q = FindByte(p, limit, room, '"');
    if (q != nullptr) {
      ReadPos += q - p + 1;
      RewriteReference(from, ReadPos);
      break;
    }
    ReadPos += static_cast<int64_t>(limit);
  }
  page.hold = kNoHold;
}

// After a tag's keyword: the bytes up to and including the next double quote, wherever it is.
void CopyToQuote() {
  // Both quotes within the window, the second one before the page's last byte: no refill, so
  // no need to hold the reference.
  const int64_t end = std::min(page.End(), PageLength);
  const int64_t start = ReadPos + 1;
  if (start < end) {
    const char* p = page.At(start);
    const char* q =
        FindByte(p, static_cast<size_t>(end - start), static_cast<size_t>(page.End() - start), '"');
    if (q == nullptr) {
      ReadPos = end - 1;  // no quote up to there
    } else {
      ReadPos = start + (q - p);
      const int64_t from = ReadPos + 1;
      if (from < end) {
        const char* r = page.At(from);
        const char* close = FindByte(r, static_cast<size_t>(end - from),
                                     static_cast<size_t>(page.End() - from), '"');
        if (close != nullptr) {
          ReadPos = from + (close - r);
          RewriteReference(from, ReadPos);
          return;
        }
      }
      CollectReference();
      return;
    }
  }
  while (ReadPos < PageLength) {
    page.Ensure(ReadPos + 1, 1);
    const char* p = page.At(ReadPos + 1);
    const size_t avail = static_cast<size_t>(page.End() - (ReadPos + 1));
    const char* q = FindByte(p, avail, avail, '"');
    if (q == nullptr) {
      ReadPos += static_cast<int64_t>(avail);
      continue;
    }
    ReadPos += q - p + 1;
    CollectReference();
    return;
  }
}

// The length of the keyword that the bytes g after a "<" begin with: 3 for IMG, 6 for A HREF
// (only when `secondGroup`, the page holding all six bytes), 0 when they open no tag.
inline int64_t KeywordLength(const char* g, bool secondGroup) {
  const char a = Fold(g[0]);
  if (a == 'I' && Fold(g[1]) == 'M' && Fold(g[2]) == 'G') return 3;
  if (secondGroup && a == 'A' && g[1] == ' ' && Fold(g[2]) == 'H' && Fold(g[3]) == 'R' &&
      Fold(g[4]) == 'E' && Fold(g[5]) == 'F') {
    return 6;
  }
  return 0;
}

// The rest of a pass whose byte (at ReadPos) is "<". A first group that opens no tag is consumed
// alone: a second group that does not complete A HREF is read again by the following passes.
void TagPass() {
  if (ReadPos + 4 >= PageLength) return;
  const size_t want = static_cast<size_t>(std::min<int64_t>(6, PageLength - ReadPos));
  page.Ensure(ReadPos + 1, want);
  const int64_t keyword = KeywordLength(page.At(ReadPos + 1), want == 6);
  ReadPos += keyword == 0 ? 3 : keyword;
  if (keyword != 0) CopyToQuote();
}

// The first of the n positions at p where "<" is followed by I, i, A or a (the only places where
// a tag can open), or nullptr. The byte after the last position must be readable (room > n).
inline const char* FindTagStart(const char* p, size_t n, size_t room) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i small = _mm_set1_epi8(0x20);
  const __m128i letterI = _mm_set1_epi8('i');
  const __m128i letterA = _mm_set1_epi8('a');
  const auto hits = [&](size_t at) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i next =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1)), small);
    return _mm_and_si128(_mm_cmpeq_epi8(here, lt), _mm_or_si128(_mm_cmpeq_epi8(next, letterI),
                                                                _mm_cmpeq_epi8(next, letterA)));
  };
  // Most stretches between two tags are long: 32 bytes a step while they last.
  for (; i + 32 <= n && room - i >= 33; i += 32) {
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits(i))) |
                          static_cast<unsigned>(_mm_movemask_epi8(hits(i + 16))) << 16;
    if (mask != 0) return p + i + static_cast<size_t>(__builtin_ctz(mask));
  }
  for (; i < n && room - i >= 17; i += 16) {
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits(i)));
    if (mask != 0) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      return at < n ? p + at : nullptr;
    }
  }
#else
  (void)room;
#endif
  for (; i < n; ++i) {
    if (p[i] == '<' && ((p[i + 1] | 0x20) == 'i' || (p[i + 1] | 0x20) == 'a')) return p + i;
  }
  return nullptr;
}

// The double quotes among the 64 bytes at p, as bits.
inline uint64_t QuoteMask64(const char* p) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  uint64_t mask = 0;
  for (size_t i = 0; i < 64; i += 16) mask |= static_cast<uint64_t>(Matches(p + i, quote)) << i;
  return mask;
#else
  uint64_t mask = 0;
  for (size_t i = 0; i < 64; ++i) mask |= static_cast<uint64_t>(p[i] == '"') << i;
  return mask;
#endif
}

// Where the passes from x meet the "<" at target (or the end of their stretch): a "<" that
// cannot open a tag consumes the three bytes after it, so a chain of "<", each within three
// bytes of the next, ending just before target is walked from its first "<" (seldom is there
// one). `p` is the byte at x; the bytes from x to target are in view.
inline int64_t ChainStart(const char* p, int64_t x, int64_t target) {
  const auto lt = [p, x](int64_t pos) { return p[pos - x] == '<'; };
  if (target - x >= 3 && !lt(target - 1) && !lt(target - 2) && !lt(target - 3)) return target;
  int64_t y = target;
  for (;;) {
    int64_t first = -1;
    for (int64_t q = std::max(x, y - 3); q < y; ++q) {
      if (lt(q)) {
        first = q;
        break;
      }
    }
    if (first < 0) return y;
    y = first;
  }
}

// The first byte of the last of the passes from x to `end`, when the bytes from x to end open no
// tag (a pass starts at x): a "<" that cannot open a tag makes one pass with the three bytes
// after it, any other byte one of its own. `p` is the byte at x.
inline int64_t LastPassStart(const char* p, int64_t x, int64_t end) {
  const auto lt = [p, x](int64_t pos) { return p[pos - x] == '<'; };
  // Only a "<" three bytes before the end can begin a pass that ends there.
  if (end - 3 < x || !lt(end - 3)) return end;
  // Whether it does depends on the chain of "<" it ends: walk from the chain's first one, where
  // a pass starts.
  int64_t last = ChainStart(p, x, end - 3);
  for (int64_t at = last; at <= end; at += lt(at) ? 4 : 1) last = at;
  return last;
}

// The passes of RunPasses while the tags they meet lie well inside the window: the same passes,
// with the window's bounds in local values and no refill to look out for. Returns at the start of
// a pass; a tag whose quotes are not found well inside the window is left to RunPasses, which
// takes it from its "<" on.
void FastPasses(int64_t stop) {
  const char* const data = page.data;
  const int64_t base = page.base;
  const int64_t viewEnd = page.End();
  // Below `limit`, everything a tag pass looks at (its keyword, its two quotes and kShortRoom
  // bytes after the reference's start) is in view, and the page does not end there.
  const int64_t limit = std::min(viewEnd, PageLength) - kShortRoom;
  const auto at = [data, base](int64_t pos) { return data + (pos - base); };
  int64_t pos = ReadPos;
  while (pos < stop) {
    const int64_t x = pos + 1;
    const int64_t scanEnd = std::min(limit, stop + 1);
    if (scanEnd <= x) break;
    changesLast = false;
    const char* c =
        FindTagStart(at(x), static_cast<size_t>(scanEnd - x), static_cast<size_t>(viewEnd - x));
    const int64_t target = c != nullptr ? x + (c - at(x)) : scanEnd;
    const int64_t y = ChainStart(at(x), x, target);
    if (y == target && c == nullptr) {
      // No tag up to there: plain passes.
      pos = y - 1;
      passPos = LastPassStart(at(x), x, pos);
      continue;
    }
    // The pass of the "<" at y.
    const int64_t keyword = KeywordLength(at(y + 1), true);
    if (keyword == 0) {
      pos = y + 3;  // the first group only
      passPos = y;
      continue;
    }
    const int64_t open = y + keyword + 1;
    if (open + 64 <= limit) {
      // Mostly both quotes lie within the 64 bytes after the keyword: one look finds them.
      uint64_t quotes = QuoteMask64(at(open));
      if (quotes != 0 && (quotes & (quotes - 1)) != 0) {
        const int64_t from = open + __builtin_ctzll(quotes) + 1;
        quotes &= quotes - 1;
        const int64_t to = open + __builtin_ctzll(quotes);
        passPos = y;
        pos = to;
        ReadPos = pos;
        RewriteReference(from, to);
        continue;
      }
    }
    const char* q = open >= limit ? nullptr
                                  : FindByte(at(open), static_cast<size_t>(limit - open),
                                             static_cast<size_t>(viewEnd - open), '"');
    const int64_t from = q != nullptr ? open + (q - at(open)) + 1 : 0;
    const char* close = q != nullptr && from < limit
                            ? FindByte(at(from), static_cast<size_t>(limit - from),
                                       static_cast<size_t>(viewEnd - from), '"')
                            : nullptr;
    if (close == nullptr) {
      // RunPasses takes this tag from its "<" on.
      if (y > x) {
        pos = y - 1;
        passPos = pos;
      }
      break;
    }
    const int64_t to = from + (close - at(from));
    passPos = y;
    pos = to;
    ReadPos = pos;
    RewriteReference(from, to);
  }
  ReadPos = pos;
}

// Passes until `stop` bytes are consumed or the page ends.
//
// A "<" that cannot open a tag only consumes itself and the three bytes after it, and the bytes
// consumed reach the output unchanged either way. So the passes jump from one "<" that may open a
// tag to the next; only a chain of "<" close enough to one another that one may consume the next
// is walked pass by pass, from its first "<".
void RunPasses(int64_t stop) {
  while (ReadPos < PageLength && ReadPos < stop) {
    FastPasses(stop);
    if (ReadPos >= stop) break;
    const int64_t x = ReadPos + 1;  // no pass before it consumes it: a pass starts here
    page.Ensure(x, std::min<int64_t>(2, PageLength - ReadPos));
    const int64_t scanEnd = std::min(page.End() - 1, stop + 1);
    changesLast = false;
    if (scanEnd <= x) {
      // The last byte of the page, or of the window: one pass.
      ++ReadPos;
      passPos = ReadPos;
      if (*page.At(ReadPos) == '<') TagPass();
      continue;
    }
    const char* c = FindTagStart(page.At(x), static_cast<size_t>(scanEnd - x),
                                 static_cast<size_t>(page.End() - x));
    const int64_t target = c != nullptr ? x + (c - page.At(x)) : scanEnd;
    const int64_t y = ChainStart(page.At(x), x, target);
    if (y > x) {
      ReadPos = y - 1;
      passPos = y == target && c == nullptr ? LastPassStart(page.At(x), x, ReadPos) : ReadPos;
    }
    if (y < target || c != nullptr) {
      ReadPos = y;
      passPos = ReadPos;
      TagPass();
    }
  }
}

// The quit question: ESC, then Yes ends the program; any other key is dropped.
void PollForQuit() {
  std::string answer, name = "EDITING";
  int16_t row = 12;
  const int16_t esc = 27;
  varnolib::PollQuit(answer, esc, name, row);
  if (answer == "Y") EndConverter(kExitQuit);
}

// The output buffer of the program's thread.
std::vector<char> ownOutput;

// Converts on this thread, a stretch at a time with a poll before each, until the byte at
// `until` is consumed or the page ends. The page is read from ReadPos + 1 on.
void Stretches(int64_t until) {
  const int64_t stretch = static_cast<int64_t>(std::max<size_t>(Tuning.bytesPerPoll, 1));
  if (const int error = platform::dos::Seek(kPageFile, ReadPos); error != 0) {
    FileFailure(FileStep::kRead, kPageLabel, error);
  }
  page.Start(Tuning.readBuffer, ReadPos + 1);
  writer.Use(ownOutput, Tuning.writeBuffer);
  while (ReadPos < until && ReadPos < PageLength) {
    PollForQuit();
    if (ReadPos >= PageLength) break;
    RunPasses(std::min(ReadPos + stretch, until));
    ShowProgress();
  }
  page.Emit(ReadPos + 1);
  writer.Drain();
}

// ---- Pieces on worker threads --------------------------------------------------------------
//
// A large page is converted a piece at a time on the worker threads, several pieces at once,
// while the program's thread polls the keyboard, shows the numbers and hands the output of each
// piece to the file in turn.
//
// A pass depends only on where it starts and on the page's bytes, so the passes from a given
// position on are the same whoever makes them. A worker starts a little before its piece, as if
// a pass started there, and notes where its passes meet the piece: mostly the passes from any
// place meet those of the page's start within a tag, so that is where the page's own passes come
// to it too, and its output from there on is the page's. The program's thread checks that (the
// piece before ended where this one's passes met it); when it is not so, or a pass of the piece
// ran out of its view, it converts that piece itself.

// What a stretch of a piece's passes leaves behind: the numbers for the screen and the length
// of the piece's output.
struct PieceStop {
  int64_t readPos = 0;
  int64_t passPos = 0;
  int64_t changes = 0;  // since the piece's first pass
  size_t outLength = 0;
  bool changesDue = false;
  bool changesLast = false;
};

struct Piece {
  // The passes from the first one at or after `begin` to the first one at or after `end`.
  int64_t begin = 0, end = 0;
  int64_t viewBase = 0;  // the page position of view.data[0]
  platform::dos::HeldView view;
  std::vector<char> out;  // the output of the piece's passes
  std::vector<PieceStop> stops;
  int64_t entry = 0;       // the first pass at or after `begin` that the worker made
  bool converted = false;  // the worker got to the end within the view
  bool done = false;       // the worker is done with the piece (under the pieces' lock)
};

constexpr size_t kMaxPieces = 8;
struct PieceLine {
  std::array<Piece, kMaxPieces> pieces;
  size_t slots = 1;  // the pieces in use, the first ones (each keeps its buffers)
  size_t first = 0;  // the oldest piece handed out
  size_t count = 0;  // pieces handed out and not yet taken
  std::mutex mutex;
  std::condition_variable ready;
};
PieceLine line;

// On a worker thread: the piece's passes, with this thread's own converter state.
void ConvertPiece(Piece& piece, int64_t pageLength, int64_t stretch, size_t capacity) {
  onWorker = true;
  PageLength = pageLength;
  ChangeCount = 0;
  page.data = piece.view.data;
  page.base = piece.viewBase;
  page.len = piece.view.length;
  page.pending = piece.viewBase;
  page.hold = kNoHold;
  ReadPos = piece.viewBase - 1;
  piece.stops.clear();
  piece.converted = false;
  try {
    // The output is never longer than the bytes consumed: it fits.
    writer.Use(piece.out, capacity);
    // The passes before the piece only find where the passes meet it.
    RunPasses(piece.begin - 1);
    piece.entry = ReadPos + 1;
    page.pending = piece.entry;
    writer.SetLength(0);
    ChangeCount = 0;
    changesDue = changesLast = false;
    while (ReadPos < piece.end - 1) {
      RunPasses(std::min(ReadPos + stretch, piece.end - 1));
      page.Emit(ReadPos + 1);
      piece.stops.push_back(
          PieceStop{ReadPos, passPos, ChangeCount, writer.length(), changesDue, changesLast});
      changesDue = changesLast = false;
    }
    piece.converted = true;
  } catch (const OutOfPiece&) {
  } catch (const std::bad_alloc&) {
  }
  onWorker = false;
}

// Waits until the workers are done with every piece handed out, and gives their views back.
void SettlePieces() {
  std::unique_lock<std::mutex> lock(line.mutex);
  for (size_t i = 0; i < line.count; ++i) {
    Piece& piece = line.pieces[(line.first + i) % line.slots];
    line.ready.wait(lock, [&piece] { return piece.done; });
    platform::dos::ReleaseView(piece.view);
  }
  line.count = 0;
}

// Settles the pieces on every way out of ConvertInPieces, a program end included.
struct PieceGuard {
  PieceGuard() = default;
  PieceGuard(const PieceGuard&) = delete;
  PieceGuard& operator=(const PieceGuard&) = delete;
  ~PieceGuard() { SettlePieces(); }
};

int PieceWorkers() {
  return Tuning.pieceWorkers >= 0 ? Tuning.pieceWorkers : platform::WorkerCount();
}

// Converts the page from ReadPos + 1 to its end in pieces.
void ConvertInPieces() {
  PieceGuard guard;
  const int64_t stretch = static_cast<int64_t>(std::max<size_t>(Tuning.bytesPerPoll, 1));
  const int64_t size = static_cast<int64_t>(std::max<size_t>(Tuning.pieceBytes, 1));
  const int64_t margin = static_cast<int64_t>(Tuning.pieceMargin);
  const int64_t lookahead = static_cast<int64_t>(Tuning.pieceLookahead);
  const size_t capacity = static_cast<size_t>(size + margin + lookahead);
  // The piece being taken, one for each worker and one waiting.
  line.slots = std::min<size_t>(kMaxPieces, static_cast<size_t>(PieceWorkers()) + 2);
  line.first = line.count = 0;
  int64_t next = ReadPos + 1;  // where the next piece begins
  // Hands out the next pieces, while there are some and room for them.
  const auto handOut = [&] {
    while (line.count < line.slots && next <= PageLength) {
      Piece& piece = line.pieces[(line.first + line.count) % line.slots];
      piece.begin = next;
      piece.end = std::min(PageLength + 1, next + size);
      next = piece.end;
      piece.viewBase = std::max<int64_t>(1, piece.begin - margin);
      const int64_t viewEnd = std::min(PageLength + 1, piece.end + lookahead);
      const size_t want = static_cast<size_t>(viewEnd - piece.viewBase);
      const int error = platform::dos::HoldView(kPageFile, piece.viewBase - 1, want, piece.view);
      if (error != 0) FileFailure(FileStep::kRead, kPageLabel, error);
      // The page is shorter than it was when it was opened.
      if (piece.view.length != want) FileFailure(FileStep::kRead, kPageLabel, 62);
      piece.stops.reserve(static_cast<size_t>((piece.end - piece.begin) / stretch + 2));
      piece.done = false;
      ++line.count;
      const int64_t pageLength = PageLength;
      platform::StartJob([&piece, pageLength, stretch, capacity] {
        ConvertPiece(piece, pageLength, stretch, capacity);
        {
          std::lock_guard<std::mutex> lock(line.mutex);
          piece.done = true;
        }
        line.ready.notify_all();
      });
    }
  };
  int64_t changesBefore = ChangeCount;
  handOut();
  while (line.count > 0) {
    Piece& piece = line.pieces[line.first];
    {
      std::unique_lock<std::mutex> lock(line.mutex);
      line.ready.wait(lock, [&piece] { return piece.done; });
    }
    if (!piece.converted || piece.entry != ReadPos + 1) {
      // This piece on this thread; the pieces after it are handed out again from its end.
      const int64_t end = piece.end;
      SettlePieces();
      Stretches(end - 1);
      changesBefore = ChangeCount;
      next = ReadPos + 1;
      handOut();
      continue;
    }
    writer.Use(piece.out, capacity);
    page.Start(Tuning.readBuffer, ReadPos + 1);
    for (const PieceStop& stop : piece.stops) {
      PollForQuit();
      ReadPos = stop.readPos;
      page.pending = ReadPos + 1;
      writer.SetLength(stop.outLength);
      passPos = stop.passPos;
      ChangeCount = changesBefore + stop.changes;
      changesDue = stop.changesDue;
      changesLast = stop.changesLast;
      ShowProgress();
    }
    changesBefore = ChangeCount;
    writer.Drain();
    platform::dos::ReleaseView(piece.view);
    line.first = (line.first + 1) % line.slots;
    --line.count;
    handOut();
  }
}

}  // namespace

void ConvertPage() {
  changesDue = changesLast = false;
  passPos = ReadPos;
  if (PieceWorkers() > 0 && Tuning.pieceBytes > 0 &&
      PageLength - ReadPos > static_cast<int64_t>(Tuning.pieceBytes)) {
    ConvertInPieces();
  } else {
    Stretches(PageLength);
  }
  page.Emit(ReadPos + 1);
  writer.Finish();
}

void EndConverter(int status) {
  // What was consumed reaches BWTEMP.WEB, as far as the conversion got.
  if (writer.active()) {
    page.Emit(ReadPos + 1);
    writer.Abandon();
  }
  varnolib::ClearScreen();
  platform::SetColors(varnolib::ColorScheme[7], varnolib::DarkScheme[6]);
  platform::dos::CloseAll();
  platform::EndProgram(status);
}

}  // namespace pagemend
