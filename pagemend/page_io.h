// The converter's page input and output: the page read in place through a window of the file
// layer (ReadView), and the output buffer of "BWTEMP.WEB".
//
// The output is the page itself except where a rewritten name takes the place of a reference, so
// the consumed bytes are not copied one by one: the window's `pending` is the first consumed byte
// not yet handed to the writer, and the stretch from there is handed over in one piece when a
// new name must go in its place, when the window moves on, and at the end.
//
// On a worker thread (a piece of a large page) the window is the piece's view and the output the
// piece's buffer, both bounded: a conversion that needs bytes beyond the view, or more room than
// the buffer has, throws OutOfPiece, and the program's thread converts that piece itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pagemend {

// DOS file numbers of the page and of "BWTEMP.WEB" while a page is converted.
inline constexpr int kPageFile = 1;
inline constexpr int kTempFile = 2;

namespace page_io {

struct OutOfPiece {};
// A read of the page failed (a DOS error) in a window whose failures are handed to the caller.
struct ReadFailed {
  int error = 0;
};
// A write to a writer's PageOutput failed (a DOS error).
struct WriteFailed {
  int error = 0;
};

// Where a window reads the page when it is no DOS file: like the file layer's ReadView
// (platform/dos.h), at most `count` bytes from the source's position on (fewer only at its end),
// `data` pointing at the byte at `from` (from at most the position before the call) with every
// byte from there to the new position in one piece, valid until the next call. 0 or a DOS error.
class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual int ReadView(int64_t from, size_t count, const char*& data, size_t& got) = 0;
};

// Where a writer's bytes go when they go to no DOS file: 0 or a DOS error.
class PageOutput {
 public:
  virtual ~PageOutput() = default;
  virtual int Write(const char* p, size_t n) = 0;
};

// The output buffer of "BWTEMP.WEB": the bytes of a vector it is given (Use), of which it fills
// up to `capacity`.
class TempWriter {
 public:
  // Starts writing into `store` (resized to capacity) from its first byte.
  void Use(std::vector<char>& store, size_t capacity);
  // Starts writing over the bytes of `store` from store[from] on, page bytes being read from
  // there: each byte of output takes the place of a page byte already consumed (the output is
  // never longer), so bytes move only once a new name has made the output shorter than the page.
  void UseInPlace(std::vector<char>& store, size_t from);
  bool active() const { return active_; }
  size_t length() const { return len_; }
  // The first n bytes of the vector count as written (n at most the capacity).
  void SetLength(size_t n);
  // The file the output goes to (kTempFile by default); 0: the output is dropped (a reading of
  // the page that only reports its references).
  void SetFile(int number) { file_ = number; }
  // The output goes to `output` instead of a file (null: back to the file); its write failures
  // throw WriteFailed.
  void SetOutput(PageOutput* output) { output_ = output; }
  // Bounded: the output must fit the buffer (a piece on a worker thread).
  void SetBounded(bool bounded) { bounded_ = bounded; }

  void Put(const char* p, size_t n) {
    if (n > cap_ - len_) {
      PutLong(p, n);
      return;
    }
    char* const to = data_ + len_;
    if (!inPlace_) {
      __builtin_memcpy(to, p, n);
    } else if (to != p) {
      std::memmove(to, p, n);
    }
    len_ += n;
  }
  // Hands what is buffered to the file: a large buffer whole (the file layer writes it in the
  // background and gives back another one), a small one as a copy.
  void Drain();
  void Finish();
  // Ends the writer on the way out of the program: the rest is written, errors ignored.
  void Abandon();

 private:
  void PutLong(const char* p, size_t n);
  void WriteOut(const char* p, size_t n);
  [[noreturn]] void Fail(int error);
  // Writing into `store` from store[from] on, the capacity all of it from there.
  void Start(std::vector<char>& store, size_t from, bool inPlace);

  std::vector<char>* store_ = nullptr;
  size_t from_ = 0;       // where in store_ the output begins
  char* data_ = nullptr;  // store_'s bytes from from_ on
  bool inPlace_ = false;
  size_t cap_ = 1;
  size_t len_ = 0;
  bool active_ = false;
  bool bounded_ = false;
  int file_ = kTempFile;
  PageOutput* output_ = nullptr;
};

// The page in view: the bytes at positions base .. base + len - 1 (positions from 1) of the page
// open as DOS file `file` (or read from `source`).
struct PageWindow {
  const char* data = nullptr;  // the byte at position base
  int64_t base = 1;
  size_t len = 0;
  int64_t pending = 1;
  size_t chunk = 0;  // bytes asked of the file at once
  int file = kPageFile;
  // The page is read from this source instead of the DOS file, when set.
  PageSource* source = nullptr;
  bool bounded = false;  // the view is all there is (a piece on a worker thread)
  // A failed read throws ReadFailed instead of ending the program with its message.
  bool failuresToCaller = false;

  // Nothing in view; the next bytes are read from position `from` of the page on.
  void Start(size_t capacity, int64_t from);
  int64_t End() const { return base + static_cast<int64_t>(len); }
  const char* At(int64_t pos) const { return data + (pos - base); }
  // Hands the consumed bytes before `upTo` to the writer.
  void Emit(TempWriter& writer, int64_t upTo) {
    if (upTo > pending) writer.Put(At(pending), static_cast<size_t>(upTo - pending));
    pending = upTo;
  }
  // The consumed bytes before `upTo` are not to be handed to the writer from the view: a name took
  // their place, or EmitFromFile hands them over later. The view may then move past them.
  void Forget(int64_t upTo) {
    if (upTo > pending) pending = upTo;
  }
  // Hands the page's bytes at positions from .. to - 1 to the writer, read from the file again
  // (bytes the view no longer holds); the view is empty afterwards, the next bytes read from
  // position `to` on.
  void EmitFromFile(TempWriter& writer, int64_t from, int64_t to);
  // Makes the page (of `pageLength` bytes) up to (not with) position `needEnd` available, or the
  // page to its end; the view then starts at `firstUnconsumed`, the consumed bytes before it
  // handed to the writer first.
  void Refill(TempWriter& writer, int64_t needEnd, int64_t firstUnconsumed, int64_t pageLength);

 private:
  [[noreturn]] void Fail(int error) const;
};

}  // namespace page_io
}  // namespace pagemend
