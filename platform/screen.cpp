// The shared 80x25 screen model and the dispatch of the seam to the active backend.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace platform {
namespace {

struct Model {
  ScreenState screen;
  int fg = 7;
  int bg = 0;
  bool pendingWrap = false;  // a byte was printed in row 25, column 80
};

Model& M() {
  static Model model;
  return model;
}

std::unique_ptr<Backend>& Slot() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

// Milliseconds each keyboard poll takes (VARNO_PACE_MS, 0 to 100, default 0). For tests: a program
// that polls while it works, such as a conversion, then takes long enough on a small input for a
// script to act while it runs. Read once; waiting for a key (WaitKey) is not slowed.
int PaceMs() {
  static const int pace = [] {
    const char* v = std::getenv("VARNO_PACE_MS");
    if (v == nullptr || *v == '\0') return 0;
    char* end = nullptr;
    const long ms = std::strtol(v, &end, 10);
    if (*end != '\0' || ms <= 0) return 0;
    return static_cast<int>(std::min(ms, 100L));
  }();
  return pace;
}

void Touch() {
  ++M().screen.version;
}

void ResetModel() {
  Model& m = M();
  for (Cell& c : m.screen.cells) c = Cell{' ', 0x07};
  m.screen.cursorRow = 1;
  m.screen.cursorCol = 1;
  m.screen.cursorVisible = true;
  m.fg = 7;
  m.bg = 0;
  m.pendingWrap = false;
  Touch();
}

void ScrollUp() {
  Model& m = M();
  auto& cells = m.screen.cells;
  std::copy(cells.begin() + kCols, cells.end(), cells.begin());
  const uint8_t attr = MakeAttr(m.fg, m.bg);
  std::fill(cells.end() - kCols, cells.end(), Cell{' ', attr});
  Touch();
}

}  // namespace

uint8_t MakeAttr(int fg, int bg) {
  fg &= 31;
  bg &= 7;
  return static_cast<uint8_t>((fg & 15) | (bg << 4) | ((fg & 16) ? 0x80 : 0));
}

void SetColors(int fg, int bg) {
  M().fg = fg & 31;
  M().bg = bg & 7;
}
void SetForeground(int fg) {
  M().fg = fg & 31;
}
void SetBackground(int bg) {
  M().bg = bg & 7;
}
int Foreground() {
  return M().fg;
}
int Background() {
  return M().bg;
}

void Locate(int row, int col) {
  Model& m = M();
  m.screen.cursorRow = std::clamp(row, 1, kRows);
  m.screen.cursorCol = std::clamp(col, 1, kCols);
  m.pendingWrap = false;
  Touch();
}
int CursorRow() {
  return M().screen.cursorRow;
}
int CursorCol() {
  return M().screen.cursorCol;
}
void SetCursorVisible(bool visible) {
  M().screen.cursorVisible = visible;
  Touch();
}
bool CursorVisible() {
  return M().screen.cursorVisible;
}

void Print(std::string_view text) {
  Model& m = M();
  ScreenState& s = m.screen;
  const uint8_t attr = MakeAttr(m.fg, m.bg);
  for (char c : text) {
    if (m.pendingWrap) {
      ScrollUp();
      s.cursorRow = kRows;
      s.cursorCol = 1;
      m.pendingWrap = false;
    }
    s.at(s.cursorRow, s.cursorCol) = Cell{static_cast<uint8_t>(c), attr};
    if (s.cursorCol < kCols) {
      ++s.cursorCol;
    } else if (s.cursorRow < kRows) {
      s.cursorCol = 1;
      ++s.cursorRow;
    } else {
      m.pendingWrap = true;
    }
  }
  Touch();
}

void NewLine() {
  Model& m = M();
  ScreenState& s = m.screen;
  if (s.cursorRow < kRows) {
    ++s.cursorRow;
  } else {
    ScrollUp();
  }
  s.cursorCol = 1;
  m.pendingWrap = false;
  Touch();
}

void ClearScreen() {
  Model& m = M();
  const uint8_t attr = MakeAttr(m.fg, m.bg);
  for (Cell& c : m.screen.cells) c = Cell{' ', attr};
  m.screen.cursorRow = 1;
  m.screen.cursorCol = 1;
  m.pendingWrap = false;
  Touch();
}

Cell ReadCell(int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return Cell{' ', 0};
  return M().screen.at(row, col);
}

void WriteCell(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  M().screen.at(row, col) = Cell{ch, attr};
  Touch();
}

void SetTextMode80x25() {
  ActiveBackend().ScreenReset();
}

const ScreenState& Screen() {
  return M().screen;
}

// ---- Dispatch -----------------------------------------------------------------------------------

std::string ReadKeyNoWait() {
  if (const int pace = PaceMs(); pace > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pace));
  }
  return ActiveBackend().ReadKeyNoWait();
}
std::string WaitKey() {
  Backend& b = ActiveBackend();
  b.Present(M().screen, true);
  return b.WaitKey();
}
void DiscardKeys() {
  ActiveBackend().DiscardKeys();
}
double Clock() {
  return ActiveBackend().Clock();
}
void Beep() {
  ActiveBackend().Beep();
}
uint8_t VideoMode() {
  return ActiveBackend().VideoMode();
}
uint16_t MemorySizeKb() {
  return ActiveBackend().MemorySizeKb();
}
uint8_t PrinterStatus() {
  return ActiveBackend().PrinterStatus();
}
uint16_t Multiplex160A() {
  return ActiveBackend().Multiplex160A();
}
uint16_t Multiplex160ACx() {
  return ActiveBackend().Multiplex160ACx();
}
uint16_t Multiplex4680() {
  return ActiveBackend().Multiplex4680();
}
void Restart() {
  ActiveBackend().Restart();
}
MemoryFigures Memory() {
  return ActiveBackend().Memory();
}

MemoryFigures Backend::Memory() {
  // Without better knowledge: what a program of the line typically has left.
  return MemoryFigures{300'000, 20'000, 4'000};
}

void EndProgram(int status) {
  // A file the program was writing for a run that did not complete goes with the program.
  dos::RemoveScratchFile();
  Backend& b = ActiveBackend();
  b.Present(M().screen, true);
  b.End(status);
  std::abort();  // End never returns; this only tells the compiler so
}

void Present() {
  ActiveBackend().Present(M().screen, true);
}

void ShowScreenNow() {
  ActiveBackend().ShowNow(M().screen);
}

bool KeysReadAhead() {
  return ActiveBackend().KeysReadAhead();
}

void InstallBackend(std::unique_ptr<Backend> backend) {
  ResetModel();
  Slot() = std::move(backend);
}

Backend& ActiveBackend() {
  if (!Slot()) headless::Install();
  return *Slot();
}

}  // namespace platform
