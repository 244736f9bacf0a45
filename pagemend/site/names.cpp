// The short names of a site's files and folders (see names.h).
#include "pagemend/site/names.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace pagemend::site {
namespace {

constexpr std::string_view kAllowedMarks = "^_$%'-@{}~`!#()&";

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool Allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kAllowedMarks.find(c) != std::string_view::npos;
}

// The bytes in capitals, each one DOS refuses written "_".
std::string Cleaned(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = Upper(c);
    if (!Allowed(c)) c = '_';
  }
  return out;
}

bool Reserved(std::string_view stem) {
  static constexpr std::array<std::string_view, 4> kDevices = {"CON", "NUL", "AUX", "PRN"};
  if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end()) return true;
  return stem.size() == 4 && (stem.substr(0, 3) == "COM" || stem.substr(0, 3) == "LPT") &&
         stem[3] >= '1' && stem[3] <= '9';
}

bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view LastPart(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

PlainName PlainFileName(std::string_view name) {
  PlainName plain;
  const size_t dot = name.find_last_of('.');
  plain.stem = Cleaned(name.substr(0, dot));  // the stem's dots are refused bytes too
  if (dot != std::string_view::npos) {
    plain.extension = Cleaned(name.substr(dot + 1));
    if (plain.extension == "HTML" || plain.extension == "SHTML" || plain.extension == "XHTML") {
      plain.extension = "HTM";
    } else if (plain.extension == "JPEG") {
      plain.extension = "JPG";
    }
  }
  if (plain.stem.size() > 8) plain.stem.resize(8);
  if (plain.extension.size() > 3) plain.extension.resize(3);
  plain.reserved = plain.stem.empty() || Reserved(plain.stem);
  return plain;
}

PlainName PlainFolderName(std::string_view name) {
  PlainName plain;
  plain.stem = Cleaned(name);
  if (plain.stem.size() > 8) plain.stem.resize(8);
  plain.reserved = plain.stem.empty() || Reserved(plain.stem);
  return plain;
}

std::string VariantName(const PlainName& plain, int n) {
  const std::string number = "_" + std::to_string(n);
  PlainName variant = plain;
  variant.stem.resize(std::min(plain.stem.size(), 8 - std::min<size_t>(8, number.size())));
  variant.stem += number;
  return variant.Name();
}

bool IsShortName(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view stem = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (stem.empty() || stem.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  return std::all_of(stem.begin(), stem.end(), Allowed) &&
         std::all_of(extension.begin(), extension.end(), Allowed);
}

size_t Depth(std::string_view path) {
  return static_cast<size_t>(std::count(path.begin(), path.end(), '/'));
}

ShortName::ShortName(std::string_view name) {
  std::copy_n(name.begin(), std::min(name.size(), bytes_.size()), bytes_.begin());
}

std::string_view ShortName::View() const {
  const auto end = std::find(bytes_.begin(), bytes_.end(), '\0');
  return {bytes_.data(), static_cast<size_t>(end - bytes_.begin())};
}

namespace {

std::string_view NameOf(const Item& item) {
  return item.name;
}
std::string_view NameOf(const CompactItem& item) {
  return item.name.View();
}
void SetName(Item& item, std::string_view name) {
  item.name = name;
}
void SetName(CompactItem& item, std::string_view name) {
  item.name = ShortName(name);
}

// A plain name as the table keeps it for every item while it names them.
struct Plain {
  ShortName name;
  uint8_t stem = 0;  // bytes of the stem in `name`
  bool reserved = false;
  PlainName Whole() const {
    const std::string_view all = name.View();
    PlainName plain;
    plain.stem = all.substr(0, stem);
    if (all.size() > stem) plain.extension = all.substr(stem + 1);
    plain.reserved = reserved;
    return plain;
  }
};

uint64_t HashOf(uint32_t folder, std::string_view name) {
  uint64_t h = 1469598103934665603ull ^ (uint64_t{folder} * 0x9E3779B97F4A7C15ull);
  for (const char c : name) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h ^ (h >> 29);
}

// The names used in the output's folders, each with the item holding it: open addressing over
// the items' indices (the names are the items' own), the names taken by other things apart.
template <typename Items>
class UsedNames {
 public:
  static constexpr uint32_t kFree = UINT32_MAX;

  UsedNames(const Items& items, bool tree, const std::vector<std::string>& taken)
      : items_(items), tree_(tree), taken_(taken) {
    size_t size = 16;
    while (size < 2 * items.size()) size *= 2;
    slots_.assign(size, kFree);
  }
  uint32_t FolderOf(uint32_t item) const { return tree_ ? items_[item].parent : 0; }
  // The item holding `name` in `folder` (0 for a name taken by other things), or kFree.
  uint32_t Holder(uint32_t folder, std::string_view name) const {
    if (folder == 0 && std::find(taken_.begin(), taken_.end(), name) != taken_.end()) return 0;
    const size_t mask = slots_.size() - 1;
    for (size_t at = HashOf(folder, name) & mask;; at = (at + 1) & mask) {
      const uint32_t held = slots_[at];
      if (held == kFree) return kFree;
      if (FolderOf(held) == folder && NameOf(items_[held]) == name) return held;
    }
  }
  // Records that `item` holds its name now (one no other item of its folder holds).
  void Add(uint32_t item) {
    const size_t mask = slots_.size() - 1;
    size_t at = HashOf(FolderOf(item), NameOf(items_[item])) & mask;
    while (slots_[at] != kFree) at = (at + 1) & mask;
    slots_[at] = item;
  }

 private:
  const Items& items_;
  bool tree_;
  const std::vector<std::string>& taken_;
  std::vector<uint32_t> slots_;
};

// keptOf(i): the name item i had before ("" none).
template <typename Items, typename KeptOf>
void AssignNamesOf(Items& items, bool tree, const KeptOf& keptOf,
                   const std::vector<std::string>& taken) {
  // The items in naming order: nearest the root first, then by path.
  std::vector<uint32_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<uint16_t> depth(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    depth[i] = static_cast<uint16_t>(std::min<size_t>(Depth(items[i].path), UINT16_MAX));
  }
  std::sort(order.begin(), order.end(), [&items, &depth](uint32_t a, uint32_t b) {
    if (depth[a] != depth[b]) return depth[a] < depth[b];
    return std::string_view(items[a].path) < std::string_view(items[b].path);
  });
  std::vector<uint16_t>().swap(depth);
  UsedNames<Items> used(items, tree, taken);
  const auto take = [&](uint32_t i, std::string_view name) {
    if (used.Holder(used.FolderOf(i), name) != UsedNames<Items>::kFree) return false;
    SetName(items[i], name);
    used.Add(i);
    return true;
  };
  std::vector<Plain> plains(items.size());
  // The root, items left out of the site and, in a flat output, the folders get no name.
  std::vector<bool> named(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    named[i] = i == 0 || !items[i].included || (items[i].folder && !tree);
  }
  for (uint32_t i : order) {
    if (named[i]) continue;
    const std::string_view last = LastPart(items[i].path);
    const PlainName plain = items[i].folder ? PlainFolderName(last) : PlainFileName(last);
    plains[i] = {ShortName(plain.Name()), static_cast<uint8_t>(plain.stem.size()), plain.reserved};
    const std::string_view kept = keptOf(i);
    if (!kept.empty() && IsShortName(kept) && take(i, kept)) named[i] = true;
  }
  for (uint32_t i : order) {
    if (named[i] || plains[i].reserved) continue;
    if (take(i, plains[i].name.View())) named[i] = true;
  }
  // The number each plain name's next variant is tried from: the names below it are taken (names
  // are only ever added), so a thousand files of one plain name cost no more than a thousand
  // tries.
  std::unordered_map<std::string, int> nextNumber;
  for (uint32_t i : order) {
    if (named[i]) continue;
    const uint32_t folder = used.FolderOf(i);
    const PlainName plain = plains[i].Whole();
    std::string key(reinterpret_cast<const char*>(&folder), sizeof folder);
    key += plains[i].name.View();
    int& n = nextNumber.try_emplace(key, plain.reserved ? 1 : 2).first->second;
    while (!take(i, VariantName(plain, n))) ++n;
    ++n;
  }
  // Why each name that is not the plain one differs (a kept variant too, as long as what it
  // gave way to is still there).
  for (uint32_t i : order) {
    auto& item = items[i];
    if (i == 0 || !item.included || (item.folder && !tree)) continue;
    const Plain& plain = plains[i];
    if (plain.reserved) {
      item.why = Why::kReserved;
      continue;
    }
    const uint32_t holder = used.Holder(used.FolderOf(i), plain.name.View());
    if (NameOf(item) == plain.name.View() || holder == UsedNames<Items>::kFree) continue;
    const std::string_view a = LastPart(item.path), b = LastPart(items[holder].path);
    item.why = a != b && SameWithoutCase(a, b) ? Why::kCaseTwin : Why::kClash;
    item.clashWith = holder;
  }
  if (!tree) return;
  // A file whose own name is plain but one of whose folders is not: its path differs for that.
  for (uint32_t i : order) {
    auto& item = items[i];
    if (item.why != Why::kNone || i == 0) continue;
    const auto& parent = items[item.parent];
    if (item.parent != 0 && parent.why != Why::kNone) item.why = Why::kFolderClash;
  }
}

}  // namespace

void AssignNames(std::vector<Item>& items, bool tree,
                 const std::unordered_map<std::string, std::string>& kept,
                 const std::vector<std::string>& taken) {
  AssignNamesOf(
      items, tree,
      [&](uint32_t i) -> std::string_view {
        if (kept.empty()) return {};
        const auto k = kept.find(items[i].path);
        return k == kept.end() ? std::string_view() : std::string_view(k->second);
      },
      taken);
}

void AssignNames(std::vector<CompactItem>& items, bool tree, const std::vector<ShortName>& kept,
                 const std::vector<std::string>& taken) {
  AssignNamesOf(
      items, tree, [&](uint32_t i) { return kept.empty() ? std::string_view() : kept[i].View(); },
      taken);
}

}  // namespace pagemend::site
