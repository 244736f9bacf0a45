// The plain backend: for runs whose standard input or output is not a terminal (scripts, pipes),
// e.g. `printf 'YN' | pagemend page.htm`.
//
// Keys are read from standard input and decoded like a terminal's (platform/keydecode.h). They
// are answers to what the program shows, as a person gives them: the next key is handed over when
// the program waits for a key, or when it has polled the keyboard for about a second without
// changing the screen. Polls while the program is busy drawing (a progress count) see no key, and
// discarding waiting keys discards nothing still unread in the input. Timed waits run on the real
// clock. When the input has run out, a wait for a key gets ESC; after kEscapesAtEnd of those ESCs
// the program is ended with status kInputExhausted and one line on standard error.
//
// The screen is written to standard output as UTF-8 text whenever it changed since it was last
// written: each time the program waits for a key (or a poll hands over a key) and when it ends.
// Each screen is a separator line "=== screen N ===" (N counting from 1) followed by its 25 rows,
// trailing blanks trimmed. Attributes, the cursor and beeps are not written.
//
// Settings: VARNO_VIDEO_MODE forces the video mode (default 3; 7 with NO_COLOR);
// VARNO_ESC_DELAY as for the terminal.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

inline constexpr int kEscapesAtEnd = 20;
inline constexpr int kInputExhausted = 3;

// The text of a screen as the plain backend writes it: 25 lines, trailing blanks trimmed, each
// ended by a line feed.
std::string PlainScreenText(const ScreenState& screen);

// The plain backend reading keys from file descriptor `in` and writing screens to `out`.
std::unique_ptr<Backend> MakePlainBackend(int in, int out);

}  // namespace platform
