// Test machine for the converter: a scripted keyboard and virtual clock like the headless
// backend, plus a record of every screen the program showed (taken whenever the screen changed
// before a keyboard poll, a wait or a present), and a temporary folder mapped as drive C:.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pagemend_test {

class RecordingBackend final : public platform::Backend {
 public:
  struct Key {
    double when;
    std::string key;
  };
  std::deque<Key> keys;
  std::vector<platform::ScreenState> frames;
  double now = 36000.0;
  int beeps = 0;
  long idlePolls = 0;
  uint64_t lastVersion = ~uint64_t{0};
  // Called each time the program waits for a key (before the key is taken), e.g. to change a
  // file while the program waits at a question.
  std::function<void()> onWaitKey;
  // Called at every keyboard poll, e.g. to let another run's lock go after a while.
  std::function<void()> onPoll;

  void Present(const platform::ScreenState&, bool) override { Snap(); }
  std::string ReadKeyNoWait() override;
  std::string WaitKey() override;
  void DiscardKeys() override {}
  double Clock() override { return now; }
  void Beep() override { ++beeps; }
  uint8_t VideoMode() override { return 3; }
  [[noreturn]] void End(int status) override;

  void Snap();

 private:
  std::string Take();
};

// Installs a fresh recording backend and returns it.
RecordingBackend& InstallRecorder();
RecordingBackend& Recorder();

// Keys typed ahead (each byte one key) and a key arriving at a virtual time.
void Type(const std::string& bytes);
void TypeAt(double when, const std::string& key);

// Screen helpers on a recorded frame or on the live screen.
std::string RowText(const platform::ScreenState& s, int row, int fromCol, int toCol);
std::string RowText(const platform::ScreenState& s, int row);
// The first recorded frame for which pred holds; nullptr when none.
const platform::ScreenState* FindFrame(
    const std::function<bool(const platform::ScreenState&)>& pred);
// The first frame that shows `text` at row, col (and, when attr >= 0, every cell of it in attr).
const platform::ScreenState* FrameWith(int row, int col, const std::string& text, int attr = -1);

// A temporary host folder mapped as drive C: (removed at the end).
class TempDisk {
 public:
  TempDisk();
  ~TempDisk();
  const std::string& root() const { return root_; }
  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
  void MakeDir(const std::string& relative) const;
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // Names in a folder of the disk, sorted.
  std::vector<std::string> List(const std::string& relative = "") const;

 private:
  std::string root_;
};

// Runs code that may end the program; the exit status, or -1 when it returned.
int RunCode(const std::function<void()>& body);

}  // namespace pagemend_test
