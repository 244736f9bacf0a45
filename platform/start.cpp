// Choosing the backend for a program run by a user.
#include <unistd.h>

#include <cstdlib>

#include "platform/plain.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace platform {

void StartForUser() {
  // A terminal that cannot move its cursor shows the screens as a pipe does, one after another.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) &&
      TerminalCanAddressCursor(std::getenv("TERM"))) {
    InstallBackend(MakeTerminalBackend());
  } else {
    InstallBackend(MakePlainBackend(STDIN_FILENO, STDOUT_FILENO));
  }
}

}  // namespace platform
