// The page named on the command line, and the path helpers the run flow and the file plan share.
#pragma once

#include <string>

namespace pagemend {

// What the command line names.
struct PageArgument {
  std::string tail;   // the DOS command tail (capitals); "" when it names no page
  std::string typed;  // the page's path as the user typed it (the arguments joined by blanks)
  // The page's file name spelled as typed when it was typed as a host path (page.htm,
  // web/Page.htm), so that the page is that exact host entry; "" for a DOS path.
  std::string entry;
};

// dir + "\" + name, with one backslash also when dir already ends in one (a root).
std::string JoinPath(const std::string& dir, const std::string& name);
// The text with the letters a-z in capitals; no other byte changes.
std::string InCapitals(std::string text);

}  // namespace pagemend
