// The converter's run flow: title screen, command line, confirmation, progress screen, the
// conversion and the swap of the old and the new page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pagemend/page_path.h"

namespace pagemend {

extern std::string PagePath;  // the page, completed to a full DOS path; "" when none is usable
extern std::string PageName;  // the file name part of the page
extern std::string TempPath;  // StartDir\BWTEMP.WEB, the file that receives the converted page
// The name an earlier OLDWEB.HTM was given before the swap (OLDWEB1.HTM ... OLDWEB9.HTM), ""
// when there was none.
extern std::string BackupName;

// Reads the page's path from the arguments: joined by blanks, leading blanks skipped. A path that
// names its drive (C:\WEB\PAGE.HTM, C:PAGE.HTM) or starts at a root (\WEB\PAGE.HTM) is a DOS path.
// Any other path is a host path: an absolute one ("/home/ann/page.htm") gets the drive whose
// folder holds it; a relative one ("page.htm", "web/page.htm", "..\page.htm") is taken from
// `hostFolder` (the host's current folder), or from the DOS current directory when `hostFolder`
// is "". A path under no drive names no page (tail ""). The letters a-z of the tail in capitals.
PageArgument ReadPageArgument(const std::vector<std::string>& args,
                              const std::string& hostFolder = "");
// ReadPageArgument(args).tail.
std::string CommandTail(const std::vector<std::string>& args);

// A path cut to fit `width` cells: the start and the end kept, "..." between them.
std::string FitPath(const std::string& path, size_t width);

// Draws the title screen; row receives the row of the first frame's bottom edge (8).
void ShowConverterTitle(int16_t& row);

// Closes the page and "BWTEMP.WEB", swaps them into place and asks whether the old page is to
// be deleted.
void FinishConversion();

// What the run does after the swap: with `copyFiles`, every local file the page refers to is
// copied into the page's folder under its new name (see plan.h).
struct RunOptions {
  bool copyFiles = false;
};

// The whole run after InitSharedScreen, for the page named. Ends the program.
[[noreturn]] void RunConverter(const PageArgument& page, const RunOptions& options = {});
// The same for a command tail typed as a DOS path.
[[noreturn]] void RunConverter(const std::string& commandTail);

}  // namespace pagemend
