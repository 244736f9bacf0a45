// Result words, the shared one-shot words beside them, the shared file settings and the system
// queries.
//
// A routine that can fail writes an upper-case result word into a string argument; the empty
// string means nothing to report. Callers compare with exact, case-sensitive equality.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// ---- Result words of the file, drive and path routines -----------------------------------------
inline constexpr const char* kResultOk = "OK";
inline constexpr const char* kResultFail = "FAIL";
inline constexpr const char* kResultAbort = "ABORT";
inline constexpr const char* kResultFatal = "FATAL";
inline constexpr const char* kResultTryAgain = "TRYAGAIN";
inline constexpr const char* kResultBadDrive = "BAD DRIVE";
inline constexpr const char* kResultUnknownError = "UNKNOWN ERROR";
inline constexpr const char* kResultPrinterNotOn = "PRINTER NOT ON";
inline constexpr const char* kResultPrinterProblem = "PRINTER PROBLEM";
inline constexpr const char* kResultYes = "Y";
inline constexpr const char* kResultNo = "N";
// The MessageSwitch value that silences the next path or file message.
inline constexpr const char* kNoMessage = "NO MESSAGE";

// ---- Shared words (empty at start)
// --------------------------------------------------------------- "NO MESSAGE" silences the next
// CheckPath/FindFile box; other subsystems pass one-shot words.
extern std::string MessageSwitch;
// Outcome word of routines that report through it (NormalisePath writes "FAIL").
extern std::string StatusWord;
// "Y" or "N" once SystemQuery code 8 has run, empty before.
extern std::string WindowsActive;

// ---- Shared file settings (set by each program at its start) ------------------------------------
// The floppy drive letters and sizes live in DriveLetters and DriveSizes (slots 1 to 4).
extern std::string DataDir;          // drive and directory of the database and shared files
extern std::string RunMode;          // "H" hard disk, "F" floppies
extern std::string FloppyTable;      // count, 4 letters, 4 size codes of 4 characters
extern std::string FloppyCount;      // "0" to "4"
extern int16_t DataDriveSlot;        // FloppyIndex of DataDir's first letter, 0 on a hard disk
extern int16_t DiskSetNumber;        // disk of the floppy set believed in the drive; 1 at start
extern std::string DataDriveLetter;  // first letter of DataDir; later the drive RequestDisk asked

// Takes a floppy-drive table apart as a program does at start-up: FloppyTable = table,
// FloppyCount = character 1, DriveLetters[i] = character i + 1 and DriveSizes[i] = characters
// 4i + 2 to 4i + 5 for slots 1 to 4 ("MEG1" stored as "1 MEG+"; characters beyond the table's
// end, and a blank letter, give empty slots). Then DataDriveLetter = the first letter of DataDir,
// DataDriveSlot = its FloppyIndex and DiskSetNumber = 1. Programs set DataDir first.
void ParseFloppyTable(const std::string& table);

// Facts about the machine: 1 DOS version, 2 free space of a drive, 3 conventional memory,
// 5 restart, 6 printer state, 7 size of the file named in text, 8 Windows running (sets
// WindowsActive). Other codes do nothing.
void SystemQuery(const int16_t& code, std::string& text, const std::string& drive, double& value1,
                 double& value2);

}  // namespace varnolib
