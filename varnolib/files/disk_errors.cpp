// Disk and file error dialogs.
#include "varnolib/files/disk_errors.h"

#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/files/files_detail.h"
#include "varnolib/files/paths.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace varnolib {

using files_detail::CurrentDir;
using files_detail::MessageColors;
using files_detail::OrdinaryColors;
using files_detail::WriteAt;

namespace {

// True while CheckFloppy's "Checking for disk in" box is up: the error box takes its place.
// Every other caller has no window of its own open, and the one saved region then still holds
// the cells under some window closed long ago; putting those back would paint stale cells over
// the screen, so the region is closed only when it is that box.
bool checkBoxUp = false;

}  // namespace

// Sizes a box to one or two lines of text and turns the next key into the result. CheckFloppy
// calls it with its own box still up; checkBoxUp carries that fact across, so that box is taken
// down and the flag cleared before this one is drawn.
void DiskErrorDialog(std::string& result, const std::string& drive, const int16_t& errorNumber) {
  detail::Guarded(
      [&] {
        result.clear();
        platform::Beep();
        platform::Beep();
        std::string first;
        std::string second;
        switch (errorNumber) {
          case platform::dos::kDiskFull:
            first = "Disk (" + drive + " ) full.";
            second = PromptReturn;
            break;
          case platform::dos::kBadFileName:
            first = "Bad file name.";
            break;
          case platform::dos::kNoSuchDrive:
            first = "Drive ( " + drive + " ) does not exist.";
            second = PromptReturn;
            break;
          case platform::dos::kDiskNotReady:
            first = "Floppy disk not in drive ( " + drive + " ).";
            second = "Put disk in. " + PromptReturn;
            break;
          case platform::dos::kDiskMediaError:
            first = "Disk ( " + drive + " ) is bad.";
            second = PromptReturn;
            break;
          default:
            break;
        }
        // The longer line plus margins. "Bad file name." has 14 characters and no second line, so
        // the width is 20; an unlisted error number leaves both lines empty and gives 0 + 8 = 8.
        int16_t width = static_cast<int16_t>(second.size() < first.size() ? first.size() + 6
                                                                          : second.size() + 8);
        MessageColors();
        int16_t row = 20;
        int16_t col = 2;
        int16_t height = 4;
        // Must come before KeepSavedWindow: there is one saved region, and while the checking box
        // is up it holds the cells under that box, which have to be put back first.
        if (checkBoxUp) {
          PopupWindow(2, row, col, height, width);  // CheckFloppy's box goes
          checkBoxUp = false;
        }
        // The caller may still have a window open: its saved region is kept aside meanwhile.
        const KeepSavedWindow kept;
        PopupWindow(1, row, col, height, width);
        WriteAt(21, 5, first);
        WriteAt(22, 5, second);
        std::string key;
        GetKey(key);
        result = key == "\r" ? "TRYAGAIN" : "ABORT";
        PopupWindow(2, row, col, height, width);
      },
      [&] { result = kResultAbort; });
}

// Probes the drive by making it current and asking for its directory, again and again while
// DiskErrorDialog answers "TRYAGAIN". The result is "OK" once both calls succeed, otherwise what
// the last dialog left. Slot 0 returns before the current drive or directory is touched.
void CheckFloppy(const std::string& drive, std::string& result) {
  detail::Guarded(
      [&] {
        result.clear();
        int16_t slot = 0;
        FloppyIndex(drive, slot);
        if (slot == 0) {
          OrdinaryColors();
          return;
        }
        const char homeDrive = platform::dos::CurrentDrive();
        const std::string homeDir = CurrentDir();

        std::string d = drive;
        if (d.size() == 1) d += ":";
        if (d.size() == 2) d += "\\";
        for (;;) {
          MessageColors();
          int16_t row = 20;
          int16_t col = 2;
          int16_t height = 4;
          int16_t width = 30;
          PopupWindow(1, row, col, height, width);
          WriteAt(21, 5, "Checking for disk in");
          WriteAt(22, 5, "floppy drive (" + drive + ").");
          // Set once the box is drawn and cleared wherever it is removed: below on success, in
          // DiskErrorDialog on failure. A flag left on would make a later dialog close a region
          // that is not this box's.
          checkBoxUp = true;

          std::string current;
          int e = platform::dos::SelectDrive(d[0]);
          if (e == 0) e = platform::dos::CurrentDirectory(d[0], current);
          if (e == 0) {
            PopupWindow(2, row, col, height, width);
            checkBoxUp = false;
            result = "OK";
            break;
          }
          DiskErrorDialog(result, drive, static_cast<int16_t>(e));
          if (result != "TRYAGAIN") break;
        }
        // Runs after success and after giving up alike: first the drive, then the directory that
        // was current on it.
        platform::dos::SelectDrive(homeDrive);
        EnterDirectory(homeDir);
        OrdinaryColors();
      },
      [&] { result = kResultAbort; });
}

void CheckDiskSpace(const int16_t& mode, const double& needed, double& free, std::string& result) {
  detail::Guarded(
      [&] {
        result.clear();
        if (mode != 3) {
          // Dividing by 1000 matches the unit of free. With free 360 and needed 100000, remaining
          // is 260: mode 2 stores it, mode 1 leaves 360. Exactly 0 left still passes, and a
          // refusal leaves free unchanged.
          const double remaining = free - needed / 1000.0;
          if (remaining >= 0) {
            if (mode == 2) free = remaining;
            return;
          }
        }
        result = "ABORT";
        MessageColors();
        int16_t row = 18;
        int16_t col = 27;
        int16_t height = 6;
        int16_t width = 26;
        PopupWindow(1, row, col, height, width);
        WriteAt(19, 29, "Insuficient disk space");
        WriteAt(20, 29, "to complete operation.");
        WriteAt(22, 33, "Press any key");
        std::string key;
        GetKey(key);
        PopupWindow(2, row, col, height, width);
      },
      [&] { result = kResultAbort; });
}

void MissingFileDialog(const std::string& name, std::string& key) {
  detail::Guarded([&] {
    ClearScreen();
    int16_t row = 7;
    int16_t col = 10;
    int16_t height = 6;
    int16_t width = 60;
    PopupWindow(1, row, col, height, width);
    WriteAt(8, 13, "File (");
    PrintHighlighted(4, name);
    platform::Print(") not found.");
    WriteAt(9, 13, "Check to make sure you have the right disk in the drive.");
    WriteAt(11, 13, "Press (RETURN) to try again, (ESC KEY) to end program");
    // Other keys are ignored, so on return key holds "\r".
    for (;;) {
      GetKey(key);
      if (key == "\x1b") {
        ClearScreen();
        platform::EndProgram(0);
      }
      if (key == "\r") break;
    }
    PopupWindow(2, row, col, height, width);
  });
}

}  // namespace varnolib
