// The reference resolver: which file of the site a reference names, as a browser resolves it
// against the file it stands in.
//
//  1. In an HTML attribute's value, character references are decoded first (&amp; &lt; &gt;
//     &quot; &apos; &#NN; &#xHH;). Blanks at both ends go, tabs and line ends inside go, and
//     "\" counts as "/".
//  2. An empty reference or one that starts with "#" names a place in the file itself: it is left
//     as written and not listed.
//  3. A reference with a scheme (letters, digits, "+", "-", "." after a first letter, then ":")
//     or one that starts with "//" names another site: external.
//  4. The query (from the first "?") and the fragment (from the first "#") are cut; what is left
//     is %XX decoded. Nothing left (a bare query) names the file itself.
//  5. A path that starts with "/" is taken from the site's root, any other from the folder of the
//     file the reference stands in; "." parts go, ".." goes up a folder. Going above the root is
//     outside.
//  6. A file of the site is found; a folder is found as its index.html, else its index.htm, else
//     it is a folder without index. A link, a device or a FIFO is outside; nothing at all is
//     missing. A path ending in "/" names a folder only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pagemend/site/inventory.h"
#include "pagemend/url_escapes.h"

namespace pagemend::site {

enum class Reason : uint8_t { kSite, kItself, kExternal, kMissing, kFolderWithoutIndex, kOutside };
const char* ReasonWord(Reason reason);  // "external", "missing", "folder without index", ...

struct Resolved {
  Reason reason = Reason::kMissing;
  uint32_t item = 0;  // the file, for kSite
  // Where the fragment ("#...") starts in the reference as written; npos when there is none.
  size_t fragment = std::string_view::npos;
};

// Resolves `reference` (as written) standing in the file `from` (an item of the inventory);
// `attribute` tells whether it is an HTML attribute's value.
Resolved Resolve(const Inventory& site, uint32_t from, std::string_view reference, bool attribute);

// The text that stands for the target in a file placed at `fromOutput` (its output path): the
// target's output path relative to the folder of `fromOutput`, bytes a URL would read otherwise
// (% # & ' ( )) written as %XX.
std::string ReferenceText(std::string_view fromOutput, std::string_view targetOutput);

}  // namespace pagemend::site
