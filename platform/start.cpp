// Choosing the backend for a program run by a user.
#include <unistd.h>

#include <cstdlib>

#include "platform/dos_internal.h"
#include "platform/ending_signals_internal.h"
#include "platform/plain.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace platform {

void StartForUser() {
  // A write past the file size limit is a full disk, not the end of the program.
  dos::internal::CatchFileSizeLimit();
  // A signal that would end the program without a word ends it as SIGTERM does.
  internal::TakeEndingSignalsAsTerm();
  // A terminal that cannot move its cursor shows the screens as a pipe does, one after another.
  if (TerminalUsable()) {
    InstallBackend(MakeTerminalBackend());
  } else {
    InstallBackend(MakePlainBackend(STDIN_FILENO, STDOUT_FILENO));
  }
}

}  // namespace platform
