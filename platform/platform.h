// The stand-in PC: the one seam between the library and the host.
//
// Everything the library needs from the machine goes through this header: the 80x25 text screen,
// the keyboard, the clock and speaker, the BIOS facts and the way a program ends. The DOS file and
// directory services live in platform/dos.h, the program services (command interpreter, program
// replacement) in platform/programs.h.
//
// The screen is one in-memory model shared by every backend: the library writes cells here, and
// the active backend presents the model (a terminal draws it, a pipe prints it as text, the
// headless test backend only keeps it). Keyboard, clock, speaker, BIOS facts and the end of the
// program are the backend's: one small table of virtual functions (class Backend) that each
// backend fills in, much like a virtual file-system layer puts every OS service behind one table.
//
// Coordinates are 1-based like the PC's: rows 1..25 top to bottom, columns 1..80 left to right.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

// One character cell: a code-page-437 byte and a PC attribute byte
// (foreground bits 0-3, background bits 4-6, blink bit 7).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// A character in its own background colour shows nothing on the PC (a masked password), so the
// backends show such a cell as a blank.
inline bool ShowsNothing(uint8_t attr) {
  return (attr & 0x0F) == ((attr >> 4) & 0x07);
}

// The attribute for a foreground 0-31 (16-31 blink) and a background 0-7.
uint8_t MakeAttr(int fg, int bg);

// Everything a backend needs to present the screen.
struct ScreenState {
  std::array<Cell, kRows * kCols> cells{};
  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = true;
  uint64_t version = 0;  // bumped on every change of cells or cursor
  const Cell& at(int row, int col) const { return cells[(row - 1) * kCols + (col - 1)]; }
  Cell& at(int row, int col) { return cells[(row - 1) * kCols + (col - 1)]; }
};

// ---- Text screen -------------------------------------------------------------------------------

// Current colours: foreground 0-31 (16-31 blinking), background 0-7. Out-of-range values are
// reduced the way the PC does (foreground modulo 32, background modulo 8).
void SetColors(int fg, int bg);
void SetForeground(int fg);
void SetBackground(int bg);
int Foreground();
int Background();

// Cursor position (clamped to the screen) and visibility.
void Locate(int row, int col);
int CursorRow();
int CursorCol();
void SetCursorVisible(bool visible);
bool CursorVisible();

// Prints bytes at the cursor in the current colours, advancing like a PC text screen: after
// column 80 the cursor goes to column 1 of the next row. On row 25 the wrap is held back until
// the next byte is printed, so filling the bottom row does not scroll; that next byte (or a
// NewLine) scrolls the screen up one row. Every byte is shown as its glyph (no control codes).
void Print(std::string_view text);
// Moves the cursor to column 1 of the next row, scrolling when it is on row 25.
void NewLine();
// Fills the whole screen with blanks in the current colours; the cursor goes to row 1, column 1.
void ClearScreen();
// Reads back a cell; out-of-range positions give a blank cell with attribute 0.
Cell ReadCell(int row, int col);
// Writes one cell without moving the cursor; out-of-range positions are ignored.
void WriteCell(int row, int col, uint8_t ch, uint8_t attr);
// Sets the 80x25 text mode (the model is always 80x25; backends may redraw).
void SetTextMode80x25();
// The whole screen, for backends and tests.
const ScreenState& Screen();

// ---- Keyboard -----------------------------------------------------------------------------------
// Keys are strings: an ordinary key is one byte; an extended key is byte 0 then the PC scan code.

// Reads a key without waiting: "" when none is waiting.
std::string ReadKeyNoWait();
// Waits for a key and reads it.
std::string WaitKey();
// Discards keys that are already waiting.
void DiscardKeys();

// ---- Clock and speaker --------------------------------------------------------------------------

// Seconds since midnight with fractions.
double Clock();
void Beep();

// ---- BIOS facts ---------------------------------------------------------------------------------

