// The short names of a site's files and folders (see names.h).
#include "pagemend/site/names.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_set>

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

std::string_view LastPart(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

}  // namespace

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

void AssignNames(std::vector<Item>& items, bool tree,
                 const std::unordered_map<std::string, std::string>& kept,
                 const std::vector<std::string>& taken) {
  // The items in naming order: nearest the root first, then by path.
  std::vector<uint32_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&items](uint32_t a, uint32_t b) {
    const size_t da = Depth(items[a].path), db = Depth(items[b].path);
    if (da != db) return da < db;
    return items[a].path < items[b].path;
  });
  // The names used in each output folder, with the item that holds each.
  std::unordered_map<uint32_t, std::unordered_map<std::string, uint32_t>> used;
  for (const std::string& name : taken) used[0].emplace(name, 0);
  const auto folderOf = [&items, tree](uint32_t i) { return tree ? items[i].parent : 0; };
  std::vector<PlainName> plains(items.size());
  // The root, items left out of the site and, in a flat output, the folders get no name.
  std::vector<bool> named(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    named[i] = i == 0 || !items[i].included || (items[i].folder && !tree);
  }
  for (uint32_t i : order) {
    if (named[i]) continue;
    const std::string_view last = LastPart(items[i].path);
    plains[i] = items[i].folder ? PlainFolderName(last) : PlainFileName(last);
    const auto k = kept.find(items[i].path);
    if (k != kept.end() && IsShortName(k->second) &&
        used[folderOf(i)].emplace(k->second, i).second) {
      items[i].name = k->second;
      named[i] = true;
    }
  }
  for (uint32_t i : order) {
    if (named[i] || plains[i].reserved) continue;
    if (used[folderOf(i)].emplace(plains[i].Name(), i).second) {
      items[i].name = plains[i].Name();
      named[i] = true;
    }
  }
  // The number each plain name's next variant is tried from: the names below it are taken (names
  // are only ever added), so a thousand files of one plain name cost no more than a thousand
  // tries.
  std::unordered_map<uint32_t, std::unordered_map<std::string, int>> nextNumber;
  for (uint32_t i : order) {
    if (named[i]) continue;
    auto& names = used[folderOf(i)];
    const PlainName& plain = plains[i];
    int& n =
        nextNumber[folderOf(i)].try_emplace(plain.Name(), plain.reserved ? 1 : 2).first->second;
    while (!names.emplace(VariantName(plain, n), i).second) ++n;
    items[i].name = VariantName(plain, n++);
  }
  // Why each name that is not the plain one differs (a kept variant too, as long as what it
  // gave way to is still there).
  for (uint32_t i : order) {
    Item& item = items[i];
    if (i == 0 || !item.included || (item.folder && !tree)) continue;
    const PlainName& plain = plains[i];
    if (plain.reserved) {
      item.why = Why::kReserved;
      continue;
    }
    const auto& names = used[folderOf(i)];
    const auto holder = names.find(plain.Name());
    if (item.name == plain.Name() || holder == names.end()) continue;
    const std::string_view a = LastPart(item.path), b = LastPart(items[holder->second].path);
    item.why = a != b && SameWithoutCase(a, b) ? Why::kCaseTwin : Why::kClash;
    item.clashWith = holder->second;
  }
  if (!tree) return;
  // A file whose own name is plain but one of whose folders is not: its path differs for that.
  for (uint32_t i : order) {
    Item& item = items[i];
    if (item.why != Why::kNone || i == 0) continue;
    const Item& parent = items[item.parent];
    if (item.parent != 0 && parent.why != Why::kNone) item.why = Why::kFolderClash;
  }
}

}  // namespace pagemend::site
