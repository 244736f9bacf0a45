// The command shell and the file copy.
#include "varnolib/handoff/shell.h"

#include <algorithm>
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

std::string CopyMethod;

namespace {

constexpr int64_t kBlockSize = 1000;

// The status of the last command line run through the interpreter (0: it did its work).
int lastCommandStatus = 0;

bool CopyCommandTakesApart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 32 || u == 127 || c == '+' || c == '/' || c == '*' || c == '?';
}

int FreeFileNumber(int notThis = 0) {
  for (int n = 1; n <= 255; ++n) {
    if (n != notThis && !platform::dos::IsOpen(n)) return n;
  }
  return 0;
}

// The drive a path lies on, as the disk error box names it.
std::string DriveOf(const std::string& path) {
  std::string canonical;
  if (platform::dos::Canonical(path, canonical) == 0 && !canonical.empty()) {
    return canonical.substr(0, 1);
  }
  return path.substr(0, 1);
}

// True when dest holds as many bytes as source: the COPY command really made the copy.
bool CopyArrived(const std::string& source, const std::string& dest) {
  int64_t sourceSize = 0;
  int64_t destSize = 0;
  return platform::dos::FileSize(source, sourceSize) == 0 &&
         platform::dos::FileSize(dest, destSize) == 0 && sourceSize == destSize;
}

// Repeats a disk step while the user answers its error box with RETURN. 0 or the last error.
template <typename Step>
int WithRetry(const std::string& drive, Step step) {
  for (;;) {
    const int e = step();
    if (e == 0) return 0;
    std::string answer;
    DiskErrorDialog(answer, drive, static_cast<int16_t>(e));
    if (answer != "TRYAGAIN") return e;
  }
}

// The block copy of source to dest. Open failures give code "5" as for a missing source; any
// failure after the destination was opened removes it, so no short copy is left behind.
void BlockCopy(const std::string& source, const std::string& dest, const std::string& destDir,
               std::string& result, std::string& code, const std::string& check) {
  namespace dos = platform::dos;
  const int in = FreeFileNumber();
  if (in == 0 || dos::Open(in, source, dos::OpenMode::kInput) != 0) {
    result = "ABORT";
    code = "5";
    return;
  }
  int64_t size = 0;
  if (dos::Length(in, size) != 0 || size == 0) {
    dos::Close(in);
    result = "ABORT";
    code = "5";
    return;
  }
  if (check == "ON") {
    std::string text;
    double free = 0;
    double total = 0;
    SystemQuery(2, text, destDir.substr(0, 1), free, total);
    CheckDiskSpace(1, static_cast<double>(size), free, result);
    if (result == "ABORT") {
      code = "6";
      dos::Close(in);
      return;
    }
  }
  // The buffer is measured before the destination is opened, so that a copy given up for lack
  // of memory leaves an old destination as it was.
  int64_t buffer = kBlockSize;
  const int64_t farFree = platform::Memory().farFree;
  if (farFree < kBlockSize) buffer = farFree - 100;
  if (buffer <= 0) {
    result = "ABORT";
    code = "7";
    dos::Close(in);
    return;
  }
  const int out = FreeFileNumber(in);
  if (out == 0 || dos::Open(out, dest, dos::OpenMode::kOutput) != 0) {
    dos::Close(in);
    result = "ABORT";
    code = "5";
    return;
  }

  const std::string sourceDrive = DriveOf(source);
  const std::string destDrive = DriveOf(dest);
  std::string block(static_cast<size_t>(buffer), '\0');
  bool failed = false;
  int64_t copied = 0;
  while (!failed && copied < size) {
    const auto n = static_cast<size_t>(std::min(size - copied, buffer));
    failed = WithRetry(sourceDrive, [&] {
               size_t got = 0;
               const int e = dos::ReadAt(in, copied, block.data(), n, got);
               return e != 0 ? e : (got == n ? 0 : dos::kInputPastEnd);  // the source got shorter
             }) != 0;
    if (failed) break;
    failed = WithRetry(destDrive, [&] {
               return dos::WriteAt(out, copied, std::string_view(block.data(), n));
             }) != 0;
    copied += static_cast<int64_t>(n);
  }
  if (!failed) failed = WithRetry(destDrive, [&] { return dos::Flush(out); }) != 0;
  int64_t length = -1;
  if (!failed && (dos::Length(out, length) != 0 || length != size)) failed = true;
  dos::Close(in);
  if (dos::Close(out) != 0) failed = true;
  if (failed) {
    dos::DeleteFile(dest);
    result = "ABORT";
  }
}

