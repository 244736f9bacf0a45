// The plain backend: for runs whose standard input or output is not a terminal (scripts, pipes),
// e.g. `printf 'YN' | pagemend page.htm`.
//
// Keys are read from standard input and decoded like a terminal's (platform/keydecode.h), line
// ends taken as a script writes its answers (PlainKeys below). They are answers to what the
// program shows, as a person gives them: the next key is handed over when the program waits for
// a key, or when it has polled the keyboard for about a second without changing the screen.
// Polls while the program is busy drawing (a progress count) see no key, and discarding waiting
// keys discards nothing still unread in the input. Timed waits run on the real clock. When the
// input has run out, a wait for a key gets ESC (and InputRanOut() turns true); after
// kEscapesAtEnd of those ESCs the program is ended with status kInputExhausted. A program that
// ends with kInputExhausted once its input ran out gets one line on standard error.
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
#include <string_view>
#include <vector>

#include "platform/keydecode.h"
#include "platform/platform.h"

namespace platform {

inline constexpr int kEscapesAtEnd = 20;

// The keys of a pipe's bytes. Lines are lines of answers: a line end (LF, or CR LF) ends a line
// and is no key, an empty line is RETURN, and so is a lone CR; so `echo Y` answers Y and nothing
// more. A line end also settles the line's last key (ESC at the end of a line is the ESC key, not
// Alt with the next line's first byte). Everything else goes through the key decoder.
class PlainKeys {
 public:
  // Decodes bytes; complete keys are appended to `keys`.
  void Feed(std::string_view bytes, std::vector<std::string>& keys);
  // No further byte came within the ESC delay, or the input ended: settles what is pending (a CR
  // still waiting for its LF is RETURN).
  void Settle(std::vector<std::string>& keys);
  // True when bytes are pending: the caller settles them after the ESC delay.
  bool Waiting() const { return cr_ || DecoderWaiting(decoder_); }

 private:
  void LineEnd(std::string& run, std::vector<std::string>& keys);

  KeyDecoder decoder_;
  bool lineEmpty_ = true;  // no byte of the current line came yet
  bool cr_ = false;        // a CR came; the next byte tells whether it ends a line
};

// The text of a screen as the plain backend writes it: 25 lines, trailing blanks trimmed, each
// ended by a line feed.
std::string PlainScreenText(const ScreenState& screen);

// The plain backend reading keys from file descriptor `in` and writing screens to `out`.
std::unique_ptr<Backend> MakePlainBackend(int in, int out);

}  // namespace platform
