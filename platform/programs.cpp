// The DOS program services on the host.
#include "platform/programs.h"

namespace platform::programs {

int RunCommandLine(std::string_view commandLine, int* commandStatus) {
  (void)commandLine;
  if (commandStatus != nullptr) *commandStatus = 0;
  return -1;
}

void ReplaceProgram(std::string_view dosPath) {
  (void)dosPath;
}

}  // namespace platform::programs
