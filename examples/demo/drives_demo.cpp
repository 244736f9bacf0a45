// Sections of the sample program for drive selection and path creation. Two floppy drives are
// mapped to folders under the system's temporary folder (unless VARNO_DRIVES already maps A:):
// A: holds a disk (its folder exists while the section runs), B: is empty until you create its
// folder. What the sections make in the temporary folder goes again when they end, and at the
// latest when the program ends.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "examples/demo/demo.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/files/drive_select.h"
#include "varnolib/files/paths.h"
#include "varnolib/files/result_words.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace fs = std::filesystem;

namespace {

using varnolib::ColorScheme;
using varnolib::DarkScheme;

std::string FloppyFolder(char letter) {
  return (fs::temp_directory_path() / (std::string("varnodemo-floppy-") + letter)).string();
}

// The folder path creation makes: the name as the DOS path below writes it.
std::string PathsFolder() {
  return (fs::temp_directory_path() / "VARNODEMO-PATHS").string();
}

bool floppiesMapped = false;  // this program mapped A: and B: to its own folders
bool floppyMade = false;      // and made A:'s folder, which it removes again

void RemoveFloppyA() {
  if (!floppyMade) return;
  std::error_code ignored;
  fs::remove_all(FloppyFolder('A'), ignored);
  floppyMade = false;
}

void RemovePathsFolder() {
  std::error_code ignored;
  fs::remove_all(PathsFolder(), ignored);
}

// The folders made, as plain strings a signal handler may use: rmdir() is safe there, and the
// folders hold nothing but the empty levels this program made.
char floppyAPath[4096];
char pathLevels[3][4096];  // ...\NEW\SUB, ...\NEW, the folder itself

void CopyPath(char (&to)[4096], const std::string& from) {
  const size_t n = std::min(from.size(), sizeof to - 1);
  from.copy(to, n);
  to[n] = '\0';
}

struct sigaction endingBefore[32];

void RemoveOnSignal(int sig) {
  if (floppyMade) ::rmdir(floppyAPath);
  for (const char* level : pathLevels) ::rmdir(level);
  // Then what the platform does: the terminal given back, the signal's own action.
  if (endingBefore[sig].sa_handler != SIG_DFL && endingBefore[sig].sa_handler != SIG_IGN) {
    endingBefore[sig].sa_handler(sig);
  } else {
    ::raise(sig);
  }
}

// Whatever way the program ends (ESC, a confirmed quit, the end of input, Ctrl-C or another
// ending signal), it leaves nothing behind in the temporary folder.
void CleanUpAtExit() {
  static const bool registered = [] {
    CopyPath(floppyAPath, FloppyFolder('A'));
    CopyPath(pathLevels[0], PathsFolder() + "/NEW/SUB");
    CopyPath(pathLevels[1], PathsFolder() + "/NEW");
    CopyPath(pathLevels[2], PathsFolder());
    std::atexit([] {
      RemoveFloppyA();
      RemovePathsFolder();
    });
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      struct sigaction ours {};
      ours.sa_handler = RemoveOnSignal;
      sigemptyset(&ours.sa_mask);
      ours.sa_flags = SA_RESETHAND;
      ::sigaction(sig, &ours, &endingBefore[sig]);
    }
    return true;
  }();
  (void)registered;
}

void SetUpFloppies() {
  CleanUpAtExit();
  if (!floppiesMapped && !platform::dos::DriveExists('A')) {
    platform::dos::MapDrive('A', FloppyFolder('A'));
    platform::dos::MapDrive('B', FloppyFolder('B'));
    floppiesMapped = true;
  }
  if (floppiesMapped && !fs::exists(FloppyFolder('A'))) {
    std::error_code ignored;
    floppyMade = fs::create_directories(FloppyFolder('A'), ignored);
  }
  varnolib::FloppyCount = "2";
  varnolib::DriveLetters = {"", "A", "B", "", ""};
  varnolib::DriveSizes = {"", "1 MEG+", "720k", "", ""};
}

void Heading(const std::string& title, const std::string& explanation) {
  varnolib::ClearScreen();
  varnolib::PaintRows(1, 25, 0);
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
  platform::Locate(2, 3);
  varnolib::PrintHighlighted(4, title);
  platform::Locate(4, 3);
  std::string text = explanation;
  platform::Print(text);
}

void ShowResult(const std::string& text) {
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
  platform::Locate(20, 3);
  platform::Print(text);
  platform::Locate(22, 3);
  platform::Print("Press (ANY KEY) to continue");
  std::string key;
  varnolib::GetKey(key);
}

void DriveSelection() {
  SetUpFloppies();
  Heading("Drive selection",
          "A: is " + FloppyFolder('A') + ", B: is " + FloppyFolder('B') + " (no disk yet).");
  platform::Locate(5, 3);
  platform::Print("Pick A or B, or S to type another path (try C:\\TMP or a missing one).");
  std::string drive, key;
  int16_t row = 8;
  varnolib::SelectDrive(drive, key, "Where shall the data go?", row);
  ShowResult(drive.empty() ? std::string("Nothing chosen.") : "Chosen: " + drive);
  RemoveFloppyA();
}

// Offers to create NEW\SUB in a folder of its own under the temporary folder; whether the path
// is there afterwards is checked, not taken from the answer. The folder goes again at the end.
void PathCreation() {
  CleanUpAtExit();
  Heading("Path creation", "A path that does not exist is offered for creation, level by level.");
  RemovePathsFolder();
  std::string temp;
  if (platform::dos::DosPathOfHost(fs::temp_directory_path().string(), temp) != 0 ||
      platform::dos::Canonical(temp, temp) != 0) {
    ShowResult("The temporary folder is on no mapped drive.");
    return;
  }
  // Its parent exists, so the whole path has a canonical form; the new names stay as written.
  std::string path = temp + (temp.back() == '\\' ? "" : "\\") + "VARNODEMO-PATHS\\NEW\\SUB";
  std::string before;
  platform::dos::CurrentDirectory(0, before);
  platform::Locate(6, 3);
  platform::Print("Path: " + path);
  int16_t row = 10;
  std::string answer;
  varnolib::OfferMakePath(row, path, answer, "Y");
  std::string dir;
  platform::dos::CurrentDirectory(0, dir);
  std::string there;
  varnolib::MessageSwitch = "NO MESSAGE";
  varnolib::CheckPath(path, there, "N", "N");
  varnolib::MessageSwitch.clear();
  std::string shown;
  if (answer == "Y") {
    shown = there == "FATAL" ? std::string("Not created: the path is still missing.")
                             : "Created; now in " + dir;
  } else {
    shown = answer.empty() ? std::string("The path exists already.") : std::string("Not created.");
  }
  ShowResult(shown);
  // Back where the program was, so that the folder can go.
  varnolib::EnterDirectory(before);
  RemovePathsFolder();
}

const demo::DemoRegistration kDrives(80, "Drive selection (floppies)", DriveSelection);
const demo::DemoRegistration kPaths(82, "Path creation", PathCreation);

}  // namespace
