// Program hand-off through the ferry file.
#include "varnolib/handoff/ferry.h"

#include <cstdint>

#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/programs.h"
#include "varnolib/files/disk_errors.h"
#include "varnolib/files/paths.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace varnolib {

std::string FerryDir;
std::string FerryWord;
std::string MainProgramDir;
std::string MainInFerryDir;

namespace {

bool FileThere(const std::string& path) {
  platform::dos::DirEntry entry;
  return platform::dos::FindFirst(path, 0, entry) == 0;
}

int FreeFileNumber() {
  for (int n = 1; n <= 255; ++n) {
    if (!platform::dos::IsOpen(n)) return n;
  }
  return 0;
}

// Writes word into the word slot of the ferry file: its length as a 16-bit little-endian number
// at offset 0, its bytes from offset 2, the rest of the file left as it is. False only when the
// ferry directory could not be reached or the write was given up; an absent or empty ferry file
// (or StatusWord "NOFERRY") is left alone and counts as done.
bool WriteFerryWord(const std::string& word) {
  namespace dos = platform::dos;
  if (StatusWord == "NOFERRY") return true;
  EnterDirectory(FerryDir);
  std::string current;
  dos::CurrentDirectory(0, current);
  std::string check = FerryDir;
  if (current.size() == 3) check = current.substr(0, 2);
  if (check != FerryDir) return false;

  const std::string path = FerryDir + "\\FERRY";
  if (!FileThere(path)) return true;
  const std::string drive = FerryDir.substr(0, 1);
  for (;;) {
    const int number = FreeFileNumber();
    int e = number == 0 ? dos::kTooManyFiles : dos::Open(number, path, dos::OpenMode::kBinary);
    if (e == 0) {
      int64_t length = 0;
      e = dos::Length(number, length);
      if (e == 0 && length > 0) {
        const auto n = static_cast<uint16_t>(static_cast<int16_t>(word.size()));
        std::string bytes;
        bytes += static_cast<char>(n & 0xFF);
        bytes += static_cast<char>(n >> 8);
        bytes += word;
        e = dos::WriteAt(number, 0, bytes);
        if (e == 0) e = dos::Flush(number);
      }
      const int closed = dos::Close(number);
      if (e == 0) e = closed;
    }
    if (e == 0) return true;
    std::string answer;
    DiskErrorDialog(answer, drive, static_cast<int16_t>(e));
    if (answer != "TRYAGAIN") return false;
  }
}

void ClosingStep() {
  platform::SetColors(ColorScheme[2], 0);
  platform::Locate(24, 1);
  BlankRows(1);
}

}  // namespace

void ReturnToMainProgram() {
  detail::Guarded([&] {
    if (!StartDir.empty()) {
      EnterDirectory(StartDir);
    } else if (!DataDir.empty()) {
      EnterDirectory(DataDir);
    }

    platform::Locate(25, 1);
    platform::SetColors(ColorScheme[4], 0);
    platform::Print(" Return to " + ProgramTitle + " main program  ?  ");
    const int row = platform::CursorRow();
    const int col = platform::CursorCol();
    PrintHighlighted(4, "            ESC=Restart");
    platform::Locate(row, col);

    std::string answer = "Y";
    int16_t arrowMode = 0;
    std::string arrow;
    ChooseYesNo(answer, arrowMode, arrow);
    if (answer == EscChar) {
      ClosingStep();
      return;
    }
    ClearScreen();
    if (answer == "N") {
      if (FerryWord == "NEWDISK") {
        ClosingStep();
        return;
      }
      WriteFerryWord("ABORT");
      platform::EndProgram(0);
    }
    if (StatusWord == "WROTE" && !WriteFerryWord("RETURNWROTE")) {
      ClosingStep();
      return;
    }
    if (MainInFerryDir == "Y" && FileThere(FerryDir + "\\" + ProgramFile)) {
      EnterDirectory(FerryDir);
      platform::programs::ReplaceProgram(ProgramFile);
    } else {
      // The file is looked for in MainProgramDir itself: when that cannot be entered, the
      // process stands elsewhere, and a program file there is not the main program.
      EnterDirectory(MainProgramDir);
      const std::string mainProgram =
          MainProgramDir.empty() ? ProgramFile : MainProgramDir + "\\" + ProgramFile;
      if (FileThere(mainProgram)) platform::programs::ReplaceProgram(mainProgram);
    }
    // Still here: no main program file, or it could not be started.
    platform::SetColors(ColorScheme[2], 0);
    platform::Locate(24, 1);
    BlankRows(1);
    platform::Print(ProgramTitle + " failed to load.  " + PromptReturn);
    std::string key;
    GetKey(key);
    ClosingStep();
  });
}

void MissingFileStop(const std::string& name, std::string& key) {
  detail::Guarded([&] {
    if (RunMode == "F") {
      MissingFileDialog(name, key);
      return;
    }
    ClearScreen();
    platform::SetColors(ColorScheme[2], DarkScheme[9]);
    int16_t row = 9, col = 10, height = 6, width = 60;
    PopupWindow(1, row, col, height, width);
    platform::SetColors(ColorScheme[2], DarkScheme[1]);
    platform::Locate(row, col + 3 + 19);
    platform::Print(" ERROR MESSAGE ");
    platform::SetColors(ColorScheme[2], DarkScheme[9]);
    platform::Locate(11, 13);
    platform::Print("File (");
    PrintHighlighted(4, name);
    platform::Print(") not found.");
    platform::Locate(13, 13);
    platform::Print("Program terminated.     " + PromptReturn);
    GetKey(key);
    ClearScreen();
    platform::EndProgram(kExitMissingFile);
  });
}

}  // namespace varnolib