// Tells that a command could not run for lack of memory: a window, until a key. Not for a COPY
// command: CopyFile copies by itself then.
void NoMemoryForCommand(const std::string& command) {
  if (platform::programs::IsCopyCommand(command)) return;
  platform::SetColors(DarkScheme[2], ColorScheme[9]);
  int16_t row = command.empty() ? 2 : 12, col = 0, height = 6, width = 28;
  PopupWindow(1, row, col, height, width);
  platform::Locate(row + 1, col + 3);
  platform::Print("Insufficient memory to");
  platform::Locate(row + 2, col + 3);
  platform::Print("execute DOS command !");
  platform::Locate(row + 4, col + 3);
  platform::Print("   Press ANY key.");
  std::string key;
  GetKey(key);
  PopupWindow(2, row, col, height, width);
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
}

}  // namespace

void RunDosCommand(const std::string& command, std::string& result) {
  // -1 until the interpreter was asked to run the command.
  int started = -1;
  detail::Guarded(
      [&] {
        result.clear();
        lastCommandStatus = 0;
        if (command.empty()) {
          ClearScreen();
          platform::SetColors(DarkScheme[2], ColorScheme[1]);
          platform::Print("  Type (EXIT) to return to " + ProductName + "  ");
          platform::NewLine();
          platform::SetColors(ColorScheme[2], 0);
          started = platform::programs::RunCommandLine("", &lastCommandStatus);
        } else {
          started = platform::programs::RunCommandLine(command, &lastCommandStatus);
          if (started == 0) WaitKeyOrTimeout(0.5f);
        }
        if (started == 0) return;
        result = "ABORT";
        // A command line with a control character is not run: nothing to tell about memory.
        if (started == platform::programs::kRefused) return;

        // The interpreter could not be started.
        NoMemoryForCommand(command);
      },
      [&](bool outOfMemory) {
        result = kResultAbort;
        // Memory ran out before the interpreter could start: told as the interpreter's own lack of
        // memory is.
        if (outOfMemory && started == -1) NoMemoryForCommand(command);
      });
}

void CopyFile(std::string& sourceDir, std::string& sourceName, std::string& destDir,
              std::string& destName, std::string& result, std::string& code,
              const std::string& check) {
  detail::Guarded(
      [&] {
        result.clear();
        StripTrailingSlash(destDir);
        StripTrailingSlash(sourceDir);
        if (destName.empty()) destName = sourceName;
        if (sourceName == destName && sourceDir == destDir) {
          result = "ABORT";
          code = "5";
          return;
        }
        if (check == "ON") {
          if (sourceDir.empty()) {
            result = "ABORT";
            code = "1";
          }
          if (sourceName.empty()) {
            result = "ABORT";
            code = "2";
          }
          std::string spec = sourceDir + "\\" + sourceName;
          std::string answer;
          ResolveFileSpec(spec, "", answer);
          if (answer == "ABORT") {
            result = "ABORT";
            code = "1";
          }
          if (destDir.empty()) {
            result = "ABORT";
            code = "3";
          }
          CheckPath(destDir, answer, "N", "N");
          if (answer == "FATAL") {
            result = "ABORT";
            code = "3";
          }
          if (result == "ABORT") return;
        }
        const std::string source = sourceDir + "\\" + sourceName;
        const std::string dest = destDir + "\\" + destName;
        // Two names of one file (letter case, a second name, drives mapped to one folder):
        // copying would empty it.
        if (bool same = false; platform::dos::SameFile(source, dest, same) == 0 && same) {
          result = "ABORT";
          code = "5";
          return;
        }
        if (WindowsActive == "Y") CopyMethod = "NON SHELL";

        // Names the COPY command would take apart or expand (blanks, '+', '/', wildcards, control
        // characters) are copied by the block copy alone.
        const bool commandCanName =
            std::none_of(source.begin(), source.end(), CopyCommandTakesApart) &&
            std::none_of(dest.begin(), dest.end(), CopyCommandTakesApart);
        if (CopyMethod != "NON SHELL" && commandCanName) {
          // What the COPY command prints is written black on black, so it stays unseen.
          platform::SetColors(0, 0);
          const int row = platform::CursorRow();
          std::string answer;
          RunDosCommand("COPY " + source + " " + dest, answer);
          if (row != 25) {
            platform::Locate(row, 1);
            int16_t fg = 0;
            int16_t bg = 0;
            ReadCellColors(fg, bg);
            platform::SetColors(fg, bg);
            BlankBoxRows(1);
          }
          if (answer == "ABORT") {
            CopyMethod = "NON SHELL";
          } else if (lastCommandStatus == 0 && CopyArrived(source, dest)) {
            return;
          }
          // Otherwise the command ran but made no copy: the block copy tries, and reports.
        }
        BlockCopy(source, dest, destDir, result, code, check);
      },
      [&](bool outOfMemory) {
        result = kResultAbort;
        if (outOfMemory) code = "7";  // not enough free memory for a copy buffer
      });
}

}  // namespace varnolib
