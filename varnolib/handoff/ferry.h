// Program hand-off: the ferry file through which the programs of the product line hand state to
// one another, the standard way back to the main program, and the stop for a missing file.
//
// The ferry file is FerryDir + "\FERRY": three length-prefixed strings, each a 16-bit
// little-endian signed length followed by that many bytes, no terminator, no gap:
//   offset 0      length A, then string 1 (the word slot: written by the main program, read by a
//                 program at its start into FerryWord; overwritten on the way back with
//                 "RETURNWROTE" or "ABORT")
//   offset 2 + A  length B, then string 2 (the data directory)
//   offset 4+A+B  length C, then string 3 (the main program's directory)
// The word is written in place (new length at offset 0, the word from offset 2) without
// shortening the file. An absent or empty ferry file is never written.
#pragma once

#include <string>

namespace varnolib {

// Exit status of a program ended by MissingFileStop. The other ends of this module (No at the
// return question, a confirmed quit) end with status 0.
inline constexpr int kExitMissingFile = 41;

// ---- Shared hand-off settings (set by the program at its start) ---------------------------------
extern std::string FerryDir;        // directory of the ferry file, no trailing "\" (a root is "C:")
extern std::string FerryWord;       // string 1 of the ferry file as found at the program's start
extern std::string MainProgramDir;  // directory of the main program
extern std::string MainInFerryDir;  // "Y": look for the main program file in FerryDir first

// Asks "Return to <title> main program ?" on row 25. Yes: leaves "RETURNWROTE" in the ferry file
// when StatusWord is "WROTE" and starts the main program; No: leaves "ABORT" and ends the
// program (unless FerryWord is "NEWDISK"). Returns on ESC, on No with FerryWord "NEWDISK", when
// the main program file was not found, and when the ferry directory was unreachable.
void ReturnToMainProgram();

// A file the program cannot do without is missing. From floppy disks (RunMode "F") the retry
// dialog decides and the routine returns; otherwise an error window, one key (handed back in
// key), and the program ends.
void MissingFileStop(const std::string& name, std::string& key);

}  // namespace varnolib
