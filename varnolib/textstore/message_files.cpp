#include "varnolib/textstore/message_files.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/dos.h"
#include "varnolib/files/disk_errors.h"
#include "varnolib/files/paths.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"

namespace varnolib {

namespace {

namespace dos = platform::dos;

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Byte access to an open file by positions counted from 1, through one block-sized window, so
// that a file of any size is walked without being loaded.
class FileBytes {
 public:
  explicit FileBytes(int file) : file_(file) { dos::Length(file, length_); }

  int64_t Length() const { return length_; }

  // The byte at a position inside the file (character 0 outside it).
  char At(int64_t pos) {
    if (pos < base_ || pos >= base_ + Size()) {
      if (!Load(pos)) return '\0';
    }
    return buffer_[static_cast<size_t>(pos - base_)];
  }

  // The first position from `from` at which `needle` lies wholly within from..to; 0 for none.
  int64_t Find(std::string_view needle, int64_t from, int64_t to) {
    const auto n = static_cast<int64_t>(needle.size());
    from = std::max<int64_t>(from, 1);
    to = std::min(to, length_);
    if (n == 0) return from <= to + 1 ? from : 0;
    while (from + n - 1 <= to) {
      if (from < base_ || from + n - 1 > base_ + Size() - 1) {
        if (!Load(from) || from + n - 1 > base_ + Size() - 1) return 0;
      }
      const int64_t last = std::min(base_ + Size() - 1, to);
      const std::string_view view(buffer_.data() + (from - base_),
                                  static_cast<size_t>(last - from + 1));
      const size_t hit = view.find(needle);
      if (hit != std::string_view::npos) return from + static_cast<int64_t>(hit);
      if (last >= to) return 0;
      from = last - n + 2;  // the next window overlaps this one by n - 1 bytes
    }
    return 0;
  }

  // The bytes from..to (inclusive; "" when the range is empty).
  std::string Read(int64_t from, int64_t to) {
    std::string out;
    from = std::max<int64_t>(from, 1);
    to = std::min(to, length_);
    while (from <= to) {
      if (from < base_ || from >= base_ + Size()) {
        if (!Load(from)) break;
      }
      const int64_t last = std::min(base_ + Size() - 1, to);
      out.append(buffer_, static_cast<size_t>(from - base_), static_cast<size_t>(last - from + 1));
      from = last + 1;
    }
    return out;
  }

 private:
  static constexpr size_t kBlock = 1 << 16;

  int64_t Size() const { return static_cast<int64_t>(buffer_.size()); }

  bool Load(int64_t pos) {
    buffer_.resize(kBlock);
    size_t got = 0;
    for (;;) {
      const int error = dos::ReadAt(file_, pos - 1, buffer_.data(), kBlock, got);
      if (error == 0) break;
      std::string result;
      DiskErrorDialog(result, std::string(1, dos::CurrentDrive()), static_cast<int16_t>(error));
      if (result != kResultTryAgain) {
        got = 0;
        break;
      }
    }
    buffer_.resize(got);
    base_ = pos;
    return got > 0;
  }

