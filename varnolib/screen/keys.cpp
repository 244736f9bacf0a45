// Part 2.3: key reading, yes/no chooser, WAIT marker and quit confirmation.
#include "varnolib/screen/keys.h"

namespace varnolib {

int16_t WaitRow = 0, WaitCol = 0;
std::string WaitSaved;

void GetKey(std::string&) {}
void PollKey(const int16_t&, std::string&) {}
void ChooseYesNo(std::string&, int16_t&, std::string&) {}
void WaitMarker(const std::string&) {}
void ConfirmQuit(std::string&, std::string&, int16_t&) {}
void PollQuit(std::string&, const int16_t&, std::string&, int16_t&) {}

}  // namespace varnolib
