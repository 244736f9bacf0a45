// UnpackList, ReadTextTriple and ParseNumberPair on arbitrary bytes, each against a plain model:
// no crash, no read outside the strings or the file, and the same items, the same three strings,
// the same numbers and the same text left over. ReadTextTriple reads its packed text line from a
// ".KVX" text store file that holds the fuzz bytes as one chain, in a folder mapped as drive D:.
//
// Input: byte 0 picks the routine; the rest is the packed list, the text line or the typed range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "varnolib/files/result_words.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/textstore/message_texts.h"
#include "varnolib/textstore/text_store.h"

#include "scratch_drive.h"

namespace {

size_t Le16(const std::string& s, size_t at) {
  size_t n = static_cast<uint8_t>(s[at]);
  if (at + 1 < s.size()) n |= static_cast<size_t>(static_cast<uint8_t>(s[at + 1])) << 8;
  return n;
}

// ---- UnpackList --------------------------------------------------------------------------------

std::vector<std::string> UnpackModel(const std::string& packed) {
  std::vector<std::string> items(2);
  if (packed.empty()) return items;
  size_t p = 1;  // from 1
  size_t k = 0;
  do {
    items.emplace_back();
    const size_t n = Le16(packed, p - 1);
    p += 2;
    if (p > packed.size()) break;
    items[k + 1] = packed.substr(p - 1, n);
    p += n;
    ++k;
  } while (p <= packed.size());
  return items;
}

void CheckUnpack(const std::string& packed) {
  varnolib::UnpackList(packed);
  if (varnolib::UnpackedItems != UnpackModel(packed)) std::abort();
}

// ---- ReadTextTriple ----------------------------------------------------------------------------

std::string Le32(int32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return out;
}

// A text store file holding `text` as the chain starting at record 11.
std::string StoreWith(const std::string& text) {
  const size_t pieces = text.empty() ? 1 : (text.size() + 131) / 132;
  const int32_t count = 10 + static_cast<int32_t>(pieces);
  std::string file = Le32(count) + std::string(146, '\0') + Le32(10) + std::string(146, '\0');
  file += std::string(8 * 150, '\0');
  for (size_t i = 0; i < pieces; ++i) {
    std::string piece = text.substr(std::min(text.size(), i * 132), 132);
    piece.resize(132, ' ');
    const int32_t next = i + 1 < pieces ? static_cast<int32_t>(12 + i) : 0;
    file += Le32(0) + Le32(7) + Le32(next) + piece + static_cast<char>(i + 1) + ' ' + Le32(0);
  }
  return file;
}

void CheckTriple(const fuzzing::ScratchDrive& world, const std::string& line) {
  {
    std::ofstream out(world.folder + "/GENERAL.KVX", std::ios::binary | std::ios::trunc);
    out << StoreWith(line);
  }
  varnolib::OpenTextFile("CLOSE");
  varnolib::DataDir = "D:";
  varnolib::DatabaseFile = "DB";
  std::string got[3] = {"keep1", "keep2", "keep3"};
  const int32_t start = 11;
  varnolib::ReadTextTriple(start, got[0], got[1], got[2]);

  std::string text = line;
  const size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  std::string want[3] = {"keep1", "keep2", "keep3"};
  if (!text.empty() && text.rfind("TEXTLINE", 0) != 0) {
    size_t at = 0;
    for (std::string& item : want) {
      const size_t left = text.size() - at;
      item.clear();
      if (left < 3) continue;
      const size_t n = Le16(text, at);
      if (left < n + 2) {
        at = text.size();
        continue;
      }
      item = text.substr(at + 2, n);
      at += n + 2;
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (got[i] != want[i]) std::abort();
  }
  // Start 0 empties all three.
  const int32_t none = 0;
  varnolib::ReadTextTriple(none, got[0], got[1], got[2]);
  if (!got[0].empty() || !got[1].empty() || !got[2].empty()) std::abort();
}

// ---- ParseNumberPair ---------------------------------------------------------------------------

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Skips to the first digit and takes the digits there; text keeps what follows. Sets `wide` when
// the number has more than 9 digits (then only the form of the result is checked).
long Scan(std::string& text, bool& wide) {
  size_t i = 0;
  while (i < text.size() && !IsDigit(text[i])) ++i;
  size_t j = i;
  long value = 0;
  while (j < text.size() && IsDigit(text[j])) {
    if (j - i >= 9) wide = true;
    if (!wide) value = value * 10 + (text[j] - '0');
    ++j;
  }
  text.erase(0, j);
  return value;
}

void CheckPair(const std::string& typed) {
  std::string text = typed, first, second;
  varnolib::ParseNumberPair(text, first, second);

  std::string model = typed;
  long a = 0, b = 0;
  bool wide = false;
  const size_t last = model.find_last_not_of(' ');
  if (last != std::string::npos) {
    a = Scan(model, wide);
    if (!model.empty()) {
      size_t i = 0;
      while (i < model.size() && model[i] != '-' && !(model[i] >= '1' && model[i] <= '9')) ++i;
      model.erase(0, i);
      if (!model.empty() && model[0] == '-') {
        model.erase(0, 1);
        b = Scan(model, wide);
      }
    }
  }
  if (b > 0 && b < a) std::swap(a, b);
  if (text != model) std::abort();
  for (const std::string* number : {&first, &second}) {
    if (number->size() < 2 || (*number)[0] != ' ') std::abort();
    for (size_t i = 1; i < number->size(); ++i) {
      if (!IsDigit((*number)[i])) std::abort();
    }
    if (number->size() > 2 && (*number)[1] == '0') std::abort();  // no leading zeros
  }
  if (!wide && (first != " " + std::to_string(a) || second != " " + std::to_string(b))) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::ScratchDrive world("helpers", 'D');
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      CheckUnpack(rest);
      break;
    case 1:
      CheckTriple(world, rest);
      break;
    default:
      CheckPair(rest);
      break;
  }
  return 0;
}
