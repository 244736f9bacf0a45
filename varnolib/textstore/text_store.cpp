#include "varnolib/textstore/text_store.h"

namespace varnolib {

std::string TextFileName;
int32_t TextRecCount = 0;
std::string TextRecord(kTextRecordLength, '\0');
int32_t TextOwner = 0;
int32_t TextStamp = 0;
std::string ReplicaSwitch;
double DataFreeSpace = 0;
std::string DatabaseFile;
std::string OtherDatabaseFile;
std::string DatabaseTitle;
std::string MessageDir;
std::string TransferDir;
std::string ExportDir;

void OpenTextFile(const std::string& name) {
  (void)name;
}
void ReadTextChain(const int16_t& code, std::string& text, const int32_t& start) {
  (void)code, (void)start;
  text.clear();
}
void WriteTextChain(const int16_t& operation, int32_t& start, const std::string& text,
                    const std::string& flag) {
  (void)operation, (void)start, (void)text, (void)flag;
}

}  // namespace varnolib
