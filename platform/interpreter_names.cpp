// The command interpreter's ways with command lines and file names: words, wildcards and the
// files they match, names made from wildcard targets, and the host names behind DOS paths.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/host_calls.h"
#include "platform/interpreter_internal.h"
#include "platform/platform.h"

namespace platform::programs::internal {
namespace {

// One part (name or extension) of a wildcard target for a source's part: '?' takes the source's
// character there, '*' the rest of it, other characters stay.
std::string SubstitutePart(std::string_view pattern, std::string_view source) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') {
      if (i < source.size()) out += source.substr(i);
      break;
    }
    if (pattern[i] != '?') {
      out += pattern[i];
    } else if (i < source.size()) {
      out += source[i];
    }
  }
  return out;
}

}  // namespace

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

void Say(std::string_view line) {
  platform::Print(line);
  platform::NewLine();
}

// A file number the library is not using, counted down from 255.
int FreeNumber(int notThis) {
  for (int n = 255; n >= 1; --n) {
    if (n != notThis && !dos::IsOpen(n)) return n;
  }
  return 0;
}

bool HostIsDirectory(const std::string& dosPath) {
  std::string host;
  if (dos::HostPath(dosPath, host) != 0) return false;
  struct stat st {};
  return host::Retry(host::Table().stat, host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HostBaseName(const std::string& dosPath) {
  std::string host;
  if (dos::HostPath(dosPath, host) != 0) host = dosPath;
  size_t cut = host.find_last_of("/\\:");
  return cut == std::string::npos ? host : host.substr(cut + 1);
}

std::string DriveName(const std::string& dosPath) {
  std::string canonical;
  if (dos::Canonical(dosPath, canonical) == 0 && !canonical.empty()) {
    return std::string(1, canonical[0]);
  }
  return std::string(1, dos::CurrentDrive());
}

bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 32 || u == 127;
}

// Blanks and control characters separate words; quotes have no meaning.
bool IsSeparator(char c) {
  return c == ' ' || IsControl(c);
}

bool IsOneOf(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (!IsSeparator(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool HasWildcard(std::string_view path) {
  const size_t cut = path.find_last_of("\\/:");
  return path.find_first_of("*?", cut == std::string_view::npos ? 0 : cut + 1) !=
         std::string_view::npos;
}

// The folder part of a path as written ("C:\\DATA\\", "C:", "") and its last part.
std::pair<std::string, std::string> SplitLast(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  if (cut == std::string::npos) return {"", path};
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

// The files a name with wildcards matches, as DOS's directory search matches them (on the
// upper-case view of the names), each as the folder part written plus its host name, in
// name order.
std::vector<std::string> Matching(const std::string& pattern) {
  const auto [prefix, namePattern] = SplitLast(pattern);
  std::string dosDir;
  if (prefix.empty()) {
    if (dos::CurrentDirectory(0, dosDir) != 0) return {};
  } else if (prefix.back() == ':') {
    if (dos::CurrentDirectory(prefix[0], dosDir) != 0) return {};
  } else {
    dosDir = prefix;
  }
  std::string hostDir;
  if (dos::HostPath(dosDir, hostDir) != 0) return {};
  std::vector<std::pair<std::string, std::string>> found;  // view name, path
  if (DIR* d = host::RetryOpenDir(hostDir.c_str()); d != nullptr) {
    while (const dirent* e = host::Table().readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      const std::string view = Upper(name);
      if (!dos::WildcardMatch(namePattern, view)) continue;
      const std::string path = prefix + name;
      int64_t size = 0;
      if (dos::FileSize(path, size) != 0) continue;  // folders and missing entries alike
      found.emplace_back(view, path);
    }
    host::Table().closedir(d);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& f : found) paths.push_back(std::move(f.second));
  return paths;
}

// The name a wildcard target ("*.BAK", "NEW??.*") gives a source name.
std::string Substitute(const std::string& pattern, const std::string& name) {
  const size_t patternDot = pattern.rfind('.');
  const size_t nameDot = name.rfind('.');
  const std::string_view nameBase = std::string_view(name).substr(0, nameDot);
  const std::string_view nameExt = nameDot == std::string::npos
                                       ? std::string_view()
                                       : std::string_view(name).substr(nameDot + 1);
  // "*" alone stands for "*.*".
  const std::string_view base = std::string_view(pattern).substr(0, patternDot);
  const std::string_view ext = patternDot != std::string::npos
                                   ? std::string_view(pattern).substr(patternDot + 1)
                                   : (pattern == "*" ? std::string_view("*") : std::string_view());
  std::string out = SubstitutePart(base, nameBase);
  if (const std::string e = SubstitutePart(ext, nameExt); !e.empty()) out += "." + e;
  return out;
}

}  // namespace platform::programs::internal
