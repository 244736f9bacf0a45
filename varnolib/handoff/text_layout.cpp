// Wrapped printing and fixed-width fields.
#include "varnolib/handoff/text_layout.h"

namespace varnolib {

void PrintWrapped(const int16_t& maxLines, std::string& text, const int16_t& left,
                  const int16_t& right) {
  (void)maxLines, (void)text, (void)left, (void)right;
}

void CutFields(const int16_t& length1, const int16_t& length2, const int16_t& length3,
               std::string& piece1, std::string& piece2, std::string& piece3, std::string& piece4,
               std::string& source) {
  (void)length1, (void)length2, (void)length3, (void)source;
  piece1.clear(), piece2.clear(), piece3.clear(), piece4.clear();
}

}  // namespace varnolib
