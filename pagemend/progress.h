// The converter's run-time display and keyboard poll: the read position (the last byte
// consumed) and the change count on the progress screen, and the quit question.
#pragma once

#include <cstdint>

namespace pagemend::progress {

// A reference got a new name since the numbers were last shown: the count is shown with them.
extern constinit thread_local bool changesDue;

// Shows the read position and, when due, the change count.
void ShowProgress();

// The keyboard poll: ESC, then Yes to the quit question ends the program; any other key is
// dropped.
void PollForQuit();

}  // namespace pagemend::progress
