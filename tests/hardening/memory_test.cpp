// The library under a tight address space: each subsystem's main procedures, given work that
// needs far more memory than the process may still take, keep the refused allocation inside and
// report it as their failure ("ABORT"), and the library works on afterwards. Never an abort.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "machine.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "varnolib/varnolib.h"

namespace {

namespace hl = platform::headless;
using hardening::TempDrive;

using hardening::kSanitized;

// What the child may still take: far less than the inputs below need.
constexpr size_t kHeadroom = size_t{24} << 20;
constexpr size_t kBig = size_t{64} << 20;

// What a case's run found: reported as the failure it should be, or what went wrong.
enum Found : int { kReported = 0, kNotReported = 1, kUnusable = 2 };

void StartLibrary() {
  hl::Install();
  varnolib::InitSharedScreen();
  varnolib::StatusWord.clear();
  varnolib::MessageSwitch.clear();
  varnolib::TextFileName.clear();
  varnolib::TextOwner = 7;
  varnolib::DataFreeSpace = 1e12;
  varnolib::DataDir = "D:";
  varnolib::DatabaseFile = "DB";
}

std::string Pattern(size_t n) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

std::string Le32(int32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
  return out;
}

int32_t Save(int32_t start, const std::string& text) {
  varnolib::StatusWord = "D:\\STORE.TXT";
  varnolib::WriteTextChain(4, start, text, "");
  return start;
}

std::string Read(int32_t start) {
  varnolib::StatusWord = "D:\\STORE.TXT";
  std::string text;
  varnolib::ReadTextChain(6, text, start);
  return text;
}

struct Case {
  const char* what;
  // Runs in the child under the limit (what it needs built before is built by `prepare`, without
  // the limit); the Found.
  std::function<int()> run;
  std::function<void()> prepare = [] {};
};

TEST(MemoryLimits, RefusedAllocationsAreReportedAsFailures) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs more address space than any limit here";
  // Inputs, built before the limit.
  std::string big;
  const std::string twenty = Pattern(20 << 20);
  int32_t bigText = 0;
  const TempDrive* disk = nullptr;
  const Case cases[] = {
      {"text store: a 20 MB text saved",
       [&] {
         const int32_t start = Save(0, twenty);
         if (varnolib::StatusWord != varnolib::kResultAbort) return kNotReported;
         if (start != 0) return kUnusable;
         // The file works on: a small text saved and read back under the same limit.
         const int32_t small = Save(0, "a small text");
         return Read(small) == "a small text" ? kReported : kUnusable;
       }},
      {"text store: a 20 MB text read",
       [&] {
         const std::string text = Read(bigText);
         if (varnolib::StatusWord != varnolib::kResultAbort) return kNotReported;
         if (!text.empty()) return kUnusable;
         return Read(Save(0, "read after")) == "read after" ? kReported : kUnusable;
       },
       [&] {
         // The file written directly (a save would leave its work's memory in the heap): a
         // chain from record 11 through all records of the file.
         const int32_t records = static_cast<int32_t>(twenty.size() / 132);
         std::string bytes = Le32(10 + records) + std::string(146, '\0') + Le32(10) +
                             std::string(146 + 8 * 150, '\0');
         bytes.reserve(static_cast<size_t>(10 + records) * 150);
         for (int32_t i = 0; i < records; ++i) {
           bytes += Le32(0) + Le32(7) + Le32(i + 1 < records ? 12 + i : 0);
           bytes.append(twenty, static_cast<size_t>(i) * 132, 132);
           bytes += static_cast<char>(i % 255 + 1) + std::string(1, ' ') + Le32(0);
         }
         disk->Write("STORE.TXT", bytes);
         bigText = 11;
       }},
      {"field editor: a 64 MB text",
       [&] {
         std::string lastKey;
         int16_t row = 5, length = 30, column = 10, left = 2, right = 2;
         hl::TypeKeys("x");
         varnolib::StatusWord.clear();
         varnolib::EditField(big, lastKey, row, length, column, left, right);
         return varnolib::StatusWord == varnolib::kResultAbort ? kReported : kNotReported;
       },
       [&] { big.assign(kBig, 'e'); }},
      {"files: a 64 MB path resolved",
       [&] {
         std::string result;
         varnolib::ResolveFileSpec(big, "D:\\", result);
         return result == varnolib::kResultAbort ? kReported : kNotReported;
       },
       [&] { big.assign(kBig, 'p'); }},
      {"files: a 64 MB file name checked",
       [&] {
         std::string result;
         varnolib::ValidateFileName(1, big, result);
         return result == varnolib::kResultAbort ? kReported : kNotReported;
       },
       [&] { big.assign(kBig, 'n'); }},
      {"hand-off: a 64 MB command",
       [&] {
         std::string result;
         hl::TypeKeys("x");
         varnolib::RunDosCommand(big, result);
         // Told in the window of the interpreter that could not start, closed by the key.
         return result == varnolib::kResultAbort && hl::KeysLeft() == 0 ? kReported : kNotReported;
       },
       [&] { big = "ECHO " + std::string(kBig, 'c'); }},
      {"hand-off: a copy under a 64 MB name",
       [&] {
         std::string sourceDir = "D:\\", destDir = "D:\\", destName = "B.TXT", result, code;
         varnolib::CopyFile(sourceDir, big, destDir, destName, result, code, "");
         return result == varnolib::kResultAbort && code == "7" ? kReported : kNotReported;
       },
       [&] { big.assign(kBig, 'f'); }},
      {"screen: a 64 MB prompt line",
       [&] {
         varnolib::PrintPromptLine(big);
         return varnolib::StatusWord == varnolib::kResultAbort ? kReported : kNotReported;
       },
       [&] { big = "^ESC^=Exit," + std::string(kBig, 'k'); }},
      {"message texts: a 64 MB packed list",
       [&] {
         varnolib::UnpackList(big);
         return varnolib::StatusWord == varnolib::kResultAbort ? kReported : kNotReported;
       },
       [&] {
         big.assign(kBig, 'u');
         big[0] = big[1] = '\xff';
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive drive('D');
    disk = &drive;
    StartLibrary();
    const int found = hardening::RunWithHeadroom(kHeadroom, c.prepare, c.run);
    EXPECT_EQ(found, kReported)
        << "(96: the program ended; 97: an exception left the library; 100 + n: signal n)";
  }
}

}  // namespace
