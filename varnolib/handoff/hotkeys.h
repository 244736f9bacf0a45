// Part 4.1: program-wide hot keys (owned by the hand-off subsystem).
#pragma once

#include <string>

namespace varnolib {

// Acts on F3, Alt-Q, Alt-W and Ctrl-Q; may end the program and may change the key. For all
// other keys it changes nothing.
void HotKeyHandler(std::string& key);

}  // namespace varnolib
