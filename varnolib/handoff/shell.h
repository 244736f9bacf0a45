// The command shell and the file copy: one DOS command line (or an interactive interpreter) run
// through the command interpreter, and a copy of one file between directories.
#pragma once

#include <string>

namespace varnolib {

// "NON SHELL" makes CopyFile copy by itself; any other value lets it try the COPY command first.
// Empty at start; set to "NON SHELL" when Windows runs or the COPY command could not start.
extern std::string CopyMethod;

// Runs command through the command interpreter (output to the screen, then a 0.5 s pause), or
// an interactive interpreter when command is empty. result "" or "ABORT" (the interpreter could
// not be started; a window says so, except for COPY commands).
void RunDosCommand(const std::string& command, std::string& result);

// Copies sourceDir\sourceName to destDir\destName. Both directories lose one trailing "\" or
// "/", an empty destName becomes sourceName (both handed back). result "" or "ABORT"; code is
// written only for the failures it names: "1" source missing (checks on), "3" destination
// directory missing (checks on), "5" same file, empty source or an open failure, "6" not enough
// disk space (checks on), "7" no memory for a buffer. check "ON" switches the checks on.
void CopyFile(std::string& sourceDir, std::string& sourceName, std::string& destDir,
              std::string& destName, std::string& result, std::string& code,
              const std::string& check);

}  // namespace varnolib
