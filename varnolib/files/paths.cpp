// Path, drive and file-exists checks.
#include "varnolib/files/paths.h"

#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/files/disk_errors.h"
#include "varnolib/files/files_detail.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace varnolib {

using files_detail::CurrentDir;
using files_detail::MessageColors;
using files_detail::OrdinaryColors;
using files_detail::WriteAt;

void SplitPath(std::string& spec, std::string& dir) {
  detail::Guarded([&] {
    if (!spec.empty() && spec.back() == '\\') {
      dir = spec;
      spec.clear();
      return;
    }
    const size_t slash = spec.rfind('\\');
    if (slash == std::string::npos) {
      dir.clear();
      return;
    }
    dir = spec.substr(0, slash);
    spec = spec.substr(slash + 1);
    if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  });
}

void StripTrailingSlash(std::string& path) {
  detail::Guarded([&] {
    if (path.size() >= 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  });
}

// Slot 0 means that the drive is not in the floppy table. The comparison is case-sensitive, and an
// empty table entry cannot match because first holds one character.
void FloppyIndex(const std::string& drive, int16_t& slot) {
  detail::Guarded([&] {
    slot = 0;
    if (drive.empty()) return;
    const std::string first(1, drive[0]);
    for (size_t i = 1; i <= 4 && i < DriveLetters.size(); ++i) {
      if (DriveLetters[i] == first) {
        slot = static_cast<int16_t>(i);
        return;
      }
    }
  });
}

void EnterDirectory(const std::string& path) {
  detail::Guarded([&] {
    if (path.empty()) return;
    std::string p = path;
    if (p.size() == 1) {
      p += ":\\";
    } else if (p.size() == 2) {
      p += "\\";
    }
    if (CurrentDir() == p) return;

    platform::dos::SelectDrive(p[0]);  // an error shows in the check below
    const std::string now = CurrentDir();
    if (now.empty() || now[0] != p[0]) return;

    // Starts from the root, which settles a root target at once and gives the level-by-level walk
    // a known starting point.
    platform::dos::ChangeDirectory(p.substr(0, 2) + "\\");
    if (CurrentDir() == p || p.size() < 4) return;

    // One level at a time, stopping at the first one that cannot be entered.
    std::string entered = p.substr(0, 2);
    size_t from = 3;
    while (from <= p.size()) {
      size_t end = p.find('\\', from);
      if (end == std::string::npos) end = p.size();
      entered += "\\" + p.substr(from, end - from);
      platform::dos::ChangeDirectory(entered);
      if (CurrentDir() != entered) return;
      from = end + 1;
    }
  });
}

void DirectoryExists(const std::string& path, std::string& result) {
  detail::Guarded(
      [&] {
        result.clear();
        int16_t slot = 0;
        FloppyIndex(path, slot);
        if (slot != 0) return;
        EnterDirectory(path);
        if (CurrentDir() != path) result = "FAIL";
        EnterDirectory(StartDir);
      },
      [&] { result = kResultAbort; });
}

namespace {

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Returns false before changing p, or repairs it step by step. C/DATA/ becomes C:/DATA/, loses its
// last slash and ends as C:\DATA; C:DATA gains the missing backslash. A root comes out as C:
// without a backslash, which CheckPath and EnterDirectory add again.
bool ShapePath(std::string& p) {
  if (p.empty() || !IsLetter(p[0])) return false;
  if (p.size() == 1) {
    p += ":";
    return true;
  }
  const char second = p[1];
  if (second != '/' && second != '\\' && second != ';' && second != ':') return false;
  if (second == ';') p[1] = ':';
  if (second == '/' || second == '\\') p.insert(1, ":");
  if (p.back() == '\\' || p.back() == '/') p.pop_back();
  if (p.size() == 2) return true;
  for (size_t i = 2; i + 1 < p.size(); ++i) {
    if (p[i] == '/') p[i] = '\\';
  }
  if (p[2] != '\\') p.insert(2, "\\");
  return true;
}

// A path as a message box shows it: cut to at most `width` characters, its start and its end
// kept and "..." between them, so that the box and its line stay on the 80-column screen.
std::string FitToBox(const std::string& path, size_t width) {
  if (path.size() <= width) return path;
  // With a width of 50, 47 characters of the path are kept, 24 from the start and 23 from the end.
  // The width must be at least 3, or the unsigned subtraction wraps.
  const size_t keep = width - 3;
  const size_t head = (keep + 1) / 2;
  return path.substr(0, head) + "..." + path.substr(path.size() - (keep - head));
}

// The longest paths the boxes show whole: each box is then at most 78 columns wide and stands
// within the screen.
constexpr size_t kInvalidPathShown = 68;
// CheckPath adds 25 columns to this, so the widest box is 75 and its left edge is column 1.
// FindFile adds 23 to its own limit of 55, which gives 78 columns from column 2 to 79.
constexpr size_t kMissingPathShown = 50;
constexpr size_t kMissingFileShown = 55;

}  // namespace

void NormalisePath(std::string& path) {
  detail::Guarded([&] {
    // Cleared first because callers such as ResolveFileSpec test this word afterwards, and a FAIL
    // from an earlier call would be taken for this one.
    StatusWord.clear();
    const size_t first = path.find_first_not_of(' ');
    if (first == std::string::npos) {
      path.clear();
    } else {
      path = path.substr(first, path.find_last_not_of(' ') - first + 1);
    }
    std::string shaped = path;
    if (ShapePath(shaped)) {
      path = shaped;
      return;
    }
    MessageColors();
    int16_t row = 16;
    int16_t col = 0;
    int16_t height = 4;
    const std::string shown = FitToBox(path, kInvalidPathShown);
    // The minimum of 14 leaves room for the second line, which has 11 characters, when the path is
    // empty or very short.
    int16_t width = static_cast<int16_t>(std::max<size_t>(shown.size() + 10, 14));
    PopupWindow(1, row, col, height, width);
    WriteAt(17, col + 2, "Path: " + shown);
    WriteAt(18, col + 2, "Not valid !");
    WaitKeyOrTimeout(2.0f);
    PopupWindow(2, row, col, height, width);
    StatusWord = "FAIL";
    OrdinaryColors();
  });
}

// Works on an upper-case copy in canonical form and tests it by entering it. Success returns from
// inside the first block; an empty path, one without a drive letter and a directory that cannot be
// entered fall through to the message at the end.
void CheckPath(const std::string& path, std::string& result, const std::string& stay,
               const std::string& checkFloppy) {
  detail::Guarded(
      [&] {
        std::string p = path;
        if (!p.empty()) {
          const std::string home = StartDir;
          result.clear();
          for (char& c : p) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
          }
          if (p.back() == '\\') p.pop_back();
          if (p.size() == 1) {
            p += ":\\";
          } else if (p.size() == 2) {
            p += "\\";
          }
          if (!p.empty() && p[0] >= 'A' && p[0] <= 'Z') {
            result = "OK";
            int16_t slot = 0;
            FloppyIndex(p, slot);
            if (slot != 0) {
              // Without the floppy check, a path on a floppy drive counts as OK untested; a
              // missing disk only shows when the file is looked for.
              if (checkFloppy != "Y") return;
              CheckFloppy(p, result);
              if (result != "OK" || p.size() == 3) return;
            }
            if (CurrentDir() == p) return;
            EnterDirectory(p);
            if (CurrentDir() != p) result = "FATAL";
            // The process stays in the new directory only when it exists and the caller asked to
            // stay. A failed walk may have stopped halfway down, so it goes back to the start
            // directory too.
            if (result == "FATAL" || stay != "Y") EnterDirectory(home);
            if (result == "OK") return;
          }
        }

        result = "FATAL";
        // The switch suppresses the box, not the result. It is left set here, so the caller has to
        // clear it.
        if (MessageSwitch == kNoMessage) return;
        const int cursorRow = platform::CursorRow();
        const int cursorCol = platform::CursorCol();
        MessageColors();
        const std::string shown = FitToBox(p, kMissingPathShown);
        int16_t width = static_cast<int16_t>(shown.size() + 25);
        int16_t left = static_cast<int16_t>(std::max(76 - width, 1));
        int16_t row = 20;
        int16_t height = 3;
        PopupWindow(1, row, left, height, width);
        WriteAt(21, left + 2, p.empty() ? "No path given." : "Path " + shown + " does not exist.");
        WaitKeyOrTimeout(1.6f);
        PopupWindow(2, row, left, height, width);
        platform::Locate(cursorRow, cursorCol);
      },
      [&] { result = kResultAbort; });
}

