// Drive selection, path creation, the PATH search and the floppy disk prompts.
#include "varnolib/files/drive_select.h"

#include <algorithm>
#include <cctype>

#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/editor/edit_field.h"
#include "varnolib/editor/panels.h"
#include "varnolib/files/disk_errors.h"
#include "varnolib/files/paths.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/handoff/ferry.h"
#include "varnolib/handoff/text_layout.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/numbers.h"
#include "varnolib/screen/selection.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace varnolib {
namespace {

// The six spaces put "(S)" under the "(A)" of a "Drive (A)" line. SelectDrive scans fixed columns
// for "(", so both texts must keep it at offset 6.
constexpr const char* kSelectOther = "      (S) SELECT OTHER";

// Reads the leading digits and caps the count at 4: "2" gives 2, "12" gives 4, and an empty text
// gives 0.
int16_t FloppyCountValue() {
  int value = 0;
  for (char c : FloppyCount) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return static_cast<int16_t>(std::min(value, 4));
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void CloseWindow() {
  int16_t zero = 0, zeroCol = 0, zeroHeight = 0, zeroWidth = 0;
  PopupWindow(2, zero, zeroCol, zeroHeight, zeroWidth);
}

std::string CurrentDirectory() {
  std::string dir;
  platform::dos::CurrentDirectory(0, dir);
  return dir;
}

// Slots outside the table, negative ones included, read as an empty text, so callers can pass a
// slot without checking it first.
std::string SlotText(const std::vector<std::string>& table, int16_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= table.size()) return "";
  return table[static_cast<size_t>(slot)];
}

}  // namespace

// Draws a window listing the floppy drives and loops until one is chosen, a typed path is accepted
// or the user cancels. On return drive holds a letter, a normalised path, or nothing after a
// cancel or when FloppyCount is "0". row is also an output: 0 is replaced by the cursor row, and a
// low row is moved up.
void SelectDrive(std::string& drive, std::string& key, const std::string& message, int16_t& row) {
  detail::Guarded([&] {
    if (row == 0) row = static_cast<int16_t>(platform::CursorRow());
    const int16_t n = FloppyCountValue();
    // Moves the window up when the list would run too low: with 2 drives and row 20, 20 + 2 + 4 is
    // 26, so row becomes 18.
    if (row + n + 4 > 24) row = static_cast<int16_t>(24 - n - 4);
    std::string typed;  // the text typed for "(S) SELECT OTHER", offered again within this call

    while (true) {  // start
      drive.clear();
      int16_t width = 40;
      if (FloppyCount == "0") {
        CloseWindow();
        return;
      }
      int16_t lines = 0;
      if (!message.empty()) {
        int16_t messageLines = 0;
        BalanceWidth(message, width, messageLines);
        lines = static_cast<int16_t>(messageLines + 2);
      }
      platform::SetColors(DarkScheme[2], ColorScheme[1]);
      int16_t col = 0;
      int16_t height = static_cast<int16_t>(n + 3 + lines);
      PopupWindow(1, row, col, height, width);

      platform::SetColors(ColorScheme[4], DarkScheme[6]);
      TitleText = " SELECT DRIVE ";
      platform::Locate(row, col);
      int16_t titleColumn = 0;
      int16_t titleLeft = col;
      CenterText(1, TitleText, titleColumn, titleLeft, width);

      platform::SetColors(DarkScheme[2], ColorScheme[1]);
      const int16_t left = static_cast<int16_t>(col + 3);
      platform::Locate(row + 1, left);
      if (!message.empty()) {
        platform::Locate(row + 2, left);
        std::string text = message;
        PrintWrapped(0, text, left, static_cast<int16_t>(left + width - 6));
        platform::NewLine();
      }
      // Read back from the cursor because a wrapped message pushes the list down by a varying
      // number of rows. With firstLine 10 and 2 drives, the drives take rows 10 and 11 and the
      // "(S)" line row 12.
      const int16_t firstLine = static_cast<int16_t>(platform::CursorRow());
      for (int16_t i = 1; i <= n; ++i) {
        platform::Locate(firstLine + i - 1, left);
        platform::Print("Drive (" + SlotText(DriveLetters, i) + ") ----> " +
                        SlotText(DriveSizes, i));
      }
      const int16_t otherRow = static_cast<int16_t>(firstLine + n);
      platform::Locate(otherRow, left);
      platform::Print(kSelectOther);

      // Two flags steer the loops: restart leaves the inner loop so that the window is built
      // afresh, while choose set to false skips the list and goes straight back to the path field.
      bool restart = false;
      bool choose = true;
      while (!restart) {
        if (choose) {
          std::string raw;
          SelectOnScreen(firstLine, otherRow, key, raw, "V", "R", 1, static_cast<int16_t>(left + 6),
                         static_cast<int16_t>(left + 9), "ON", "", drive, "Y", "Y", "N", "", "",
                         "(");
          if (key == EscChar || key == " ") {
            drive.clear();
            CloseWindow();
            return;
          }
          drive = Upper(key);
          bool floppy = false;
          for (int16_t i = 1; i <= n; ++i) floppy = floppy || drive == SlotText(DriveLetters, i);
          if (floppy) {
            CloseWindow();
            return;
          }
          // A key that is neither a listed drive nor S goes back to the selection with the window
          // unchanged.
          if (drive != "S") continue;
        }
        choose = true;
        // Another path, typed in a one-row field on the "(S) SELECT OTHER" row.
        std::string lastKey;
        int16_t fieldRow = otherRow;
        int16_t fieldLength = static_cast<int16_t>(width - 6);
        int16_t fieldColumn = left;
        int16_t leftMargin = 0;
        int16_t rightMargin = 0;
        StatusWord.clear();
        EditField(typed, lastKey, fieldRow, fieldLength, fieldColumn, leftMargin, rightMargin);
        if (lastKey == EscChar) {
          // Wipes the typed text but not the frame: the blanks start one cell inside the left edge
          // and stop one cell short of the right. The label must then be printed again, since the
          // field was on its row.
          platform::Locate(otherRow, left - 2);
          platform::Print(std::string(static_cast<size_t>(std::max<int16_t>(0, width - 2)), ' '));
          platform::Locate(otherRow, left);
          platform::Print(kSelectOther);
          drive.clear();
          continue;
        }
        // For a typed path the caller sees RETURN in key; for a listed drive key keeps the letter
        // picked.
        key = CrChar;
        drive = typed;
        NormalisePath(drive);
        if (FloppyCount == "1" && !drive.empty() && (drive[0] == 'B' || drive[0] == 'b')) {
          CloseWindow();
          int32_t panelWidth = 0;
          EditorPanels(6, "", row, panelWidth);
          // The window is already closed, so the outer loop has to draw it again. typed lives
          // outside both loops and is offered once more.
          restart = true;
          break;
        }
        std::string result;
        CheckPath(drive, result, "", "N");
        if (result == "ABORT" || result == "FATAL") {
          choose = false;  // edit the typed path again
          continue;
        }
        CloseWindow();
        return;
      }
    }
  });
}

