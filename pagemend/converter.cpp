// The reference rewriter: the byte loop of the converter.
//
// The page is read through a window held in memory and the output collected in a buffer, so the
// disk sees large reads and writes. The loop works in stretches: a run of bytes without "<" is
// copied in one piece, and the keyboard poll and the position display happen once for every
// stretch of at most Tuning.bytesPerPoll consumed bytes. The bytes written, the numbers shown
// after each poll and the keys taken are those of a byte-by-byte loop that polls on every pass;
// only the number of polls between two keys differs, by microseconds.
#include "pagemend/converter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "pagemend/failures.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace pagemend {

int64_t PageLength = 0;
int64_t ReadPos = 0;
int64_t ChangeCount = 0;
int16_t PositionRow = 12, PositionColumn = 34;
int16_t ChangesRow = 14, ChangesColumn = 20;

const std::array<std::string, 8> ReferenceEndings = {".IMG", "JPEG", ".JPG", "PICT",
                                                     ".GIF", ".XBM", ".HTM", "HTML"};

ConverterTuning Tuning;

namespace {

constexpr char kTempName[] = "BWTEMP.WEB";
constexpr char kPageLabel[] = "the page";

// Only the 26 letters a-z are folded.
inline char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// A window of the page in memory: bytes at page positions base_ .. base_ + len_ - 1 (from 1).
// Everything the loop still needs lies at ReadPos + 1 or later, so a refill drops what lies
// before the position asked for.
class PageReader {
 public:
  void Start(size_t capacity) {
    buf_.assign(std::max<size_t>(capacity, 8), '\0');
    base_ = 1;
    len_ = 0;
  }

  // The byte at `pos` with at least `want` bytes after it in memory (pos + want - 1 must not
  // lie beyond PageLength); `avail` receives how many bytes from `pos` on are in memory.
  const char* At(int64_t pos, size_t want, size_t& avail) {
    int64_t off = pos - base_;
    if (off < 0 || off + static_cast<int64_t>(want) > static_cast<int64_t>(len_)) {
      Refill(pos, want);
      off = 0;
    }
    avail = len_ - static_cast<size_t>(off);
    return buf_.data() + off;
  }

 private:
  void Refill(int64_t pos, size_t want) {
    const int64_t off = pos - base_;
    if (off >= 0 && off < static_cast<int64_t>(len_)) {
      const size_t keep = len_ - static_cast<size_t>(off);
      std::memmove(buf_.data(), buf_.data() + off, keep);
      len_ = keep;
    } else {
      // Only reached with pos just after the window: the file position is base_ + len_.
      len_ = 0;
    }
    base_ = pos;
    while (len_ < want) {
      const int64_t left = PageLength - (base_ + static_cast<int64_t>(len_) - 1);
      const size_t ask =
          static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buf_.size() - len_)));
      size_t got = 0;
      const int error = platform::dos::Read(kPageFile, buf_.data() + len_, ask, got);
      if (error != 0) FileFailure(FileStep::kRead, kPageLabel, error);
      // The page is shorter than it was when it was opened.
      if (got == 0) FileFailure(FileStep::kRead, kPageLabel, 62);
      len_ += got;
    }
  }

  std::vector<char> buf_;
  int64_t base_ = 1;
  size_t len_ = 0;
};

// The output buffer of "BWTEMP.WEB".
class TempWriter {
 public:
  void Start(size_t capacity) {
    buf_.assign(std::max<size_t>(capacity, 1), '\0');
    len_ = 0;
    active_ = true;
  }

  void Put(char c) {
    if (len_ == buf_.size()) Drain();
    buf_[len_++] = c;
  }

  void Put(const char* p, size_t n) {
    if (n > buf_.size() - len_) {
      Drain();
      if (n >= buf_.size()) {
        WriteOut(p, n);
        return;
      }
    }
    std::memcpy(buf_.data() + len_, p, n);
    len_ += n;
  }

  void Put(std::string_view s) { Put(s.data(), s.size()); }

