// Memory and printer windows.
#include "varnolib/handoff/system_checks.h"

namespace varnolib {

int16_t PrinterErrorNumber = 0;

void MemoryReport() {}

void LowMemoryWarning(const float& limit, std::string& result) {
  (void)limit;
  result.clear();
}

void PrinterErrorBox(std::string& result) {
  result.clear();
}

}  // namespace varnolib
