// The DOS path routines and the DOS view's path resolution on arbitrary text: no crash, and no
// path ever resolves to a host path outside its drive's folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/headless.h"
#include "varnolib/varnolib.h"

namespace fs = std::filesystem;

namespace {

// Built once per process, on the first input; the folder tree, the drive mappings and the selected
// drive C then serve all later inputs.
struct World {
  std::string c;
  std::string d;
  World() {
    // The process id in the name keeps fuzzers running in parallel out of each other's trees.
    const fs::path root =
        fs::temp_directory_path() / ("varno-fuzz-paths-" + std::to_string(getpid()));
    fs::create_directories(root / "c" / "DATA" / "Sub");
    fs::create_directories(root / "d");
    fs::create_directories(root / "outside");
    std::error_code ignored;
    // The link sits inside C's folder but leads to a sibling of both drive folders, so a path
    // through DATA\LINK that is followed blindly fails the check in Inside.
    fs::create_symlink(root / "outside", root / "c" / "DATA" / "LINK", ignored);
    // Inside compares resolved paths as text, so the roots must be resolved too; a temporary
    // folder reached through a symlink would otherwise never match.
    c = fs::weakly_canonical(root / "c").string();
    d = fs::weakly_canonical(root / "d").string();
    platform::headless::Install();
    platform::dos::ClearDrives();
    platform::dos::MapDrive('C', c);
    platform::dos::MapDrive('D', d);
    platform::dos::SelectDrive('C');
    varnolib::InitSharedScreen();
    varnolib::MessageSwitch = "NO MESSAGE";
  }
};

// weakly_canonical follows links in the part of the path that exists and tidies the rest as text,
// so host need not exist.
bool Inside(const std::string& host, const std::string& folder) {
  const std::string resolved = fs::weakly_canonical(host).string();
  // The added slash keeps a sibling out: for folder "/t/c", "/t/c/x" passes and "/t/cd" does not.
  return resolved == folder || resolved.rfind(folder + "/", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;

  std::string host;
  if (platform::dos::HostPath(text, host) == 0) {
    std::string canonical;
    platform::dos::Canonical(text, canonical);
    // Text without a drive letter may count on the selected drive, hence C when canonical is
    // empty.
    const char drive = canonical.empty() ? 'C' : canonical[0];
    const std::string& folder = drive == 'D' ? world.d : world.c;
    if (!Inside(host, folder)) std::abort();  // escaped the drive's folder
  }

  std::string spec = text, dir;
  varnolib::SplitPath(spec, dir);
  std::string stripped = text;
  varnolib::StripTrailingSlash(stripped);
  std::string name = text, result;
  varnolib::ValidateFileName(1, name, result);
  name = text;
  varnolib::ValidateFileName(2, name, result);
  std::string normal = text;
  // Keys left from the previous input are dropped first, so each run starts with exactly three
  // Escapes waiting.
  platform::headless::ClearKeys();
  platform::headless::TypeKeys("\x1b\x1b\x1b");
  platform::headless::RunProgram([&] { varnolib::NormalisePath(normal); });
  return 0;
}
