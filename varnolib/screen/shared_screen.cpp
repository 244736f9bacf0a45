// Shared screen state and start-up.
#include "varnolib/screen/shared_screen.h"

#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"

namespace varnolib {

std::string BoxTopLine;
std::string BoxBottomLine;
std::string PromptEscExit;
std::string PromptAnyKey;
std::string PromptEscAbort;
std::string EscExitHint;
std::string PromptReturn;
std::string ProductName;
std::string ProgramTitle;
std::string ProgramFile;
std::string MakerName;
std::string CrLf;
std::string EscChar;
std::string CrChar;
std::string ConfigFileName;
std::string StartDir;

std::vector<int16_t> ColorScheme;
std::vector<int16_t> DarkScheme;
std::vector<std::string> UnpackedItems;
std::vector<std::string> DriveLetters;
std::vector<std::string> DriveSizes;
std::vector<std::vector<int16_t>> SelectionMarks;
std::vector<std::string> ClipboardLines;

int16_t ColorDisplay = 0;

namespace {

constexpr char C(int code) {
  return static_cast<char>(code);
}

// Fills slots 1 to 10 of a colour table; slots 0 and 11 to 15 become 0.
void FillSlots(std::vector<int16_t>& table, const int16_t (&slots)[10]) {
  table.assign(16, 0);
  for (int k = 1; k <= 10; ++k) table[k] = slots[k - 1];
}

}  // namespace

void InitSharedScreen() {
  detail::Guarded([&] {
    // 1. The lines of the standard double-line box, 80 characters each.
    BoxTopLine = std::string(1, C(201)) + std::string(78, C(205)) + C(187);
    BoxBottomLine = std::string(1, C(200)) + std::string(78, C(205)) + C(188);

    // 2. Prompts, identity, control characters, configuration file name.
    PromptEscExit = "Press (ESC KEY) to Exit";
    PromptAnyKey = "Press (ANY KEY) to continue";
    PromptEscAbort = "Press ESC key to Abort";
    EscExitHint = "ESC=Exit";
    PromptReturn = "Press (RETURN) to continue";
    ProductName = "Quorvel";
    ProgramTitle = "Quorvel";
    ProgramFile = "QV.EXE";
    MakerName = "Brimwick";
    CrLf = std::string{C(13), C(10)};
    EscChar = std::string(1, C(27));
    CrChar = std::string(1, C(13));
    ConfigFileName = "QUORVEL.CFG";

    // 3. The shared arrays, every element 0 or empty.
    ColorScheme.assign(16, 0);
    DarkScheme.assign(16, 0);
    UnpackedItems.assign(2, std::string());
    DriveLetters.assign(5, std::string());
    DriveSizes.assign(5, std::string());
    SelectionMarks.assign(4, std::vector<int16_t>(6, 0));
    ClipboardLines.assign(6, std::string());

    // 4. Colour slots from the video mode (a 40-column mode ends the program here).
    InitColorScheme();

    // 5. The directory the program was started in.
    std::string dir;
    if (platform::dos::CurrentDirectory(0, dir) == 0) {
      StartDir = dir;
    } else {
      StartDir.clear();
    }
  });
}

void InitColorScheme() {
  detail::Guarded([&] {
    static constexpr int16_t kMono[10] = {7, 7, 9, 15, 16, 7, 7, 7, 7, 7};
    static constexpr int16_t kBlack[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    static constexpr int16_t kColour[10] = {1, 15, 14, 14, 4, 0, 7, 8, 4, 14};

    const uint8_t mode = platform::VideoMode();
    switch (mode) {
      case 0:
      case 1:
        // 40-column text: end at once, without a message and without touching the screen.
        platform::EndProgram(kExitNarrowScreen);
      case 2:
      case 5:
      case 7:
      case 15:
        FillSlots(ColorScheme, kMono);
        FillSlots(DarkScheme, kBlack);
        ColorDisplay = 0;
        break;
      default:
        FillSlots(ColorScheme, kColour);
        FillSlots(DarkScheme, kColour);
        ColorDisplay = 1;
        break;
    }
    platform::SetTextMode80x25();
  });
}

}  // namespace varnolib
