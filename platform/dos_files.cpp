// The DOS view's numbered files, disk space and fault injection.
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
// No exception leaves the layer: memory that cannot be had is error 7.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/ending_signals_internal.h"
#include "platform/workers.h"

namespace platform::dos {

using namespace internal;
using platform::internal::EndAsTerminated;

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr int kOutOfMemory = 7;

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

struct Fault {
  FaultOp op;
  long at;  // fires when the count of op reaches this
  int error;
};

constexpr size_t kFaultOps = static_cast<size_t>(FaultOp::kThread) + 1;

struct FaultState {
  std::mutex mutex;  // threads are started (and counted) on any thread
  std::array<long, kFaultOps> counts{};
  std::vector<Fault> armed;
};

FaultState& Faults() {
  static FaultState state;
  return state;
}

File* Get(int number) {
  if (number < 1 || number > 255) return nullptr;
  return Files()[static_cast<size_t>(number)].get();
}

// Runs one request of the layer: memory that cannot be had is error 7, and no exception leaves.
template <typename Body>
int Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return 57;
  }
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
    ssize_t w =
        pwrite(fd, p + done, n - done, static_cast<off_t>(position + static_cast<int64_t>(done)));
    if (w < 0) {
      if (errno == EINTR) continue;
      return ErrnoToDos(errno, 57);
    }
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
      ssize_t n = pread(f.fd, out + got, count - got, static_cast<off_t>(at));
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrnoToDos(errno, 72);
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
      continue;
    }
    f.rbuf.resize(kBufferSize);
    ssize_t n = pread(f.fd, f.rbuf.data(), kBufferSize, static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      f.rlen = 0;
      return ErrnoToDos(errno, 72);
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
    ssize_t n =
        pread(fd, out + got, count - got, static_cast<off_t>(position + static_cast<int64_t>(got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoToDos(errno, 72);
    }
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
    if (fstat(f.fd, &st) != 0) return ErrnoToDos(errno, 72);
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

struct SpaceOverride {
  bool registers = false;  // answer `figures` as they are
  DiskFree figures;
  uint64_t freeBytes = 0;
  uint64_t totalBytes = 0;
};

std::array<std::optional<SpaceOverride>, 26>& SpaceOverrides() {
  static std::array<std::optional<SpaceOverride>, 26> overrides;
  return overrides;
}

}  // namespace

namespace internal {

int CountOp(FaultOp op) {
  FaultState& f = Faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  long n = ++f.counts[static_cast<size_t>(op)];
  for (auto it = f.armed.begin(); it != f.armed.end(); ++it) {
    if (it->op == op && it->at == n) {
      int error = it->error;
      f.armed.erase(it);
      return error;
    }
  }
  return 0;
}

// The start of every read (op kRead) or write (op kWrite) of file `number`: an injected fault of
// that kind, no such file (52) or a file not open for it (54); 0 with f the file.
int Access(int number, FaultOp op, File*& f) {
  if (int e = CountOp(op); e != 0) return e;
  f = Get(number);
  if (f == nullptr) return 52;
  return (op == FaultOp::kRead ? CanRead(*f) : CanWrite(*f)) ? 0 : 54;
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
    if (number < 1 || number > 255) return 52;
    if (Get(number) != nullptr) return 55;
    if (mode == OpenMode::kRandom && recordLength < 1) return 54;
    Resolved r;
    if (int e = Resolve(path, r, false); e != 0) return e;
    if (r.exists && r.isDir) return 75;
    if (!r.exists && mode == OpenMode::kInput) return 53;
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
    int fd = ::open(r.host.c_str(), flags, 0666);
    if (fd < 0) return ErrnoToDos(errno, 53);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
      int e = ErrnoToDos(errno, 57);
      ::close(fd);
      return e;
    }
    // Only a regular file is read (a FIFO or a device is no file to read); the file's own reads
    // and writes block as usual.
    if ((mode == OpenMode::kInput && !S_ISREG(st.st_mode)) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      ::close(fd);
      return 53;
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
  if (number < 1 || number > 255) return injected != 0 ? injected : 52;
  auto& slot = Files()[static_cast<size_t>(number)];
  if (!slot) return injected;
  int e = WriteBack(*slot);
  if (::close(slot->fd) != 0 && e == 0) e = ErrnoToDos(errno, 57);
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
    if (position < 0) return 63;
    return DoRead(*f, position, static_cast<char*>(buffer), count, got);
  });
}

int WriteAt(int number, int64_t position, std::string_view bytes) {
  return Guarded([&] {
    File* f = nullptr;
    if (int e = Access(number, FaultOp::kWrite, f); e != 0) return e;
    if (position < 0) return 63;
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
    if (f == nullptr) return 52;
    if (f->mode != OpenMode::kInput) return 54;
    if (from < 0 || from > f->position) return 63;
    return DoView(*f, from, count, data, got);
  });
}

int HoldView(int number, int64_t position, size_t count, HeldView& view) {
  ReleaseView(view);
  return Guarded([&] {
    File* f = nullptr;
    if (int e = Access(number, FaultOp::kRead, f); e != 0) return e;
    if (position < 0) return 63;
    Settle(*f);
    if (!f->wbuf.empty()) {
      if (int e = WriteBack(*f); e != 0) return e;
    }
    // No more room than the file has bytes there.
    struct stat st {};
    if (fstat(f->fd, &st) != 0) return ErrnoToDos(errno, 72);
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
  if (f == nullptr) return 52;
  if (position < 0) return 63;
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
    if (from > buffer.size() || count > buffer.size() - from) return 63;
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
    if (Background().Available()) {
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
    if (record < 1) return 63;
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
    if (record < 1) return 63;
    if (bytes.size() > static_cast<size_t>(f->recordLength)) return 50;
    std::string padded(bytes);
    padded.resize(static_cast<size_t>(f->recordLength), '\0');
    return DoWrite(*f, (record - 1) * f->recordLength, padded);
  });
}

int Length(int number, int64_t& length) {
  File* f = Get(number);
  if (f == nullptr) return 52;
  length = f->size;
  return 0;
}

int Flush(int number) {
  return Guarded([&] {
    int injected = CountOp(FaultOp::kFlush);
    File* f = Get(number);
    if (f == nullptr) return injected != 0 ? injected : 52;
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
    int r = 0;
    do {
      r = ::fsync(f->fd);
    } while (r != 0 && errno == EINTR);
    if (r != 0 && errno != EINVAL && errno != EROFS) {
      f->writeError = ErrnoToDos(errno, 57);
      return f->writeError;
    }
    return 0;
  });
}

int StampOf(int number, FileStamp& stamp) {
  return Guarded([&] {
    File* f = Get(number);
    if (f == nullptr) return 52;
    Settle(*f);
    struct stat st {};
    if (fstat(f->fd, &st) != 0) return ErrnoToDos(errno, 57);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return 0;
  });
}

int DeleteFile(std::string_view path) {
  return Guarded([&] {
    Resolved r;
    if (int e = Resolve(path, r, false); e != 0) return e;
    if (!r.exists) return 53;
    if (r.isDir) return 75;
    if (unlink(JoinHost(r.parent, r.names.back()).c_str()) != 0) return ErrnoToDos(errno, 53);
    return 0;
  });
}

namespace {

// The host entries of a rename or link from oldPath to newPath (a bare new name stays in the old
// file's folder): 0 with src, dst and whether dst exists (as another entry, or as the same one
// spelled otherwise: sameEntry), or the DOS error.
struct EntryPair {
  std::string src, dst;
  bool exists = false;
  bool isDir = false;
  bool sameEntry = false;
};
int ResolvePair(std::string_view oldPath, std::string_view newPath, EntryPair& pair) {
  Resolved from;
  if (int e = Resolve(oldPath, from, false); e != 0) return e;
  if (!from.exists || from.names.empty()) return 53;
  Resolved to;
  if (newPath.find_first_of("\\/:") == std::string_view::npos) {
    std::string canon = CanonicalOf(from.drive, from.names);
    canon.resize(canon.rfind('\\') + 1);
    canon += newPath;
    if (int e = Resolve(canon, to, false); e != 0) return e;
  } else {
    if (int e = Resolve(newPath, to, false); e != 0) return e;
  }
  if (to.drive != from.drive) return 74;
  if (to.names.empty()) return 58;
  pair.src = JoinHost(from.parent, from.names.back());
  pair.dst = JoinHost(to.parent, to.names.back());
  // The same entry under another spelling of its name is a change of case, not a clash.
  pair.sameEntry = to.exists && to.parent == from.parent && to.names.back() == from.names.back();
  pair.exists = to.exists && !pair.sameEntry;
  pair.isDir = to.exists && to.isDir;
  if (pair.sameEntry) {
    pair.dst = JoinHost(to.parent, std::string(newPath.substr(newPath.find_last_of("\\/:") + 1)));
  }
  return 0;
}

}  // namespace

namespace {

// A rename of the entry at oldPath to newPath; `over` lets it take the place of a file that
// stands under the new name (never of a folder).
int RenameEntry(std::string_view oldPath, std::string_view newPath, bool over) {
  return Guarded([&] {
    if (int e = CountOp(FaultOp::kRename); e != 0) return e;
    EntryPair pair;
    if (int e = ResolvePair(oldPath, newPath, pair); e != 0) return e;
    if (pair.exists && !over) return 58;
    if (pair.exists && pair.isDir) return 75;
    if (::rename(pair.src.c_str(), pair.dst.c_str()) != 0) return ErrnoToDos(errno, 53);
    return 0;
  });
}

}  // namespace

int RenameFile(std::string_view oldPath, std::string_view newPath) {
  return RenameEntry(oldPath, newPath, false);
}

int RenameOver(std::string_view oldPath, std::string_view newPath) {
  return RenameEntry(oldPath, newPath, true);
}

int LinkFile(std::string_view existingPath, std::string_view newPath) {
  return Guarded([&] {
    if (int e = CountOp(FaultOp::kLink); e != 0) return e;
    EntryPair pair;
    if (int e = ResolvePair(existingPath, newPath, pair); e != 0) return e;
    if (pair.exists || pair.sameEntry) return 58;
    if (::linkat(AT_FDCWD, pair.src.c_str(), AT_FDCWD, pair.dst.c_str(), 0) != 0) {
      switch (errno) {
        case EPERM:
        case EOPNOTSUPP:
        case EMLINK:
        case ENOSYS:
        case EXDEV:
          return 75;
        default:
          return ErrnoToDos(errno, 53);
      }
    }
    return 0;
  });
}

int EntryName(std::string_view path, std::string& hostName) {
  return Guarded([&] {
    if (int e = CountOp(FaultOp::kLookup); e != 0) return e;
    Resolved r;
    if (int e = Resolve(path, r, false); e != 0) return e;
    if (!r.exists) return 53;
    if (r.names.empty()) return 75;  // a root has no entry
    hostName = r.names.back();
    return 0;
  });
}

int FlushFolder(std::string_view path) {
  return Guarded([&] {
    if (int e = CountOp(FaultOp::kFlush); e != 0) return e;
    Resolved r;
    if (int e = Resolve(path, r, false); e != 0) return e;
    if (!r.exists || !r.isDir) return 76;
    const int fd = ::open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrnoToDos(errno, 76);
    int result = 0;
    do {
      result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    // A file system that keeps no folder on stable storage (EINVAL) has nothing to put there.
    const int e = result != 0 && errno != EINVAL && errno != EROFS ? ErrnoToDos(errno, 57) : 0;
    ::close(fd);
    return e;
  });
}

// ---- The scratch file
// ----------------------------------------------------------------------------

namespace {

// Read by the signal handlers: the host path, the file it named when it was set, and whether it
// names a file to delete.
char g_scratch[PATH_MAX + 1];
dev_t g_scratchDevice = 0;
ino_t g_scratchInode = 0;
volatile sig_atomic_t g_scratchSet = 0;

// Deletes the scratch file, but only while its name still names the file this program made: a
// file another program has put under that name meanwhile is that program's. Safe in a signal
// handler.
void UnlinkScratch() {
  struct stat st {};
  if (::lstat(g_scratch, &st) != 0) return;
  if (st.st_dev != g_scratchDevice || st.st_ino != g_scratchInode) return;
  ::unlink(g_scratch);
}
constexpr int kScratchSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_before[std::size(kScratchSignals)];

void OnScratchSignal(int sig) {
  const int savedErrno = errno;
  if (g_scratchSet != 0) {
    g_scratchSet = 0;
    UnlinkScratch();
  }
  // The action the program had before takes the signal once this handler returns (it is held
  // back until then): the terminal is given back and the program ends as it would have.
  for (size_t i = 0; i < std::size(kScratchSignals); ++i) {
    if (kScratchSignals[i] == sig) sigaction(sig, &g_before[i], nullptr);
  }
  raise(sig);
  errno = savedErrno;
}

// Puts the handler in front of each signal's action, unless it is there already or the signal is
// ignored (a program started to ignore a signal keeps ignoring it).
void InstallScratchHandlers() {
  for (size_t i = 0; i < std::size(kScratchSignals); ++i) {
    const int sig = kScratchSignals[i];
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) != 0) continue;
    if (!(now.sa_flags & SA_SIGINFO) &&
        (now.sa_handler == SIG_IGN || now.sa_handler == OnScratchSignal)) {
      continue;
    }
    g_before[i] = now;
    struct sigaction mine {};
    mine.sa_handler = OnScratchSignal;
    sigfillset(&mine.sa_mask);
    sigaction(sig, &mine, nullptr);
  }
}

}  // namespace

int SetScratchFile(std::string_view path) {
  return Guarded([&] {
    Resolved r;
    if (int e = Resolve(path, r, false); e != 0) return e;
    if (r.names.empty()) return 75;
    const std::string host = JoinHost(r.parent, r.names.back());
    if (host.size() > PATH_MAX) return 64;
    g_scratchSet = 0;
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) return ErrnoToDos(errno, 53);
    std::memcpy(g_scratch, host.c_str(), host.size() + 1);
    g_scratchDevice = st.st_dev;
    g_scratchInode = st.st_ino;
    InstallScratchHandlers();
    g_scratchSet = 1;
    return 0;
  });
}

