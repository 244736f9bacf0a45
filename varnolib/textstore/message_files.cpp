#include "varnolib/textstore/message_files.h"

namespace varnolib {

void ReadMessageValue(const std::string& directory, const std::string& fileName,
                      std::string& section, const std::string& key, std::string& value) {
  (void)directory, (void)fileName, (void)section, (void)key, (void)value;
}
void FindMessageSection(const int16_t& file, std::string& section, int64_t& start, int64_t& end) {
  (void)file, (void)section;
  start = end = 0;
}
void FindMessageKey(const int16_t& file, const int64_t& start, const int64_t& end,
                    const std::string& key, std::string& value) {
  (void)file, (void)start, (void)end, (void)key;
  value.clear();
}

}  // namespace varnolib
