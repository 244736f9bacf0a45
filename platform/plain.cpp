// The plain backend: keys from a pipe handed over as a person would give them, screens as text.
#include "platform/plain.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/programs.h"
#include "platform/terminal.h"

namespace platform {

std::string PlainScreenText(const ScreenState& screen) {
  std::string text;
  for (int r = 1; r <= kRows; ++r) {
    std::string line;
    size_t used = 0;  // length up to the last cell that is not blank
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = screen.at(r, c);
      const std::string_view glyph =
          ShowsNothing(cell.attr) ? std::string_view(" ") : Cp437Glyph(cell.ch);
      line += glyph;
      if (glyph != " ") used = line.size();
    }
    line.resize(used);
    text += line;
    text.push_back('\n');
  }
  return text;
}

void PlainKeys::Feed(std::string_view bytes, std::vector<std::string>& keys) {
  std::string run;  // bytes for the decoder, handed over together
  for (const char b : bytes) {
    if (cr_) {
      cr_ = false;
      if (b == '\n') {
        LineEnd(run, keys);
        continue;
      }
      run.push_back('\r');  // a lone CR is RETURN
      lineEmpty_ = false;
    }
    if (b == '\r') {
      cr_ = true;
    } else if (b == '\n') {
      LineEnd(run, keys);
    } else {
      run.push_back(b);
      lineEmpty_ = false;
    }
  }
  if (!run.empty()) DecodeKeyBytes(decoder_, run, keys);
}

void PlainKeys::LineEnd(std::string& run, std::vector<std::string>& keys) {
  if (lineEmpty_) run.push_back('\r');
  DecodeKeyBytes(decoder_, run, keys);
  run.clear();
  DecodeKeyTimeout(decoder_, keys);
  lineEmpty_ = true;
}

void PlainKeys::Settle(std::vector<std::string>& keys) {
  if (cr_) {
    cr_ = false;
    lineEmpty_ = false;
    DecodeKeyBytes(decoder_, "\r", keys);
  }
  DecodeKeyTimeout(decoder_, keys);
}

bool InputRanOut() {
  return ActiveBackend().InputRanOut();
}

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kIdleBeforeKey = std::chrono::seconds(1);
// Polls further apart than this are not one run of polling (the program was busy in between).
constexpr auto kPollGap = std::chrono::milliseconds(200);