  int file_;
  int64_t length_ = 0;
  int64_t base_ = 1;
  std::string buffer_;
};

// True when the line from..to is a header naming `wanted` (in capitals): the text between its
// first "[" (not directly after the comment mark "'") and its first "]", blanks at both ends
// removed, equals the name in any letter case.
bool IsHeaderFor(FileBytes& file, int64_t from, int64_t to, const std::string& wanted) {
  const int64_t open = file.Find("[", from, to);
  if (open == 0) return false;
  if (open > from && file.At(open - 1) == '\'') return false;
  const int64_t close = file.Find("]", from, to);
  if (close <= open) return false;
  int64_t p = open + 1;
  while (p < close && file.At(p) == ' ') ++p;
  for (char c : wanted) {
    if (p >= close || Upper(file.At(p)) != c) return false;
    ++p;
  }
  while (p < close && file.At(p) == ' ') ++p;
  return p == close;
}

// The end of a section body that starts at `start`: the position before the first "[" that is
// the first character other than a blank of a line, or the end of the file.
int64_t BodyEnd(FileBytes& file, int64_t start) {
  const int64_t length = file.Length();
  int64_t p = start;
  for (;;) {
    while (p <= length && file.At(p) == ' ') ++p;
    if (p > length) return length;
    if (file.At(p) == '[') return p - 1;
    const int64_t lineEnd = file.Find("\n", p, length);
    if (lineEnd == 0) return length;
    p = lineEnd + 1;
  }
}

// The last position of the line content that begins at `from` (up to `to`): the position before
// its carriage return or line feed, whichever comes first, or `to`.
int64_t LineEnd(FileBytes& file, int64_t from, int64_t to) {
  const int64_t cr = file.Find("\r", from, to);
  const int64_t lf = file.Find("\n", from, to);
  if (cr == 0 && lf == 0) return to;
  if (cr == 0 || (lf != 0 && lf < cr)) return lf - 1;
  return cr - 1;
}

}  // namespace

void ReadMessageValue(const std::string& directory, const std::string& fileName,
                      std::string& section, const std::string& key, std::string& value) {
  detail::Guarded([&] {
    MessageSwitch = kNoMessage;
    if (directory.empty()) return;
    std::string dir = directory;
    std::string result;
    FindFile(dir, result, fileName);
    // The switch silences this one check: a found file leaves it set, and the next routine's
    // "not found" box would stay silent.
    MessageSwitch.clear();
    if (result == kResultAbort) return;
    int16_t file = 1;
    while (file <= 255 && dos::IsOpen(file)) ++file;
    if (file > 255) return;
    const std::string path = directory + "\\" + fileName;
    for (;;) {
      const int error = dos::Open(file, path, dos::OpenMode::kBinary);
      if (error == 0) break;
      DiskErrorDialog(result, path, static_cast<int16_t>(error));
      if (result != kResultTryAgain) return;
    }
    int64_t start = 0;
    int64_t end = 0;
    FindMessageSection(file, section, start, end);
    FindMessageKey(file, start, end, key, value);
    dos::Close(file);
  });
}

void FindMessageSection(const int16_t& file, std::string& section, int64_t& start, int64_t& end) {
  detail::Guarded([&] {
    start = 0;
    end = 0;
    std::transform(section.begin(), section.end(), section.begin(), Upper);
    FileBytes bytes(file);
    const int64_t length = bytes.Length();
    int64_t lineStart = 1;
    for (;;) {
      // A line ends at its line feed (the end of the file for the last one). An empty line
      // ended by a line feed alone ends where it starts; only a line start past the file ends
      // the walk.
      if (lineStart > length) return;
      const int64_t lf = bytes.Find("\n", lineStart, length);
      const int64_t lineEnd = lf != 0 ? lf : length;
      if (IsHeaderFor(bytes, lineStart, lineEnd, section)) {
        start = lineEnd + 1;
        if (start <= length) end = BodyEnd(bytes, start);
      }
      if (end != 0) return;
      lineStart = lineEnd + 1;
    }
  });
}

void FindMessageKey(const int16_t& file, const int64_t& start, const int64_t& end,
                    const std::string& key, std::string& value) {
  detail::Guarded([&] {
    value.clear();
    if (start == 0 || end == 0) return;
    FileBytes bytes(file);
    // Back to the line feed that ends the header line: the body read begins with it, and a key
    // is looked for right after a line feed, so that lines ended by carriage return and line
    // feed and lines ended by a line feed alone are read alike.
    int64_t lf = std::min(start, bytes.Length());
    while (lf >= 1 && bytes.At(lf) != '\n') --lf;
    if (lf < 1) return;
    const int64_t hit = bytes.Find("\n" + key, lf, end);
    if (hit == 0) return;
    const int64_t after = hit + 1 + static_cast<int64_t>(key.size());
    if (!key.starts_with("MESSAGE")) {
      // The value ends at the line's end: its carriage return, or its line feed when it has
      // none.
      const std::string rest = bytes.Read(after, LineEnd(bytes, after, end));
      const size_t equals = rest.find('=');
      if (equals != std::string::npos) value = Trimmed(rest.substr(equals + 1));
      return;
    }
    const int64_t open = bytes.Find("\"\"", after, end);
    if (open == 0) return;
    const int64_t close = bytes.Find("\"\"", open + 2, end);
    if (close == 0) return;
    value = bytes.Read(open + 2, close - 1);
  });
}

}  // namespace varnolib
