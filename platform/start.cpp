// Choosing the backend for a program run by a user.
#include <unistd.h>

#include "platform/plain.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace platform {

void StartForUser() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    InstallBackend(MakeTerminalBackend());
  } else {
    InstallBackend(MakePlainBackend(STDIN_FILENO, STDOUT_FILENO));
  }
}

}  // namespace platform
