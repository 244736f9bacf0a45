// Worker threads of the stand-in machine: work a program hands over to run beside it.
//
// Every thread the platform starts blocks every signal, so that the terminal's signals (stop,
// continue, resize, interrupt) are always handled by the program's own thread, which holds them
// back while it writes a frame to the terminal.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// How many jobs run at a time: the host's processors less one, at most 3, so 0 on a machine with
// one processor. The setting VARNO_WORKERS (0 to 16) overrides it; 0 means the program does all
// its work on its own thread.
int WorkerCount();

// Queues `job` to run on a worker thread; WorkerCount() run at a time (at least one), taken in the
// order they came. The workers finish every queued job before the program ends.
void StartJob(std::function<void()> job);

// Starts a thread with every signal blocked in it.
std::thread QuietThread(std::function<void()> body);

// Jobs run in the order they came on up to `threads` threads of the queue's own (quiet ones,
// started as jobs come); with one thread they run one after another. The queue is worked off
// before the threads stop.
class JobQueue {
 public:
  explicit JobQueue(int threads) : limit_(threads < 1 ? 1 : static_cast<size_t>(threads)) {}
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;
  ~JobQueue();
  void Push(std::function<void()> job);

 private:
  void Run();

  const size_t limit_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;  // threads waiting for a job
  bool stop_ = false;
};

}  // namespace platform
