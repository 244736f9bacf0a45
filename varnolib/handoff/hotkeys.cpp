// Program-wide hot keys.
#include "varnolib/handoff/hotkeys.h"

#include <cstdint>
#include <vector>

#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "varnolib/files/paths.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/handoff/ferry.h"
#include "varnolib/handoff/system_checks.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace varnolib {

namespace scan = platform::scan;
namespace {

// A hot key may come while the caller's own pop-up window is open. The one saved window region
// is kept aside while the hot key's window is up, so that the caller still closes its own window
// afterwards; the cursor goes back where the caller left it.
class CallerWindowKept {
 public:
  CallerWindowKept() : cursorRow_(platform::CursorRow()), cursorCol_(platform::CursorCol()) {}
  ~CallerWindowKept() { platform::Locate(cursorRow_, cursorCol_); }
  CallerWindowKept(const CallerWindowKept&) = delete;
  CallerWindowKept& operator=(const CallerWindowKept&) = delete;

 private:
  KeepSavedWindow window_;
  int cursorRow_, cursorCol_;
};

}  // namespace

void HotKeyHandler(std::string& key) {
  detail::Guarded([&] {
    if (key.empty()) return;
    const auto code = static_cast<uint8_t>(key.size() >= 2 ? key[1] : key[0]);
    if (code == scan::kF3) {
      CallerWindowKept kept;
      MemoryReport();
    }
    // Alt-Q, Alt-W, and Ctrl-Q (its byte, 17, is the scan code of Alt-W).
    if (code != scan::kAltQ && code != scan::kAltW) return;

    {
      CallerWindowKept kept;
      key.assign(1, 'Y');  // assign() keeps GCC 12 from a false -Wrestrict alarm
      std::string name = "Program";
      int16_t row = 18;
      ConfirmQuit(key, name, row);
    }
    if (key != "Y") return;  // key holds "N" for the caller

    platform::dos::CloseAll();
    // A program that sets no ferry directory has no ferry file: whatever file of that name the
    // current directory holds is not the program's to delete.
    if (!FerryDir.empty()) DeleteIfPresent(FerryDir, "FERRY");
    ClearScreen();
    platform::SetColors(ColorScheme[7], 0);
    platform::EndProgram(0);
  });
}

}  // namespace varnolib
