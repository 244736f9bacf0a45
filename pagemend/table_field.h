// The fields of the tab-separated tables the converter writes (--plan, the site's plan and
// manifest): each byte can be told back from the text.
#pragma once

#include <string>
#include <string_view>

namespace pagemend {

// A field escaped: a backslash as two, tab, CR and LF as a backslash and t, r or n, every other
// control byte (NUL, ESC, BS, VT, FF, DEL and the C1 bytes 0x80-0x9F) as a backslash, x and two
// lower-case hex digits; every other byte as it is.
std::string EscapeField(std::string_view text);

}  // namespace pagemend
