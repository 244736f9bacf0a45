// The DOS program services: one command line through the command interpreter, the interactive
// interpreter, and replacing the running program by another executable.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::programs {

// Runs one command line through the command interpreter and comes back. The interpreter's own
// verb is found as DOS finds it: blanks and a leading '@' skipped, the verb ending at a blank, a
// control character or one of / + ; , =, with an optional drive before it or ".EXE" / ".COM"
// after it. COPY (every form: /A /B /V /Y /-Y, "A+B C" combining, wildcards) and RENAME (REN,
// wildcards too) are carried out here on the DOS view of the files, with DOS-style messages
// printed on the screen at the cursor, never through a host shell. Any other command line runs through the host's /bin/sh -c
// with the terminal handed over, unless it holds a control character (a line end would run a
// second command). A line of blanks starts the user's interactive shell ($SHELL, else /bin/sh)
// until the user types exit.
// Returns 0 when the interpreter ran (whatever the command's outcome), -1 when the interpreter
// could not be started (fork or exec failed, or the VARNO_NO_SHELL setting simulates it),
// kRefused when the command line holds a control character and was not run.
// `commandStatus`, when given, receives the command's own status (0 success).
inline constexpr int kRefused = -2;
int RunCommandLine(std::string_view commandLine, int* commandStatus = nullptr);

// True when the interpreter reads the command line as its COPY command.
bool IsCopyCommand(std::string_view commandLine);

// Replaces the running program by the executable a DOS path designates: the terminal is
// restored and the host file executed. Returns only when that failed.
void ReplaceProgram(std::string_view dosPath);

}  // namespace platform::programs

namespace platform {

// Honest memory figures of the host, for the terminal and plain backends' Memory():
//   farFree   the memory the host can still give the process: MemAvailable of /proc/meminfo
//             (else the free physical pages), bounded by what the address-space and data-size
//             limits leave, at most 2,147,483,647 bytes (what a 32-bit DOS count can hold);
//   nearFree  the string space of a 64 KB data segment: farFree, at most 65,535 bytes;
//   stackFree the process stack limit (RLIMIT_STACK, farFree when unlimited) less the stack in
//             use now, at most 2,147,483,647 bytes.
MemoryFigures HostMemoryFigures();

}  // namespace platform