// Asks only when CheckPath reports "FATAL"; with other results answer stays empty. Afterwards "Y"
// means the user agreed and MakePath was called, and a refusal becomes "ABORT".
void OfferMakePath(int16_t& row, const std::string& path, std::string& answer,
                   const std::string& defaultAnswer) {
  detail::Guarded(
      [&] {
        answer.clear();
        MessageSwitch = kNoMessage;
        std::string result;
        CheckPath(path, result, "N", "Y");
        if (result != "FATAL") return;

        platform::SetColors(ColorScheme[2], DarkScheme[9]);
        const std::string line1 = "Path ( " + path + " ) does not exit.";
        const std::string line2 = "Do you want to make it now ?  ";
        int16_t col = 0;
        int16_t height = 4;
        int16_t width = static_cast<int16_t>(std::max(line1.size(), line2.size() + 10) + 6);
        PopupWindow(1, row, col, height, width);
        platform::Locate(row + 1, col + 3);
        platform::Print(line1);
        platform::Locate(row + 2, col + 3);
        platform::Print(line2);
        answer = defaultAnswer;
        int16_t arrowMode = 0;
        std::string arrow;
        ChooseYesNo(answer, arrowMode, arrow);
        if (answer == "Y") {
          MakePath(path);
        } else {
          answer = "ABORT";
        }
        CloseWindow();
      },
      [&] { answer = kResultAbort; });
}

// Creates the missing directories one level at a time, entering each so that the next name can be
// relative to it; the current directory is therefore changed on return. A path without a drive and
// colon is ignored.
void MakePath(const std::string& path) {
  detail::Guarded([&] {
    if (path.size() < 2 || path[1] != ':') return;
    EnterDirectory(path);
    std::string current = CurrentDirectory();
    if (current == path) return;
    if (current.empty() || current[0] != path[0]) {
      platform::Beep();
      return;
    }
    std::string rest = path;
    // Drops the part already entered: from C:\DATA, the path C:\DATA\NEW\X leaves \NEW\X. The loop
    // then makes NEW, keeps \X\, makes X, and stops when a single backslash is left.
    if (path.compare(0, current.size(), current) == 0) rest = path.substr(current.size());
    StripTrailingSlash(rest);
    while (true) {
      if (rest.empty() || rest.back() != '\\') rest += '\\';
      if (rest == "\\") return;
      if (rest.front() == '\\') rest.erase(0, 1);
      if (rest.empty()) return;
      const size_t next = rest.find('\\');
      const std::string name = rest.substr(0, next);
      if (name.empty()) return;
      rest = rest.substr(next);
      // Return values are not used, so a level that exists already is simply entered.
      platform::dos::MakeDirectory(name);
      platform::dos::ChangeDirectory(name);
      if (rest.empty() || rest.front() != '\\') return;
    }
  });
}

