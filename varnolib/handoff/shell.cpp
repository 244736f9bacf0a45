// The command shell and the file copy.
#include "varnolib/handoff/shell.h"

namespace varnolib {

std::string CopyMethod;

void RunDosCommand(const std::string& command, std::string& result) {
  (void)command;
  result.clear();
}

void CopyFile(std::string& sourceDir, std::string& sourceName, std::string& destDir,
              std::string& destName, std::string& result, std::string& code,
              const std::string& check) {
  (void)sourceDir, (void)sourceName, (void)destDir, (void)destName, (void)code, (void)check;
  result.clear();
}

}  // namespace varnolib