void KeepScratchFile() {
  g_scratchSet = 0;
}

void RemoveScratchFile() {
  if (g_scratchSet == 0) return;
  g_scratchSet = 0;
  UnlinkScratch();
}

int FileSize(std::string_view path, int64_t& size) {
  return Guarded([&] {
    Resolved r;
    if (int e = Resolve(path, r, false); e != 0) return e;
    if (!r.exists || r.isDir) return 53;
    struct stat st {};
    if (stat(r.host.c_str(), &st) != 0) return ErrnoToDos(errno, 53);
    if (!S_ISREG(st.st_mode)) return 53;  // a FIFO, a device or a socket is no file
    size = static_cast<int64_t>(st.st_size);
    return 0;
  });
}

bool LiesWithin(std::string_view path, std::string_view folder) {
  // 1 within, 0 not (a failure of the layer is 7 or 57: not within either).
  return Guarded([&] {
           std::string host, top;
           if (HostPath(path, host) != 0 || HostPath(folder, top) != 0) return 0;
           char* realPath = ::realpath(host.c_str(), nullptr);
           char* realTop = ::realpath(top.c_str(), nullptr);
           bool within = false;
           if (realPath != nullptr && realTop != nullptr) {
             const std::string_view a(realPath), b(realTop);
             within = a.size() > b.size() && a.substr(0, b.size()) == b &&
                      (b.back() == '/' || a[b.size()] == '/');
           }
           std::free(realPath);
           std::free(realTop);
           return within ? 1 : 0;
         }) == 1;
}

