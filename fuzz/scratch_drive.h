// The machine of the fuzz targets that work on files: the headless backend and a scratch host
// folder mapped as a drive and selected, on a memory-backed folder when there is one (the targets
// write files for every input). The folder goes with everything in it at the end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dos.h"
#include "platform/headless.h"
#include "varnolib/screen/shared_screen.h"

namespace fuzzing {

class ScratchDrive {
 public:
  ScratchDrive(const std::string& name, char letter) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    folder = (root / ("varno-fuzz-" + name + "-" + std::to_string(getpid()))).string();
    fs::create_directories(folder);
    platform::headless::Install();
    varnolib::InitSharedScreen();
    platform::dos::ClearDrives();
    platform::dos::MapDrive(letter, folder);
    platform::dos::SelectDrive(letter);
    platform::dos::ChangeDirectory(std::string(1, letter) + ":\\");
  }
  ~ScratchDrive() {
    platform::dos::CloseAll();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  ScratchDrive(const ScratchDrive&) = delete;
  ScratchDrive& operator=(const ScratchDrive&) = delete;

  std::string folder;
};

}  // namespace fuzzing
