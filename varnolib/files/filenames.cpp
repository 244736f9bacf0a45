// File-name validation by the DOS 8.3 rules.
#include "varnolib/files/filenames.h"

#include <string_view>

#include "varnolib/files/files_detail.h"
#include "varnolib/files/paths.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/windows.h"

namespace varnolib {

namespace {

// A dot, a blank and a backslash are not in the set. A second dot therefore refuses a whole name:
// A.B.C splits into base A.B and extension C, and the dot left in the base fails here.
bool Allowed(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("^_$%'-@{}~`!#()&").find(c) != std::string_view::npos;
}

bool AllAllowed(const std::string& text) {
  for (char c : text) {
    if (!Allowed(c)) return false;
  }
  return true;
}

// Sets the result before drawing, then opens the box and closes it with the same geometry. Column
// and width both follow the message length, so the right edge stays put: 18 characters give column
// 56 and width 22, 19 give 55 and 23, both ending at column 77.
void Refuse(const int16_t& mode, std::string& result) {
  result = "ABORT";
  const std::string message = mode == 2 ? "EXTENSION NOT VALID" : "FILENAME NOT VALID";
  files_detail::MessageColors();
  int16_t row = 20;
  int16_t col = static_cast<int16_t>(74 - message.size());
  int16_t height = 3;
  int16_t width = static_cast<int16_t>(message.size() + 4);
  PopupWindow(1, row, col, height, width);
  files_detail::WriteAt(21, col + 2, message);
  WaitKeyOrTimeout(1.2f);
  PopupWindow(2, row, col, height, width);
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

void ValidateFileName(const int16_t& mode, std::string& name, std::string& result) {
  detail::Guarded(
      [&] {
        result.clear();
        const size_t last = name.find_last_not_of(' ');
        name.erase(last == std::string::npos ? 0 : last + 1);
        if (name.empty() || name == ".") return Refuse(mode, result);

        if (mode == 2) {
          if (name[0] == '.') name.erase(0, 1);
          if (name.size() > 3) return Refuse(mode, result);
          if (!AllAllowed(name)) result = "ABORT";  // refused without a box
          return;
        }

        // A lone dot was refused above, so at least one character remains. The split below works
        // on a copy because name must keep its directory part.
        if (name.back() == '.') name.pop_back();
        std::string part = name;
        std::string dir;
        SplitPath(part, dir);
        if (part == "CLOCK$") return Refuse(mode, result);
        std::string base;
        std::string ext;
        SplitExtension(part, base, ext);
        // The base is empty for a spec ending in a backslash and for a name that starts with a
        // dot.
        if (base.empty() || base.size() > 8 || ext.size() > 3) return Refuse(mode, result);
        if (base.size() == 3 && ext.empty()) {
          const std::string upper = Upper(base);
          for (const char* reserved : {"AUX", "COM", "LPT", "LST", "NUL", "PRN"}) {
            if (upper == reserved) return Refuse(mode, result);
          }
        }
        if (!AllAllowed(base) || !AllAllowed(ext)) Refuse(mode, result);
      },
      [&] { result = kResultAbort; });
}

void SplitExtension(std::string& name, std::string& base, std::string& ext) {
  detail::Guarded([&] {
    base = name;
    ext.clear();
    if (name.size() < 2) return;
    if (name[0] == '.') {
      base.clear();
      ext = name.substr(1, 3);
      return;
    }
    if (name.back() == '.') name.pop_back();
    base = name;
    // Runs from the last but one character down to index 1; a leading dot was handled above.
    // README.TXT has 10 characters, so i goes from 8 to 6, where the dot is.
    for (size_t i = name.size() - 1; i-- > 1;) {
      if (name[i] == '.') {
        base = name.substr(0, i);
        ext = name.substr(i + 1);
        return;
      }
    }
  });
}

void UnderscoreEnds(std::string& text) {
  detail::Guarded([&] {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
      text.clear();
      return;
    }
    // Trimming comes first so that the blanks made from underscores survive: _AB_ ends as AB with
    // one blank on either side.
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.front() == '_') text.front() = ' ';
    if (text.back() == '_') text.back() = ' ';
  });
}

}  // namespace varnolib
