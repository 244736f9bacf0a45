// Test machine for the hardening tests: a scripted keyboard on a virtual clock that also keeps
// every screen the program showed (so that a message shown and then cleared is still seen), and a
// temporary host folder mapped as a drive.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/platform.h"

namespace hardening {

// True in a build with AddressSanitizer or ThreadSanitizer, which need far more address space
// than the limits of the tests allow.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized =
    true;  // the sanitizers need far more address space than a limit allows
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

class Machine final : public platform::Backend {
 public:
  struct Key {
    double when;
    std::string key;
  };
  std::deque<Key> keys;
  std::vector<std::string> screens;  // the 25 rows of each screen shown, joined
  double now = 36000.0;
  // Called at every keyboard poll (the converter polls between stretches of the page).
  std::function<void()> onPoll;

  void Present(const platform::ScreenState&, bool) override { Snap(); }
  std::string ReadKeyNoWait() override;
  std::string WaitKey() override;
  void DiscardKeys() override {}
  double Clock() override { return now; }
  void Beep() override {}
  uint8_t VideoMode() override { return 3; }
  [[noreturn]] void End(int status) override;

  // True when some screen shown so far held `text`.
  bool Showed(const std::string& text) const;

 private:
  void Snap();
  std::string Take();
  long idlePolls_ = 0;
  uint64_t lastVersion_ = ~uint64_t{0};
};

// The name of a file operation, for the traces of the sweeps.
const char* OpName(platform::dos::FaultOp op);

// Installs a fresh machine and returns it.
Machine& InstallMachine();

// Each byte one key, typed ahead; a key arriving at a virtual time.
void Type(const std::string& bytes);
void TypeAt(double when, const std::string& key);

// Runs code that may end the program: the exit status, or -1 when it returned.
int Run(const std::function<void()>& body);

// Runs `prepare`, then `body`, in a forked child (under RunProgram) whose address space may grow
// only `headroom` bytes beyond what it holds when the body starts (RLIMIT_AS). The body's return
// value (0 to 95) as the child's exit status; 96 when the program ended instead, 97 when an
// exception left the body, 98 when one left `prepare`, 99 when the limit could not be set; 100 +
// the signal's number when a signal ended the child; -1 when the child could not be run.
int RunWithHeadroom(size_t headroom, const std::function<void()>& prepare,
                    const std::function<int()>& body);

// A temporary host folder mapped as a drive (removed with everything in it at the end).
class TempDrive {
 public:
  explicit TempDrive(char letter);
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;
  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  std::vector<std::string> List(const std::string& relative) const;

 private:
  std::string root_;
};

// The start of one run of pagemend on C:\WEB\PAGE.HTM of `disk`, holding `page`: a fresh machine,
// Y typed to begin and N for the delete question long after the conversion (a key waiting during
// it would be taken by its keyboard poll), the converter's default tuning, C:\WEB the current
// folder.
Machine& StartConverterRun(const TempDrive& disk, const std::string& page);

// A page of `lines` lines with an image reference on every `every`-th line and text on the
// others, and what the conversion makes of it.
struct PhotoPage {
  std::string original, converted;
  explicit PhotoPage(int lines, int every = 1);
};

}  // namespace hardening
