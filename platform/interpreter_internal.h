// Internals shared by the command interpreter's source files (not for the library): the command
// line taken apart the DOS way, file names and wildcards, and the interpreter's own commands.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::programs::internal {

// The letters a to z in capitals.
std::string Upper(std::string_view s);
// Prints a line at the cursor and goes to the next line.
void Say(std::string_view line);
// A file number the library is not using, counted down from 255 (0 when none is free).
int FreeNumber(int notThis = 0);
bool HostIsDirectory(const std::string& dosPath);
// The host name of a path's last part (as written when the path does not resolve).
std::string HostBaseName(const std::string& dosPath);
// The drive letter a path lies on, for DOS's messages.
std::string DriveName(const std::string& dosPath);

// Control characters (below 32, and 127); blanks and control characters separate words.
bool IsControl(char c);
bool IsSeparator(char c);
bool IsOneOf(char c, std::string_view set);
// The words of a command line's parameters.
std::vector<std::string> Words(std::string_view text);

// Whether the last part of a path holds a wildcard.
bool HasWildcard(std::string_view path);
// The folder part of a path as written ("C:\\DATA\\", "C:", "") and its last part.
std::pair<std::string, std::string> SplitLast(const std::string& path);
// The files a name with wildcards matches, as the folder part written plus each host name, in
// the order of their upper-case names.
std::vector<std::string> Matching(const std::string& pattern);
// The name a wildcard target ("*.BAK", "NEW??.*") gives a source name.
std::string Substitute(const std::string& pattern, const std::string& name);

// The interpreter's COPY and RENAME (REN) with their parameters: print what DOS prints; 0 when
// every file was copied or renamed.
int Copy(std::string_view parameters);
int Rename(std::string_view parameters);

}  // namespace platform::programs::internal
