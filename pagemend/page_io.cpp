// The converter's page input and output (see page_io.h).
#include "pagemend/page_io.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "pagemend/failures.h"
#include "platform/dos.h"

namespace pagemend::page_io {

namespace {

constexpr char kTempName[] = "BWTEMP.WEB";
constexpr char kPageLabel[] = "the page";
// Buffers at least this large are handed to the file layer whole.
constexpr size_t kHandOver = 16 * 1024;

}  // namespace

void TempWriter::Use(std::vector<char>& store, size_t capacity) {
  const size_t cap = std::max<size_t>(capacity, 1);
  if (store.size() != cap) store.assign(cap, '\0');
  Start(store, 0, false);
}

void TempWriter::UseInPlace(std::vector<char>& store, size_t from) {
  Start(store, std::min(from, store.size()), true);
}

void TempWriter::Start(std::vector<char>& store, size_t from, bool inPlace) {
  cap_ = std::max<size_t>(store.size() - from, 1);
  store_ = &store;
  from_ = from;
  data_ = store.data() + from;
  inPlace_ = inPlace;
  len_ = 0;
  active_ = true;
}

void TempWriter::SetLength(size_t n) {
  len_ = std::min(n, cap_);
}

void TempWriter::PutLong(const char* p, size_t n) {
  if (bounded_) throw OutOfPiece{};
  Drain();
  if (n >= cap_) {
    WriteOut(p, n);
    return;
  }
  std::memcpy(data_, p, n);
  len_ = n;
}

void TempWriter::Drain() {
  if (len_ == 0) return;
  const size_t n = len_;
  len_ = 0;
  if (cap_ < kHandOver || output_ != nullptr) {
    WriteOut(data_, n);
    return;
  }
  if (file_ == 0) return;
  const int error = platform::dos::WriteBuffer(file_, *store_, from_, n);
  // The buffer that comes back holds no page bytes.
  data_ = store_->data() + from_;
  inPlace_ = false;
  if (error != 0) Fail(error);
}

void TempWriter::Finish() {
  Drain();
  // The last buffers may still be on their way to the file: a host error of theirs is a failed
  // write of BWTEMP.WEB (a full disk), reported here rather than later as a failed flush. A write
  // of no bytes waits for them and hands their error back.
  WriteOut(nullptr, 0);
  active_ = false;
}

void TempWriter::Abandon() {
  if (!active_) return;
  active_ = false;
  if (len_ > 0 && file_ != 0 && output_ == nullptr)
    platform::dos::Write(file_, std::string_view(data_, len_));
  len_ = 0;
}

void TempWriter::WriteOut(const char* p, size_t n) {
  if (output_ != nullptr) {
    if (int error = n > 0 ? output_->Write(p, n) : 0; error != 0) Fail(error);
    return;
  }
  if (file_ == 0) return;
  const int error = platform::dos::Write(file_, std::string_view(p, n));
  if (error != 0) Fail(error);
}

void TempWriter::Fail(int error) {
  active_ = false;
  len_ = 0;
  if (output_ != nullptr) throw WriteFailed{error};
  FileFailure(FileStep::kWrite, kTempName, error);
}

void PageWindow::Start(size_t capacity, int64_t from) {
  chunk = std::max<size_t>(capacity, 8);
  data = nullptr;
  base = from;
  len = 0;
  pending = from;
}

void PageWindow::Fail(int error) const {
  if (failuresToCaller) throw ReadFailed{error};
  FileFailure(FileStep::kRead, kPageLabel, error);
}

void PageWindow::EmitFromFile(TempWriter& writer, int64_t from, int64_t to) {
  if (bounded) throw OutOfPiece{};
  data = nullptr;
  len = 0;
  if (int error = platform::dos::Seek(file, from - 1); error != 0) Fail(error);
  for (int64_t at = from; at < to;) {
    const size_t ask = static_cast<size_t>(std::min<int64_t>(to - at, static_cast<int64_t>(chunk)));
    const char* view = nullptr;
    size_t got = 0;
    const int error = platform::dos::ReadView(file, at - 1, ask, view, got);
    if (error != 0) Fail(error);
    if (got == 0) Fail(62);
    writer.Put(view, got);
    at += static_cast<int64_t>(got);
  }
  base = to;
  pending = to;
}

void PageWindow::Refill(TempWriter& writer, int64_t needEnd, int64_t firstUnconsumed,
                        int64_t pageLength) {
  if (bounded) throw OutOfPiece{};
  // What the view will no longer hold goes to the writer first.
  Emit(writer, firstUnconsumed);
  needEnd = std::min(needEnd, pageLength + 1);
  while (End() < needEnd) {
    const int64_t left = pageLength - End() + 1;
    const int64_t want = std::max(needEnd - End(), static_cast<int64_t>(chunk));
    const size_t ask = static_cast<size_t>(std::min(left, want));
    const char* view = nullptr;
    size_t got = 0;
    const int error = source != nullptr
                          ? source->ReadView(pending - 1, ask, view, got)
                          : platform::dos::ReadView(file, pending - 1, ask, view, got);
    if (error != 0) Fail(error);
    // The page is shorter than it was when it was opened.
    if (got == 0) Fail(platform::dos::kInputPastEnd);
    len = static_cast<size_t>(End() - pending) + got;
    base = pending;
    data = view;
  }
}

}  // namespace pagemend::page_io
