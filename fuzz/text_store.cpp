// ReadTextChain and WriteTextChain on arbitrary text store files (damaged headers, chains that run
// past the end or loop back, free stacks naming any record): the fuzz bytes become a file in a
// folder mapped as drive D:. No crash, no read outside the file; a read gives exactly what a model
// of the file's bytes works out: the empty text, the "TEXTLINE ... DOES NOT EXIST" text, or the
// pieces of a chain that visits no record twice. A text saved over any chain reads back exactly
// (trailing blanks aside) after the file is opened afresh; deleting it frees its first record;
// and saving it again into the file reads back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/dos.h"
#include "platform/headless.h"
#include "varnolib/editor/edit_field.h"
#include "varnolib/files/result_words.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/textstore/text_store.h"

#include "scratch_drive.h"

namespace {

constexpr char kDosPath[] = "D:\\EXTERNAL.DB";

std::string WithoutTrailingBlanks(std::string s) {
  const size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

int32_t Field(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return static_cast<int32_t>(v);
}

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Any box a damaged file brings up (a broken chain) closes at the next key.
void KeysForBoxes() {
  platform::headless::ClearKeys();
  platform::headless::TypeKeys("xx");
}

// Reads the chain at start from the file opened afresh.
std::string ReadFresh(int32_t start) {
  varnolib::OpenTextFile("CLOSE");
  varnolib::StatusWord = kDosPath;
  std::string text;
  KeysForBoxes();
  varnolib::ReadTextChain(6, text, start);
  return text;
}

// The text a read of the chain at `start` gives, worked out from the file's bytes: the record
// count of record 1 (cut to the records the file holds, at least the header's 10), a chain that
// stays inside the count and the file and visits every record once (a loop ends it like a next
// beyond the end), the pieces joined and trailing blanks removed.
std::string ModelRead(const std::string& file, int32_t start) {
  if (start == 0) return "";
  auto record = [&](int32_t n) {
    std::string r = static_cast<size_t>(n - 1) * 150 < file.size()
                        ? file.substr(static_cast<size_t>(n - 1) * 150, 150)
                        : std::string();
    r.resize(150, '\0');
    return r;
  };
  const int64_t records = static_cast<int64_t>(file.size() + 149) / 150;
  const int64_t count = std::min<int64_t>(Field(record(1), 0), std::max<int64_t>(records, 10));
  auto exists = [&](int64_t n) { return n >= 1 && n <= count && (n <= 10 || n <= records); };
  if (!exists(start))
    return "TEXTLINE" + std::string(start < 0 ? "" : " ") + std::to_string(start) +
           " DOES NOT EXIST";
  std::string text;
  std::set<int32_t> visited;
  for (int32_t n = start; exists(n) && visited.insert(n).second;) {
    const std::string r = record(n);
    text += r.substr(12, 132);
    n = Field(r, 8);
    if (n == 0) break;
  }
  return WithoutTrailingBlanks(text);
}

int32_t Start(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return in.ConsumeIntegral<int32_t>();
  return in.ConsumeIntegralInRange<int32_t>(0, 40);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::ScratchDrive world("textstore", 'D');
  static const std::string path = world.folder + "/EXTERNAL.DB";
  FuzzedDataProvider in(data, size);
  const int32_t readStart = Start(in);
  int32_t saveStart = Start(in);
  const bool replica = in.ConsumeBool();
  const std::string text = in.ConsumeRandomLengthString(600);
  const std::string flag = in.ConsumeRandomLengthString(2);
  const std::string file = in.ConsumeRemainingBytesAsString();

  varnolib::OpenTextFile("CLOSE");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  varnolib::TextOwner = 7;
  varnolib::TextStamp = 1234;
  varnolib::ReplicaSwitch = replica ? "REPLICA" : "";
  varnolib::DataFreeSpace = 1e9;
  varnolib::DataDir = "D:";
  varnolib::DatabaseFile = "DB";
  varnolib::TransferMode.clear();
  varnolib::MessageSwitch.clear();

  // A read of the damaged file as it is.
  if (ReadFresh(readStart) != ModelRead(file, readStart)) std::abort();

  // A save over the chain at saveStart (or a new chain), read back from the file opened afresh.
  varnolib::StatusWord = kDosPath;
  KeysForBoxes();
  varnolib::WriteTextChain(4, saveStart, text, flag);
  if (varnolib::StatusWord == varnolib::kResultAbort) std::abort();  // a sound disk refused
  const std::string expected = WithoutTrailingBlanks(text);
  if (text.empty()) {
    if (saveStart != 0) std::abort();
    return 0;
  }
  if (saveStart <= 10) std::abort();
  if (ReadFresh(saveStart) != expected) std::abort();

  // Deleting it frees its first record; saving it again as a new text reads back the same.
  varnolib::ReplicaSwitch.clear();
  int32_t deleted = saveStart;
  KeysForBoxes();
  varnolib::WriteTextChain(5, deleted, "", "");
  if (varnolib::StatusWord == varnolib::kResultAbort) std::abort();
  varnolib::OpenTextFile("CLOSE");
  const std::string bytes = ReadHost(path);
  const size_t at = static_cast<size_t>(saveStart - 1) * 150;
  if (bytes.size() < at + 150) std::abort();
  if (Field(bytes, at + 4) != 0 || bytes[at + 12] != '\0') {
    // Not freed: allowed only when a damaged free stack already lists it (it is not pushed
    // twice).
    const int32_t count = Field(bytes, 0);
    const int32_t top = Field(bytes, 150);
    bool listed = false;
    // (A short last record reads as if padded with zero bytes.)
    for (int32_t r = 11; r <= top && r <= count && static_cast<size_t>(r - 1) * 150 < bytes.size();
         ++r) {
      std::string slot = bytes.substr(static_cast<size_t>(r - 1) * 150, 4);
      slot.resize(4, '\0');
      listed = listed || Field(slot, 0) == saveStart;
    }
    if (!listed) std::abort();
  }
  int32_t again = 0;
  varnolib::StatusWord = kDosPath;
  KeysForBoxes();
  varnolib::WriteTextChain(4, again, text, flag);
  if (varnolib::StatusWord == varnolib::kResultAbort) std::abort();
  if (ReadFresh(again) != expected) std::abort();
  return 0;
}
