// JoinStoredRecord on arbitrary heads, tails and layouts: no crash, no read outside the strings;
// a record whose tail carries the marker and the expected layout is joined unchanged; a repaired
// record comes back with "REPAIR", a 10-character layout whose three lengths add up to the
// rebuilt record and whose last four characters are 0; and the screen under the "SELF REPAIR"
// box is back as it was, with the cursor where it stood.
//
// Input: byte 0 holds two flags: bit 7 makes the tail end in the marker and the expected layout,
// bit 0 gives the expected layout its two zero numbers (as every stored layout has them); byte 1
// is the head's length; then the 10 characters of the expected layout, the head, and the tail
// (the rest).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/headless.h"
#include "platform/platform.h"
#include "varnolib/files/result_words.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/textstore/record_repair.h"

namespace {

struct World {
  World() {
    platform::headless::Install();
    varnolib::InitSharedScreen();
    // Something on the rows the box covers, so that a box left open shows.
    for (int row = 18; row <= 24; ++row) {
      platform::Locate(row, 1);
      platform::Print(std::string(80, static_cast<char>('a' + row % 26)));
    }
  }
};

unsigned Le16At(const std::string& s, size_t i) {
  return static_cast<uint8_t>(s[i]) | static_cast<unsigned>(static_cast<uint8_t>(s[i + 1])) << 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  constexpr size_t kLayoutLength = 10;
  if (size < 2 + kLayoutLength) return 0;
  const bool markTail = (data[0] & 0x80) != 0;
  size_t headLength = data[1];
  size_t at = 2;
  std::string layout(reinterpret_cast<const char*>(data + at), kLayoutLength);
  if ((data[0] & 1) != 0) layout.replace(6, 4, 4, '\0');
  at += kLayoutLength;
  if (headLength > size - at) headLength = size - at;
  std::string head(reinterpret_cast<const char*>(data + at), headLength);
  at += headLength;
  std::string tail(reinterpret_cast<const char*>(data + at), size - at);
  if (markTail) tail += static_cast<char>(254) + layout;

  const std::string headIn = head, tailIn = tail, layoutIn = layout;
  std::string unused = "unused";
  platform::headless::ClearKeys();
  // The box's two waits end at a key, so a repair costs no virtual seconds.
  platform::headless::TypeKeys("xx");
  platform::Locate(3, 7);
  const auto before = platform::Screen().cells;
  varnolib::JoinStoredRecord(head, tail, unused, layout);

  if (platform::Screen().cells != before) std::abort();  // the box was not closed
  if (platform::CursorRow() != 3 || platform::CursorCol() != 7) std::abort();
  if (unused != "unused") std::abort();

  const size_t n = tailIn.size();
  const bool intact = n > 11 && static_cast<uint8_t>(tailIn[n - 11]) == 254 &&
                      tailIn.compare(n - 10, 10, layoutIn) == 0;
  if (intact) {
    if (!varnolib::MessageSwitch.empty()) std::abort();
    const std::string data = tailIn.substr(0, n - 11);
    if (tail != data || head != headIn + data || layout != layoutIn) std::abort();
    return 0;
  }
  if (varnolib::MessageSwitch != "REPAIR") std::abort();
  if (layout.size() != kLayoutLength) std::abort();
  // A mended tail whose layout then matched is joined like a sound one.
  if (layout == layoutIn && head == headIn + tail) return 0;
  for (size_t i = 6; i < 10; ++i) {
    if (layout[i] != '\0') std::abort();
  }
  const size_t total = Le16At(layout, 0) + Le16At(layout, 2) + Le16At(layout, 4);
  if (total != head.size()) std::abort();
  return 0;
}
