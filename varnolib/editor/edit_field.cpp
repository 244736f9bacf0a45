#include "varnolib/editor/edit_field.h"

namespace varnolib {

std::string FieldLabel;
int16_t FieldLabelOn = 0;
int16_t MaskPasswords = 0;
std::string ExtendRequest;
std::string TransferMode;
int16_t FieldTouched = 0;

void EditField(std::string& Text, std::string& LastKey, int16_t& StartRow, int16_t& FieldLength,
               int16_t& StartColumn, int16_t& LeftMargin, int16_t& RightMargin) {
  (void)Text;
  (void)LastKey;
  (void)StartRow;
  (void)FieldLength;
  (void)StartColumn;
  LeftMargin = 2;
  RightMargin = 2;
}

void FillToColumn(int16_t& Limit, const std::string& Pattern) {
  (void)Limit;
  (void)Pattern;
}

void KeyCode(const std::string& key, int16_t& code) {
  code = 0;
  if (key.size() == 1) code = static_cast<uint8_t>(key[0]);
  if (key.size() >= 2) code = static_cast<uint8_t>(key[1]);
}

}  // namespace varnolib
