// The rewrite of one page or style sheet of a site: every reference that resolves to a file of the
// site becomes the path of that file's output as seen from this file's output, with its fragment
// as written (a query goes: the file on disk has none). Every other byte stays as it is, and so
// does every other reference; those that name nothing of the site are reported.
//
// A page is read through the converter's loop (page_loop.h), so it takes the memory of the loop's
// window and writer, not its length; a style sheet is read whole by the style sheet reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pagemend/site/inventory.h"
#include "pagemend/site/resolver.h"
#include "platform/host_tree.h"

namespace pagemend::site {

struct LeftReference {
  std::string reference;  // as written
  Reason reason;
};

struct FileReferences {
  std::vector<LeftReference> left;  // in file order
  std::vector<uint32_t> reached;    // the files of the site its references reach, in file order
  size_t leftCount = 0;             // the references left as written
  // Whether `left` and `reached` are filled (a page's references may be many more than its
  // memory should grow by, when only their count is needed).
  bool listed = true;
};

// The converted bytes of `item` (a page or a style sheet of `site`, whose names are given and
// whose output paths are kept), or only its references when `output` is null.
void RewriteFile(const Inventory& site, uint32_t item, std::string_view bytes, std::string* output,
                 FileReferences& references);

// The length and digest (table.h) of a converted file.
struct Converted {
  int64_t size = 0;
  uint64_t digest = 0;
};

// Reads `item` from the host file `source` and, when `writer` is set, writes its converted bytes
// to a new file for `target` that `writer` starts (and that gets its name only by the writer's
// Finish). 0, or the DOS error of a failed read of the source (readFailed set) or of a failed
// write (readFailed clear).
int ConvertFile(const Inventory& site, uint32_t item, const std::string& source,
                platform::host_tree::FileWriter* writer, const std::string& target,
                FileReferences& references, Converted& converted, bool& readFailed);

}  // namespace pagemend::site
