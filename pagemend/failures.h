// Exit statuses of the converter and the report of a failed file operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pagemend {

// Exit statuses. 0 also when the user declines at the first question. 3 is left out: it is the
// status with which a run through a pipe ends when its input has run out.
inline constexpr int kExitConverted = 0;
inline constexpr int kExitNoPage = 1;           // no path given, or the page is not there
inline constexpr int kExitEmptyPage = 2;        // the page holds no bytes
inline constexpr int kExitRenameFailed = 4;     // the old and the new page could not be swapped
inline constexpr int kExitQuit = 5;             // ESC and Yes during the conversion
inline constexpr int kExitOpenFailed = 6;       // the page or BWTEMP.WEB could not be opened
inline constexpr int kExitReadFailed = 7;       // reading the page failed
inline constexpr int kExitWriteFailed = 8;      // writing BWTEMP.WEB failed (disk full, ...)
inline constexpr int kExitFlushFailed = 9;      // BWTEMP.WEB could not be flushed to the disk
inline constexpr int kExitCloseFailed = 10;     // the page or BWTEMP.WEB could not be closed
inline constexpr int kExitReservedName = 11;    // the page itself is named BWTEMP.WEB or OLDWEB.HTM
inline constexpr int kExitTooManyBackups = 12;  // OLDWEB.HTM and OLDWEB1.HTM ... OLDWEB9.HTM exist
inline constexpr int kExitUsage = 13;         // an unknown option, or --plan/--files without a page
inline constexpr int kExitPlanClashes = 14;   // --plan: two files would get the same short name
inline constexpr int kExitCopyFailed = 15;    // --files: converted, but a file could not be copied
inline constexpr int kExitDeleteFailed = 16;  // converted, but OLDWEB.HTM could not be deleted
inline constexpr int kExitWaitStopped = 17;   // stopped while another run worked in the folder
// Site mode's statuses start at 20, apart from the single page run's.
// --site: the output folder is refused (not empty and no earlier output of the same site, inside
// the site or holding it, or it cannot be made)
inline constexpr int kExitSiteOutput = 20;
inline constexpr int kExitSiteUnreadable = 21;   // --site: done, but files could not be read
inline constexpr int kExitSiteWriteFailed = 22;  // --site: writing or flushing the output failed
inline constexpr int kExitSiteNames = 23;        // --site --names: the table cannot be used

extern int16_t StatusRow;  // row of the status line (10)

// The page's path as the user typed it, for the lines on standard error.
extern std::string TypedPagePath;

// Lines the program writes once its screen is given back (the terminal's screen is cleared at
// the end, so what the screen showed is lost): every error the screen showed goes to standard
// error as "pagemend: PAGE: what", summaries go to standard output.
extern std::vector<std::string> ErrorLines;
extern std::vector<std::string> OutputLines;
// Records the error line for `what` (with the typed page path in front when there is one).
void ReportError(const std::string& what);

enum class FileStep { kOpen, kRead, kWrite, kFlush, kClose };

// The message shown for a failed file operation, e.g.
// " ERROR: Cannot write BWTEMP.WEB (disk full).  Program terminated. ".
std::string FileFailureMessage(FileStep step, const std::string& file, int error);
// The same for standard error: "cannot write BWTEMP.WEB (disk full)".
std::string FileFailureLine(FileStep step, const std::string& file, int error);

// Shows the message on the status row (row 10, column 5, white on red), sounds the bell, pauses
// 3 seconds or until a key, records the error line and ends the program with the step's exit
// status. Nothing is renamed or deleted: the page stays as it was.
[[noreturn]] void FileFailure(FileStep step, const std::string& file, int error);

// Status-row error in the converter's style: blanks columns 2-79 of the status row in the
// colours in force, prints `message` at column 5 in white on red, moves to the next line, sounds
// the bell and pauses `seconds` (or until a key).
void ShowStatusError(const std::string& message, float seconds);

// Ends the program with `status`: first the end step, if one is set, then the screen cleared,
// grey on black set, every open file closed.
[[noreturn]] void EndConverter(int status = 0);
// What EndConverter does first (nullptr: nothing): while a page is converted, the conversion's
// own end (no worker reading the page, what was consumed written to BWTEMP.WEB).
void SetEndStep(void (*step)());

// ShowStatusError, the error line for `line`, then the end with `status` (EndConverter).
[[noreturn]] void StatusFailure(const std::string& message, const std::string& line, float seconds,
                                int status);

}  // namespace pagemend
