#include "varnolib/screen/numbers.h"

namespace varnolib {

int16_t MenuPage = 1;

void NumberField(const int16_t&, std::string& key, std::string&, const std::string&) {
  key = std::string(1, '\x1b');
}
void MenuNumber(std::string&, int16_t& number, const int16_t&, const int16_t&) {
  number = 0;
}
void DigitToItem(const std::string&, int16_t& item) {
  item = 0;
}
void RoundTo(double&, const int16_t&) {}
void SplitInThree(int16_t& first, int16_t& second, int16_t& third, int16_t&) {
  first = second = third = 0;
}
void BalanceWidth(const std::string&, int16_t&, int16_t& lines) {
  lines = 1;
}

}  // namespace varnolib
