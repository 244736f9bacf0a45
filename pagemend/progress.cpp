// The converter's run-time display and keyboard poll (see progress.h).
#include "pagemend/progress.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "pagemend/failures.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/screen/keys.h"

namespace pagemend::progress {

namespace {

// A number with one blank before it and one after it, in the colours in force.
void ShowNumber(int16_t row, int16_t col, int64_t value) {
  // Room for the widest int64_t: a sign and 19 digits, with a blank on either side, take 22
  // characters.
  char text[24];
  text[0] = ' ';
  char* end = std::to_chars(text + 1, text + sizeof text - 1, value).ptr;
  *end++ = ' ';
  platform::Locate(row, col);
  platform::Print(std::string_view(text, static_cast<size_t>(end - text)));
}

}  // namespace

void ShowProgress(Converter& c) {
  ShowNumber(c.places.positionRow, c.places.positionColumn, c.readPos);
  // The count is redrawn only when a change has made it due; the position is redrawn on every
  // call.
  if (c.changesDue) ShowNumber(c.places.changesRow, c.places.changesColumn, c.changeCount);
  c.changesDue = false;
}

void PollForQuit() {
  std::string answer, name = "EDITING";
  int16_t row = 12;
  const int16_t esc = 27;
  varnolib::PollQuit(answer, esc, name, row);
  if (answer == "Y") EndConverter(kExitQuit);
}

void Stretches(Converter& c, int64_t until) {
  // At least 1: a setting of 0 would give RunSteps an end already reached, and the loop could not
  // advance.
  const int64_t stretch = static_cast<int64_t>(std::max<size_t>(Tuning.bytesPerPoll, 1));
  if (const int error = platform::dos::Seek(c.page.file, c.readPos); error != 0) {
    FileFailure(FileStep::kRead, "the page", error);
  }
  // Positions count from 1, so with readPos 0 the file is read from offset 0 and the window starts
  // at position 1.
  c.page.Start(Tuning.readBuffer, c.readPos + 1);
  c.writer.Use(c.output, Tuning.writeBuffer);
  while (c.readPos < until && c.readPos < c.pageLength) {
    PollForQuit();
    if (c.readPos >= c.pageLength) break;
    // With readPos 100, a stretch of 50 and until 120, this pass ends at 120.
    conversion::RunSteps(c, std::min(c.readPos + stretch, until));
    ShowProgress(c);
  }
  // Emit comes before Drain, so that its bytes leave the writer's buffer too.
  c.page.Emit(c.writer, c.readPos + 1);
  c.writer.Drain();
}

}  // namespace pagemend::progress
