// The DOS view's numbered files: their buffers, reads and writes, views, records, flushes, and the
// background writer.
//
// Each open file keeps one write buffer and one read buffer, so sequential and positioned access
// in small pieces costs no system call per piece. The write buffer goes to the host when it is
// full, when a write or read lands elsewhere, and at Flush and Close. A failed write-back is
// sticky: every later write, Flush and Close of that file reports it, so it cannot be lost.
//
// ReadView and HoldView read the file into buffers of the layer; the file is never mapped into
// memory. A mapping would spare one copy, but it cannot be made safe: a mapped file that another
// program shortens raises SIGBUS on the next read of a page past its new end, wherever the
// reader is, and a mapping that the host refuses (memory limits) needs a second way of reading
// anyway. Measured on large pages, reading is not slower: the copy of a piece takes about as long
// as setting up and tearing down its mapping (which, with several threads, also interrupts every
// processor that runs one of them), and the memory is the buffers alone, reused from piece to
// piece, where the pages of a mapping stayed in the program's memory until it was torn down.
//
// Background threads (the writer of WriteBuffer) run only when the program works on several
// threads (WorkerCount() > 0) and the thread can be started; otherwise the caller does the work.
// No exception leaves the layer: memory that cannot be had is kOutOfMemory.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/ending_signals_internal.h"
#include "platform/host_calls.h"
#include "platform/workers.h"

namespace platform::dos {

using namespace internal;
using platform::internal::EndAsTerminated;

namespace {

constexpr size_t kBufferSize = 64 * 1024;
// WriteBuffer hands bytes to the background writer only past this much of a file.
constexpr int64_t kWrittenAtOnce = 1024 * 1024;

// A byte buffer whose bytes are not cleared when it grows: every byte is read into before use.
struct Bytes {
  std::unique_ptr<char[]> data;
  size_t capacity = 0;

  // Room for at least n bytes; the first `keep` bytes stay. Throws std::bad_alloc.
  void Reserve(size_t n, size_t keep) {
    if (n <= capacity) return;
    n = std::max(n, capacity * 2);
    std::unique_ptr<char[]> bigger(new char[n]);
    if (keep > 0) std::memcpy(bigger.get(), data.get(), keep);
    data = std::move(bigger);
    capacity = n;
  }
};

struct File {
  int fd = -1;
  OpenMode mode = OpenMode::kInput;
  int recordLength = 128;
  int64_t position = 0;  // sequential position
  int64_t size = 0;      // length including buffered bytes
  std::string wbuf;      // bytes not yet written, belonging at wpos
  int64_t wpos = 0;
  std::vector<char> rbuf;  // bytes read ahead from rpos
  int64_t rpos = 0;
  size_t rlen = 0;
  int writeError = 0;  // sticky error of a failed write-back
  // ReadView: the file's bytes from viewPos on, viewLen of them.
  Bytes view;
  int64_t viewPos = 0;
  size_t viewLen = 0;
  bool sequential = false;  // the host has been told that the file is read from start to end
  // WriteBuffer: buffers handed over and not yet written, and the first host error of one
  // (both guarded by the background writer's lock); `background` is set once one was handed over.
  int handedOver = 0;
  int lateError = 0;
  bool background = false;
};

std::array<std::unique_ptr<File>, 256>& Files() {
  static std::array<std::unique_ptr<File>, 256> files;
  return files;
}

File* Get(int number) {
  if (number < 1 || number > 255) return nullptr;
  return Files()[static_cast<size_t>(number)].get();
}

// A write past the process's file size limit raises SIGXFSZ, whose default action ends the
// program. Caught by a handler that does nothing, the write fails with EFBIG instead, which is a
// full disk (61) like any other. A handler rather than SIG_IGN: an ignored signal stays ignored in
// the programs this one starts, a caught one does not. A SIGXFSZ that another process sent is no
// write past the limit: it ends the program as SIGTERM does.
void OnFileSizeLimit(int sig, siginfo_t* info, void*) {
  // The host sends the signal of a write past the limit as if the program had sent it itself.
  if (info != nullptr && info->si_code <= 0 && info->si_pid != ::getpid()) EndAsTerminated(sig);
}

// Writes all n bytes at `position`; 0 or the DOS error.
int WriteAll(int fd, const char* p, size_t n, int64_t position) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w =
        host::Retry(host::Table().pwrite, fd, static_cast<const void*>(p + done), n - done,
                    static_cast<off_t>(position + static_cast<int64_t>(done)));
    if (w < 0) return ErrnoToDos(errno, kDeviceError);
    // A host that takes none of the bytes and names no error would be asked forever.
    if (w == 0) return kDeviceError;
    done += static_cast<size_t>(w);
  }
  return 0;
}

