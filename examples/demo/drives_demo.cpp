// Sections of the sample program for drive selection and path creation. Two floppy drives are
// mapped to folders under the system's temporary folder (unless VARNO_DRIVES already maps A:):
// A: holds a disk (its folder exists), B: is empty until you create its folder.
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

void SetUpFloppies() {
  if (!platform::dos::DriveExists('A')) {
    std::error_code ignored;
    fs::create_directories(FloppyFolder('A'), ignored);
    platform::dos::MapDrive('A', FloppyFolder('A'));
    platform::dos::MapDrive('B', FloppyFolder('B'));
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
}

void PathCreation() {
  Heading("Path creation", "A path that does not exist is offered for creation, level by level.");
  const std::string base = (fs::temp_directory_path() / "varnodemo-paths").string();
  std::string dosBase;
  if (platform::dos::DosPathOfHost(base, dosBase) != 0) {
    ShowResult("The temporary folder is on no mapped drive.");
    return;
  }
  std::string canonical;
  platform::dos::Canonical(dosBase + "\\NEW\\SUB", canonical);
  platform::Locate(6, 3);
  platform::Print("Path: " + canonical);
  int16_t row = 10;
  std::string answer;
  varnolib::OfferMakePath(row, canonical, answer, "Y");
  std::string dir;
  platform::dos::CurrentDirectory(0, dir);
  ShowResult(answer == "Y"    ? "Created; now in " + dir
             : answer.empty() ? std::string("The path exists already.")
                              : std::string("Not created."));
}

const demo::DemoRegistration kDrives(80, "Drive selection (floppies)", DriveSelection);
const demo::DemoRegistration kPaths(82, "Path creation", PathCreation);

}  // namespace
