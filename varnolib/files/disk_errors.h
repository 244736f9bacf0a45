// Disk and file error dialogs.
//
// Disk error numbers with a text: 61 disk full, 64 bad file name, 68 no such drive, 71 no disk
// in the drive, 72 bad disk; any other number shows an empty box.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// Names a disk error in a box at the bottom of the screen; RETURN gives "TRYAGAIN", any other
// key "ABORT". drive is shown as passed (a letter, a letter and colon or a path).
void DiskErrorDialog(std::string& result, const std::string& drive, const int16_t& errorNumber);
// Makes sure a disk is in a floppy drive: result "" (not a floppy drive), "OK" or "ABORT".
// Leaves the current drive and directory as it found them.
void CheckFloppy(const std::string& drive, std::string& result);
// mode 1 check, 2 check and deduct, 3 always refuse; needed in bytes, free in thousands of
// bytes; result "" or "ABORT" (after the "Insuficient disk space" box).
void CheckDiskSpace(const int16_t& mode, const double& needed, double& free, std::string& result);
// Waits until the user puts in the disk with the named file (RETURN: return to try again) or
// ends the program (ESC). key is the last key read.
void MissingFileDialog(const std::string& name, std::string& key);

}  // namespace varnolib
