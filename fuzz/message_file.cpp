// ReadMessageValue on arbitrary message files, sections and keys: the fuzz bytes become a file in a
// folder mapped as drive D:. No crash, no read outside the file, the section name comes back in
// capitals, and the value equals that of a model that holds the whole file in memory and follows
// the section and key rules line by line (lines ended by a line feed, with or without a carriage
// return before it).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/headless.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/textstore/message_files.h"

#include "scratch_drive.h"

namespace {

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The model. Positions count from 1 as in the file's description; f[p - 1] is the byte at p.
struct Model {
  const std::string& f;
  int64_t n() const { return static_cast<int64_t>(f.size()); }
  char At(int64_t p) const { return f[static_cast<size_t>(p - 1)]; }
  // First position >= from of needle lying wholly within from..to; 0 for none.
  int64_t Find(const std::string& needle, int64_t from, int64_t to) const {
    if (to > n()) to = n();
    for (int64_t p = from; p + static_cast<int64_t>(needle.size()) - 1 <= to; ++p) {
      if (f.compare(static_cast<size_t>(p - 1), needle.size(), needle) == 0) return p;
    }
    return 0;
  }

  bool Header(int64_t from, int64_t to, const std::string& wanted) const {
    const std::string line =
        f.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
    const size_t open = line.find('[');
    if (open == std::string::npos) return false;
    const char before = open > 0 ? line[open - 1] : (from > 1 ? At(from - 1) : '\0');
    if (open > 0 && before == '\'') return false;
    const size_t close = line.find(']');
    if (close == std::string::npos || close <= open) return false;
    std::string name = Trim(line.substr(open + 1, close - open - 1));
    for (char& c : name) c = Upper(c);
    return name == wanted;
  }

  void Section(const std::string& wanted, int64_t& start, int64_t& end) const {
    start = end = 0;
    int64_t lineStart = 1;
    for (;;) {
      if (lineStart > n()) return;
      const int64_t lf = Find("\n", lineStart, n());
      const int64_t lineEnd = lf != 0 ? lf : n();
      if (Header(lineStart, lineEnd, wanted)) {
        start = lineEnd + 1;
        if (start <= n()) {
          int64_t p = start;
          for (;;) {
            while (p <= n() && At(p) == ' ') ++p;
            if (p > n()) {
              end = n();
              break;
            }
            if (At(p) == '[') {
              end = p - 1;
              break;
            }
            const int64_t next = Find("\n", p, n());
            if (next == 0) {
              end = n();
              break;
            }
            p = next + 1;
          }
        }
      }
      if (end != 0) return;
      lineStart = lineEnd + 1;
    }
  }

  std::string Value(std::string wanted, const std::string& key) const {
    for (char& c : wanted) c = Upper(c);
    int64_t start = 0, end = 0;
    Section(wanted, start, end);
    if (start == 0 || end == 0) return "";
    int64_t lf = start < n() ? start : n();
    while (lf >= 1 && At(lf) != '\n') --lf;
    if (lf < 1) return "";
    const int64_t hit = Find("\n" + key, lf, end);
    if (hit == 0) return "";
    const int64_t after = hit + 1 + static_cast<int64_t>(key.size());
    std::string text = after <= end ? f.substr(static_cast<size_t>(after - 1),
                                               static_cast<size_t>(end - after + 1))
                                    : "";
    if (key.rfind("MESSAGE", 0) != 0) {
      const size_t eol = text.find_first_of("\r\n");
      if (eol != std::string::npos) text.erase(eol);
      const size_t eq = text.find('=');
      return eq == std::string::npos ? "" : Trim(text.substr(eq + 1));
    }
    const size_t open = text.find("\"\"");
    if (open == std::string::npos) return "";
    const size_t close = text.find("\"\"", open + 2);
    if (close == std::string::npos) return "";
    return text.substr(open + 2, close - open - 2);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::ScratchDrive world("message", 'D');
  static const bool made = std::filesystem::create_directories(world.folder + "/MSG");
  (void)made;
  FuzzedDataProvider in(data, size);
  const bool messageKey = in.ConsumeBool();
  std::string section = in.ConsumeRandomLengthString(12);
  std::string key = in.ConsumeRandomLengthString(12);
  if (messageKey) key = "MESSAGE" + key;
  const std::string file = in.ConsumeRemainingBytesAsString();
  {
    std::ofstream out(world.folder + "/MSG/TEXTS.MSG", std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }

  const std::string sectionIn = section;
  std::string value = "unset";
  varnolib::ReadMessageValue("D:\\MSG", "TEXTS.MSG", section, key, value);
  std::string upper = sectionIn;
  for (char& c : upper) c = Upper(c);
  if (section != upper) std::abort();
  const Model model{file};
  if (value != model.Value(sectionIn, key)) std::abort();
  // Every file number is closed again.
  for (int number = 1; number <= 255; ++number) {
    if (platform::dos::IsOpen(number)) std::abort();
  }
  return 0;
}
