// Part 2.1: shared screen state and start-up.
#include "varnolib/screen/shared_screen.h"

namespace varnolib {

std::string BoxTopLine, BoxBottomLine, PromptEscExit, PromptAnyKey, PromptEscAbort, EscExitHint,
    PromptReturn, ProductName, ProgramTitle, ProgramFile, MakerName, CrLf, EscChar, CrChar,
    ConfigFileName, StartDir;
std::vector<int16_t> ColorScheme, DarkScheme;
std::vector<std::string> UnpackedItems, DriveLetters, DriveSizes;
std::vector<std::vector<int16_t>> SelectionMarks;
std::vector<std::string> ClipboardLines;
int16_t ColorDisplay = 0;

void InitSharedScreen() {}
void InitColorScheme() {}

}  // namespace varnolib
