// The worker threads: one queue of jobs for the whole program, and the job queue itself.
#include "platform/workers.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

int CountFromHost() {
  if (const char* v = std::getenv("VARNO_WORKERS"); v != nullptr && *v != '\0') {
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (end != v && *end == '\0' && n >= 0) return static_cast<int>(std::min(n, 16L));
  }
  const unsigned processors = std::thread::hardware_concurrency();
  return processors <= 1 ? 0 : static_cast<int>(std::min(processors - 1, 3U));
}

JobQueue& Pool() {
  static JobQueue pool(WorkerCount());
  return pool;
}

}  // namespace

int WorkerCount() {
  static const int count = CountFromHost();
  return count;
}

void StartJob(std::function<void()> job) {
  Pool().Push(std::move(job));
}

JobQueue::~JobQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void JobQueue::Push(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    // A thread more while more jobs wait than threads do.
    if (threads_.size() < limit_ && jobs_.size() > idle_) {
      threads_.push_back(QuietThread([this] { Run(); }));
    }
  }
  work_.notify_one();
}

void JobQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

std::thread QuietThread(std::function<void()> body) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread thread(std::move(body));
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

}  // namespace platform
