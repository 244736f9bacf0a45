// Worker threads of the stand-in machine: work a program hands over to run beside it.
//
// Every thread the platform starts blocks every signal but those a fault raises in the thread
// itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS), so that the terminal's signals (stop,
// continue, resize, interrupt) are always handled by the program's own thread, which holds them
// back while it writes a frame to the terminal.
//
// A thread the host cannot start (no room for its stack, too many processes) is no error: the
// work it would have done runs on the thread that asked for it. Nothing here throws.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// How many jobs run at a time beside the program's thread: the host's processors less one, at
// most 3, so 0 on a machine with one processor. The setting VARNO_WORKERS (0 to 16) overrides it.
// 0 means the program does all its work on its own thread: then the platform starts no thread at
// all (no worker, no background writer). Also 0 when not even one worker thread can be started.
int WorkerCount();

// Queues `job` to run on a worker thread; up to WorkerCount() run at a time (at least one), taken
// in the order they came. The workers finish every queued job before the program ends. When no
// worker thread runs and none can be started (or the job cannot be queued for want of memory),
// the job runs on the caller's thread before StartJob returns; a caller that cannot have that
// asks WorkerCount() first, which is above 0 only while a worker thread runs.
void StartJob(std::function<void()> job);

// Starts a thread with the signals above blocked in it. A thread that cannot be started is
// returned not joinable (no exception).
std::thread QuietThread(std::function<void()> body);

// Jobs run in the order they came on up to `threads` threads of the queue's own (quiet ones,
// started as jobs come); with one thread they run one after another. The queue is worked off
// before the threads stop. When the queue has no thread and none can be started, Push runs the
// job (and any left waiting) on the caller's thread.
class JobQueue {
 public:
  explicit JobQueue(int threads) : limit_(threads < 1 ? 1 : static_cast<size_t>(threads)) {}
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;
  ~JobQueue();
  void Push(std::function<void()> job);
  // Starts the queue's first thread unless it runs already; false when it cannot be started.
  bool StartThread();

 private:
  void Run();
  // Starts one more thread (with the lock held); false when it cannot be started.
  bool AddThread();

  const size_t limit_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;  // threads waiting for a job
  bool stop_ = false;
};

}  // namespace platform
