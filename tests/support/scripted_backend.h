// A test backend whose keys are the bytes of a script, one a read, on a clock that moves 10 ms at
// each look; a wait with no key left ends the program as the headless backend does. Tests derive
// from it for what they watch (the screens at each look, how typed-ahead keys are dropped).
#pragma once

#include <string>
#include <utility>

#include "platform/headless.h"
#include "platform/platform.h"

namespace testing_support {

class ScriptedBackend : public platform::Backend {
 public:
  explicit ScriptedBackend(std::string keys) : keys_(std::move(keys)) {}
  void Present(const platform::ScreenState&, bool) override {}
  std::string ReadKeyNoWait() override { return Next(); }
  std::string WaitKey() override {
    std::string key = Next();
    if (key.empty()) throw platform::headless::ProgramEnded{platform::headless::kScriptExhausted};
    return key;
  }
  void DiscardKeys() override {}
  double Clock() override { return now_ += 0.01; }
  void Beep() override {}
  uint8_t VideoMode() override { return 3; }
  [[noreturn]] void End(int status) override { throw platform::headless::ProgramEnded{status}; }

 protected:
  std::string keys_;  // the keys not read yet

 private:
  std::string Next() {
    if (keys_.empty()) return {};
    std::string key(1, keys_[0]);
    keys_.erase(0, 1);
    return key;
  }
  double now_ = 36000.0;
};

}  // namespace testing_support
