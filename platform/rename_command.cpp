// The command interpreter's RENAME (REN): one file, or every file a name with wildcards matches.
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/interpreter_internal.h"

namespace platform::programs::internal {

// Renames a file within its folder, or every file a name with wildcards matches ("*.TXT *.BAK");
// prints what DOS prints. 0 when every file was renamed.
int Rename(std::string_view parameters) {
  const std::vector<std::string> words = Words(parameters);
  for (const std::string& w : words) {
    if (w[0] == '/') {
      Say("Invalid switch - " + w);
      return 1;
    }
  }
  if (words.size() < 2) {
    Say("Required parameter missing");
    return 1;
  }
  if (words.size() > 2) {
    Say("Too many parameters - " + words[2]);
    return 1;
  }
  const std::string& newName = words[1];
  if (newName.find_first_of(":\\/") != std::string::npos) {
    Say("Invalid parameter");
    return 1;
  }
  int e = 0;
  if (HasWildcard(words[0])) {
    // Every file the name matches, each under the new name made from its own.
    const std::vector<std::string> matches = Matching(words[0]);
    e = matches.empty() ? dos::kFileNotFound : 0;
    for (const std::string& m : matches) {
      const std::string to = HasWildcard(newName) ? Substitute(newName, HostBaseName(m)) : newName;
      if (const int one = dos::RenameFile(m, to); one != 0 && e == 0) e = one;
    }
  } else {
    e = dos::RenameFile(words[0], newName);
  }
  switch (e) {
    case 0:
      return 0;
    case dos::kNoSuchDrive:
      Say("Invalid drive specification");
      break;
    case dos::kWriteProtected:
    case dos::kAccessDenied:
      Say("Access denied");
      break;
    case dos::kPathNotFound:
      Say("Path not found");
      break;
    default:
      Say("Duplicate file name or file not found");
      break;
  }
  return 1;
}

}  // namespace platform::programs::internal
