// Drive selection, path creation, the PATH search and the floppy disk prompts, with two small
// helpers of the same module: reading a number out of a text and items of nested packed lists.
//
// All arguments are references; pure inputs are const references so callers may pass literals.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// The text a window routine centres in a window's top border (" SELECT DRIVE ", a disk label).
extern std::string TitleText;
// When not 0, recorded paths are moved under the program directory by RebaseOnProgramDir.
extern int16_t FollowProgramDir;
// A copy of StartDir taken at start-up, without trailing backslash (set by the program).
extern std::string HomeDir;
// The last directory name of HomeDir, cached by RebaseOnProgramDir.
extern std::string HomeDirName;

// Lets the user pick a floppy drive of the configured list or type another path. drive = ""
// (cancelled, or no floppy drives), a floppy letter, or a typed path that CheckPath accepted;
// key = the key that ended the choice. row 0 means the cursor row; it is handed back adjusted.
void SelectDrive(std::string& drive, std::string& key, const std::string& message, int16_t& row);

// Offers to create a directory that does not exist. answer "" (path exists, or the floppy check
// was given up), "Y" (created), "ABORT" (declined). `defaultAnswer` is "Y" or "N".
void OfferMakePath(int16_t& row, const std::string& path, std::string& answer,
                   const std::string& defaultAnswer);

// Creates every missing level of an absolute path; the process is left in the deepest
// directory reached. Errors are ignored.
void MakePath(const std::string& path);

// dir = the PATH directory holding `name`, without trailing backslash, or "".
void FindOnPath(const std::string& name, std::string& dir);

// Moves a recorded path under HomeDir (when FollowProgramDir is set).
void RebaseOnProgramDir(std::string& path);

// part = the text after the last backslash ("" for paths of 3 characters or fewer, or without
// a backslash from the third character on).
void LastPathPart(const std::string& path, std::string& part);

// Asks for one disk of the product's disk set. mode 0 asks nothing, 1 prints the request line,
// 2 prints it, waits for a key and checks the floppy. `result` ends as: the one character ESC
// when ESC was pressed at the request, "ABORT" when the floppy check was given up, else "OK".
void RequestDisk(const int16_t& mode, int16_t& slot, std::string& label, const int16_t& diskNumber,
                 const std::string& whose, std::string& result);

// Asks for the data disk when the data drive is a small floppy drive; ESC returns to the main
// program.
void RequestDataDisk();

// value = the first number in text (0 when there is none); text is not changed.
void ParseNumber(const std::string& text, double& value);

// Nested packed lists: `path` holds one character per level whose code is the item number
// (1 = first). mode 1 reads the item into `item`; mode 2 replaces it with `item`. A path that
// runs past the end of the list gives an empty item and leaves the list unchanged.
void PackedListItem(const int16_t& mode, const std::string& path, std::string& list,
                    std::string& item);

}  // namespace varnolib
