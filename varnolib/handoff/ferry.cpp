// Program hand-off through the ferry file.
#include "varnolib/handoff/ferry.h"

namespace varnolib {

std::string FerryDir;
std::string FerryWord;
std::string MainProgramDir;
std::string MainInFerryDir;

void ReturnToMainProgram() {}

void MissingFileStop(const std::string& name, std::string& key) {
  (void)name;
  (void)key;
}

}  // namespace varnolib
