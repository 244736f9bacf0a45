// PC keyboard scan codes: the second byte of an extended key (byte 0, then the scan code).
//
// The one table of the codes every part of the system names: the key decoder that turns
// terminal bytes into PC keys, the library's key readers and the field editor, and the tests'
// scripted keyboards.
#pragma once

#include <cstdint>

namespace platform::scan {

enum Code : uint8_t {
  // TAB as the key reader hands it on: an extended key with code 9 (the PC's TAB is a byte).
  kTab = 9,
  kShiftTab = 15,
  // Alt with a letter: the letter's key by its place on the keyboard (Q to P from 16, A to L
  // from 30, Z to M from 44).
  kAltQ = 16,
  kAltW = 17,
  kAltE = 18,
  kAltR = 19,
  kAltT = 20,
  kAltY = 21,
  kAltU = 22,
  kAltI = 23,
  kAltO = 24,
  kAltP = 25,
  kAltA = 30,
  kAltS = 31,
  kAltD = 32,
  kAltF = 33,
  kAltG = 34,
  kAltH = 35,
  kAltJ = 36,
  kAltK = 37,
  kAltL = 38,
  kAltZ = 44,
  kAltX = 45,
  kAltC = 46,
  kAltV = 47,
  kAltB = 48,
  kAltN = 49,
  kAltM = 50,
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kF4 = 62,
  kF5 = 63,
  kF6 = 64,
  kF7 = 65,
  kF8 = 66,
  kF9 = 67,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPgUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPgDn = 81,
  kIns = 82,
  kDel = 83,
  kCtrlLeft = 115,
  kCtrlRight = 116,
  kCtrlEnd = 117,
  kCtrlPgDn = 118,
  kCtrlHome = 119,
  // Alt with a digit: Alt-1 120 ... Alt-9 128, Alt-0 129; then Alt with minus and equals.
  kAlt1 = 120,
  kAlt0 = 129,
  kAltMinus = 130,
  kAltEquals = 131,
  kCtrlPgUp = 132,
  kCtrlUp = 141,
  kCtrlDown = 145,
  kCtrlIns = 146,
  kCtrlDel = 147,
  kAltHome = 151,
  kAltUp = 152,
  kAltPgUp = 153,
  kAltLeft = 155,
  kAltRight = 157,
  kAltEnd = 159,
  kAltDown = 160,
  kAltPgDn = 161,
  kAltIns = 162,
  kAltDel = 163,
};

// The function keys F1 to F12 and their Shift, Ctrl and Alt forms.
inline constexpr uint8_t kFunctionKeys[12] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
inline constexpr uint8_t kShiftFunctionKeys[12] = {84, 85, 86, 87, 88,  89,
                                                   90, 91, 92, 93, 135, 136};
inline constexpr uint8_t kCtrlFunctionKeys[12] = {94,  95,  96,  97,  98,  99,
                                                  100, 101, 102, 103, 137, 138};
inline constexpr uint8_t kAltFunctionKeys[12] = {104, 105, 106, 107, 108, 109,
                                                 110, 111, 112, 113, 139, 140};

}  // namespace platform::scan
