// The inventory of a site (see inventory.h).
#include "pagemend/site/inventory.h"

#include "pagemend/site/css_reader.h"
#include "platform/host_tree.h"

namespace pagemend::site {
namespace {

namespace tree = platform::host_tree;

// The length test comes first because the start offset is a subtraction of unsigned sizes, which
// would wrap for a name shorter than the ending. `lower` has to be in lower case, as only the
// name's letters are folded.
bool EndsWithNoCase(std::string_view name, std::string_view lower) {
  return name.size() >= lower.size() &&
         css_detail::StartsWithNoCase(name, name.size() - lower.size(), lower);
}
}  // namespace

Kind KindOfName(std::string_view name) {
  for (const std::string_view ending : {".htm", ".html", ".shtml", ".xhtml"}) {
    if (EndsWithNoCase(name, ending)) return Kind::kPage;
  }
  return EndsWithNoCase(name, ".css") ? Kind::kStyleSheet : Kind::kFile;
}

const char* KindWord(Kind kind) {
  switch (kind) {
    case Kind::kPage:
      return "page";
    case Kind::kStyleSheet:
      return "style sheet";
    case Kind::kFile:
      break;
  }
  return "file";
}

namespace {

// FNV-1a over the bytes, so paths that differ in case are different keys. The final shift mixes
// high bits into the low ones, the only bits the table's mask keeps.
uint64_t PathHash(std::string_view path) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : path) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h ^ (h >> 29);
}

}  // namespace

// Returns 0, or the walk's error before any item is made. Entries are sorted three ways: paths
// leading out of the site go to `outside`, links to `links`, and the rest become items.
int Inventory::Read(const std::string& realRoot, bool keepTree) {
  root = realRoot;
  tree = keepTree;
  std::vector<tree::Entry> entries;
  if (int e = tree::Walk(root, entries, unlisted); e != 0) return e;
  // Every path in one block of bytes (the items' paths are views of it, so it is never grown
  // once they are made).
  size_t bytes = 0, count = 1;
  // This test must match the sorting in the loop below: `bytes` has to cover every path appended
  // there, or `paths` would reallocate and leave the items' views dangling.
  for (const tree::Entry& entry : entries) {
    if (entry.kind != tree::EntryKind::kOutside && entry.target.empty()) {
      bytes += entry.path.size();
      ++count;
    }
  }
  paths.clear();
  paths.reserve(bytes);
  items.clear();
  items.reserve(count);
  kinds.reserve(count);
  sizes.reserve(count);
  modified.reserve(count);
  // Item 0 is the root, with an empty path. A top-level entry finds it by its empty parent, and
  // OutputPath stops climbing there.
  CompactItem rootItem;
  rootItem.folder = true;
  items.push_back(rootItem);
  kinds.push_back(Kind::kFile);
  sizes.push_back(0);
  modified.push_back(0);
  // A power of two, so that a mask can replace the modulo, and at least twice the count: 20 items
  // give 64 slots. The free slots are what ends a probe.
  size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  byPath_.assign(slots, kNone);
  const auto add = [this](uint32_t item) {
    const size_t mask = byPath_.size() - 1;
    size_t at = PathHash(items[item].path) & mask;
    while (byPath_[at] != kNone) at = (at + 1) & mask;
    byPath_[at] = item;
  };
  add(0);
  for (tree::Entry& entry : entries) {
    if (entry.kind == tree::EntryKind::kOutside) {
      outside.insert(std::move(entry.path));
      continue;
    }
    if (!entry.target.empty()) {
      links.emplace(std::move(entry.path), std::move(entry.target));
      continue;
    }
    CompactItem item;
    item.folder = entry.kind == tree::EntryKind::kFolder;
    const size_t slash = entry.path.find_last_of('/');
    const std::string_view parent = slash == std::string::npos
                                        ? std::string_view()
                                        : std::string_view(entry.path).substr(0, slash);
    const uint32_t folder = Index(parent);  // the walk gives a folder before its contents
    item.parent = folder == kNone ? 0 : folder;
    const size_t at = paths.size();
    paths += entry.path;
    // The view is taken from `paths`, not from the entry, whose own string is released below.
    item.path = std::string_view(paths).substr(at, entry.path.size());
    kinds.push_back(item.folder ? Kind::kFile : KindOfName(item.path));
    sizes.push_back(entry.size);
    modified.push_back(entry.modified);
    items.push_back(item);
    add(static_cast<uint32_t>(items.size() - 1));
    std::string().swap(entry.path);
  }
  return 0;
}

// Probes linearly from the hash's slot until the path or a free slot turns up; kNone also when no
// table has been built.
uint32_t Inventory::Index(std::string_view path) const {
  if (byPath_.empty()) return kNone;
  const size_t mask = byPath_.size() - 1;
  for (size_t at = PathHash(path) & mask;; at = (at + 1) & mask) {
    const uint32_t item = byPath_[at];
    if (item == kNone || items[item].path == path) return item;
  }
}

// `item` is set only when the result is kFile or kFolder.
Found Inventory::Look(const std::string& path, uint32_t& item) const {
  std::string look = path;
  // A link inside the site leads to another path of it; a chain of them ends within a few steps.
  for (int step = 0; step < 8; ++step) {
    if (const uint32_t at = Index(look); at != kNone) {
      item = at;
      return items[item].folder ? Found::kFolder : Found::kFile;
    }
    if (outside.count(look) > 0) return Found::kOutside;
    auto link = links.find(look);
    if (link == links.end()) break;
    look = link->second;
  }
  // A path through a folder that is a link: one out of the site is outside, one inside it is
  // followed by the host. Any other path that is not in the inventory names nothing.
  bool throughLink = false;
  // Tries each leading folder, shortest first: for "a/b/c.htm", "a" and then "a/b".
  for (size_t slash = path.find('/'); slash != std::string::npos && !throughLink;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (outside.count(folder) > 0) return Found::kOutside;
    throughLink = links.count(folder) > 0;
  }
  if (!throughLink) return Found::kNothing;
  std::string reached;
  tree::EntryKind kind;
  if (tree::Follow(root, path, reached, kind) != 0) return Found::kNothing;
  if (kind == tree::EntryKind::kOutside) return Found::kOutside;
  if (const uint32_t at = Index(reached); at != kNone && reached != path) {
    item = at;
    return items[item].folder ? Found::kFolder : Found::kFile;
  }
  return Found::kNothing;
}

// In a tree output the folders' output names are put in front, from the innermost outwards; in a
// flat one the name stands alone.
std::string Inventory::OutputPath(uint32_t item) const {
  std::string path(items[item].name.View());
  if (!tree) return path;
  for (uint32_t up = items[item].parent; up != 0; up = items[up].parent) {
    path = std::string(items[up].name.View()) + "/" + path;
  }
  return path;
}

void Inventory::KeepOutputPaths() {
  // A flat output's paths are the names themselves.
  outputs.clear();
  outputAt.clear();
  if (!tree) return;
  outputAt.reserve(items.size() + 1);
  // Item i's path runs from outputAt[i] to outputAt[i + 1]. Paths of 5 bytes, one not included and
  // 7 bytes give 0, 5, 5, 12, so an item left out has an empty range.
  for (uint32_t i = 0; i < items.size(); ++i) {
    outputAt.push_back(static_cast<uint32_t>(outputs.size()));
    if (items[i].included) outputs += OutputPath(i);
  }
  // The closing offset gives the last item an end too.
  outputAt.push_back(static_cast<uint32_t>(outputs.size()));
  outputs.shrink_to_fit();
}

}  // namespace pagemend::site
