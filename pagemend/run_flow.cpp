// The converter's run flow.
#include "pagemend/run_flow.h"

#include "pagemend/converter.h"
#include "pagemend/failures.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/files/paths.h"
#include "varnolib/files/result_words.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace pagemend {

std::string PagePath;
std::string PageName;
std::string TempPath;
int16_t StatusRow = 10;

namespace {

using varnolib::ColorScheme;
using varnolib::DarkScheme;

constexpr char kTempName[] = "BWTEMP.WEB";
constexpr char kOldName[] = "OLDWEB.HTM";

// dir + "\" + name, with one backslash also when dir already ends in one (a root).
std::string JoinPath(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

void PrintAt(int row, int col, const std::string& text) {
  platform::Locate(row, col);
  platform::Print(text);
}

// The page's name as the disk holds it: on a case-sensitive disk the converted page takes the
// old page's exact name (page.htm stays page.htm).
std::string RealPageName() {
  std::string host;
  if (platform::dos::HostPath(PagePath, host) != 0 || host.empty()) return PageName;
  const size_t slash = host.find_last_of('/');
  std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
  return name.empty() ? PageName : name;
}

// Bell and 2-second pause after " Could not rename file.  Operation aborted. ", then the end.
[[noreturn]] void RenameError() {
  ShowStatusError(" Could not rename file.  Operation aborted. ", 2.0f);
  EndConverter(kExitRenameFailed);
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string CommandTail(const std::vector<std::string>& args) {
  std::string tail;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += args[i];
  }
  const size_t first = tail.find_first_not_of(' ');
  tail.erase(0, first == std::string::npos ? tail.size() : first);
  // A host path: its folders become a DOS path on the drive that maps them. One under no drive
  // names no page at all (it must not fall back on some other drive's folder).
  if (tail.find('/') != std::string::npos) {
    std::string dosPath;
    if (platform::dos::DosPathOfHost(tail, dosPath) != 0) return "";
    tail = dosPath;
  }
  for (char& c : tail) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  // A path with a directory that is not absolute (WEB\PAGE.HTM, ..\PAGE.HTM, \WEB\PAGE.HTM,
  // C:PAGE.HTM) is completed here; a bare name is completed by the run flow.
  const bool bare = tail.find_first_of("\\:") == std::string::npos;
  const bool absolute = tail.size() >= 3 && IsLetter(tail[0]) && tail[1] == ':' && tail[2] == '\\';
  if (!bare && !absolute) {
    std::string full;
    if (platform::dos::Canonical(tail, full) == 0) tail = full;
  }
  return tail;
}

void ShowConverterTitle(int16_t& row) {
  varnolib::ClearScreen();
  platform::SetColors(DarkScheme[2], ColorScheme[1]);
  int16_t col = 1;
  const int16_t top = 1, lines = 6;
  varnolib::DrawDoubleBoxAt(lines, top, "", col, 80);
  // The frame's bottom edge (row 8). Taken from the geometry rather than from the cursor: a
  // bottom edge printed up to column 80 may leave the cursor on the row below.
  row = static_cast<int16_t>(top + lines + 1);
  platform::SetColors(ColorScheme[1], DarkScheme[7]);
  platform::Locate(1, 1);
  int16_t column = 0, left = 1;
  varnolib::CenterText(1, " Brimwick's Web page Converter ", column, left, 80);
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
  PrintAt(3, 5, "A Web page saved to a file off the Net may contain filenames DOS computers");
  PrintAt(4, 5, "can not handle.  This program will re-write saved Web page files so that");
  PrintAt(5, 5, "all image filenames are local and renamed to 8 characters as will be the");
  PrintAt(6, 5, "case when graphics are captured using the right mouse button.");
  platform::SetColors(ColorScheme[7], DarkScheme[6]);
  col = 1;
  varnolib::DrawDoubleBoxAt(7, row, "", col, 80);
}

void FinishConversion() {
  // Everything written reaches the disk before anything is renamed.
  int error = platform::dos::Flush(kTempFile);
  if (error != 0) FileFailure(FileStep::kFlush, kTempName, error);
  error = platform::dos::Close(kTempFile);
  if (error != 0) FileFailure(FileStep::kClose, kTempName, error);
  error = platform::dos::Close(kPageFile);
  if (error != 0) FileFailure(FileStep::kClose, "the page", error);

  const std::string realName = RealPageName();
  varnolib::DeleteIfPresent(varnolib::StartDir, kOldName);
  // The swap renames on the disk itself: no command interpreter sees the names.
  if (platform::dos::RenameFile(PagePath, kOldName) != 0) RenameError();
  std::string dir = varnolib::StartDir, result;
  varnolib::MessageSwitch = varnolib::kNoMessage;
  varnolib::FindFile(dir, result, PageName);
  varnolib::MessageSwitch.clear();
  if (result != varnolib::kResultAbort) RenameError();
  if (platform::dos::RenameFile(TempPath, realName) != 0) {
    // The converted page cannot take the page's name: the old page goes back under it, so
    // nothing is left without its name and nothing is offered for deletion.
    platform::dos::RenameFile(JoinPath(varnolib::StartDir, kOldName), realName);
    RenameError();
  }

  platform::Locate(StatusRow, 1);
  platform::SetColors(ColorScheme[7], DarkScheme[6]);
  varnolib::BlankBoxRows(1);
  platform::Locate(StatusRow, 5);
  varnolib::PrintHighlighted(4, "DONE");

  platform::Locate(20, 1);
  varnolib::BlankRows(1);
  platform::Print(" Delete old Web file now saved as OLDWEB.HTM  ?  ");
  std::string answer = "Y", arrow;
  int16_t arrowMode = 0;
  varnolib::ChooseYesNo(answer, arrowMode, arrow);
  if (answer == "Y") varnolib::DeleteIfPresent(varnolib::StartDir, kOldName);
}

void RunConverter(const std::string& commandTail) {
  int16_t row = 0;
  ShowConverterTitle(row);
  StatusRow = static_cast<int16_t>(row + 2);
  platform::SetForeground(ColorScheme[2]);

  // The page: its directory becomes the working directory; a bare name lives in the start-up
  // directory.
  PagePath = commandTail;
  std::string dir;
  PageName = PagePath;
  varnolib::SplitPath(PageName, dir);
  if (!dir.empty()) {
    varnolib::StartDir = dir;
  } else {
    PagePath = JoinPath(varnolib::StartDir, PagePath);
  }
  if (!PagePath.empty()) {
    std::string result;
    varnolib::ResolveFileSpec(PagePath, varnolib::StartDir, result);
    if (result == varnolib::kResultAbort) PagePath.clear();
  }
  platform::Locate(StatusRow, 5);
  if (PagePath.empty()) {
    platform::SetColors(ColorScheme[2], DarkScheme[9]);
    platform::Print(" ERROR: No path or filename provided in command line. ");
    platform::NewLine();
    platform::Beep();
    varnolib::WaitKeyOrTimeout(3.0f);
    EndConverter(kExitNoPage);
  }
  // The converter's own two files cannot be the page: the swap would delete or overwrite it.
  if (PageName == kTempName || PageName == kOldName) {
    platform::SetColors(ColorScheme[2], DarkScheme[9]);
    platform::Print(" ERROR: The page may not be named BWTEMP.WEB or OLDWEB.HTM. ");
    platform::NewLine();
    platform::Beep();
    varnolib::WaitKeyOrTimeout(3.0f);
    EndConverter(kExitReservedName);
  }

  // Confirmation.
  platform::Locate(StatusRow, 5);
  platform::SetColors(ColorScheme[2], DarkScheme[6]);
  platform::Print("Begin checking file ");
  varnolib::PrintHighlighted(4, PagePath);
  platform::Print(" ?   ");
  std::string answer = "Y", arrow;
  int16_t arrowMode = 0;
  varnolib::ChooseYesNo(answer, arrowMode, arrow);
  if (answer == varnolib::EscChar || answer == "N") {
    varnolib::ClearScreen();
    // An ESC that stands in for input that ran out is no answer.
    platform::EndProgram(platform::InputRanOut() ? platform::kInputExhausted : kExitConverted);
  }

  // Progress screen.
  platform::SetColors(ColorScheme[2], DarkScheme[6]);
  platform::Locate(StatusRow, 1);
  varnolib::BlankBoxRows(1);
  platform::Locate(StatusRow, 5);
  platform::Print("Checking file ");
  varnolib::PrintHighlighted(4, PagePath);
  PositionRow = static_cast<int16_t>(StatusRow + 2);
  platform::Locate(PositionRow, 5);
  platform::Print("Reading character position:  ");
  PositionColumn = static_cast<int16_t>(platform::CursorCol());
  ChangesRow = static_cast<int16_t>(PositionRow + 2);
  platform::Locate(ChangesRow, 5);
  platform::Print("Changes made:  ");
  ChangesColumn = static_cast<int16_t>(platform::CursorCol());
  platform::SetColors(ColorScheme[2], DarkScheme[9]);
  platform::Print(" 0 ");

  int error = platform::dos::Open(kPageFile, PagePath, platform::dos::OpenMode::kInput);
  if (error != 0) FileFailure(FileStep::kOpen, "the page", error);
  error = platform::dos::Length(kPageFile, PageLength);
  if (error != 0) FileFailure(FileStep::kRead, "the page", error);
  if (PageLength == 0) {
    ShowStatusError(" File size = 0.  Program terminated. ", 3.0f);
    EndConverter(kExitEmptyPage);
  }

  TempPath = JoinPath(varnolib::StartDir, kTempName);
  varnolib::DeleteIfPresent(varnolib::StartDir, kTempName);
  error = platform::dos::Open(kTempFile, TempPath, platform::dos::OpenMode::kOutput);
  if (error != 0) FileFailure(FileStep::kOpen, kTempName, error);

  ChangeCount = 0;
  ReadPos = 0;
  ConvertPage();
  FinishConversion();
  EndConverter(kExitConverted);
}

}  // namespace pagemend
