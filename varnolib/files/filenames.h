// File-name validation by the DOS 8.3 rules.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// mode 1: a whole file name (a directory part is ignored), mode 2: an extension alone.
// Trailing blanks (and a final or leading dot, as the mode says) are removed from name.
// result "" when acceptable, "ABORT" when not (with a "FILENAME NOT VALID" or
// "EXTENSION NOT VALID" box, except for a refused character of an extension).
void ValidateFileName(const int16_t& mode, std::string& name, std::string& result);
// Cuts a name at its last dot: "README.TXT" gives "README" and "TXT"; ".PROFILE" gives "" and
// "PRO"; a final dot is removed from name itself.
void SplitExtension(std::string& name, std::string& base, std::string& ext);
// Trims blanks and turns an underscore at either end into a blank.
void UnderscoreEnds(std::string& text);

}  // namespace varnolib
