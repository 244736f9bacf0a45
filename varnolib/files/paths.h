// Path, drive and file-exists checks.
//
// The canonical form of a path is the one DOS reports for a current directory: C:\ and
// C:\DATA\SUB (upper case, no trailing backslash except on a root). Existence of a directory is
// decided by entering it and comparing the current directory then reported with the path.
// These routines change the current drive and directory as a means of testing; each says where
// it leaves them.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// spec keeps the name part, dir gets the directory part ("C:\DATA\X.DAT": "C:\DATA", "X.DAT";
// "C:\X.DAT": "C:"; a spec ending in "\" goes whole into dir).
void SplitPath(std::string& spec, std::string& dir);
// Removes one trailing "\" or "/" from a path of at least 3 characters.
void StripTrailingSlash(std::string& path);
// slot = the first of DriveLetters[1..4] equal to the first character of drive, else 0.
void FloppyIndex(const std::string& drive, int16_t& slot);
// Makes the drive and directory of path current, level by level, as far as it can go.
void EnterDirectory(const std::string& path);
// result "" when the directory can be entered (or is on a floppy drive), "FAIL" otherwise;
// leaves the process in StartDir.
void DirectoryExists(const std::string& path, std::string& result);
// Puts a typed path into canonical shape (letter case as typed); "FAIL" in StatusWord, with a
// "Not valid !" box, when it cannot be.
void NormalisePath(std::string& path);
// Does this drive and directory exist: result "OK", "FATAL" or "ABORT" (floppy check given up).
// stay "Y" keeps an existing directory current; checkFloppy "Y" checks a floppy drive for a disk.
void CheckPath(const std::string& path, std::string& result, const std::string& stay,
               const std::string& checkFloppy);
// Is the file (wildcards allowed) there: result "" or "ABORT"; a name carrying its own directory
// fills an empty dir.
void FindFile(std::string& dir, std::string& result, const std::string& name);
// Completes a typed file specification to dir\name and verifies it: result "" or "ABORT".
// Always clears MessageSwitch.
void ResolveFileSpec(std::string& spec, const std::string& defaultDir, std::string& result);
// Deletes dir\name (name in the current directory when dir is empty) if it is there, silently.
void DeleteIfPresent(const std::string& dir, const std::string& name);

}  // namespace varnolib
