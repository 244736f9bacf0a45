// The inventory of a site (see inventory.h).
#include "pagemend/site/inventory.h"

#include "platform/host_tree.h"

namespace pagemend::site {
namespace {

namespace tree = platform::host_tree;

bool EndsWithNoCase(std::string_view name, std::string_view lower) {
  if (name.size() < lower.size()) return false;
  const std::string_view end = name.substr(name.size() - lower.size());
  for (size_t i = 0; i < lower.size(); ++i) {
    const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] + 32) : end[i];
    if (c != lower[i]) return false;
  }
  return true;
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

int Inventory::Read(const std::string& realRoot, bool keepTree) {
  root = realRoot;
  tree = keepTree;
  std::vector<tree::Entry> entries;
  if (int e = tree::Walk(root, entries, unlisted); e != 0) return e;
  items.clear();
  items.reserve(entries.size() + 1);
  Item rootItem;
  rootItem.folder = true;
  items.push_back(rootItem);
  std::unordered_map<std::string, uint32_t> folderIndex{{"", 0}};
  for (tree::Entry& entry : entries) {
    if (entry.kind == tree::EntryKind::kOutside) {
      outside.insert(std::move(entry.path));
      continue;
    }
    if (!entry.target.empty()) {
      links.emplace(std::move(entry.path), std::move(entry.target));
      continue;
    }
    Item item;
    item.folder = entry.kind == tree::EntryKind::kFolder;
    const size_t slash = entry.path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? "" : entry.path.substr(0, slash);
    item.parent = folderIndex.at(parent);  // the walk gives a folder before its contents
    item.path = std::move(entry.path);
    if (item.folder) folderIndex.emplace(item.path, static_cast<uint32_t>(items.size()));
    kinds.push_back(item.folder ? Kind::kFile : KindOfName(item.path));
    sizes.push_back(entry.size);
    modified.push_back(entry.modified);
    items.push_back(std::move(item));
  }
  kinds.insert(kinds.begin(), Kind::kFile);
  sizes.insert(sizes.begin(), 0);
  modified.insert(modified.begin(), 0);
  // The paths are kept in the items: the map points into them.
  byPath.reserve(items.size());
  for (uint32_t i = 0; i < items.size(); ++i) byPath.emplace(items[i].path, i);
  return 0;
}

Found Inventory::Look(const std::string& path, uint32_t& item) const {
  std::string look = path;
  // A link inside the site leads to another path of it; a chain of them ends within a few steps.
  for (int step = 0; step < 8; ++step) {
    if (auto at = byPath.find(look); at != byPath.end()) {
      item = at->second;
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
  if (auto at = byPath.find(reached); at != byPath.end() && reached != path) {
    item = at->second;
    return items[item].folder ? Found::kFolder : Found::kFile;
  }
  return Found::kNothing;
}

std::string Inventory::OutputPath(uint32_t item) const {
  if (!tree) return items[item].name;
  std::string path = items[item].name;
  for (uint32_t up = items[item].parent; up != 0; up = items[up].parent) {
    path = items[up].name + "/" + path;
  }
  return path;
}

void Inventory::KeepOutputPaths() {
  outputs.resize(items.size());
  for (uint32_t i = 0; i < items.size(); ++i) {
    if (items[i].included) outputs[i] = OutputPath(i);
  }
}

}  // namespace pagemend::site
