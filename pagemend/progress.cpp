// The converter's run-time display and keyboard poll (see progress.h).
#include "pagemend/progress.h"

#include <charconv>
#include <string>
#include <string_view>

#include "pagemend/converter.h"
#include "pagemend/failures.h"
#include "platform/platform.h"
#include "varnolib/screen/keys.h"

namespace pagemend::progress {

constinit thread_local bool changesDue = false;

namespace {

// A number with one blank before it and one after it, in the colours in force.
void ShowNumber(int16_t row, int16_t col, int64_t value) {
  char text[24];
  text[0] = ' ';
  char* end = std::to_chars(text + 1, text + sizeof text - 1, value).ptr;
  *end++ = ' ';
  platform::Locate(row, col);
  platform::Print(std::string_view(text, static_cast<size_t>(end - text)));
}

}  // namespace

void ShowProgress() {
  ShowNumber(PositionRow, PositionColumn, ReadPos);
  if (changesDue) ShowNumber(ChangesRow, ChangesColumn, ChangeCount);
  changesDue = false;
}

void PollForQuit() {
  std::string answer, name = "EDITING";
  int16_t row = 12;
  const int16_t esc = 27;
  varnolib::PollQuit(answer, esc, name, row);
  if (answer == "Y") EndConverter(kExitQuit);
}

}  // namespace pagemend::progress
