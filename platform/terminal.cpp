// The terminal backend: diffed output, raw-mode keys, signals and the terminal's restoration.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/ending_signals_internal.h"
#include "platform/keydecode.h"
#include "platform/programs.h"

namespace platform {

// ---- Colours
// -------------------------------------------------------------------------------------

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI's (black, red,
// green, yellow, blue, magenta, cyan, white).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  char buf[12];
  const int len = std::snprintf(buf, sizeof buf, "%d", n);
  out.append(buf, static_cast<size_t>(len));
}

// The SGR parameters of the whole style after a reset.
void FullParams(std::vector<int>& p, const TextStyle& s) {
  p.push_back(0);
  if (s.bold) p.push_back(1);
  if (s.underline) p.push_back(4);
  if (s.blink) p.push_back(5);
  if (s.reverse) p.push_back(7);
  if (s.fg >= 0) p.push_back(s.fg < 8 ? 30 + kPcToAnsi[s.fg] : 90 + kPcToAnsi[s.fg - 8]);
  if (s.bg >= 0) p.push_back(40 + kPcToAnsi[s.bg & 7]);
}

// The SGR parameters that change only what differs; false when a change cannot be expressed
// (a colour going back to the terminal's own).
bool ChangeParams(std::vector<int>& p, const TextStyle& a, const TextStyle& b) {
  if ((a.fg >= 0 && b.fg < 0) || (a.bg >= 0 && b.bg < 0)) return false;
  if (a.bold != b.bold) p.push_back(b.bold ? 1 : 22);
  if (a.underline != b.underline) p.push_back(b.underline ? 4 : 24);
  if (a.blink != b.blink) p.push_back(b.blink ? 5 : 25);
  if (a.reverse != b.reverse) p.push_back(b.reverse ? 7 : 27);
  if (a.fg != b.fg) p.push_back(b.fg < 8 ? 30 + kPcToAnsi[b.fg] : 90 + kPcToAnsi[b.fg - 8]);
  if (a.bg != b.bg) p.push_back(40 + kPcToAnsi[b.bg & 7]);
  return true;
}

std::string SgrText(const std::vector<int>& p) {
  std::string s = "\x1b[";
  for (size_t i = 0; i < p.size(); ++i) {
    if (i > 0) s.push_back(';');
    AppendNumber(s, p[i]);
  }
  s.push_back('m');
  return s;
}

}  // namespace

TextStyle StyleFor(uint8_t attr, ColorCapability capability) {
  TextStyle s;
  s.blink = (attr & 0x80) != 0;
  if (capability == ColorCapability::kColor) {
    s.fg = static_cast<int8_t>(attr & 0x0F);
    s.bg = static_cast<int8_t>((attr >> 4) & 0x07);
    // Sent as a blank, so that no terminal that raises the contrast of text can show it.
    s.hidden = ShowsNothing(attr);
    return s;
  }
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  const bool bright = (attr & 0x08) != 0;
  if (fg == 0 && bg == 7) {
    s.reverse = true;
  } else if (fg == 0) {
    s.hidden = true;
  } else {
    s.underline = fg == 1;
    s.bold = bright;
  }
  return s;
}

void AppendSgr(std::string& out, const TextStyle* from, const TextStyle& to) {
  if (from != nullptr) {
    TextStyle a = *from;
    a.hidden = to.hidden;  // a hidden glyph is drawn as a blank, not by SGR
    if (a == to) return;
  }
  std::vector<int> full;
  FullParams(full, to);
  std::string best = SgrText(full);
  if (full.size() == 1) best = "\x1b[m";
  if (from != nullptr) {
    std::vector<int> change;
    if (ChangeParams(change, *from, to) && !change.empty()) {
      std::string s = SgrText(change);
      if (s.size() < best.size()) best = std::move(s);
    }
  }
  out += best;
}

// ---- The diff writer
// -----------------------------------------------------------------------------

void ScreenWriter::SetCapability(ColorCapability capability) {
  capability_ = capability;
  Invalidate();
}

void ScreenWriter::Invalidate() {
  shownValid_ = false;
  row_ = col_ = 0;
  styleKnown_ = false;
  cursorShown_ = -1;
}

