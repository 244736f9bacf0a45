#include "varnolib/textstore/record_repair.h"

namespace varnolib {

void JoinStoredRecord(std::string& head, std::string& tail, std::string& unused,
                      std::string& layout) {
  (void)head, (void)tail, (void)unused, (void)layout;
}

}  // namespace varnolib
