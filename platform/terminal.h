// The terminal backend: the 80x25 screen drawn in a real terminal (xterm, VTE terminals, tmux or
// screen, the Linux console, over ssh), keys read from it in raw mode.
//
// The screen goes to the terminal's alternate screen. Output is diffed against what the terminal
// shows (ScreenWriter): only changed cells are sent, with the shortest cursor moves, in one write
// per frame, at most about 60 frames a second, and always before the program waits for a key or
// ends. Polling the keyboard (ReadKeyNoWait) costs a few nanoseconds: the terminal is asked at
// most about once a millisecond, and a changed screen is presented from there at the frame rate.
//
// While the program runs, the terminal is asked to send Alt+key as ESC and the key (xterm's
// metaSendsEscape mode, saved first), so that Alt-S arrives as Alt-S in a UTF-8 locale too.
// The terminal is given back as it was (modes, screen, that mode) on every way out: a normal end,
// EndProgram, SIGINT, SIGTERM, SIGHUP, SIGQUIT and the crash signals (then the signal's own
// action), and SIGUSR1, SIGALRM and the other signals that end a program without a word, which
// a program takes as SIGTERM. Ctrl-Z (SIGTSTP) suspends with the terminal restored; SIGCONT and
// SIGWINCH redraw.
//
// Settings, from the environment:
//   VARNO_VIDEO_MODE  a number 0-255: the video mode reported to the program, whatever the
//                     terminal is (default: 3 with colours, 7 without colours or with NO_COLOR,
//                     1 when the terminal is smaller than 80x25, which ends the program)
//   NO_COLOR          (set and not empty) monochrome: video mode 7, no colours sent
//   VARNO_ESC_DELAY   milliseconds after which a lone ESC is the ESC key (default 50)
//   TERM, COLORTERM   whether the terminal has colours; a TERM without cursor addressing (see
//                     TerminalCanAddressCursor) gets the plain backend instead
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

// ---- Colours
// -------------------------------------------------------------------------------------

enum class ColorCapability { kMonochrome, kColor };

// How a cell is drawn: in colour the PC foreground 0-15 and background 0-7; in monochrome the
// terminal's own colours with bold, underline, reverse video or a hidden glyph, the way a
// monochrome PC display shows attributes (foreground 1 underlined, black on grey reverse, black on
// black invisible, bit 3 bright). Blink in both.
struct TextStyle {
  int8_t fg = -1;  // -1: the terminal's own colour
  int8_t bg = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool hidden = false;  // the glyph is drawn as a blank
  bool operator==(const TextStyle&) const = default;
};

TextStyle StyleFor(uint8_t attr, ColorCapability capability);

// Appends the SGR sequence that takes the terminal from style `from` (nullptr: unknown) to `to`,
// the shorter of a change of only what differs and a reset followed by the whole style. Nothing
// when they are equal. Colours in PC order become ANSI colours (PC 1 blue is ANSI 4, PC 4 red is
// ANSI 1, ...), bright foregrounds 90-97, backgrounds 40-47, blink 5.
void AppendSgr(std::string& out, const TextStyle* from, const TextStyle& to);

// ---- The diff writer
// -----------------------------------------------------------------------------

// Keeps what the terminal shows and writes only the difference to a new screen.
class ScreenWriter {
 public:
  explicit ScreenWriter(ColorCapability capability) : capability_(capability) {}
  void SetCapability(ColorCapability capability);
  // The terminal's contents, style and cursor are unknown: the next Render clears the terminal
  // and draws every cell.
  void Invalidate();
  // Appends the bytes that bring the terminal to `screen` (cells, then the hardware cursor).
  void Render(const ScreenState& screen, std::string& out);

 private:
  void MoveTo(int row, int col, const ScreenState& screen, std::string& out);

  ColorCapability capability_;
  std::array<Cell, kRows * kCols> shown_{};
  bool shownValid_ = false;
  int row_ = 0;  // where the terminal's cursor is; 0: unknown
  int col_ = 0;
  TextStyle style_;
  bool styleKnown_ = false;
  int cursorShown_ = -1;  // 1 shown, 0 hidden, -1 unknown
};

// ---- Settings --------------------------------------------------------------------------------

// Whether a terminal of this TERM (and COLORTERM) shows colours.
bool TerminalHasColors(const char* term, const char* colorterm);

// Whether a terminal of this TERM can move its cursor to any cell, which the backend needs. Not
// when TERM is unset or empty, nor for the terminal types that have no cursor addressing: "dumb"
// (an editor's shell window and other consoles that only print lines), "unknown", "dialup",
// "network", the printers "lpr" and "printer", "glasstty" and the teletypes "tty33", "tty35",
// "tty37" and "tty43". Every other TERM is taken to be a screen terminal; the program does not
// read the terminal database.
bool TerminalCanAddressCursor(const char* term);

// Whether standard input and output are a terminal whose cursor can be moved (TERM): the case in
// which a program gets the terminal backend.
bool TerminalUsable();

// The video mode to report. `forced` is VARNO_VIDEO_MODE (nullptr or not a number 0-255: not
// forced). `tooSmall` tells whether the mode is 1 because the terminal is smaller than 80x25.
uint8_t ChooseVideoMode(const char* forced, bool noColor, bool hasColors, int rows, int cols,
                        bool& tooSmall);

// What the program says when the terminal has fewer than 25 rows or 80 columns: on standard
// error when it starts so (the program ends), and as the one line the terminal shows while it is
// made that small during a run (the program goes on; the whole screen comes back once the terminal
// is large enough): "the terminal is 70x20 (columns x rows); the program needs 80x25".
std::string TooSmallLine(int rows, int cols);

// True when NO_COLOR is set to a non-empty value.
bool NoColorRequested();

// ---- The host clock ---------------------------------------------------------------------------

// Seconds since local midnight, with fractions.
double LocalClockSeconds();

// A timed wait reads the clock in a tight loop. The terminal and plain backends take more than
// kSpinningReads clock reads within a millisecond for such a wait, and once the screen has stood
// still for kStillBeforeNap they nap kNapMs at a time instead of spinning a processor.
inline constexpr long kSpinningReads = 50;
inline constexpr auto kStillBeforeNap = std::chrono::milliseconds(20);
inline constexpr int kNapMs = 10;

// ---- The backend -------------------------------------------------------------------------------

// The terminal backend for standard input and output; both must be terminals.
std::unique_ptr<Backend> MakeTerminalBackend();

}  // namespace platform