void ScreenWriter::MoveTo(int row, int col, const ScreenState& screen, std::string& out) {
  if (row == row_ && col == col_) return;
  // Absolute: ESC [ row ; col H, with the parts that are 1 left out.
  std::string best = "\x1b[";
  if (row != 1 || col != 1) AppendNumber(best, row);
  if (col != 1) {
    best.push_back(';');
    AppendNumber(best, col);
  }
  best.push_back('H');
  if (row_ > 0 && col_ > 0) {
    std::string vertical;
    const int dr = row - row_;
    if (dr == 1) {
      vertical = "\n";  // output post-processing is off: a line feed only moves down
    } else if (dr == -1) {
      vertical = "\x1bM";
    } else if (dr != 0) {
      vertical = "\x1b[";
      AppendNumber(vertical, dr > 0 ? dr : -dr);
      vertical.push_back(dr > 0 ? 'B' : 'A');
    }
    std::string horizontal;
    if (col != col_) {
      const auto forward = [](int n) {
        std::string s = "\x1b[";
        if (n != 1) AppendNumber(s, n);
        s.push_back('C');
        return s;
      };
      if (col == 1) {
        horizontal = "\r";
      } else if (col > col_) {
        horizontal = forward(col - col_);
        // On the same row, printing the cells in between again may be shorter.
        if (dr == 0 && shownValid_ && styleKnown_ && col - col_ <= 8) {
          std::string again;
          bool ok = true;
          for (int c = col_; c < col && ok; ++c) {
            const Cell& cell = screen.at(row, c);
            const TextStyle s = StyleFor(cell.attr, capability_);
            ok = s == style_ && shown_[(row - 1) * kCols + (c - 1)] == cell;
            again += s.hidden ? std::string_view(" ") : Cp437Glyph(cell.ch);
          }
          if (ok && again.size() < horizontal.size()) horizontal = std::move(again);
        }
      } else {
        const int n = col_ - col;
        horizontal = "\x1b[";
        if (n != 1) AppendNumber(horizontal, n);
        horizontal.push_back('D');
        if (n <= 2) horizontal = std::string(static_cast<size_t>(n), '\b');
        std::string fromStart(1, '\r');
        fromStart += forward(col - 1);
        if (fromStart.size() < horizontal.size()) horizontal = std::move(fromStart);
      }
    }
    if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
  }
  out += best;
  row_ = row;
  col_ = col;
}

void ScreenWriter::Render(const ScreenState& screen, std::string& out) {
  if (!shownValid_) {
    out += "\x1b[m\x1b[2J";  // clear what lies outside the 80x25 area too
    styleKnown_ = false;
  }
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = screen.at(r, c);
      Cell& shown = shown_[(r - 1) * kCols + (c - 1)];
      if (shownValid_ && shown == cell) continue;
      MoveTo(r, c, screen, out);
      const TextStyle s = StyleFor(cell.attr, capability_);
      AppendSgr(out, styleKnown_ ? &style_ : nullptr, s);
      style_ = s;
      styleKnown_ = true;
      out += s.hidden ? std::string_view(" ") : Cp437Glyph(cell.ch);
      shown = cell;
      if (c < kCols) {
        ++col_;
      } else {
        row_ = col_ = 0;  // the terminal holds a pending wrap: position it afresh
      }
    }
  }
  shownValid_ = true;
  if (screen.cursorVisible) {
    MoveTo(screen.cursorRow, screen.cursorCol, screen, out);
    if (cursorShown_ != 1) out += "\x1b[?25h";
    cursorShown_ = 1;
  } else if (cursorShown_ != 0) {
    out += "\x1b[?25l";
    cursorShown_ = 0;
  }
}

// ---- Settings --------------------------------------------------------------------------------

bool TerminalHasColors(const char* term, const char* colorterm) {
  if (colorterm != nullptr && *colorterm != '\0') return true;
  if (term == nullptr) return false;
  const std::string_view t(term);
  if (t.empty() || t == "dumb") return false;
  if (t.find("mono") != std::string_view::npos) return false;
  for (std::string_view known :
       {"color", "xterm", "screen", "tmux", "rxvt", "linux", "vte", "gnome", "konsole", "kitty",
        "alacritty", "putty", "cygwin", "ansi", "foot", "wezterm", "st-", "iterm", "eterm"}) {
    if (t.find(known) != std::string_view::npos) return true;
  }
  return t == "st";
}

