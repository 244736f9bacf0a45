// The converter's loop over the page: the bytes outside tags pass unchanged, each tag is read by
// the tag reader and its references get the names the name plan gives them.
//
// The loop consumes the page in steps: one byte outside a tag, or a whole tag (from its "<" to
// its ">" or the page's end). A step depends only on where it starts and on the page's bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace pagemend::conversion {

// Steps from ReadPos + 1 on, with the window and writer of this thread, until ReadPos reaches
// `stop` (a tag may take it beyond) or the page ends.
void RunSteps(int64_t stop);

// Converts on this thread, a stretch of Tuning.bytesPerPoll bytes at a time with a keyboard poll
// before each and the numbers shown after it, until the byte at `until` is consumed. The page
// is read from ReadPos + 1 on.
void Stretches(int64_t until);

// The output buffer of the program's thread.
extern std::vector<char> ownOutput;

}  // namespace pagemend::conversion
