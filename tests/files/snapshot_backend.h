// A test backend that keeps a copy of the screen each time the program reads the keyboard or sounds
// the bell (when the screen changed since the last copy), so a test can look at boxes that are
// closed again before the routine returns, and that can run a step of the test (create a folder,
// say) just before a key is delivered. Polls never deliver a key, so timed boxes always run out
// their time; waits take the next key.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

namespace testing_support {

struct Snapshot {
  platform::ScreenState screen;
  bool wait = false;  // taken at a wait for a key (else at a poll)

  std::string Text(int row, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c) out += static_cast<char>(screen.at(row, c).ch);
    return out;
  }
  uint8_t Ch(int row, int col) const { return screen.at(row, col).ch; }
  uint8_t Attr(int row, int col) const { return screen.at(row, col).attr; }
};

// A framed box as found on a snapshot: its top-left corner (218) and its width up to the
// top-right corner (191) on the same row.
struct Box {
  int row = 0, col = 0, width = 0, height = 0;
};

class SnapshotBackend final : public platform::Backend {
 public:
  struct Key {
    std::string key;
    std::function<void()> before;  // runs just before the key is delivered
  };
  std::deque<Key> keys;
  std::vector<Snapshot> snapshots;
  double now = platform::headless::kStartTime;
  int beeps = 0;
  long polls = 0;
  uint64_t lastVersion = ~0ull;

  void Present(const platform::ScreenState&, bool) override {}
  std::string ReadKeyNoWait() override {
    Take(false);
    now += platform::headless::kPollStep;
    if (++polls > 50'000'000) throw platform::headless::ProgramEnded{250};
    return {};
  }
  std::string WaitKey() override {
    Take(true);
    if (keys.empty()) throw platform::headless::ProgramEnded{platform::headless::kScriptExhausted};
    return Deliver();
  }
  void DiscardKeys() override {}
  double Clock() override { return now; }
  void Beep() override {
    Take(false);  // the screen as it is when the bell sounds (before an error box)
    ++beeps;
  }
  uint8_t VideoMode() override { return 3; }
  [[noreturn]] void End(int status) override { throw platform::headless::ProgramEnded{status}; }

 private:
  void Take(bool wait) {
    const auto& s = platform::Screen();
    if (s.version == lastVersion && !snapshots.empty()) return;
    lastVersion = s.version;
    snapshots.push_back(Snapshot{s, wait});
  }
  std::string Deliver() {
    Key k = std::move(keys.front());
    keys.pop_front();
    if (k.before) k.before();
    return k.key;
  }
};

// Installs a snapshot backend and returns it (owned by the platform).
inline SnapshotBackend& InstallSnapshotBackend() {
  auto backend = std::make_unique<SnapshotBackend>();
  SnapshotBackend& ref = *backend;
  platform::InstallBackend(std::move(backend));
  return ref;
}

// Finds the single-line frame whose top-left corner is at (row, col).
inline Box BoxAt(const Snapshot& s, int row, int col) {
  Box b;
  if (s.Ch(row, col) != 218) return b;
  int c = col + 1;
  while (c <= platform::kCols && s.Ch(row, c) == 196) ++c;
  if (c > platform::kCols || s.Ch(row, c) != 191) return b;
  int r = row + 1;
  while (r <= platform::kRows && s.Ch(r, col) == 179) ++r;
  if (r > platform::kRows || s.Ch(r, col) != 192) return b;
  b.row = row;
  b.col = col;
  b.width = c - col + 1;
  b.height = r - row + 1;
  return b;
}

// The first frame corner 218 on a row, or 0.
inline int FrameColumn(const Snapshot& s, int row) {
  for (int c = 1; c <= platform::kCols; ++c) {
    if (s.Ch(row, c) == 218) return c;
  }
  return 0;
}

}  // namespace testing_support