bool TerminalCanAddressCursor(const char* term) {
  if (term == nullptr || *term == '\0') return false;
  const std::string_view t(term);
  for (std::string_view printing : {"dumb", "unknown", "dialup", "network", "lpr", "printer",
                                    "glasstty", "tty33", "tty35", "tty37", "tty43"}) {
    if (t == printing) return false;
  }
  return true;
}

bool TerminalUsable() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) &&
         TerminalCanAddressCursor(std::getenv("TERM"));
}

std::string TooSmallLine(int rows, int cols) {
  return "the terminal is " + std::to_string(cols) + "x" + std::to_string(rows) +
         " (columns x rows); the program needs " + std::to_string(kCols) + "x" +
         std::to_string(kRows);
}

uint8_t ChooseVideoMode(const char* forced, bool noColor, bool hasColors, int rows, int cols,
                        bool& tooSmall) {
  tooSmall = false;
  if (forced != nullptr && *forced != '\0') {
    char* end = nullptr;
    const long v = std::strtol(forced, &end, 10);
    if (*end == '\0' && v >= 0 && v <= 255) return static_cast<uint8_t>(v);
  }
  if (rows < kRows || cols < kCols) {
    tooSmall = true;
    return 1;
  }
  return (noColor || !hasColors) ? 7 : 3;
}

bool NoColorRequested() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && *v != '\0';
}

// ---- The host clock ---------------------------------------------------------------------------

double LocalClockSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  static time_t cachedSecond = -1;
  static long secondOfDay = 0;
  if (ts.tv_sec != cachedSecond) {
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    secondOfDay = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    cachedSecond = ts.tv_sec;
  }
  return static_cast<double>(secondOfDay) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// ---- The terminal and the signals --------------------------------------------------------------

namespace {

// State the signal handlers need; only async-signal-safe calls touch it there.
struct Tty {
  termios saved{};
  volatile sig_atomic_t raw = 0;         // the terminal is in our raw mode
  volatile sig_atomic_t alternate = 0;   // the alternate screen is shown
  volatile sig_atomic_t metaEscape = 0;  // Alt is asked to come as an ESC prefix
};
Tty g_tty;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
// Written by the handlers of SIGCONT, SIGTSTP and SIGWINCH so that a wait for a key wakes up
// even when the signal came just before the wait began.
int g_wake[2] = {-1, -1};

void Wake() {
  if (g_wake[1] >= 0) {
    const ssize_t n = write(g_wake[1], "w", 1);
    (void)n;
  }
}

constexpr char kLeaveAlternate[] = "\x1b[m\x1b[?25h\x1b[?1049l";
constexpr char kShowCursor[] = "\x1b[m\x1b[?25h";
// xterm's metaSendsEscape mode: saved, then set, so that Alt+letter comes as ESC and the letter
// (not as an accented letter in a UTF-8 locale); restored to what was saved. Terminals without
// the mode ignore both.
constexpr char kMetaEscapeOn[] = "\x1b[?1036s\x1b[?1036h";
constexpr char kMetaEscapeRestore[] = "\x1b[?1036r";

void WriteRaw(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Gives the terminal back: colours and cursor, the normal screen, the Alt mode, the saved line
// modes. Safe in a signal handler and when called twice.
void RestoreTerminal() {
  if (g_tty.alternate) {
    WriteRaw(kLeaveAlternate, sizeof kLeaveAlternate - 1);
    g_tty.alternate = 0;
  } else if (g_tty.raw) {
    WriteRaw(kShowCursor, sizeof kShowCursor - 1);
  }
  if (g_tty.metaEscape) {
    WriteRaw(kMetaEscapeRestore, sizeof kMetaEscapeRestore - 1);
    g_tty.metaEscape = 0;
  }
  if (g_tty.raw) {
    // With SIGTTOU held back the modes are set even when the shell has already taken the
    // terminal back (a wrapper script stopped by Ctrl-Z before this process did); otherwise
    // the process would stop here and then stop a second time on resuming.
    sigset_t ttou;
    sigset_t before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &g_tty.saved);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    g_tty.raw = 0;
  }
}

// Raw mode: bytes one by one, no echo, no CR/LF translation, no flow control (Ctrl-S and Ctrl-Q
// are keys), no literal-next (Ctrl-V is a key). Signals stay on: Ctrl-C interrupts, Ctrl-\ quits,
// Ctrl-Z suspends. Alt is asked to come as an ESC prefix.
void EnterRaw() {
  termios t = g_tty.saved;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  t.c_lflag |= ISIG;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
  g_tty.raw = 1;
  if (!g_tty.metaEscape) {
    WriteRaw(kMetaEscapeOn, sizeof kMetaEscapeOn - 1);
    g_tty.metaEscape = 1;
  }
}

void OnEndingSignal(int sig) {
  const int savedErrno = errno;
  RestoreTerminal();
  // The handler was installed with SA_RESETHAND: the signal's own action follows on return.
  raise(sig);
  errno = savedErrno;
}

void OnStop(int) {
  const int savedErrno = errno;
  RestoreTerminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  g_continued = 1;
  Wake();
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  g_continued = 1;
  Wake();
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  g_resized = 1;
  Wake();
  errno = savedErrno;
}

// The signals held back while a frame is written, so that the terminal's restoration never
// lands inside a half-written escape sequence.
sigset_t FrameSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
    sigaddset(&set, sig);
  }
  for (int sig : internal::kEndingSignals) sigaddset(&set, sig);
  return set;
}

