// The name plan of one reference (see reference_rules.h).
#include "pagemend/reference_rules.h"

#include <cstring>

#include "pagemend/byte_search.h"

namespace pagemend {

namespace {

// Only the 26 letters a-z are folded.
inline char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Four characters as one number, for comparing a reference's ending with the listed ones.
constexpr uint32_t Key(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(d));
}
constexpr std::array<uint32_t, 8> EndingKeys() {
  std::array<uint32_t, 8> keys{};
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string_view e = ReferenceEndings[i];
    keys[i] = Key(e[0], e[1], e[2], e[3]);
  }
  return keys;
}
constexpr std::array<uint32_t, 8> kEndingKeys = EndingKeys();

}  // namespace

bool ShortenReference(std::string_view reference, size_t readable, ShortName& name) {
  const char* const b = reference.data();
  size_t n = reference.size();
  // The fragment goes; a ":" before it leaves the reference alone.
  if (const char* hash = byte_search::FindByte(b, n, '#', readable); hash != nullptr) {
    n = static_cast<size_t>(hash - b);
  }
  if (n < 4 || byte_search::FindByte(b, n, ':', readable) != nullptr) return false;
  const uint32_t key = Key(Fold(b[n - 4]), Fold(b[n - 3]), Fold(b[n - 2]), Fold(b[n - 1]));
  bool listed = false;
  for (const uint32_t k : kEndingKeys) listed |= k == key;
  if (!listed) return false;
  // The path: everything up to the last "/" before the final character.
  const char* r = b;
  if (const char* slash = byte_search::FindLastByte(b, n - 1, '/', readable); slash != nullptr) {
    r = slash + 1;
  }
  const size_t length = static_cast<size_t>(b + n - r);
  // The base name: up to the first "." and at most 8 characters.
  size_t s = 0;
  while (s < length && s < 8 && r[s] != '.') {
    name.bytes[s] = r[s];
    ++s;
  }
  name.size = s;
  // The extension: from the first "." at s or later, the final character not looked at.
  if (s + 1 < length) {
    if (const char* dot = byte_search::FindByte(r + s, length - 1 - s, '.',
                                                readable - static_cast<size_t>(r + s - b));
        dot != nullptr) {
      const char* e = dot;
      size_t extension = static_cast<size_t>(r + length - e);
      if (extension == 5 && e[1] == 'J' && e[2] == 'P' && e[3] == 'E' && e[4] == 'G') {
        e = ".JPG";
        extension = 4;
      }
      extension = std::min<size_t>(extension, 4);
      for (size_t i = 0; i < extension; ++i) name.bytes[s + i] = e[i];
      name.size += extension;
    }
  }
  // Mostly the new name is shorter; when it is not, it is compared byte by byte (a call of
  // memcmp would cost more than the comparison).
  bool same = name.size == length;
  for (size_t i = 0; same && i < length; ++i) same = name.bytes[i] == r[i];
  name.counted = !same;
  return true;
}

NamePlan PlanReference(std::string_view reference) {
  NamePlan plan;
  ShortName name;
  if (!ShortenReference(reference, name)) return plan;
  plan.rewritten = true;
  plan.newName.assign(name.view());
  plan.counted = name.counted;
  return plan;
}

}  // namespace pagemend
