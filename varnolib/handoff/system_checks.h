// Memory and printer checks: the memory report (the F3 hot key), the low-memory warning and the
// printer error box. All three draw in the one pop-up window and put back what they cover.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// The error number of the printing failure being handled, read by PrinterErrorBox:
// 24, 25, 68 "Printer not running.", 27 "Out of paper.", 57 "Printer error.", others no text.
extern int16_t PrinterErrorNumber;

// Free far, near and stack memory in thousands of bytes in a small window; waits for one key.
void MemoryReport();
// result "" when both far and near memory (in thousands of bytes) exceed limit; otherwise
// "FAIL" after a warning window shown for 4 seconds or until a key.
void LowMemoryWarning(const float& limit, std::string& result);
// Explains the printing failure PrinterErrorNumber; result "" for RETURN, "ABORT" otherwise.
void PrinterErrorBox(std::string& result);

}  // namespace varnolib
