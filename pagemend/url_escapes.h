// The %XX escapes of references: a browser decodes them before it looks a file up, so the
// converter and the site's resolver do too.
#pragma once

#include <string>
#include <string_view>

namespace pagemend {

// The value of a hex digit (0-9, a-f, A-F), or -1 for any other byte.
int HexValue(char c);

// The text with every %XX (two hex digits) turned into its byte; a "%" not followed by two hex
// digits stays as it is.
std::string PercentDecoded(std::string_view text);

}  // namespace pagemend
