// Terminal bytes to PC keys.
//
// A key is a string in the PC's form: an ordinary key is one byte (a code-page-437 character or a
// control code), an extended key is byte 0 followed by the PC scan code. One table of byte
// sequences (KeySequences) names what terminals send for the keys that have no byte of their own:
// the CSI and SS3 forms of xterm, VTE terminals, tmux and screen, rxvt and the Linux console,
// each with its modifier variants, and the Alt forms (ESC prefix) of letters, digits, minus and
// equals. ESC followed by any other byte is not an Alt form (ESC ESC is two ESC keys). Bytes
// the table does not name decode as themselves (printable characters, Ctrl-letters), as UTF-8
// characters turned back into code page 437, or as 8-bit meta (high bit set = Alt).
//
// The decoder is a pure state machine: bytes go in, keys come out, and the caller says when no
// further byte came for a while (the ESC delay), so that a lone ESC becomes the ESC key and a
// sequence cut short is settled. An escape sequence the table does not know is dropped whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One entry of the sequence table. `modifiers` says which modifier variants a terminal sends:
// kFixed none; kCsiFinal "ESC [ X" also as "ESC [ 1 ; m X"; kSs3 "ESC O X" also as
// "ESC O m X" and "ESC [ 1 ; m X"; kTilde "ESC [ n ~" also as "ESC [ n ; m ~" and rxvt's
// "ESC [ n $" (Shift), "ESC [ n ^" (Ctrl), "ESC [ n @" (Ctrl-Shift). m is 1 + Shift 1 + Alt 2 +
// Ctrl 4 (+ Meta 8, taken as Alt). With a modifier the key becomes its Alt, Ctrl or Shift form,
// in that order as the PC gives them (Ctrl+Alt+Left is Alt-Left); scan codes, 0 where the PC
// has none, and the plain key is given.
struct KeySequence {
  enum Modifiers : uint8_t { kFixed, kCsiFinal, kSs3, kTilde };
  std::string_view bytes;
  bool extended;  // the key is byte 0 + scan code (else the one byte `code`)
  uint8_t code;   // scan code, or the byte of an ordinary key
  uint8_t shift = 0, ctrl = 0, alt = 0;
  Modifiers modifiers = kFixed;
};

// The table (the Alt forms of letters, digits, minus and equals are added to it by the decoder).
const std::vector<KeySequence>& KeySequences();

// Decoder state: bytes of a key not complete yet.
struct KeyDecoder {
  std::string pending;
  bool skipping = false;     // inside an over-long unknown sequence, dropping up to its final byte
  bool skippingSs3 = false;  // that sequence is an SS3 one (its parameters are digits and ';')
};

// Decodes bytes; complete keys are appended to `keys`. Bytes that may still become part of a
// longer sequence stay pending.
void DecodeKeyBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<std::string>& keys);
// No further byte came within the ESC delay: settles the pending bytes (a lone ESC gives ESC,
// ESC O gives Alt-O, an unfinished escape sequence is dropped, a UTF-8 lead byte alone is 8-bit
// meta).
void DecodeKeyTimeout(KeyDecoder& decoder, std::vector<std::string>& keys);
// True when bytes are pending, i.e. the caller should settle them after the ESC delay.
bool DecoderWaiting(const KeyDecoder& decoder);

// All keys of a byte string, settled at the end (for pipes, tests and fuzzing).
std::vector<std::string> DecodeAllKeys(std::string_view bytes);

}  // namespace platform
