// The site run: a saved site (a folder, or a page and what it reaches) converted into an output
// folder of short names, and its plan.
//
//  1. The walk finds every file and folder under the site's root. For a page given as the site,
//     the pages it reaches (and the style sheets they use) are read in turn to find what belongs
//     to the site; its folder is the root.
//  2. The name table gives every file of the site its name (names.h), or takes them from a table
//     given with --names.
//  3. Each page and style sheet is read once more and rewritten, each other file copied, side by
//     side on the platform's workers; each output is written under no name and given its name once
//     whole. An output whose source did not change since the manifest was written is left alone.
//  4. One flush of everything written, then the manifest (PAGEMEND.LST), written last.
//
// The output folder must be empty or hold an earlier run's output of the same site (its manifest,
// or the mark PAGEMEND.RUN of a run that did not end); it may not lie inside the site nor hold it.
// Nothing of the site is written, nothing outside the output folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pagemend::site {

struct SiteOptions {
  std::string source;  // the site's folder or start page (a host path)
  std::string output;  // the output folder (a host path)
  bool tree = false;   // keep the folders
  std::string names;   // a name table to take the names from ("" none)
  // With a name table: the files (paths relative to the site's root) to convert or copy alone,
  // and for the plan the files whose lines are wanted. Empty: every file.
  std::vector<std::string> only;
  bool screen = false;         // show the progress screen and take ESC
  bool progressLines = false;  // a progress line on standard error now and then
};

// The plan (see table.h), handed to `write` piece by piece; nothing is written to the disk. The
// exit status.
int PlanSite(const SiteOptions& options, const std::function<void(std::string_view)>& write);

// Converts the site. Errors go to ErrorLines (failures.h), the summary to OutputLines. The exit
// status.
int ConvertSite(const SiteOptions& options);

}  // namespace pagemend::site
