// Part 4.1: program-wide hot keys. Placeholder until the hand-off subsystem builds it: changes
// nothing.
#include "varnolib/handoff/hotkeys.h"

namespace varnolib {

void HotKeyHandler(std::string& key) {
  (void)key;
}

}  // namespace varnolib