  // Hands what is buffered to the file.
  void Drain() {
    if (len_ == 0) return;
    const size_t n = len_;
    len_ = 0;
    WriteOut(buf_.data(), n);
  }

  // Ends the writer: the rest is written (errors ignored, the program is ending anyway).
  void Abandon() {
    if (!active_) return;
    active_ = false;
    if (len_ > 0) platform::dos::Write(kTempFile, std::string_view(buf_.data(), len_));
    len_ = 0;
  }

  void Finish() {
    Drain();
    active_ = false;
  }

 private:
  void WriteOut(const char* p, size_t n) {
    const int error = platform::dos::Write(kTempFile, std::string_view(p, n));
    if (error != 0) {
      active_ = false;
      len_ = 0;
      FileFailure(FileStep::kWrite, kTempName, error);
    }
  }

  std::vector<char> buf_;
  size_t len_ = 0;
  bool active_ = false;
};

PageReader reader;
TempWriter writer;
std::string collected;     // the reference being collected
std::string shortName;     // its new name
bool changesDue = false;   // a rewritten reference waits for the change count to be shown
bool changesLast = false;  // ... and it came after the last position shown

void ShowNumber(int16_t row, int16_t col, int64_t value) {
  char text[24];
  text[0] = ' ';
  char* end = std::to_chars(text + 1, text + sizeof text - 1, value).ptr;
  *end++ = ' ';
  platform::Locate(row, col);
  platform::Print(std::string_view(text, static_cast<size_t>(end - text)));
}

// Brings the two numbers on the screen up to date, in the order the passes showed them.
void ShowProgress() {
  if (changesDue && !changesLast) ShowNumber(ChangesRow, ChangesColumn, ChangeCount);
  ShowNumber(PositionRow, PositionColumn, ReadPos);
  if (changesDue && changesLast) ShowNumber(ChangesRow, ChangesColumn, ChangeCount);
  changesDue = changesLast = false;
}

// One pass whose byte (at ReadPos, already copied) is "<".
void TagPass() {
  if (ReadPos + 4 >= PageLength) return;
  const size_t want = static_cast<size_t>(std::min<int64_t>(6, PageLength - ReadPos));
  size_t avail = 0;
  const char* g = reader.At(ReadPos + 1, want, avail);
  const char a = Fold(g[0]), b = Fold(g[1]), c = Fold(g[2]);
  writer.Put(g, 3);
  ReadPos += 3;
  if (a == 'I' && b == 'M' && c == 'G') {
    CopyToQuote();
    return;
  }
  // The second group must lie within the page; when it does not match it is not consumed.
  if (want < 6) return;
  if (a == 'A' && b == ' ' && c == 'H' && Fold(g[3]) == 'R' && Fold(g[4]) == 'E' &&
      Fold(g[5]) == 'F') {
    writer.Put(g + 3, 3);
    ReadPos += 3;
    CopyToQuote();
  }
}

// Passes until `stop` bytes are consumed or the page ends.
void RunPasses(int64_t stop) {
  while (ReadPos < PageLength && ReadPos < stop) {
    size_t avail = 0;
    const char* p = reader.At(ReadPos + 1, 1, avail);
    const size_t limit =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(avail), stop - ReadPos));
    const void* lt = std::memchr(p, '<', limit);
    const size_t run = lt ? static_cast<size_t>(static_cast<const char*>(lt) - p) : limit;
    if (run > 0) {
      writer.Put(p, run);
      ReadPos += static_cast<int64_t>(run);
      changesLast = false;
      continue;
    }
    writer.Put('<');
    ++ReadPos;
    changesLast = false;
    TagPass();
  }
}

}  // namespace

void CopyToQuote() {
  while (ReadPos < PageLength) {
    size_t avail = 0;
    const char* p = reader.At(ReadPos + 1, 1, avail);
    const void* q = std::memchr(p, '"', avail);
    if (q == nullptr) {
      writer.Put(p, avail);
      ReadPos += static_cast<int64_t>(avail);
      continue;
    }
    const size_t n = static_cast<size_t>(static_cast<const char*>(q) - p) + 1;
    writer.Put(p, n);
    ReadPos += static_cast<int64_t>(n);
    CollectReference();
    return;
  }
}