// Searches in a loop so that a disk error can be retried from the dialog, and returns an empty
// result as soon as the search succeeds. An empty name skips the search and is reported as NO
// NAME.
void FindFile(std::string& dir, std::string& result, const std::string& name) {
  detail::Guarded(
      [&] {
        std::string d = dir;
        std::string n = name;
        result.clear();
        std::string shown = "NO NAME";
        if (!n.empty()) {
          // The name is split only when the caller gave no directory. One found in the name is
          // handed back through dir; the current directory used as a substitute is not.
          if (d.empty()) {
            SplitPath(n, d);
            if (!d.empty()) {
              dir = d;
            } else {
              d = CurrentDir();
            }
          }
          StripTrailingSlash(d);
          for (;;) {
            std::string g = d;
            // Rebuilds a searchable prefix on each pass: C becomes C: and then C:\, so the name
            // can be appended directly.
            if (g.size() == 1) g += ":";
            if (g.empty()) g = CurrentDir();
            if (g.empty() || g.back() != '\\') g += "\\";
            shown = g + n;
            platform::dos::DirEntry entry;
            const int e = platform::dos::FindFirst(shown, 0, entry);
            if (e == 0) return;
            // "File not found" and "path not found" both mean the file is not there.
            if (e == platform::dos::kFileNotFound || e == platform::dos::kPathNotFound) break;
            const int16_t number = static_cast<int16_t>(e);
            DiskErrorDialog(result, g, number);
            if (result != "TRYAGAIN") {
              result = "ABORT";
              return;
            }
            // The dialog left TRYAGAIN here, which must not remain as the result if the next pass
            // finds the file.
            result.clear();
          }
        }

        result = "ABORT";
        // The switch is used up by a file that is not there. The earlier returns, for a found file
        // or an abandoned disk error, leave it set.
        if (MessageSwitch == kNoMessage) {
          MessageSwitch.clear();
          return;
        }
        const int cursorRow = platform::CursorRow();
        const int cursorCol = platform::CursorCol();
        MessageColors();
        int16_t row = 20;
        int16_t left = 2;
        int16_t height = 3;
        shown = FitToBox(shown, kMissingFileShown);
        int16_t width = static_cast<int16_t>(shown.size() + 23);
        PopupWindow(1, row, left, height, width);
        WriteAt(21, 5, "File " + shown + " not found.");
        WaitKeyOrTimeout(2.0f);
        PopupWindow(2, row, left, height, width);
        platform::Locate(cursorRow, cursorCol);
      },
      [&] { result = kResultAbort; });
}

