// The inventory of a site: every file and folder under its root as the walk found them, with the
// names the name table gave them and the way a path of the site is looked up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pagemend/site/names.h"

namespace pagemend::site {

// What a file is to the site: a page (.htm, .html, .shtml, .xhtml in any case) is converted, a
// style sheet (.css) has its url() and @import references rewritten, any other file is copied.
enum class Kind : uint8_t { kPage, kFile, kStyleSheet };
Kind KindOfName(std::string_view name);
const char* KindWord(Kind kind);  // "page", "file", "style sheet"

// What a path of the site names.
enum class Found : uint8_t { kNothing, kFile, kFolder, kOutside };

struct Inventory {
  Inventory() = default;
  Inventory(const Inventory&) = delete;  // the items' paths are views of `paths`
  Inventory& operator=(const Inventory&) = delete;

  std::string root;   // the real absolute host path of the site's root folder
  bool tree = false;  // the output keeps the folders
  // Item 0 is the root folder; then folders and files by path. Their paths are views of `paths`.
  std::vector<CompactItem> items;
  std::string paths;
  std::vector<Kind> kinds;                             // per item (folders: kFile)
  std::vector<int64_t> sizes, modified;                // per item, as the walk found them
  std::unordered_map<std::string, std::string> links;  // a link in the site -> its target
  std::unordered_set<std::string> outside;             // links out, devices, FIFOs
  std::vector<std::string> unlisted;                   // folders that could not be listed

  // Reads the tree under `root` (a real absolute folder path). 0 or a DOS error.
  int Read(const std::string& realRoot, bool keepTree);
  // What `path` (relative to the root, normalised: no "." or ".." parts, no doubled "/") names;
  // `item` receives the file's or folder's index. Links inside the site are followed.
  Found Look(const std::string& path, uint32_t& item) const;
  // The file's place in the output, relative to the output folder ("INDEX.HTM", "DOCS/A.HTM").
  std::string OutputPath(uint32_t item) const;
  // Once the names are given: OutputPath of every item kept, for Output.
  void KeepOutputPaths();
  std::string_view Output(uint32_t item) const {
    if (!tree) return items[item].name.View();
    return std::string_view(outputs).substr(outputAt[item], outputAt[item + 1] - outputAt[item]);
  }
  bool IsFile(uint32_t item) const { return !items[item].folder; }
  // The index of the item whose path is `path` (no link followed), or kNone.
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t Index(std::string_view path) const;

 private:
  std::vector<uint32_t> byPath_;  // open addressing over the items' indices, by path
  // A tree's output paths, one after the other; item i's from outputAt[i] to outputAt[i + 1].
  std::string outputs;
  std::vector<uint32_t> outputAt;
};

}  // namespace pagemend::site