void CollectReference() {
  collected.clear();
  // The page's last byte is never collected: it is left to the main loop.
  while (ReadPos + 1 < PageLength) {
    size_t avail = 0;
    const char* p = reader.At(ReadPos + 1, 1, avail);
    const size_t limit = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(avail), PageLength - 1 - ReadPos));
    const void* q = std::memchr(p, '"', limit);
    if (q != nullptr) {
      const size_t n = static_cast<size_t>(static_cast<const char*>(q) - p);
      collected.append(p, n);
      ReadPos += static_cast<int64_t>(n) + 1;
      RewriteReference(collected);
      return;
    }
    collected.append(p, limit);
    ReadPos += static_cast<int64_t>(limit);
  }
  // No closing quote before the last byte: what was collected goes out as it was.
  writer.Put(collected);
}

void ShortenReference(const std::string& reference, std::string& name, bool& rewritten,
                      bool& counted) {
  rewritten = false;
  counted = false;
  // A fragment is cut off; a ":" anywhere (a scheme or a drive) leaves the reference alone.
  std::string_view r(reference);
  r = r.substr(0, r.find('#'));
  if (r.find(':') != std::string_view::npos) {
    name = reference;
    return;
  }
  std::string ending(r.substr(r.size() > 4 ? r.size() - 4 : 0));
  for (char& ch : ending) ch = Fold(ch);
  if (std::find(ReferenceEndings.begin(), ReferenceEndings.end(), ending) ==
      ReferenceEndings.end()) {
    name = reference;
    return;
  }
  rewritten = true;
  // Path: everything up to the last "/" before the final character goes.
  if (r.size() >= 2) {
    const size_t slash = r.rfind('/', r.size() - 2);
    if (slash != std::string_view::npos) r = r.substr(slash + 1);
  }
  // Base name: up to the first "." and at most 8 characters.
  size_t s = 0;
  while (s < r.size() && s < 8 && r[s] != '.') ++s;
  name.assign(r.substr(0, s));
  if (s < r.size()) {
    // Extension: from the first "." at s or later, the last character not examined.
    size_t dot = std::string_view::npos;
    for (size_t k = s; k + 1 < r.size(); ++k) {
      if (r[k] == '.') {
        dot = k;
        break;
      }
    }
    if (dot != std::string_view::npos) {
      std::string_view ext = r.substr(dot);
      if (ext.size() > 4) ext = (ext == ".JPEG") ? std::string_view(".JPG") : ext.substr(0, 4);
      name.append(ext);
    }
  }
  counted = name != r;
}

void RewriteReference(std::string& reference) {
  bool rewritten = false, counted = false;
  ShortenReference(reference, shortName, rewritten, counted);
  if (!rewritten) {
    writer.Put(reference);
    writer.Put('"');
    return;
  }
  if (counted) ++ChangeCount;
  writer.Put(shortName);
  writer.Put('"');
  changesDue = true;
  changesLast = true;
}

void ConvertPage() {
  reader.Start(Tuning.readBuffer);
  writer.Start(Tuning.writeBuffer);
  changesDue = changesLast = false;
  const int64_t stretch = static_cast<int64_t>(std::max<size_t>(Tuning.bytesPerPoll, 1));
  std::string answer, name;
  int16_t row = 12;
  const int16_t esc = 27;
  while (ReadPos < PageLength) {
    // The quit question: ESC, then Yes ends the program; any other key is dropped.
    name = "EDITING";
    row = 12;
    varnolib::PollQuit(answer, esc, name, row);
    if (answer == "Y") EndConverter(kExitQuit);
    if (ReadPos >= PageLength) break;
    RunPasses(ReadPos + stretch);
    ShowProgress();
  }
  writer.Finish();
}

void EndConverter(int status) {
  writer.Abandon();
  varnolib::ClearScreen();
  platform::SetColors(varnolib::ColorScheme[7], varnolib::DarkScheme[6]);
  platform::dos::CloseAll();
  platform::EndProgram(status);
}

}  // namespace pagemend
