// The path helpers (see page_path.h).
#include "pagemend/page_path.h"

namespace pagemend {

// Joins paths and folds case purely on the strings, without touching the disk.
std::string JoinPath(const std::string& dir, const std::string& name) {
  // The empty test must precede back(); an empty dir falls through and gives "\name".
  if (!dir.empty() && dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

std::string InCapitals(std::string text) {
  for (char& c : text) {
    // In ASCII, 'a' (97) less 32 is 'A' (65).
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

}  // namespace pagemend
