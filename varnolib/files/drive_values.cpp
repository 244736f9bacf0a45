// The value helpers of the drive module: ParseNumber, PackedListItem, LastPathPart and
// RebaseOnProgramDir. They touch neither the screen nor the disk.
#include <cctype>
#include <cstdlib>
#include <vector>

#include "varnolib/files/drive_select.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"

namespace varnolib {

std::string TitleText;
int16_t FollowProgramDir = 0;
std::string HomeDir;
std::string HomeDirName;

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads a number the way BASIC's VAL does from the start of `s`: sign, digits, a decimal point,
// an exponent (E or D); reading stops at the first character that cannot continue the number.
double ReadNumber(const std::string& s) {
  std::string number;
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) number.push_back(s[i++]);
  bool digits = false;
  while (i < s.size() && IsDigit(s[i])) {
    number.push_back(s[i++]);
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    number.push_back(s[i++]);
    while (i < s.size() && IsDigit(s[i])) {
      number.push_back(s[i++]);
      digits = true;
    }
  }
  if (!digits) return 0.0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) exponent.push_back(s[j++]);
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) exponent.push_back(s[j++]);
      number += exponent;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

uint16_t ReadLength(const std::string& list, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(list[at]) |
                               (static_cast<uint8_t>(list[at + 1]) << 8));
}

void WriteLength(std::string& list, size_t at, size_t length) {
  list[at] = static_cast<char>(length & 0xFF);
  list[at + 1] = static_cast<char>((length >> 8) & 0xFF);
}

}  // namespace

void ParseNumber(const std::string& text, double& value) {
  detail::Guarded([&] {
    value = 0.0;
    if (text.empty()) return;
    size_t start = 0;
    while (start < text.size() && !IsDigit(text[start]) && text[start] != '-') ++start;
    if (start >= text.size()) return;
    value = ReadNumber(text.substr(start));
  });
}

void PackedListItem(const int16_t& mode, const std::string& path, std::string& list,
                    std::string& item) {
  detail::Guarded([&] {
    if (mode != 1 && mode != 2) return;
    if (path.empty() || list.empty()) {
      item.clear();
      return;
    }
    // Walk down one level per path character. Each level is scanned only inside the item that
    // encloses it, and the length fields of the enclosing items are remembered so that a
    // replacement can keep them consistent with the new size.
    std::vector<size_t> enclosingFields;  // positions of the length fields of outer items
    size_t position = 0;
    size_t end = list.size();
    size_t field = 0;
    size_t length = 0;
    for (size_t level = 0; level < path.size(); ++level) {
      const unsigned wanted = static_cast<uint8_t>(path[level]);
      unsigned count = 0;
      bool found = false;
      while (true) {
        if (end - position < 2) break;
        field = position;
        length = ReadLength(list, position);
        position += 2;
        if (length > end - position) break;  // a damaged length: the item is not all there
        if (++count == wanted) {
          found = true;
          break;
        }
        position += length;
      }
      if (!found) {
        item.clear();
        return;
      }
      if (level + 1 < path.size()) {
        enclosingFields.push_back(field);
        end = position + length;
      }
    }
    if (mode == 1) {
      item = list.substr(position, length);
      return;
    }
    // Replace: the new length must fit its own field and every enclosing one.
    if (item.size() > 0xFFFF) return;
    const long delta = static_cast<long>(item.size()) - static_cast<long>(length);
    for (size_t at : enclosingFields) {
      if (static_cast<long>(ReadLength(list, at)) + delta > 0xFFFF) return;
    }
    for (size_t at : enclosingFields) {
      WriteLength(list, at, static_cast<size_t>(static_cast<long>(ReadLength(list, at)) + delta));
    }
    std::string replaced = list.substr(0, field);
    replaced.push_back('\0');
    replaced.push_back('\0');
    WriteLength(replaced, field, item.size());
    replaced += item;
    replaced += list.substr(position + length);
    list = std::move(replaced);
  });
}

void LastPathPart(const std::string& path, std::string& part) {
  detail::Guarded([&] {
    part.clear();
    if (path.size() <= 3) return;
    const size_t last = path.rfind('\\');
    if (last == std::string::npos || last < 2) return;
    part = path.substr(last + 1);
  });
}

void RebaseOnProgramDir(std::string& path) {
  detail::Guarded([&] {
    if (FollowProgramDir == 0) return;
    if (!path.empty()) {
      const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
      if (first == 'A' || first == 'B') return;
    }
    const bool cached =
        !HomeDirName.empty() && HomeDir.size() >= HomeDirName.size() &&
        HomeDir.compare(HomeDir.size() - HomeDirName.size(), HomeDirName.size(), HomeDirName) == 0;
    if (!cached) LastPathPart(HomeDir, HomeDirName);
    if (path.size() <= 3) {
      path = HomeDir;
      return;
    }
    const size_t found = HomeDirName.empty() ? std::string::npos : path.find(HomeDirName, 2);
    if (found != std::string::npos) {
      const size_t after = found + HomeDirName.size();
      if (after >= path.size()) {
        path = HomeDir;
      } else {
        path = HomeDir + "\\" + path.substr(after + 1);
      }
      return;
    }
    // Not found: drop the drive, the first backslash and the first directory name.
    const size_t next = path.find('\\', 3);
    const std::string remainder = next == std::string::npos ? "" : path.substr(next + 1);
    path = remainder.empty() ? HomeDir : HomeDir + "\\" + remainder;
  });
}

}  // namespace varnolib