// Video mode byte (3 colour text, 7 monochrome, 0/1 40-column text).
uint8_t VideoMode();
// Conventional memory size in KB, as interrupt 12h answers it.
uint16_t MemorySizeKb();
// Printer status byte, as interrupt 17h function 02h answers it for the first printer.
uint8_t PrinterStatus();
// The AX value interrupt 2Fh leaves for AX=160Ah (Windows 3.1+ detection; AL 0 when it is
// running), and the CX value it leaves (the running Windows' mode).
uint16_t Multiplex160A();
uint16_t Multiplex160ACx();
// The AX value interrupt 2Fh leaves for AX=4680h (0 when Windows in real or standard mode runs).
uint16_t Multiplex4680();
// Restart request (interrupt 19h). Does nothing on a host.
void Restart();

// Memory quantities for the memory report, in bytes: free far heap, free near (data segment)
// space, free stack.
struct MemoryFigures {
  int64_t farFree = 0;
  int64_t nearFree = 0;
  int64_t stackFree = 0;
};
MemoryFigures Memory();

// ---- Program end --------------------------------------------------------------------------------

// Ends the program with an exit status: the backend presents the last screen where it should,
// restores the terminal, then the process exits. Under the headless backend the end is observable
// by the test (see platform/headless.h) and the test process goes on.
[[noreturn]] void EndProgram(int status);

// The status of a program whose keys came from a pipe that ran out before the program was done.
inline constexpr int kInputExhausted = 3;

// True once the keyboard's input has run out and a wait for a key got a stand-in ESC for want of
// one (only a run through a pipe has an end of input: the plain backend). A program tells by it a
// question declined with ESC from one left unanswered, and ends with kInputExhausted.
bool InputRanOut();

// Presents the screen now (backends that buffer output flush it). The library does not need to
// call this: a backend presents before every wait for a key, every timed wait and the end.
void Present();

// Shows the screen now, also with a backend that otherwise shows it only when the program waits
// for a key (a run through a pipe then writes it as text): for a program that waits for something
// other than a key and says so on the screen.
void ShowScreenNow();

// True when the keys come read ahead from a pipe (the plain backend): every key there answers a
// question still to come, so a program that waits for something other than a key does not poll
// the keyboard meanwhile (it would take that answer away).
bool KeysReadAhead();

// ---- Backends -----------------------------------------------------------------------------------

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the screen model. `force` asks for output even when the frame rate would hold it back.
  virtual void Present(const ScreenState& screen, bool force) = 0;
  virtual std::string ReadKeyNoWait() = 0;
  virtual std::string WaitKey() = 0;
  virtual void DiscardKeys() = 0;
  virtual double Clock() = 0;
  virtual void Beep() = 0;
  virtual uint8_t VideoMode() = 0;
  virtual uint16_t MemorySizeKb() { return 640; }
  virtual uint8_t PrinterStatus() { return 0x90; }
  virtual uint16_t Multiplex160A() { return 0x160A; }
  virtual uint16_t Multiplex160ACx() { return 0; }
  virtual uint16_t Multiplex4680() { return 0x4680; }
  virtual MemoryFigures Memory();
  virtual void Restart() {}
  // Gives the terminal to another program (a command run through the interpreter) and takes it
  // back afterwards; the screen is redrawn in full on resume.
  virtual void Suspend() {}
  virtual void Resume() {}
  // Restores the terminal and leaves; must not return.
  [[noreturn]] virtual void End(int status) = 0;
  // Called once the screen model was reset by SetTextMode80x25, so a backend may redraw.
  virtual void ScreenReset() {}
  // See platform::InputRanOut.
  virtual bool InputRanOut() const { return false; }
  // See platform::ShowScreenNow and platform::KeysReadAhead.
  virtual void ShowNow(const ScreenState& screen) { Present(screen, true); }
  virtual bool KeysReadAhead() const { return false; }
};

// Installs a backend; the previous one is destroyed. The screen model is reset to blanks in
// grey on black with the cursor at row 1, column 1.
void InstallBackend(std::unique_ptr<Backend> backend);
// The active backend. When none was installed, a headless one is installed on first use.
Backend& ActiveBackend();

// For programs: installs the backend that fits how the program runs, the terminal backend when
// standard input and output are terminals and TERM names one that can move the cursor (see
// platform/terminal.h, TerminalCanAddressCursor), the plain backend otherwise. Settings are read
// from the environment (see the README).
void StartForUser();

}  // namespace platform
