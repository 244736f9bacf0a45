// The headless backend: the stand-in PC that every test runs on.
//
// Test API, in short:
//   platform::headless::Install();              // fresh machine: blank screen, empty keyboard,
//                                               // clock at 10:00:00, video mode 3, no beeps
//   TypeKeys("YN\r");                           // each byte one key, typed in order
//   TypeKey(Ext(kF3));                          // an extended key (byte 0 + scan code)
//   TypeKeyAt(36000.5, "\x1b");                 // a key that arrives at that virtual time
//   int status = RunProgram([] { ...code that may call platform::EndProgram... });
//   RowText(5), CellAt(5, 10).attr, Beeps(), Now(), KeysLeft()
//   MatchSnapshot(Beside(__FILE__, "snapshots/menu.txt"))   // the whole screen: snapshot.h
//
// Keys: the script is typed one key at a time as the program reads the keyboard. A poll
// (ReadKeyNoWait) or a wait takes the next key whose time has come. DiscardKeys does not eat the
// script: scripted keys stand for keys the user presses later.
//
// Virtual clock: it moves only by itself. Each poll of an empty keyboard advances it by
// kPollStep seconds; a wait for a key jumps to the time of the next timed key. So a 3-second
// pause costs no real time and a test never sleeps.
//
// A wait for a key when the script is empty cannot be answered: the backend ends the program
// with status kScriptExhausted (observable through RunProgram), so a test never hangs. Likewise
// a program that polls an empty keyboard more than kMaxIdlePolls times in a row without a timed
// key to come is ended with kScriptExhausted.
//
// Program end: EndProgram under the headless backend throws ProgramEnded, which RunProgram
// catches. Code that ends the program must therefore be run inside RunProgram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/scan_codes.h"

namespace platform::headless {

inline constexpr double kPollStep = 0.001;
inline constexpr int kScriptExhausted = 250;
inline constexpr long kMaxIdlePolls = 20'000'000;
inline constexpr double kStartTime = 36000.0;  // 10:00:00

// Thrown by EndProgram under the headless backend; caught by RunProgram.
struct ProgramEnded {
  int status;
};

// The scan codes by name (hl::kAltS, hl::kF1, ...).
using enum scan::Code;

// The two-byte key string of an extended key.
std::string Ext(uint8_t scan);

// Installs a fresh headless backend (and resets the screen model).
void Install();

// Keyboard script.
void TypeKeys(std::string_view bytes);  // each byte one key
void TypeKey(const std::string& key);   // one key (1 byte, or 0 + scan code)
void TypeKeyAt(double when, const std::string& key);
// An action in the script: run when the program reaches it (reads the keyboard with it at the
// front), then the script goes on with the next key. Lets a test look at the screen at that
// moment, or change the world between two keys (create a folder: "put a disk in").
void TypeAction(std::function<void()> action);
size_t KeysLeft();  // keys and actions not yet reached
void ClearKeys();

// Clock.
double Now();  // the virtual clock (seconds since midnight)
void SetClock(double seconds);

// Speaker.
int Beeps();

// BIOS facts.
void SetVideoMode(uint8_t mode);
void SetMemorySizeKb(uint16_t kb);
void SetPrinterStatus(uint8_t status);
// The AX answers of interrupt 2Fh for AX=160Ah and AX=4680h, and the CX answer for 160Ah.
void SetMultiplex(uint16_t ax160A, uint16_t ax4680, uint16_t cx160A = 3);
void SetMemoryFigures(const MemoryFigures& figures);

// Screen inspection.
Cell CellAt(int row, int col);
// The characters of a row (80 bytes, or columns from..to inclusive).
std::string RowText(int row);
std::string RowText(int row, int fromCol, int toCol);
// The attributes of a row (80 bytes, or columns from..to inclusive).
std::string RowAttrs(int row, int fromCol, int toCol);
// How many times the screen was presented (Present calls and waits).
int Presents();

// Runs code that may end the program. Returns the exit status given to EndProgram, or -1 when
// the code returned normally.
int RunProgram(const std::function<void()>& body);

}  // namespace platform::headless
