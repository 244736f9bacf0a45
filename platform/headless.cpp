// The headless backend: scripted keys, a virtual clock, counted beeps, BIOS facts set by tests.
#include "platform/headless.h"

#include <cmath>
#include <deque>

namespace platform::headless {
namespace {

// Answers a program's keyboard, clock and BIOS calls from plain fields held in one backend object,
// so a run depends only on what the test has set. The free functions reach that object through
// H(), which installs one if another backend is active. Reading the keyboard drives everything: it
// runs due actions, hands out keys and moves the clock, and ending the program becomes an
// exception that RunProgram turns into a status.
struct ScriptedKey {
  double when;  // virtual time at which it arrives (0: typed ahead)
  std::string key;
  std::function<void()> action;  // instead of a key: run when reached
};

class HeadlessBackend final : public Backend {
 public:
  std::deque<ScriptedKey> script;
  double now = kStartTime;
  int beeps = 0;
  int presents = 0;
  long idlePolls = 0;
  uint8_t videoMode = 3;
  uint16_t memoryKb = 640;
  uint8_t printer = 0x90;
  uint16_t mux160A = 0x160A;
  uint16_t mux4680 = 0x4680;
  uint16_t mux160ACx = 0;
  MemoryFigures memory{300'000, 20'000, 4'000};

  void Present(const ScreenState&, bool) override { ++presents; }

  std::string ReadKeyNoWait() override {
    RunActions();
    if (!script.empty() && script.front().when <= now) {
      idlePolls = 0;
      return Take();
    }
    now += kPollStep;
    // Only an empty script counts as idle. With a timed key still to come, the polls themselves
    // bring the clock to it: a key 3 seconds ahead is reached after about 3000 polls.
    if (script.empty() && ++idlePolls > kMaxIdlePolls) throw ProgramEnded{kScriptExhausted};
    return {};
  }

  std::string WaitKey() override {
    RunActions();
    if (script.empty()) throw ProgramEnded{kScriptExhausted};
    // The clock only jumps forward; a key typed ahead (time 0) leaves it alone.
    if (script.front().when > now) now = script.front().when;
    idlePolls = 0;
    return Take();
  }

  void DiscardKeys() override {}  // the script stands for keys pressed later
  // Wraps at midnight, so 86401 reads as 1. Key times are compared with the unwrapped clock, so a
  // key due one second after midnight needs 86401.
  double Clock() override { return std::fmod(now, 86400.0); }
  void Beep() override { ++beeps; }
  uint8_t VideoMode() override { return videoMode; }
  uint16_t MemorySizeKb() override { return memoryKb; }
  uint8_t PrinterStatus() override { return printer; }
  uint16_t Multiplex160A() override { return mux160A; }
  uint16_t Multiplex4680() override { return mux4680; }
  uint16_t Multiplex160ACx() override { return mux160ACx; }
  MemoryFigures Memory() override { return memory; }
  [[noreturn]] void End(int status) override { throw ProgramEnded{status}; }

 private:
  void RunActions() {
    while (!script.empty() && script.front().action && script.front().when <= now) {
      // The action is moved out and popped before it runs, because it may itself add keys or clear
      // the script.
      auto action = std::move(script.front().action);
      script.pop_front();
      action();
    }
  }

  std::string Take() {
    std::string key = std::move(script.front().key);
    script.pop_front();
    return key;
  }
};

HeadlessBackend& H() {
  // Another kind of backend gives null here and is replaced by a fresh headless one.
  auto* b = dynamic_cast<HeadlessBackend*>(&ActiveBackend());
  if (b == nullptr) {
    Install();
    b = static_cast<HeadlessBackend*>(&ActiveBackend());
  }
  return *b;
}

}  // namespace

std::string Ext(uint8_t scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

void Install() {
  InstallBackend(std::make_unique<HeadlessBackend>());
}

void TypeKeys(std::string_view bytes) {
  for (char c : bytes) H().script.push_back({0.0, std::string(1, c), {}});
}
void TypeKey(const std::string& key) {
  H().script.push_back({0.0, key, {}});
}
void TypeKeyAt(double when, const std::string& key) {
  // The script is read in the order typed, not sorted by time: a key at 36005 holds back every
  // entry added after it until then.
  H().script.push_back({when, key, {}});
}
void TypeAction(std::function<void()> action) {
  H().script.push_back({0.0, std::string(), std::move(action)});
}
size_t KeysLeft() {
  return H().script.size();
}
void ClearKeys() {
  H().script.clear();
}

double Now() {
  return H().now;
}
void SetClock(double seconds) {
  H().now = seconds;
}
int Beeps() {
  return H().beeps;
}

void SetVideoMode(uint8_t mode) {
  H().videoMode = mode;
}
void SetMemorySizeKb(uint16_t kb) {
  H().memoryKb = kb;
}
void SetPrinterStatus(uint8_t status) {
  H().printer = status;
}
void SetMultiplex(uint16_t ax160A, uint16_t ax4680, uint16_t cx160A) {
  H().mux160A = ax160A;
  H().mux4680 = ax4680;
  H().mux160ACx = cx160A;
}
void SetMemoryFigures(const MemoryFigures& figures) {
  H().memory = figures;
}

Cell CellAt(int row, int col) {
  return ReadCell(row, col);
}

std::string RowText(int row) {
  return RowText(row, 1, kCols);
}
std::string RowText(int row, int fromCol, int toCol) {
  // Columns count from 1, and a fromCol beyond toCol gives an empty string.
  std::string out;
  for (int c = fromCol; c <= toCol; ++c) out.push_back(static_cast<char>(ReadCell(row, c).ch));
  return out;
}
std::string RowAttrs(int row, int fromCol, int toCol) {
  std::string out;
  for (int c = fromCol; c <= toCol; ++c) out.push_back(static_cast<char>(ReadCell(row, c).attr));
  return out;
}
int Presents() {
  return H().presents;
}

int RunProgram(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnded& end) {
    return end.status;
  }
  return -1;
}

}  // namespace platform::headless
