// PackedListItem, ParseNumber and LastPathPart on arbitrary bytes: no crash, no read outside the
// list, and a replacement followed by a read gives back what was written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "varnolib/files/drive_select.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t pathLength = 1 + data[0] % 4;
  if (size < 1 + pathLength) return 0;
  const std::string path(reinterpret_cast<const char*>(data + 1), pathLength);
  const std::string rest(reinterpret_cast<const char*>(data + 1 + pathLength),
                         size - 1 - pathLength);

  std::string list = rest;
  std::string item;
  varnolib::PackedListItem(1, path, list, item);
  if (list != rest) std::abort();  // reading never changes the list
  const bool exists = !item.empty();

  std::string replacement = "fuzz";
  varnolib::PackedListItem(2, path, list, replacement);
  if (exists) {
    std::string readBack;
    varnolib::PackedListItem(1, path, list, readBack);
    if (readBack != "fuzz") std::abort();
  }

  double value = 0;
  varnolib::ParseNumber(rest, value);
  std::string part;
  varnolib::LastPathPart(rest, part);
  if (part.size() > rest.size()) std::abort();
  return 0;
}
