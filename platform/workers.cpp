// The worker threads: one queue of jobs for the whole program, and the job queue itself.
#include "platform/workers.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/dos.h"
#include "platform/dos_internal.h"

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

int WantedCount() {
  static const int count = CountFromHost();
  return count;
}

JobQueue& Pool() {
  static JobQueue pool(WantedCount());
  return pool;
}

}  // namespace

int WorkerCount() {
  // The first worker thread is started here, so that a program that asks before it hands work
  // over knows whether it has one.
  static const int count = WantedCount() > 0 && Pool().StartThread() ? WantedCount() : 0;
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

bool JobQueue::AddThread() {
  try {
    threads_.reserve(limit_);  // so that the thread, once started, always finds its place
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::thread thread = QuietThread([this] { Run(); });
  if (!thread.joinable()) return false;
  threads_.push_back(std::move(thread));
  return true;
}

bool JobQueue::StartThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !threads_.empty() || AddThread();
}

void JobQueue::Push(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(mutex_);
  bool queued = false;
  try {
    jobs_.push_back(std::move(job));  // nothing moved when it throws
    queued = true;
  } catch (const std::bad_alloc&) {
  }
  // A thread more while more jobs wait than threads do.
  if (queued && threads_.size() < limit_ && jobs_.size() > idle_) AddThread();
  if (!threads_.empty()) {
    lock.unlock();
    if (queued) {
      work_.notify_one();
    } else {
      job();
    }
    return;
  }
  // No thread: the jobs run here, in the order they came.
  while (!jobs_.empty()) {
    std::function<void()> next = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    next();
    lock.lock();
  }
  lock.unlock();
  if (!queued) job();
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
  if (dos::internal::CountOp(dos::FaultOp::kThread) != 0) return {};
  // A signal that a fault raises in the thread itself stays open: blocked, the host would end the
  // program with it at once, without the handler that gives the terminal back.
  sigset_t quiet, before;
  sigfillset(&quiet);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&quiet, sig);
  pthread_sigmask(SIG_SETMASK, &quiet, &before);
  std::thread thread;
  try {
    thread = std::thread(std::move(body));
  } catch (...) {
    // std::system_error (no thread to be had) or std::bad_alloc: no thread.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

}  // namespace platform
