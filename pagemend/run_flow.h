// The converter's run flow: title screen, command line, confirmation, progress screen, the
// conversion and the swap of the old and the new page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pagemend {

extern std::string PagePath;  // the page, completed to a full DOS path; "" when none is usable
extern std::string PageName;  // the file name part of the page
extern std::string TempPath;  // StartDir\BWTEMP.WEB, the file that receives the converted page
extern int16_t StatusRow;     // row of the status line (10)

// The command tail a program gets from its arguments: the arguments joined by blanks, leading
// blanks skipped, a host path ("web/page.htm", "/home/ann/page.htm") turned into its DOS path,
// a relative path with a directory made absolute, the letters a-z in capitals.
std::string CommandTail(const std::vector<std::string>& args);

// Draws the title screen; row receives the row of the first frame's bottom edge (8).
void ShowConverterTitle(int16_t& row);

// Closes the page and "BWTEMP.WEB", swaps them into place and asks whether the old page is to
// be deleted.
void FinishConversion();

// The whole run after InitSharedScreen, for the command tail given. Ends the program.
[[noreturn]] void RunConverter(const std::string& commandTail);

}  // namespace pagemend
