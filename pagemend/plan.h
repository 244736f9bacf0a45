// The files a page refers to, and their short names: what --plan lists and --files copies.
//
// Every reference the conversion rewrites (the tag reader's references that the name plan gives a
// new name) is one entry. Its file is resolved from the page's folder the way a browser resolves
// a relative reference: the fragment ("#...") and the query ("?...") cut off, %XX escapes decoded,
// "/" and "\" separating folders, ".." going up; a reference that starts with "/" is a host path.
// The file is
//   found    when it exists (and is no folder),
//   missing  when it does not,
//   clash    when another file would get the same short name (compared without case, as DOS
//            does): another reference's file (also one whose name differs from it only in case),
//            or a different file that already stands under that name in the page's folder;
//   outside  when the reference may not be followed: it is absolute, climbs out with "..",
//            holds a query or a "\" (also as %XX escapes), its file's new name would hold "\"
//            or "/" or start with ".", or its file lies, links followed, outside the page's
//            folder tree. Such a file is never read or copied.
// Only regular files are files: a FIFO or a device is missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <functional>
#include <set>

#include "pagemend/page_path.h"
#include "pagemend/table_field.h"
#include "pagemend/reference_rules.h"

namespace pagemend {

struct PlannedReference {
  std::string tag, attribute, reference;  // as written in the page
  std::string newName;                    // the short name the conversion writes
  bool counted = false;                   // whether the conversion counts it as a change
  enum class File { kFound, kMissing, kClash, kOutside } file = File::kMissing;
  std::string source;   // the file's canonical DOS path (found and clash)
  std::string host;     // its host entry, as the reference spells its name (found and clash)
  bool isPage = false;  // the file is the page itself (never a clash, never copied)
};

struct FilePlan {
  std::string pageDir;   // the page's folder (DOS path)
  std::string pageHost;  // the page's own host entry
  std::vector<PlannedReference> references;
  // What CopyPlannedFiles did, counted once per short name (references refused as outside: each).
  int copied = 0, alreadyThere = 0, missing = 0, clashes = 0, failed = 0, outside = 0;
  std::vector<std::string> notes;  // one line per file skipped or not copied
};

// Reads the page (a DOS path) once through the converter's loop, a window at a time, and plans
// its references. 0, or the DOS error of reading the page.
int MakeFilePlan(const std::string& pagePath, FilePlan& plan);

// The plan as --plan prints it: a header line, then one tab-separated line per reference (tag,
// attribute, reference, new name, counted "yes"/"no", file "found"/"missing"/"clash"/"outside"),
// each field escaped by EscapeField.
std::string PlanTable(const FilePlan& plan);
bool HasClashes(const FilePlan& plan);

// The name plan of a conversion with --files: the single page plan, except that a reference to
// the page itself, and one that may not be followed (outside), stay as written: they reach the
// converted page, and what they reached before.
class FilesNamer final : public ReferenceNamer {
 public:
  explicit FilesNamer(const FilePlan& plan);
  bool Name(std::string_view reference, std::string_view& name, bool& counted) const override;

 private:
  std::set<std::string, std::less<>> kept_;
};

// Gives every found file its short name in the page's folder: copies it there through the
// library's CopyFile (the original stays), unless a file with the same bytes is there already.
// Never overwrites a file with other contents; skips clashes and missing files. Counts in plan.
void CopyPlannedFiles(FilePlan& plan);
// --plan: plans the page named and fills `out` with its table. The exit status: 0, or
// kExitPlanClashes, or kExitNoPage / kExitReadFailed with the error line recorded.
int RunPlan(const PageArgument& page, std::string& out);

// "Files: 3 copied, 1 already there, 2 missing, 1 clash, 0 failed" (", 2 outside" after it when
// references were refused).
std::string FilesSummary(const FilePlan& plan);

}  // namespace pagemend