class PlainBackend final : public Backend {
 public:
  PlainBackend(int in, int out) : in_(in), out_(out) {
    if (const char* d = std::getenv("VARNO_ESC_DELAY"); d != nullptr && *d != '\0') {
      const long ms = std::strtol(d, nullptr, 10);
      if (ms > 0 && ms < 10'000) escDelay_ = std::chrono::milliseconds(ms);
    }
    bool tooSmall = false;
    videoMode_ = ChooseVideoMode(std::getenv("VARNO_VIDEO_MODE"), NoColorRequested(), true, kRows,
                                 kCols, tooSmall);
    idleSince_ = lastPoll_ = SteadyClock::now();
  }

  ~PlainBackend() override { WriteScreen(); }

  // Screens are written when the program waits, not on every present.
  void Present(const ScreenState&, bool) override {}

  std::string ReadKeyNoWait() override {
    if (--countdown_ > 0) return {};
    const auto now = SteadyClock::now();
    const auto sinceRead = now - lastClockRead_;
    lastClockRead_ = now;
    if (sinceRead < std::chrono::microseconds(20)) {
      stride_ = std::min(stride_ * 2, 1 << 16);
    } else if (sinceRead > std::chrono::microseconds(100)) {
      stride_ = std::max(stride_ / 2, 1);
    }
    countdown_ = stride_;

    const uint64_t version = Screen().version;
    if (version != seenVersion_ || now - lastPoll_ > kPollGap) {
      seenVersion_ = version;
      idleSince_ = now;
    }
    lastPoll_ = now;
    if (now - idleSince_ < kIdleBeforeKey) return {};
    // The program has been waiting for a key by polling: hand the next one over, if it came.
    FillFromInput(false);
    if (keys_.empty() && !InputOver()) return {};
    idleSince_ = now;
    WriteScreen();
    return NextKey();
  }

  std::string WaitKey() override {
    WriteScreen();
    while (keys_.empty() && !InputOver()) FillFromInput(true);
    idleSince_ = SteadyClock::now();
    return NextKey();
  }

  void DiscardKeys() override {}  // keys in the input are answers still to come
  // A timed wait reads the clock in a tight loop: once the screen has stood still for a while,
  // it naps a few milliseconds every millisecond instead of spinning a processor.
  double Clock() override {
    ++clockReads_;
    const auto now = SteadyClock::now();
    if (now - lastNapCheck_ >= std::chrono::milliseconds(1)) {
      const uint64_t version = Screen().version;
      if (version != napVersion_) {
        napVersion_ = version;
        lastChange_ = now;
      }
      if (clockReads_ > kSpinningReads && now - lastChange_ >= kStillBeforeNap) {
        poll(nullptr, 0, kNapMs);
      }
      clockReads_ = 0;
      lastNapCheck_ = now;
    }
    return LocalClockSeconds();
  }
  void Beep() override {}
  MemoryFigures Memory() override { return HostMemoryFigures(); }
  uint8_t VideoMode() override { return videoMode_; }

  [[noreturn]] void End(int status) override {
    WriteScreen();
    if (status == kInputExhausted && ranOut_ && !told_) {
      std::fprintf(stderr, "%s: the input has ended before the program was done\n",
                   program_invocation_short_name);
    }
    std::exit(status);
  }

  bool InputRanOut() const override { return ranOut_; }
  void ShowNow(const ScreenState&) override { WriteScreen(); }
  bool KeysReadAhead() const override { return true; }

 private:
  bool InputOver() const { return ended_ && !keyReader_.Waiting(); }

  // The next key, or ESC once the input is over; too many of those end the program.
  std::string NextKey() {
    if (!keys_.empty()) {
      std::string key = std::move(keys_.front());
      keys_.pop_front();
      return key;
    }
    ranOut_ = true;
    if (++escapesAtEnd_ > kEscapesAtEnd) {
      std::fprintf(stderr, "%s: the input has ended and the program still waits for keys\n",
                   program_invocation_short_name);
      told_ = true;
      EndProgram(kInputExhausted);
    }
    return std::string(1, '\x1b');
  }

  // Reads the input into keys. `block`: wait until a key is decoded or the input ends (a
  // sequence cut short is settled after the ESC delay).
  void FillFromInput(bool block) {
    if (ended_) return;
    const bool waiting = keyReader_.Waiting();
    int timeout = 0;
    if (block) timeout = waiting ? static_cast<int>(escDelay_.count()) : -1;
    pollfd p{in_, POLLIN, 0};
    const int r = poll(&p, 1, timeout);
    if (r < 0 && errno == EINTR) return;
    if (r <= 0) {
      if (r == 0 && waiting && (block || SteadyClock::now() - lastByte_ >= escDelay_)) Settle();
      if (r < 0) EndOfInput();
      return;
    }
    char buf[4096];
    ssize_t n = read(in_, buf, sizeof buf);
    while (n < 0 && errno == EINTR) n = read(in_, buf, sizeof buf);
    if (n <= 0) {
      EndOfInput();
      return;
    }
    lastByte_ = SteadyClock::now();
    std::vector<std::string> keys;
    keyReader_.Feed(std::string_view(buf, static_cast<size_t>(n)), keys);
    for (std::string& k : keys) keys_.push_back(std::move(k));
  }

  void EndOfInput() {
    ended_ = true;
    Settle();
  }

  void Settle() {
    std::vector<std::string> keys;
    keyReader_.Settle(keys);
    for (std::string& k : keys) keys_.push_back(std::move(k));
  }

  void WriteScreen() {
    std::string text = PlainScreenText(Screen());
    if (written_ && text == lastText_) return;
    written_ = true;
    lastText_ = text;
    std::string block = "=== screen " + std::to_string(++screens_) + " ===\n" + text;
    const char* data = block.data();
    size_t size = block.size();
    while (size > 0) {
      const ssize_t n = write(out_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // output gone: nothing more to show
      data += n;
      size -= static_cast<size_t>(n);
    }
  }

  int in_;
  int out_;
  PlainKeys keyReader_;
  std::deque<std::string> keys_;
  bool ended_ = false;
  bool ranOut_ = false;  // a wait got a stand-in ESC
  bool told_ = false;    // the end of the input was reported on standard error
  int escapesAtEnd_ = 0;
  uint8_t videoMode_ = 3;
  std::string lastText_;
  bool written_ = false;
  int screens_ = 0;
  uint64_t seenVersion_ = 0;
  uint64_t napVersion_ = 0;
  long clockReads_ = 0;
  SteadyClock::time_point lastNapCheck_{};
  SteadyClock::time_point lastChange_{};
  int countdown_ = 1;
  int stride_ = 1;
  std::chrono::milliseconds escDelay_{50};
  SteadyClock::time_point idleSince_{};
  SteadyClock::time_point lastPoll_{};
  SteadyClock::time_point lastClockRead_{};
  SteadyClock::time_point lastByte_{};
};

}  // namespace

std::unique_ptr<Backend> MakePlainBackend(int in, int out) {
  return std::make_unique<PlainBackend>(in, out);
}

}  // namespace platform
