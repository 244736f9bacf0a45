// The converter's run-time display and keyboard poll: the read position (the last byte
// consumed) and the change count on the progress screen, and the quit question; and the
// conversion on the program's thread, a stretch at a time between polls.
#pragma once

#include <cstdint>

#include "pagemend/conversion.h"

namespace pagemend::progress {

// Shows the read position and, when due, the change count.
void ShowProgress(Converter& c);

// The keyboard poll: ESC, then Yes to the quit question ends the program; any other key is
// dropped.
void PollForQuit();

// Converts on this thread, a stretch of Tuning.bytesPerPoll bytes at a time with a keyboard poll
// before each and the numbers shown after it, until the byte at `until` is consumed. The page
// is read from c.readPos + 1 on, into a window of Tuning.readBuffer bytes; the output goes
// through c.output.
void Stretches(Converter& c, int64_t until);

}  // namespace pagemend::progress