void InstallSignalHandlers() {
  struct sigaction ending {};
  ending.sa_handler = OnEndingSignal;
  sigemptyset(&ending.sa_mask);
  ending.sa_flags = SA_RESETHAND;
  for (int sig :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) {
    sigaction(sig, &ending, nullptr);
  }
  struct sigaction other {};
  sigemptyset(&other.sa_mask);
  other.sa_handler = OnStop;
  sigaction(SIGTSTP, &other, nullptr);
  other.sa_handler = OnContinue;
  other.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &other, nullptr);
  other.sa_handler = OnResize;
  sigaction(SIGWINCH, &other, nullptr);
}

void ResetSignalHandlers() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                  SIGTRAP, SIGTSTP, SIGCONT, SIGWINCH}) {
    signal(sig, SIG_DFL);
  }
}

void TerminalSize(int& rows, int& cols) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  } else {
    rows = kRows;  // size unknown: take it for the standard screen
    cols = kCols;
  }
}

using SteadyClock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::microseconds(16'667);
constexpr auto kServiceInterval = std::chrono::milliseconds(1);

class TerminalBackend final : public Backend {
 public:
  TerminalBackend() : writer_(ColorCapability::kColor) {
    if (const char* d = std::getenv("VARNO_ESC_DELAY"); d != nullptr && *d != '\0') {
      const long ms = std::strtol(d, nullptr, 10);
      if (ms > 0 && ms < 10'000) escDelay_ = std::chrono::milliseconds(ms);
    }
    int rows = 0;
    int cols = 0;
    TerminalSize(rows, cols);
    const bool noColor = NoColorRequested();
    const bool hasColors = TerminalHasColors(std::getenv("TERM"), std::getenv("COLORTERM"));
    videoMode_ =
        ChooseVideoMode(std::getenv("VARNO_VIDEO_MODE"), noColor, hasColors, rows, cols, tooSmall_);
    rows_ = rows;
    cols_ = cols;
    const bool monoMode = videoMode_ == 2 || videoMode_ == 5 || videoMode_ == 7 || videoMode_ == 15;
    writer_.SetCapability((hasColors && !noColor && !monoMode) ? ColorCapability::kColor
                                                               : ColorCapability::kMonochrome);
    tcgetattr(STDIN_FILENO, &g_tty.saved);
    if (g_wake[0] < 0) pipe2(g_wake, O_NONBLOCK | O_CLOEXEC);
    InstallSignalHandlers();
    EnterRaw();
    // The alternate screen is entered with the first frame: a program that ends at once on a
    // screen too small for it leaves the terminal untouched.
    lastService_ = lastClockRead_ = SteadyClock::now();
  }

  ~TerminalBackend() override {
    RestoreTerminal();
    ResetSignalHandlers();
  }

  void Present(const ScreenState& screen, bool force) override {
    const auto now = SteadyClock::now();
    if (!force && now - lastFrame_ < kFrame) return;
    Draw(screen, now);
  }

  std::string ReadKeyNoWait() override {
    if (!keys_.empty()) return Pop();
    if (--countdown_ > 0) return {};
    return SlowPoll();
  }

  std::string WaitKey() override {
    for (;;) {
      Service(SteadyClock::now(), true);
      if (!keys_.empty()) return Pop();
      int timeout = -1;
      if (DecoderWaiting(decoder_)) {
        const auto left = lastByte_ + escDelay_ - SteadyClock::now();
        timeout = static_cast<int>(
            std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
      }
      pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
      const int r = poll(p, g_wake[0] >= 0 ? 2 : 1, timeout);
      if (r < 0) {
        if (errno == EINTR) continue;
        HangUp();
      }
      if (r > 0 && (p[1].revents & POLLIN)) {
        char drain[64];
        while (read(g_wake[0], drain, sizeof drain) > 0) {
        }
      }
      if (p[0].revents == 0) continue;
      if ((p[0].revents & POLLIN) == 0) HangUp();  // the terminal went away
      if (!ReadInput() && (p[0].revents & (POLLHUP | POLLERR))) HangUp();
    }
  }

  void DiscardKeys() override {
    Service(SteadyClock::now(), false);
    keys_.clear();
  }

  // A timed wait reads the clock and polls the keyboard in a tight loop. When the clock is read
  // that often and the screen has stood still for a while, the loop naps on the keyboard for a
  // few milliseconds (a key ends the nap at once) instead of spinning a processor.
  double Clock() override {
    ++clockReads_;
    const auto now = SteadyClock::now();
    if (now - lastService_ >= kServiceInterval) {
      const bool spinning = clockReads_ > kSpinningReads;
      clockReads_ = 0;
      Service(now, false);
      if (spinning && keys_.empty() && now - lastChange_ >= kStillBeforeNap) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int ms = DecoderWaiting(decoder_) ? 1 : kNapMs;
        if (poll(&p, 1, ms) > 0) ReadInput();
      }
    }
    return LocalClockSeconds();
  }

  void Beep() override {
    Draw(Screen(), SteadyClock::now());
    WriteRaw("\a", 1);
  }

  MemoryFigures Memory() override { return HostMemoryFigures(); }
  uint8_t VideoMode() override {
    if (tooSmall_) reportedTooSmall_ = true;
    return videoMode_;
  }

  void Suspend() override {
    Draw(Screen(), SteadyClock::now());
    RestoreTerminal();
  }

  void Resume() override {
    EnterRaw();
    Draw(Screen(), SteadyClock::now());
  }

  [[noreturn]] void End(int status) override {
    RestoreTerminal();
    if (reportedTooSmall_) {
      std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                   TooSmallLine(rows_, cols_).c_str());
      if (status == 0) status = 1;
    }
    std::exit(status);
  }

  void ScreenReset() override {
    writer_.Invalidate();
    drawnOnce_ = false;
  }

 private:
  void EnterAlternate() {
    static constexpr char kEnter[] = "\x1b[?1049h";
    WriteRaw(kEnter, sizeof kEnter - 1);
    g_tty.alternate = 1;
    writer_.Invalidate();
  }

  std::string Pop() {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }

  std::string SlowPoll() {
    const auto now = SteadyClock::now();
    // Ask the clock about every 20-100 microseconds however fast the caller polls.
    const auto sinceRead = now - lastClockRead_;
    lastClockRead_ = now;
    if (sinceRead < std::chrono::microseconds(20)) {
      stride_ = std::min(stride_ * 2, 1 << 16);
    } else if (sinceRead > std::chrono::microseconds(100)) {
      stride_ = std::max(stride_ / 2, 1);
    }
    countdown_ = stride_;
    if (now - lastService_ >= kServiceInterval) Service(now, false);
    return keys_.empty() ? std::string() : Pop();
  }

  // Signals, input, the ESC delay and the frame: what the terminal needs every millisecond.
  // `waiting`: the program is about to wait, so a changed screen is drawn at once.
  void Service(SteadyClock::time_point now, bool waiting) {
    lastService_ = now;
    HandleSignals();
    ReadInput();
    if (DecoderWaiting(decoder_) && now - lastByte_ >= escDelay_) Settle();
    const ScreenState& screen = Screen();
    if (screen.version != seenVersion_) {
      seenVersion_ = screen.version;
      lastChange_ = now;
    }
    if ((screen.version != drawnVersion_ || !drawnOnce_) &&
        (waiting || now - lastFrame_ >= kFrame)) {
      Draw(screen, now);
    }
  }

  // After a stop and continue the terminal is set up again; after a continue or a change of size
  // everything is drawn afresh.
  void HandleSignals() {
    if (g_continued) {
      g_continued = 0;
      EnterRaw();
      writer_.Invalidate();
      drawnOnce_ = false;
    }
    if (g_resized) {
      g_resized = 0;
      TerminalSize(rows_, cols_);
      writer_.Invalidate();
      drawnOnce_ = false;
    }
  }

  // Reads what the terminal has sent; false when nothing was there.
  bool ReadInput() {
    char buf[512];
    bool any = false;
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      any = true;
      lastByte_ = SteadyClock::now();
      scratch_.clear();
      DecodeKeyBytes(decoder_, std::string_view(buf, static_cast<size_t>(n)), scratch_);
      for (std::string& k : scratch_) keys_.push_back(std::move(k));
      if (static_cast<size_t>(n) < sizeof buf) break;
    }
    return any;
  }

  void Settle() {
    scratch_.clear();
    DecodeKeyTimeout(decoder_, scratch_);
    for (std::string& k : scratch_) keys_.push_back(std::move(k));
  }

  void Draw(const ScreenState& screen, SteadyClock::time_point now) {
    if (reportedTooSmall_) return;  // the program is ending without a screen
    HandleSignals();
    if (!g_tty.alternate) EnterAlternate();
    out_.clear();
    if (rows_ < kRows || cols_ < kCols) {
      // Made smaller than the screen while the program runs: one line says so (once for each
      // size), the program goes on as it was, and once the terminal is large enough again the
      // whole screen is drawn afresh.
      if (noticeRows_ != rows_ || noticeCols_ != cols_) {
        noticeRows_ = rows_;
        noticeCols_ = cols_;
        out_ = "\x1b[m\x1b[H\x1b[2J" + TooSmallLine(rows_, cols_);
        writer_.Invalidate();
      }
    } else {
      noticeRows_ = noticeCols_ = 0;
      writer_.Render(screen, out_);
    }
    if (!out_.empty()) {
      static const sigset_t hold = FrameSignals();
      sigset_t before;
      sigprocmask(SIG_BLOCK, &hold, &before);
      WriteRaw(out_.data(), out_.size());
      sigprocmask(SIG_SETMASK, &before, nullptr);
    }
    drawnVersion_ = screen.version;
    drawnOnce_ = true;
    lastFrame_ = now;
  }

  [[noreturn]] void HangUp() {
    RestoreTerminal();
    std::exit(128 + SIGHUP);
  }

  ScreenWriter writer_;
  KeyDecoder decoder_;
  std::deque<std::string> keys_;
  std::vector<std::string> scratch_;
  std::string out_;
  uint8_t videoMode_ = 3;
  bool tooSmall_ = false;
  bool reportedTooSmall_ = false;
  int rows_ = kRows;
  int cols_ = kCols;
  int noticeRows_ = 0;  // the size the too-small line was shown for, 0 when it is not shown
  int noticeCols_ = 0;
  int countdown_ = 1;
  int stride_ = 1;
  uint64_t drawnVersion_ = 0;
  uint64_t seenVersion_ = 0;
  long clockReads_ = 0;
  SteadyClock::time_point lastChange_{};
  bool drawnOnce_ = false;
  std::chrono::milliseconds escDelay_{50};
  SteadyClock::time_point lastService_{};
  SteadyClock::time_point lastClockRead_{};
  SteadyClock::time_point lastFrame_{};
  SteadyClock::time_point lastByte_{};
};

}  // namespace

std::unique_ptr<Backend> MakeTerminalBackend() {
  return std::make_unique<TerminalBackend>();
}

}  // namespace platform