void FindOnPath(const std::string& name, std::string& dir) {
  detail::Guarded([&] {
    dir.clear();
    const std::string p = platform::dos::Environment("PATH");
    if (p.empty()) return;
    const std::string current = CurrentDirectory();
    // Entries are taken while their start lies before the last character of PATH, so a final
    // entry of a single character is not looked at.
    size_t start = 0;
    while (start + 1 < p.size()) {
      size_t end = p.find(';', start);
      if (end == std::string::npos) end = p.size();
      std::string entry = p.substr(start, end - start);
      start = end + 1;
      // Empty entries, as from ";;", and the current directory are skipped. The first entry
      // holding the file wins, and dir stays empty when none does.
      if (entry.empty() || entry == current) continue;
      if (entry.back() != '\\') entry += '\\';
      platform::dos::DirEntry found;
      if (platform::dos::FindFirst(entry + name, 0, found) != 0) continue;
      dir = entry;
      StripTrailingSlash(dir);
      return;
    }
  });
}

// Works out the label and set number, then prompts only if mode is not 0 and that set is not the
// one in DiskSetNumber. Mode 2 also waits for a key and checks the drive. slot and label are
// filled in for the caller even without a prompt.
void RequestDisk(const int16_t& mode, int16_t& slot, std::string& label, const int16_t& diskNumber,
                 const std::string& whose, std::string& result) {
  detail::Guarded(
      [&] {
        const std::string drive = DataDir.empty() ? "" : DataDir.substr(0, 1);
        if (slot == 0) FloppyIndex(drive, slot);

        int16_t setNumber = diskNumber;
        const std::string size = SlotText(DriveSizes, slot);
        switch (diskNumber) {
          case 4:
            label = "DATA & STRUCTURE";
            break;
          case 6:
            label = "DEMO";
            break;
          case 7:
            break;  // the caller's label
          default:
            // The drive size decides how disks are grouped. Disk 3 becomes set 1 on "1 MEG+", set
            // 2 on "720k" and stays 3 elsewhere, so different disk numbers can share a set and
            // need no second prompt.
            if (size == "1 MEG+") {
              label = "PROGRAM FILES";
              setNumber = 1;
            } else if (size == "720k") {
              label = diskNumber == 1 ? "PROGRAM 1" : "PROGRAM 2";
              setNumber = diskNumber == 1 ? 1 : 2;
            } else {
              label = "PROGRAM " + std::to_string(diskNumber);
            }
        }

        bool gaveUp = false;
        bool escape = false;
        if (mode != 0 && DiskSetNumber != setNumber) {
          BlankRows(1);
          DataDriveLetter = SlotText(DriveLetters, slot);
          platform::Print("Put " + whose + " ( ");
          PrintHighlighted(4, label);
          platform::Print(" ) disk in floppy drive ( ");
          PrintHighlighted(4, DataDriveLetter);
          platform::Print(" ).");
          if (mode == 2) {
            std::string key;
            GetKey(key);
            escape = key == EscChar;
            std::string check;
            CheckFloppy(drive, check);
            gaveUp = check == "ABORT" || check == "FATAL";
            DiskSetNumber = setNumber;
          }
        }
        // The callers test the result for ESC to give up; a given-up floppy check reports "ABORT".
        result = escape ? EscChar : gaveUp ? "ABORT" : "OK";
      },
      [&] { result = kResultAbort; });
}

void RequestDataDisk() {
  detail::Guarded([&] {
    if (RunMode == "H" || SlotText(DriveSizes, DataDriveSlot) == "1 MEG+") return;
    FloppyIndex(DataDir, DataDriveSlot);
    platform::Locate(24, 1);
    std::string key;
    // Disk number 4 makes RequestDisk overwrite TitleText with its label. key receives the result
    // rather than a raw key, and it equals EscChar only if ESC was pressed at the prompt.
    RequestDisk(2, DataDriveSlot, TitleText, 4, "", key);
    if (key == EscChar) ReturnToMainProgram();
  });
}

}  // namespace varnolib
