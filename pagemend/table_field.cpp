// The fields of the converter's tables (see table_field.h).
#include "pagemend/table_field.h"

#include <cstdint>

namespace pagemend {

// Goes byte by byte, trying the named escapes before the hex form, so a tab becomes "\t" while ESC
// becomes "\x1b". Since the backslash itself is doubled, one in the output always starts an
// escape, and Unescaped can reverse it.
std::string EscapeField(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace pagemend