// ---- Disk space
// ----------------------------------------------------------------------------------

DiskFree DiskFreeFromBytes(uint64_t freeBytes, uint64_t totalBytes) {
  // The smallest cluster that keeps the free count within 16 bits: the figure DOS reports is
  // then within one cluster of the host's (a cluster is at most 1/65535 of the free space).
  DiskFree d;
  uint64_t bytesPerSector = 512;
  uint64_t sectors = (freeBytes + 65535 * bytesPerSector - 1) / (65535 * bytesPerSector);
  while (sectors > 65535 && bytesPerSector < 32768) {
    bytesPerSector *= 2;
    sectors = (freeBytes + 65535 * bytesPerSector - 1) / (65535 * bytesPerSector);
  }
  sectors = std::clamp<uint64_t>(sectors, 1, 65535);
  uint64_t cluster = sectors * bytesPerSector;
  d.bytesPerSector = static_cast<uint16_t>(bytesPerSector);
  d.sectorsPerCluster = static_cast<uint16_t>(sectors);
  d.freeClusters = static_cast<uint16_t>(std::min<uint64_t>(freeBytes / cluster, 65535));
  d.totalClusters = static_cast<uint16_t>(std::min<uint64_t>(totalBytes / cluster, 65535));
  return d;
}

int DiskSpace(char letter, DiskFree& free) {
  return Guarded([&] {
    if (letter == 0) letter = CurrentDrive();
    letter = Upper(letter);
    if (!DriveExists(letter)) return 68;
    if (const auto& o = SpaceOverrides()[static_cast<size_t>(letter - 'A')]; o) {
      free = o->registers ? o->figures : DiskFreeFromBytes(o->freeBytes, o->totalBytes);
      return 0;
    }
    std::string root;
    if (int e = DriveRoot(letter, root); e != 0) return e;
    struct statvfs vfs {};
    if (statvfs(root.c_str(), &vfs) != 0) return ErrnoToDos(errno, 71);
    uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    free = DiskFreeFromBytes(static_cast<uint64_t>(vfs.f_bavail) * unit,
                             static_cast<uint64_t>(vfs.f_blocks) * unit);
    return 0;
  });
}

