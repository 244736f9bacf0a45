// Key reading, yes/no chooser, WAIT marker and quit confirmation.
//
// Keys are strings: an ordinary key is one character, an extended key is code 0 followed by the
// scan code. Arguments by reference; pure inputs are const references.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// ---- The one WAIT marker -----------------------------------------------------------------------
extern int16_t WaitRow;        // 0 until the marker was first shown
extern int16_t WaitCol;        // 0 until the marker was first shown
extern std::string WaitSaved;  // the characters the marker covered

// Waits for one key: letters upper-cased, TAB becomes code 0 + code 9, extended keys and Ctrl-Q
// go through HotKeyHandler.
void GetKey(std::string& key);
// GetKey without dropping the keys typed ahead: for a second key that belongs with the first
// (the second digit of a menu number typed in one go).
void GetKeyTypedAhead(std::string& key);
// answer "Y" if a key (keyCode, or any when 0) was waiting, else "N"; the key read is consumed.
void PollKey(const int16_t& keyCode, std::string& answer);
// " YES  NO " at the cursor. answer in "Y"/"N" (default), out "Y", "N", ESC, " " or an arrow key;
// arrowMode in: 1 down, 2 up, 3 both; out: the scan code of the last extended key; arrow out:
// "", "U" or "D".
void ChooseYesNo(std::string& answer, int16_t& arrowMode, std::string& arrow);
// "ON" shows " WAIT " at the cursor; anything else removes it.
void WaitMarker(const std::string& sw);
// "Quit <name>  ?" in a centred window; answer in/out "Y" or "N"; name gains two spaces when
// not empty; row handed back as the window clamps it.
void ConfirmQuit(std::string& answer, std::string& name, int16_t& row);
// PollKey, then ConfirmQuit (name and row are passed through to it by reference).
void PollQuit(std::string& answer, const int16_t& keyCode, std::string& name, int16_t& row);

}  // namespace varnolib
