/*
 * Serves the header's version constant through a linked function.
 */
#include "varnolib/version.h"

namespace varnolib {

// The pointer is to a string literal, so callers must not free it.
const char* LibraryVersion() { return kVersion; }

}  // namespace varnolib
