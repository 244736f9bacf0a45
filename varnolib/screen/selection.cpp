#include "varnolib/screen/selection.h"

namespace varnolib {

void SelectOnScreen(const int16_t&, const int16_t&, std::string& key, std::string& rawKey,
                    const std::string&, const std::string&, const int16_t&, const int16_t&,
                    const int16_t&, const std::string&, const std::string&, std::string&,
                    const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&, const std::string&) {
  key.clear();
  rawKey.clear();
}
void FindScreenItem(const int16_t&, const int16_t&, const int16_t&, const int16_t&, const int16_t&,
                    const std::string&, const std::string&, int16_t& row, int16_t& column,
                    std::string& itemText, const std::string&, const std::string&,
                    const std::string&) {
  row = 0;
  column = 0;
  itemText.clear();
}
void MarkScreenItems(const int16_t&, const int16_t&, const int16_t&, const int16_t&, const int16_t&,
                     const std::string&, const std::string&, const std::string&, const int16_t&,
                     const int16_t&, const int16_t&, const int16_t&, const std::string&,
                     const std::string&, const std::string&) {}
void MenuPick(const std::string&, const std::string&, std::string& key, const std::string&) {
  key = std::string(1, '\x1b');
}

}  // namespace varnolib
