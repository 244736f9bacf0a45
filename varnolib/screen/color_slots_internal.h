// Reading the colour slots (not part of the library's surface).
//
// ColorScheme and DarkScheme are indexed by slot; a slot outside the table, or any slot before
// InitSharedScreen dimensioned the tables, reads as 0 (black), so that a routine called early
// or with a wrong slot draws in black instead of reading past the table.
#pragma once

#include <cstdint>

#include "varnolib/screen/shared_screen.h"

namespace varnolib::detail {

// The light form of slot k (ColorScheme[k]).
inline int16_t Light(int k) {
  return k >= 0 && k < static_cast<int>(ColorScheme.size()) ? ColorScheme[k] : 0;
}

// The dark form of slot k (DarkScheme[k]).
inline int16_t Dark(int k) {
  return k >= 0 && k < static_cast<int>(DarkScheme.size()) ? DarkScheme[k] : 0;
}

}  // namespace varnolib::detail
