// Bytes the terminal backend writes for a full redraw, a one-cell change and a long run of
// progress-counter updates, and what polling the keyboard costs.
//
// The backend runs on a pseudo-terminal whose other end is drained and counted by a thread, so
// the figures are the bytes a real terminal would receive.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace {

// A pseudo-terminal on standard input and output, its output counted.
class CountedTerminal {
 public:
  CountedTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) std::abort();
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ioctl(slave, TIOCSWINSZ, &ws);
    savedIn_ = dup(STDIN_FILENO);
    savedOut_ = dup(STDOUT_FILENO);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    reader_ = std::thread([this] {
      char buf[65536];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) bytes_ += static_cast<size_t>(n);
      }
    });
    setenv("TERM", "xterm-256color", 1);
    platform::InstallBackend(platform::MakeTerminalBackend());
    platform::SetColors(15, 1);
    platform::ClearScreen();
    platform::Present();
    Settle();
  }
  ~CountedTerminal() {
    platform::headless::Install();  // gives the terminal back
    Settle();
    stop_ = true;
    reader_.join();
    dup2(savedIn_, STDIN_FILENO);
    dup2(savedOut_, STDOUT_FILENO);
    close(savedIn_);
    close(savedOut_);
    close(master_);
  }
  // Waits until the output has been drained, then returns the bytes counted and starts afresh.
  size_t Settle() {
    size_t last = static_cast<size_t>(-1);
    while (bytes_.load() != last) {
      last = bytes_.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    return bytes_.exchange(0);
  }

 private:
  int master_ = -1;
  int savedIn_ = -1;
  int savedOut_ = -1;
  std::atomic<size_t> bytes_{0};
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// A screen full of text in two colours and box characters.
void FillScreen(int variant) {
  for (int r = 1; r <= platform::kRows; ++r) {
    for (int c = 1; c <= platform::kCols; ++c) {
      const uint8_t ch =
          static_cast<uint8_t>((r == 1 || r == 25) ? 205 : 'A' + (r + c + variant) % 26);
      platform::WriteCell(r, c, ch, (c / 10) % 2 ? 0x1F : 0x4E);
    }
  }
}

void BM_FullRedraw(benchmark::State& state) {
  CountedTerminal term;
  size_t bytes = 0;
  int frames = 0;
  int variant = 0;
  for (auto _ : state) {
    FillScreen(++variant);
    platform::Present();
    ++frames;
  }
  bytes = term.Settle();
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames;
}
BENCHMARK(BM_FullRedraw)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_OneCellChange(benchmark::State& state) {
  CountedTerminal term;
  FillScreen(0);
  platform::Present();
  term.Settle();
  int frames = 0;
  for (auto _ : state) {
    platform::WriteCell(12, 40, static_cast<uint8_t>('0' + frames % 10), 0x1F);
    platform::Present();
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(term.Settle()) / frames;
}
BENCHMARK(BM_OneCellChange)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// A conversion's progress: the count printed and the keyboard polled for each of 10 million
// updates, as fast as they come. The terminal gets at most about 60 frames a second.
void BM_CounterUpdates(benchmark::State& state) {
  CountedTerminal term;
  FillScreen(0);
  platform::Present();
  term.Settle();
  const long updates = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < updates; ++i) {
      platform::Locate(12, 30);
      platform::Print(std::to_string(i));
      benchmark::DoNotOptimize(platform::ReadKeyNoWait());
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double bytes = static_cast<double>(term.Settle());
  state.counters["bytes"] = bytes;
  state.counters["seconds"] = seconds;
  state.counters["frames_at_most"] = seconds * 60 + 1;
  state.counters["bytes_per_frame"] = bytes / (seconds * 60 + 1);
}
BENCHMARK(BM_CounterUpdates)->Arg(10'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The cost of one poll of an empty keyboard (the converter polls once per byte).
void BM_ReadKeyNoWait(benchmark::State& state) {
  CountedTerminal term;
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReadKeyNoWait());
}
BENCHMARK(BM_ReadKeyNoWait);

}  // namespace

BENCHMARK_MAIN();