// The thread that writes the buffers handed over by WriteBuffer, in the order they came. It is
// started with the first buffer handed over, and only when the program works on several threads.
class BackgroundWriter {
 public:
  BackgroundWriter() = default;
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  ~BackgroundWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // True when buffers can be handed over: the writer's thread runs. False when the program does
  // all its work on its own thread, or the thread cannot be started.
  bool Available() {
    const bool threads = WorkerCount() > 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tried_ && threads) {
      tried_ = true;
      thread_ = QuietThread([this] { Run(); });
    }
    return thread_.joinable();
  }

  // Queues the `count` bytes from buffer[from] on for `position` of f; `buffer` gets a spare one
  // of the same size. 0, or 7 when no memory can be had for it (then nothing is handed over).
  int HandOver(File& f, std::vector<char>& buffer, size_t from, size_t count, int64_t position) {
    const size_t size = buffer.size();
    std::unique_lock<std::mutex> lock(mutex_);
    // A few buffers in flight keep the disk busy; more would only take memory.
    if (f.handedOver >= kInFlight) {
      work_.notify_one();
      done_.wait(lock, [&f] { return f.handedOver < kInFlight; });
    }
    // The buffer that comes back, and the job's place, are had before anything is handed over.
    std::vector<char> other;
    for (size_t i = 0; i < spares_; ++i) {
      if (spare_[i].size() == size) {
        other = std::move(spare_[i]);
        spare_[i] = std::move(spare_[--spares_]);
        break;
      }
    }
    try {
      if (other.size() != size) {
        lock.unlock();
        other.assign(size, '\0');
        lock.lock();
      }
      jobs_.emplace_back();
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
    Job& job = jobs_.back();
    job.file = &f;
    job.position = position;
    job.from = from;
    job.count = count;
    job.bytes = std::move(buffer);
    buffer = std::move(other);
    ++f.handedOver;
    // The thread is woken for two buffers at a time: each wake-up costs the caller a system call.
    const bool wake = jobs_.size() >= 2;
    lock.unlock();
    if (wake) work_.notify_one();
    return 0;
  }

  // Waits until every buffer of f is written; the first error of one, or 0.
  int Settle(File& f) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (f.handedOver > 0) {
      work_.notify_one();
      done_.wait(lock, [&f] { return f.handedOver == 0; });
    }
    return f.lateError;
  }

  int LateError(File& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f.lateError;
  }

 private:
  static constexpr int kInFlight = 2;

  struct Job {
    File* file = nullptr;
    int64_t position = 0;
    size_t from = 0;
    size_t count = 0;
    std::vector<char> bytes;
  };

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      const bool skip = job.file->lateError != 0;  // nothing is written after a failed write
      const int fd = job.file->fd;
      lock.unlock();
      const int e = skip ? 0 : WriteAll(fd, job.bytes.data() + job.from, job.count, job.position);
      // The disk starts on these bytes now, so the flush at the end waits for little more than
      // the last buffers (errors of the write-back itself come from that flush).
      if (e == 0 && !skip) {
        sync_file_range(fd, static_cast<off_t>(job.position), static_cast<off_t>(job.count),
                        SYNC_FILE_RANGE_WRITE);
      }
      lock.lock();
      if (e != 0 && job.file->lateError == 0) job.file->lateError = e;
      --job.file->handedOver;
      if (spares_ < spare_.size()) spare_[spares_++] = std::move(job.bytes);
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Job> jobs_;
  std::array<std::vector<char>, 4> spare_;
  size_t spares_ = 0;
  bool stop_ = false;
  bool tried_ = false;
  std::thread thread_;
};

BackgroundWriter& Background() {
  static BackgroundWriter writer;
  return writer;
}

// Waits for the buffers f handed over; a failure of one becomes the file's sticky error.
void Settle(File& f) {
  if (!f.background) return;
  const int e = Background().Settle(f);
  if (e != 0 && f.writeError == 0) f.writeError = e;
}

