// The rewrite of one page or style sheet of a site: every reference that resolves to a file of the
// site becomes the path of that file's output as seen from this file's output, with its fragment
// as written (a query goes: the file on disk has none). Every other byte stays as it is, and so
// does every other reference; those that name nothing of the site are reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pagemend/site/inventory.h"
#include "pagemend/site/resolver.h"

namespace pagemend::site {

struct LeftReference {
  std::string reference;  // as written
  Reason reason;
};

struct FileReferences {
  std::vector<LeftReference> left;  // in file order
  std::vector<uint32_t> reached;    // the files of the site its references reach, in file order
};

// The converted bytes of `item` (a page or a style sheet of `site`, whose names are given and
// whose output paths are kept), or only its references when `output` is null.
void RewriteFile(const Inventory& site, uint32_t item, std::string_view bytes, std::string* output,
                 FileReferences& references);

}  // namespace pagemend::site
