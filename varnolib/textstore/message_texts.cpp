#include "varnolib/textstore/message_texts.h"

namespace varnolib {

void ReadTextTriple(const int32_t& start, std::string& first, std::string& second,
                    std::string& third) {
  (void)start, (void)first, (void)second, (void)third;
}
void UnpackList(const std::string& packed) {
  (void)packed;
}
void ShowMessageText(const int32_t& start) {
  (void)start;
}
void ShowMessageBox(const int32_t& start, const std::string& title) {
  (void)start, (void)title;
}
void OperationDoneBox(std::string& message) {
  (void)message;
}
void RemoveAll(const std::string& pattern, std::string& text) {
  (void)pattern, (void)text;
}
void ParseNumberPair(std::string& text, std::string& first, std::string& second) {
  (void)text, (void)first, (void)second;
}
void WaitUntil(const double& seconds, const double& start) {
  (void)seconds, (void)start;
}
void BoxSideRow(int16_t& width, int16_t& column) {
  (void)width, (void)column;
}

}  // namespace varnolib