bool CanRead(const File& f) {
  return f.mode != OpenMode::kOutput && f.mode != OpenMode::kAppend;
}
bool CanWrite(const File& f) {
  return f.mode != OpenMode::kInput;
}

// Read-ahead bytes that a write of [position, end) overlaps are stale now.
void DropStaleReadAhead(File& f, int64_t position, int64_t end) {
  if (f.rlen > 0 && position < f.rpos + static_cast<int64_t>(f.rlen) && end > f.rpos) f.rlen = 0;
}

int WriteBack(File& f) {
  Settle(f);
  if (f.wbuf.empty()) return f.writeError;
  const int e = WriteAll(f.fd, f.wbuf.data(), f.wbuf.size(), f.wpos);
  if (e != 0 && f.writeError == 0) f.writeError = e;
  f.wbuf.clear();
  return f.writeError;
}

int DoWrite(File& f, int64_t position, std::string_view bytes) {
  Settle(f);
  if (f.writeError != 0) return f.writeError;
  if (bytes.empty()) return 0;
  int64_t end = position + static_cast<int64_t>(bytes.size());
  DropStaleReadAhead(f, position, end);
  if (!f.wbuf.empty() && position != f.wpos + static_cast<int64_t>(f.wbuf.size())) {
    if (int e = WriteBack(f); e != 0) return e;
  }
  if (f.wbuf.empty() && bytes.size() >= kBufferSize) {
    if (int e = WriteAll(f.fd, bytes.data(), bytes.size(), position); e != 0) return e;
  } else {
    if (f.wbuf.empty()) f.wpos = position;
    f.wbuf.append(bytes);
    if (f.wbuf.size() >= kBufferSize) {
      if (int e = WriteBack(f); e != 0) return e;
    }
  }
  f.size = std::max(f.size, end);
  return 0;
}

int DoRead(File& f, int64_t position, char* out, size_t count, size_t& got) {
  got = 0;
  Settle(f);
  if (!f.wbuf.empty()) {
    if (int e = WriteBack(f); e != 0) return e;
  }
  while (got < count) {
    int64_t at = position + static_cast<int64_t>(got);
    if (f.rlen > 0 && at >= f.rpos && at < f.rpos + static_cast<int64_t>(f.rlen)) {
      size_t off = static_cast<size_t>(at - f.rpos);
      size_t n = std::min(count - got, f.rlen - off);
      std::memcpy(out + got, f.rbuf.data() + off, n);
      got += n;
      continue;
    }
    if (count - got >= kBufferSize) {
      const ssize_t n = host::Retry(host::Table().pread, f.fd, static_cast<void*>(out + got),
                                    count - got, static_cast<off_t>(at));
      if (n < 0) return ErrnoToDos(errno, kDiskMediaError);
      if (n == 0) break;
      got += static_cast<size_t>(n);
      continue;
    }
    f.rbuf.resize(kBufferSize);
    const ssize_t n = host::Retry(host::Table().pread, f.fd, static_cast<void*>(f.rbuf.data()),
                                  kBufferSize, static_cast<off_t>(at));
    if (n < 0) {
      f.rlen = 0;
      return ErrnoToDos(errno, kDiskMediaError);
    }
    f.rpos = at;
    f.rlen = static_cast<size_t>(n);
    if (n == 0) break;
  }
  return 0;
}

