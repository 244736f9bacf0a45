// Shared screen state and start-up.
//
// The shared strings, arrays and flags every library routine and program reads, and the start-up
// sequence that fills them. All of it is process-wide state in namespace varnolib, set by
// InitSharedScreen (the first call of every program) and living for the whole run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnolib {

// Exit status with which InitColorScheme ends the program on a 40-column video mode (0 or 1).
// The end is silent: nothing is printed and the screen is not touched.
inline constexpr int kExitNarrowScreen = 40;

// ---- Shared strings (in the order InitSharedScreen sets them) --------------------------------
extern std::string BoxTopLine;      // 201, 78 x 205, 187 (80 characters)
extern std::string BoxBottomLine;   // 200, 78 x 205, 188 (80 characters)
extern std::string PromptEscExit;   // "Press (ESC KEY) to Exit"
extern std::string PromptAnyKey;    // "Press (ANY KEY) to continue"
extern std::string PromptEscAbort;  // "Press ESC key to Abort"
extern std::string EscExitHint;     // "ESC=Exit"
extern std::string PromptReturn;    // "Press (RETURN) to continue"
extern std::string ProductName;     // "Quorvel"
extern std::string ProgramTitle;    // "Quorvel"
extern std::string ProgramFile;     // "QV.EXE"
extern std::string MakerName;       // "Brimwick"
extern std::string CrLf;            // 13, 10
extern std::string EscChar;         // 27
extern std::string CrChar;          // 13
extern std::string ConfigFileName;  // "QUORVEL.CFG"
extern std::string StartDir;        // current drive and directory at start-up ("C:\DATA")

// ---- Shared arrays (indices from 0; sized as dimensioned by InitSharedScreen) ----------------
extern std::vector<int16_t> ColorScheme;                  // 0..15: light form of slots 1..10
extern std::vector<int16_t> DarkScheme;                   // 0..15: dark form of slots 1..10
extern std::vector<std::string> UnpackedItems;            // 0..1 (grown by the text store routines)
extern std::vector<std::string> DriveLetters;             // 0..4 (floppy drive slots)
extern std::vector<std::string> DriveSizes;               // 0..4 (floppy drive slots)
extern std::vector<std::vector<int16_t>> SelectionMarks;  // 0..3 by 0..5 (field editor)
extern std::vector<std::string> ClipboardLines;           // 0..5 (field editor)

// 1 on a colour screen, 0 on a monochrome one.
extern int16_t ColorDisplay;

// The start-up sequence: shared strings, arrays, InitColorScheme, StartDir. Draws nothing.
void InitSharedScreen();
// Reads the video mode and fills the colour slots; modes 0 and 1 end the program silently with
// kExitNarrowScreen; the others set the text screen to 80 by 25.
void InitColorScheme();

}  // namespace varnolib