// Works on copies and changes spec only after both checks pass, so a refused entry stays as typed.
// With the default C:\DATA, X.DAT becomes C:\DATA\X.DAT. The directory is checked before the file,
// so a wrong directory gives its own message and no second one.
void ResolveFileSpec(std::string& spec, const std::string& defaultDir, std::string& result) {
  detail::Guarded(
      [&] {
        result.clear();
        std::string name = spec;
        std::string dir;
        SplitPath(name, dir);
        if (dir.empty()) dir = defaultDir;
        if (dir.empty() || name.empty()) {
          result = "ABORT";
        } else {
          NormalisePath(dir);
          if (StatusWord == "FAIL") {
            result = "ABORT";
          } else {
            CheckPath(dir, result, "N", "N");
            if (result != "OK") {
              result = "ABORT";
            } else {
              FindFile(dir, result, name);
              if (result != "ABORT") spec = dir + "\\" + name;
            }
          }
        }
        // CheckPath does not clear the switch and FindFile does so only for a missing file, so it
        // is reset here on both outcomes.
        MessageSwitch.clear();
      },
      [&] { result = kResultAbort; });
}

void DeleteIfPresent(const std::string& dir, const std::string& name) {
  detail::Guarded([&] {
    MessageSwitch = kNoMessage;
    std::string d = dir;
    std::string result;
    FindFile(d, result, name);
    // The switch silences this one check only: a found file (or a given-up disk error) leaves
    // it set, and the next routine's "not found" box would stay silent.
    MessageSwitch.clear();
    // ABORT stands for a missing file as well as for a disk error the user gave up on; in both
    // cases nothing is deleted.
    if (result == "ABORT") return;
    const std::string target = dir.empty() ? name : dir + "\\" + name;
    for (;;) {
      const int e = platform::dos::DeleteFile(target);
      // A file that has vanished since the search counts as deleted. Other errors go to the dialog
      // and are repeated only on TRYAGAIN.
      if (e == 0 || e == platform::dos::kFileNotFound) return;
      DiskErrorDialog(result, dir.empty() ? name : dir, static_cast<int16_t>(e));
      if (result != "TRYAGAIN") return;
    }
  });
}

}  // namespace varnolib