// Reads `count` bytes at `position` into out, fewer only at the end of the file; 0 or the DOS
// error.
int ReadFull(int fd, char* out, size_t count, int64_t position, size_t& got) {
  got = 0;
  while (got < count) {
    const ssize_t n =
        host::Retry(host::Table().pread, fd, static_cast<void*>(out + got), count - got,
                    static_cast<off_t>(position + static_cast<int64_t>(got)));
    if (n < 0) return ErrnoToDos(errno, kDiskMediaError);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return 0;
}

// ReadView: the bytes from `from` up to `end` (fewer at the file's end) in the file's view
// buffer; those from `from` on that are there already are kept, the rest is read.
int DoView(File& f, int64_t from, size_t count, const char*& data, size_t& got) {
  got = 0;
  const int64_t pos = f.position;
  int64_t end = pos + static_cast<int64_t>(count);
  const int64_t have = f.viewPos + static_cast<int64_t>(f.viewLen);
  if (end > have) {
    // No more room than the file has bytes.
    struct stat st {};
    if (host::Retry(host::Table().fstat, f.fd, &st) != 0) return ErrnoToDos(errno, kDiskMediaError);
    end = std::max(pos, std::min(end, static_cast<int64_t>(st.st_size)));
  }
  if (!f.sequential) {
    f.sequential = true;
    posix_fadvise(f.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  size_t kept = 0;
  if (from >= f.viewPos && from <= have) {
    kept = static_cast<size_t>(have - from);
    if (from > f.viewPos)
      std::memmove(f.view.data.get(), f.view.data.get() + (from - f.viewPos), kept);
  }
  f.viewPos = from;
  f.viewLen = kept;
  const int64_t next = from + static_cast<int64_t>(kept);
  if (next < end) {
    f.view.Reserve(static_cast<size_t>(end - from), kept);
    size_t read = 0;
    if (int e =
            ReadFull(f.fd, f.view.data.get() + kept, static_cast<size_t>(end - next), next, read);
        e != 0) {
      f.viewLen = 0;
      return e;
    }
    f.viewLen = kept + read;
  }
  data = f.viewLen > 0 ? f.view.data.get() : "";
  const int64_t stop = std::min(end, f.viewPos + static_cast<int64_t>(f.viewLen));
  got = static_cast<size_t>(std::max(stop, pos) - pos);
  f.position = pos + static_cast<int64_t>(got);
  return 0;
}

}  // namespace

namespace internal {

// The start of every read (op kRead) or write (op kWrite) of file `number`: an injected fault of
// that kind, no such file (52) or a file not open for it (54); 0 with f the file.
int Access(int number, FaultOp op, File*& f) {
  if (int e = CountOp(op); e != 0) return e;
  f = Get(number);
  if (f == nullptr) return kBadFileNumber;
  return (op == FaultOp::kRead ? CanRead(*f) : CanWrite(*f)) ? 0 : kBadFileMode;
}

int HostDescriptor(int number) {
  File* f = Get(number);
  if (f == nullptr) return -1;
  Settle(*f);
  return f->fd;
}

void CatchFileSizeLimit() {
  struct sigaction current {};
  if (sigaction(SIGXFSZ, nullptr, &current) != 0) return;
  // A program's own choice (a handler, or ignoring it) stays.
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction caught {};
  caught.sa_sigaction = OnFileSizeLimit;
  sigemptyset(&caught.sa_mask);
  caught.sa_flags = SA_RESTART | SA_SIGINFO;
  sigaction(SIGXFSZ, &caught, nullptr);
}

}  // namespace internal

// ---- Files --------------------------------------------------------------------------------------

int Open(int number, std::string_view path, OpenMode mode, int recordLength) {
  return Guarded([&] {
    if (int e = CountOp(FaultOp::kOpen); e != 0) return e;
    if (number < 1 || number > 255) return kBadFileNumber;
    if (Get(number) != nullptr) return kFileAlreadyOpen;
    if (mode == OpenMode::kRandom && recordLength < 1) return kBadFileMode;
    Resolved r;
    if (int e = Resolve(path, r, false); e != 0) return e;
    if (r.exists && r.isDir) return kAccessDenied;
    if (!r.exists && mode == OpenMode::kInput) return kFileNotFound;
    // Without blocking: a FIFO or a device under the name must not hold the program up.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    switch (mode) {
      case OpenMode::kInput:
        flags |= O_RDONLY;
        break;
      case OpenMode::kOutput:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
      case OpenMode::kAppend:
        flags |= O_WRONLY | O_CREAT;
        break;
      case OpenMode::kBinary:
      case OpenMode::kRandom:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    if (mode != OpenMode::kInput) CatchFileSizeLimit();
    auto f = std::make_unique<File>();
    const int fd = host::Retry(host::Table().open, r.host.c_str(), flags, mode_t{0666});
    if (fd < 0) return ErrnoToDos(errno, kFileNotFound);
    if (!r.exists) FolderChanged(r.parent, r.names.back(), true);
    struct stat st {};
    if (host::Retry(host::Table().fstat, fd, &st) != 0) {
      int e = ErrnoToDos(errno, kDeviceError);
      host::Table().close(fd);
      return e;
    }
    // Only a regular file is read (a FIFO or a device is no file to read); the file's own reads
    // and writes block as usual.
    if ((mode == OpenMode::kInput && !S_ISREG(st.st_mode)) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      host::Table().close(fd);
      return kFileNotFound;
    }
    f->fd = fd;
    f->mode = mode;
    f->recordLength = recordLength;
    f->size = static_cast<int64_t>(st.st_size);
    f->position = mode == OpenMode::kAppend ? f->size : 0;
    Files()[static_cast<size_t>(number)] = std::move(f);
    return 0;
  });
}

namespace {

int CloseFile(int number) {
  int injected = CountOp(FaultOp::kClose);
  if (number < 1 || number > 255) return injected != 0 ? injected : kBadFileNumber;
  auto& slot = Files()[static_cast<size_t>(number)];
  if (!slot) return injected;
  int e = WriteBack(*slot);
  // A close broken off by an interrupt has freed the descriptor all the same: not repeated.
  if (host::Table().close(slot->fd) != 0 && errno != EINTR && e == 0)
    e = ErrnoToDos(errno, kDeviceError);
  slot.reset();
  return injected != 0 ? injected : e;
}

}  // namespace

int Close(int number) {
  return Guarded([&] { return CloseFile(number); });
}

void CloseAll() {
  for (int n = 1; n <= 255; ++n) {
    if (Get(n) != nullptr) Close(n);
  }
}

bool IsOpen(int number) {
  return Get(number) != nullptr;
}

int ReadAt(int number, int64_t position, void* buffer, size_t count, size_t& got) {
  got = 0;
  return Guarded([&] {
    File* f = nullptr;
    if (int e = Access(number, FaultOp::kRead, f); e != 0) return e;
    if (position < 0) return kBadRecordNumber;
    return DoRead(*f, position, static_cast<char*>(buffer), count, got);
  });
}

int WriteAt(int number, int64_t position, std::string_view bytes) {
  return Guarded([&] {
    File* f = nullptr;
    if (int e = Access(number, FaultOp::kWrite, f); e != 0) return e;
    if (position < 0) return kBadRecordNumber;
    return DoWrite(*f, position, bytes);
  });
}

int Read(int number, void* buffer, size_t count, size_t& got) {
  got = 0;
  return Guarded([&] {
    File* f = nullptr;
    if (int e = Access(number, FaultOp::kRead, f); e != 0) return e;
    int e = DoRead(*f, f->position, static_cast<char*>(buffer), count, got);
    f->position += static_cast<int64_t>(got);
    return e;
  });
}

int Write(int number, std::string_view bytes) {
  return Guarded([&] {
    File* f = nullptr;
    if (int e = Access(number, FaultOp::kWrite, f); e != 0) return e;
    int e = DoWrite(*f, f->position, bytes);
    if (e == 0) f->position += static_cast<int64_t>(bytes.size());
    return e;
  });
}

int ReadView(int number, int64_t from, size_t count, const char*& data, size_t& got) {
  got = 0;
  return Guarded([&] {
    if (int e = CountOp(FaultOp::kRead); e != 0) return e;
    File* f = Get(number);
    if (f == nullptr) return kBadFileNumber;
    if (f->mode != OpenMode::kInput) return kBadFileMode;
    if (from < 0 || from > f->position) return kBadRecordNumber;
    return DoView(*f, from, count, data, got);
  });
}

int HoldView(int number, int64_t position, size_t count, HeldView& view) {
  ReleaseView(view);
  return Guarded([&] {
    File* f = nullptr;
    if (int e = Access(number, FaultOp::kRead, f); e != 0) return e;
    if (position < 0) return kBadRecordNumber;
    Settle(*f);
    if (!f->wbuf.empty()) {
      if (int e = WriteBack(*f); e != 0) return e;
    }
    // No more room than the file has bytes there.
    struct stat st {};
    if (host::Retry(host::Table().fstat, f->fd, &st) != 0)
      return ErrnoToDos(errno, kDiskMediaError);
    const int64_t size = static_cast<int64_t>(st.st_size);
    const int64_t end = std::max(position, std::min(position + static_cast<int64_t>(count), size));
    const size_t want = static_cast<size_t>(end - position);
    if (want > view.bytes.size()) {
      view.bytes.clear();
      view.bytes.shrink_to_fit();
      view.bytes.resize(want);
    }
    size_t got = 0;
    if (int e = ReadFull(f->fd, view.bytes.data(), want, position, got); e != 0) return e;
    view.data = got > 0 ? view.bytes.data() : "";
    view.length = got;
    return 0;
  });
}

void ReleaseView(HeldView& view) {
  view.data = nullptr;
  view.length = 0;
}

int Seek(int number, int64_t position) {
  File* f = Get(number);
  if (f == nullptr) return kBadFileNumber;
  if (position < 0) return kBadRecordNumber;
  f->position = position;
  return 0;
}

int WriteBuffer(int number, std::vector<char>& buffer, size_t count) {
  return WriteBuffer(number, buffer, 0, count);
}

int WriteBuffer(int number, std::vector<char>& buffer, size_t from, size_t count) {
  return Guarded([&] {
    File* f = nullptr;
    if (int e = Access(number, FaultOp::kWrite, f); e != 0) return e;
    if (from > buffer.size() || count > buffer.size() - from) return kBadRecordNumber;
    if (f->writeError != 0) return f->writeError;
    if (f->background) {
      if (int e = Background().LateError(*f); e != 0) {
        f->writeError = e;
        return e;
      }
    }
    if (count == 0) return 0;
    const int64_t end = f->position + static_cast<int64_t>(count);
    DropStaleReadAhead(*f, f->position, end);
    // Bytes still in the write buffer belong before these.
    if (!f->wbuf.empty()) {
      if (int e = WriteBack(*f); e != 0) return e;
    }
    // The first bytes of a file are written at once: a small file is written before a thread
    // could be started for it.
    if ((f->background || end > kWrittenAtOnce) && Background().Available()) {
      f->background = true;
      if (int e = Background().HandOver(*f, buffer, from, count, f->position); e != 0) return e;
    } else if (int e = WriteAll(f->fd, buffer.data() + from, count, f->position); e != 0) {
      // Without the writer's thread the caller writes; the error stays as a failed write-back.
      f->writeError = e;
      return e;
    }
    f->position = end;
    f->size = std::max(f->size, end);
    return 0;
  });
}

int ReadRecord(int number, int64_t record, std::string& bytes) {
  bytes.clear();
  return Guarded([&] {
    File* f = nullptr;
    if (int e = Access(number, FaultOp::kRead, f); e != 0) return e;
    if (record < 1) return kBadRecordNumber;
    bytes.assign(static_cast<size_t>(f->recordLength), '\0');
    size_t got = 0;
    int e = DoRead(*f, (record - 1) * f->recordLength, bytes.data(), bytes.size(), got);
    if (e != 0) bytes.clear();
    return e;
  });
}

int WriteRecord(int number, int64_t record, std::string_view bytes) {
  return Guarded([&] {
    File* f = nullptr;
    if (int e = Access(number, FaultOp::kWrite, f); e != 0) return e;
    if (record < 1) return kBadRecordNumber;
    if (bytes.size() > static_cast<size_t>(f->recordLength)) return kRecordTooLong;
    std::string padded(bytes);
    padded.resize(static_cast<size_t>(f->recordLength), '\0');
    return DoWrite(*f, (record - 1) * f->recordLength, padded);
  });
}

int Length(int number, int64_t& length) {
  File* f = Get(number);
  if (f == nullptr) return kBadFileNumber;
  length = f->size;
  return 0;
}

int Flush(int number) {
  return Guarded([&] {
    int injected = CountOp(FaultOp::kFlush);
    File* f = Get(number);
    if (f == nullptr) return injected != 0 ? injected : kBadFileNumber;
    if (injected != 0) {
      // As a failed write-back: the buffered bytes are lost and the error stays with the file.
      Settle(*f);
      f->wbuf.clear();
      if (f->writeError == 0) f->writeError = injected;
      return injected;
    }
    if (int e = WriteBack(*f); e != 0) return e;
    if (!CanWrite(*f)) return 0;
    // What was written reaches stable storage; a host that cannot make it so has lost it.
    const int r = host::Retry(host::Table().fsync, f->fd);
    if (r != 0 && errno != EINVAL && errno != EROFS) {
      f->writeError = ErrnoToDos(errno, kDeviceError);
      return f->writeError;
    }
    return 0;
  });
}

int StampOf(int number, FileStamp& stamp) {
  return Guarded([&] {
    File* f = Get(number);
    if (f == nullptr) return kBadFileNumber;
    Settle(*f);
    struct stat st {};
    if (host::Retry(host::Table().fstat, f->fd, &st) != 0) return ErrnoToDos(errno, kDeviceError);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.modified = internal::Nanos(st.st_mtim);
    return 0;
  });
}

}  // namespace platform::dos