void SetHostSpace(char letter, uint64_t freeBytes, uint64_t totalBytes) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return;
  SpaceOverride o;
  o.freeBytes = freeBytes;
  o.totalBytes = totalBytes;
  SpaceOverrides()[static_cast<size_t>(letter - 'A')] = o;
}

void SetDiskFreeRegisters(char letter, const DiskFree& registers) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return;
  SpaceOverride o;
  o.registers = true;
  o.figures = registers;
  SpaceOverrides()[static_cast<size_t>(letter - 'A')] = o;
}

void ClearDiskSpaceOverrides() {
  for (auto& o : SpaceOverrides()) o.reset();
}

// ---- Fault injection
// -----------------------------------------------------------------------------

void InjectFault(FaultOp op, long n, int error) {
  FaultState& f = Faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  // Counting starts afresh; faults armed earlier keep their place in the sequence.
  for (auto& armed : f.armed) armed.at -= f.counts[static_cast<size_t>(armed.op)];
  f.counts.fill(0);
  try {
    if (n >= 1 && error != 0) f.armed.push_back(Fault{op, n, error});
  } catch (const std::bad_alloc&) {
  }
}

void ClearFaults() {
  FaultState& f = Faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.armed.clear();
  f.counts.fill(0);
}

long OperationCount(FaultOp op) {
  FaultState& f = Faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  return f.counts[static_cast<size_t>(op)];
}

}  // namespace platform::dos
