// The terminal key decoder on arbitrary byte streams: no crash, every key in a PC key form, and
// the same keys whether the bytes arrive at once or one by one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/keydecode.h"

namespace {

void CheckKeyForm(const std::string& key) {
  if (key.size() == 1) return;
  if (key.size() == 2 && key[0] == '\0') return;
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> whole = platform::DecodeAllKeys(bytes);
  for (const std::string& key : whole) CheckKeyForm(key);

  platform::KeyDecoder decoder;
  std::vector<std::string> split;
  for (char c : bytes) platform::DecodeKeyBytes(decoder, std::string_view(&c, 1), split);
  platform::DecodeKeyTimeout(decoder, split);
  if (platform::DecoderWaiting(decoder)) std::abort();  // settled means nothing pending
  if (split != whole) std::abort();
  return 0;
}
