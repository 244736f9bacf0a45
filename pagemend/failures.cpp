// Exit statuses and the report of a failed file operation.
#include "pagemend/failures.h"

#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace pagemend {

// Turns a failed file step into a screen message, a line for standard error and an exit status,
// and holds the common way to the end of the run. FileFailure chooses the status and passes on to
// StatusFailure, which shows and records the error and then calls EndConverter. Error lines are
// only gathered here, in ErrorLines, to be written after the screen is gone.
int16_t StatusRow = 10;
std::string TypedPagePath;
std::vector<std::string> ErrorLines;
std::vector<std::string> OutputLines;

void ReportError(const std::string& what) {
  ErrorLines.push_back("pagemend: " + (TypedPagePath.empty() ? "" : TypedPagePath + ": ") + what);
}

namespace {

// A flush is worded as "save" for the user; the value set at the start also covers a step without
// a case.
const char* Verb(FileStep step) {
  const char* verb = "open";
  switch (step) {
    case FileStep::kOpen:
      verb = "open";
      break;
    case FileStep::kRead:
      verb = "read";
      break;
    case FileStep::kWrite:
      verb = "write";
      break;
    case FileStep::kFlush:
      verb = "save";
      break;
    case FileStep::kClose:
      verb = "close";
      break;
  }
  return verb;
}

// What failed, for both the screen and standard error: "write BWTEMP.WEB (disk full)".
std::string WhatFailed(FileStep step, const std::string& file, int error) {
  return std::string(Verb(step)) + " " + file + " (" + platform::dos::ErrorText(error) + ")";
}

}  // namespace

std::string FileFailureMessage(FileStep step, const std::string& file, int error) {
  return " ERROR: Cannot " + WhatFailed(step, file, error) + ".  Program terminated. ";
}

std::string FileFailureLine(FileStep step, const std::string& file, int error) {
  return "cannot " + WhatFailed(step, file, error);
}

namespace {
void (*endStep)() = nullptr;
}  // namespace

void SetEndStep(void (*step)()) {
  endStep = step;
}

void EndConverter(int status) {
  // The slot is emptied before the step runs: if the step itself fails and comes back here, the
  // second pass finds nullptr and goes on to the end instead of starting the step again. The step
  // must come before CloseAll, because it may still write to an open file.
  if (void (*const step)() = endStep; step != nullptr) {
    endStep = nullptr;
    step();
  }
  varnolib::ClearScreen();
  platform::SetColors(varnolib::ColorScheme[7], varnolib::DarkScheme[6]);
  platform::dos::CloseAll();
  platform::EndProgram(status);
}

void StatusFailure(const std::string& message, const std::string& line, float seconds, int status) {
  ShowStatusError(message, seconds);
  // Recorded before EndConverter, which does not return and clears the message off the screen.
  ReportError(line);
  EndConverter(status);
}

void ShowStatusError(const std::string& message, float seconds) {
  platform::Locate(StatusRow, 1);
  varnolib::BlankBoxRows(1);
  platform::Locate(StatusRow, 5);
  // The colours change only after the row is blanked, so the red stays behind the message alone.
  platform::SetColors(varnolib::ColorScheme[2], varnolib::DarkScheme[9]);
  platform::Print(message);
  platform::NewLine();
  platform::Beep();
  varnolib::WaitKeyOrTimeout(seconds);
}

void FileFailure(FileStep step, const std::string& file, int error) {
  int status = kExitOpenFailed;
  switch (step) {
    case FileStep::kOpen:
      status = kExitOpenFailed;
      break;
    case FileStep::kRead:
      status = kExitReadFailed;
      break;
    case FileStep::kWrite:
      status = kExitWriteFailed;
      break;
    case FileStep::kFlush:
      status = kExitFlushFailed;
      break;
    case FileStep::kClose:
      status = kExitCloseFailed;
      break;
  }
  StatusFailure(FileFailureMessage(step, file, error), FileFailureLine(step, file, error), 3.0f,
                status);
}

}  // namespace pagemend
