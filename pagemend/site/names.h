// The short names of a site's files and folders: the plain name of one name, and the name table
// that gives every file of the site a name no other file has.
//
// Plain name of a file name: the stem is the name up to its last dot, the extension what follows
// that dot (no dot: no extension). Both in capitals (a-z), every byte DOS refuses in a name (all
// but A-Z, 0-9 and ^_$%'-@{}~`!#()&) and every dot of the stem written "_", the stem cut to 8
// bytes and the extension to 3; .HTML, .SHTML and .XHTML become .HTM and .JPEG .JPG (compared
// after the capitals, before the cut). A folder's plain name is the whole name taken as a stem.
// A stem DOS keeps for a device (CON, NUL, AUX, PRN, COM1-COM9, LPT1-LPT9) or an empty stem
// makes a name that needs a variant.
//
// The name table: within one folder of the output (the whole output when it is flat), names are
// given in the order of the sources' paths: fewest folders first, then the paths' bytes. A name
// kept from an earlier run of the same site is given first; then every item whose plain name is
// free gets it; then each other item gets its variant: the stem cut so that "_" and a number fit
// in 8 bytes, with the lowest number from 2 (from 1 for a reserved or empty stem) whose name is
// free. Names are compared without case (they are all in capitals).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pagemend::site {

struct PlainName {
  std::string stem, extension;  // extension without its dot
  bool reserved = false;        // a device name or an empty stem: only a variant will do
  std::string Name() const { return extension.empty() ? stem : stem + "." + extension; }
};
PlainName PlainFileName(std::string_view name);
PlainName PlainFolderName(std::string_view name);
// The n-th variant: APICHUNK.HTM, 13 -> APICH_13.HTM.
std::string VariantName(const PlainName& plain, int n);
// Whether a name is one the plan can give (1 to 8 bytes, optionally a dot and 1 to 3 bytes, all
// of the bytes DOS takes, in capitals). Names read back from a table are checked with it.
bool IsShortName(std::string_view name);

// Why a name differs from the plain one.
enum class Why : uint8_t { kNone, kClash, kCaseTwin, kFolderClash, kReserved };

// A short name in 12 bytes (8 of stem, the dot, 3 of extension); the bytes after it are 0.
class ShortName {
 public:
  ShortName() = default;
  explicit ShortName(std::string_view name);  // cut to 12 bytes
  std::string_view View() const;
  bool empty() const { return bytes_[0] == 0; }
  bool operator==(const ShortName& other) const { return bytes_ == other.bytes_; }

 private:
  std::array<char, 12> bytes_{};
};

// One thing to be named: a file, or (for a tree) a folder.
struct Item {
  std::string path;     // relative to the site's root, '/' separated
  uint32_t parent = 0;  // the folder holding it in a tree (index into the folders; 0 the root)
  bool folder = false;
  bool included = true;  // false: not part of the site (a page run leaves unreached files out)
  std::string name;      // the name it got (last part only)
  Why why = Why::kNone;
  uint32_t clashWith = 0;  // for kClash and kCaseTwin: the index of the item holding the name
};

// The same for a large site: the path is a view of bytes the caller keeps, the name 12 bytes.
struct CompactItem {
  std::string_view path;
  uint32_t parent = 0;
  uint32_t clashWith = 0;
  ShortName name;
  Why why = Why::kNone;
  bool folder = false;
  bool included = true;
};

// Gives every item its name. `items` holds folders and files in any order; with `tree`, items
// compete only with the others of their parent folder, else all compete in one folder. `kept`
// maps a path to the name (last part) it had before. `taken` are names the root folder already
// uses for other things. Folders (tree) come with `parent` and `folder` set; item 0 is the root.
void AssignNames(std::vector<Item>& items, bool tree,
                 const std::unordered_map<std::string, std::string>& kept,
                 const std::vector<std::string>& taken);
// `kept` holds each item's earlier name (an empty one: none), or nothing at all.
void AssignNames(std::vector<CompactItem>& items, bool tree, const std::vector<ShortName>& kept,
                 const std::vector<std::string>& taken);

// The number of folders a path passes through ("a/b/c.gif": 2).
size_t Depth(std::string_view path);
// The part of a path after its last "/" (all of it when there is none).
std::string_view LastPart(std::string_view path);

}  // namespace pagemend::site
