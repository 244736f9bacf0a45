// The DOS view of the host file system: drive table, path resolution, directories, search.
//
// A DOS path is resolved one component at a time from the real host folder of its drive: each
// name is looked up case-insensitively (exact spelling first, then the first match in byte order),
// and a symbolic link is followed only when its target lies inside the drive's folder. So a
// resolved host path never leaves the drive folder, whatever ".." or links the path contains.
#include "platform/dos.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos_internal.h"
#include "platform/host_calls.h"

namespace platform::dos {
namespace internal {

// Translates between DOS paths and host paths, and builds the directory commands, the wildcard
// search and the environment lookup on that translation. The shared state is one drive table,
// filled from the environment on first use: a host folder and a current directory per letter, the
// current letter and the DOS version. A DOS path goes through Resolve, which yields the names, the
// parent folder and the host path; the caller then acts on the host and returns 0 or a DOS error.
// Host paths take the opposite way through DosPathOfHost, which also turns the folders of PATH
// into DOS form. Changes to the table take effect with the next path resolved.
DriveTable& Drives() {
  static DriveTable table;
  if (!table.loaded) {
    table.loaded = true;
    LoadSettings(table);
  }
  return table;
}

// Changes ASCII letters alone, whatever the locale, so the bytes of a UTF-8 name outside ASCII
// pass through unaltered.
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperView(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// Lexical absolute form of a host folder: '/'-separated, no ".", "..", empty parts or trailing
// slash (the root stays "/").
std::string LexicalHost(std::string_view path) {
  std::string base;
  if (path.empty() || path[0] != '/') {
    char buf[PATH_MAX];
    // A relative path continues from the host working directory; if that cannot be read, base
    // stays empty and the path is taken from the root.
    if (getcwd(buf, sizeof buf) != nullptr) base = buf;
  }
  std::vector<std::string> parts;
  auto add = [&parts](std::string_view text) {
    size_t i = 0;
    while (i <= text.size()) {
      size_t j = text.find('/', i);
      if (j == std::string_view::npos) j = text.size();
      std::string_view part = text.substr(i, j - i);
      if (part == "..") {
        // A ".." with nothing left to remove is dropped, so "/../srv/./a/../b/" becomes "/srv/b".
        // Links are not consulted here; RealHost does that.
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.emplace_back(part);
      }
      i = j + 1;
    }
  };
  add(base);
  add(path);
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// Follows every link on the way. An empty result means the path does not exist or could not be
// resolved, and callers have to test for it before using the value.
std::string RealHost(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf) == nullptr) return {};
  return buf;
}

// A comparison of text, so both paths must be absolute and in the same form, without a trailing
// slash. The byte after the root has to be a slash: with root "/srv/dos", "/srv/dos/a" is inside
// and "/srv/dos2" is not.
bool Inside(const std::string& root, const std::string& path) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

std::string JoinHost(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// Rebuilds the whole table from VARNO_DRIVES and VARNO_DOSVER, dropping every mapping and current
// directory it held. A drive list looks like "C=/srv/dos;D=/data"; an unset or empty variable maps
// C to the host root. When a letter occurs twice, the later item wins.
void LoadSettings(DriveTable& t) {
  for (auto& f : t.folder) f.clear();
  for (auto& c : t.cwd) c.clear();
  const char* map = std::getenv("VARNO_DRIVES");
  std::string_view spec = (map != nullptr && *map != '\0') ? map : "C=/";
  size_t i = 0;
  while (i <= spec.size()) {
    size_t j = spec.find(';', i);
    if (j == std::string_view::npos) j = spec.size();
    std::string_view item = spec.substr(i, j - i);
    // At least one character must follow the '=', so "C=" is skipped instead of mapping C to the
    // working directory, which is what LexicalHost makes of an empty path.
    if (item.size() >= 3 && item[1] == '=') {
      char letter = Upper(item[0]);
      if (letter >= 'A' && letter <= 'Z') t.folder[letter - 'A'] = LexicalHost(item.substr(2));
    }
    i = j + 1;
  }

  t.version = Version{6, 22};
  if (const char* ver = std::getenv("VARNO_DOSVER"); ver != nullptr && *ver != '\0') {
    char* end = nullptr;
    long major = std::strtol(ver, &end, 10);
    long minor = 0;
    // Each part must be a number from 0 to 255 with nothing after it, otherwise 6.22 stays. "7"
    // gives 7.0 and "6.2" gives minor 2, not 20; "5.0x" is ignored as a whole.
    bool ok = end != ver && major >= 0 && major <= 255;
    if (ok && *end == '.') {
      const char* m = end + 1;
      minor = std::strtol(m, &end, 10);
      ok = end != m && minor >= 0 && minor <= 255;
    }
    if (ok && *end == '\0') {
      t.version = Version{static_cast<uint8_t>(major), static_cast<uint8_t>(minor)};
    }
  }

  // The current drive: the one whose folder holds the host working directory (its current
  // directory starts there), else C:, else the first mapped letter.
  t.current = 0;
  char buf[PATH_MAX];
  // The working directory and the drive folders are both compared in resolved form, so a drive
  // mapped through a link is still recognised.
  std::string here = getcwd(buf, sizeof buf) != nullptr ? RealHost(buf) : std::string();
  size_t best = 0;
  for (int d = 0; d < 26 && !here.empty(); ++d) {
    if (t.folder[d].empty()) continue;
    std::string root = RealHost(t.folder[d]);
    if (root.empty() || !Inside(root, here)) continue;
    // The deepest folder wins, and on a tie the earlier letter. With C=/ and D=/srv, starting in
    // /srv/x picks C first (length 1), then D (length 4); D starts in "x", while C keeps "srv",
    // "x" as its own current directory.
    if (t.current != 0 && root.size() <= best) continue;
    best = root.size();
    t.current = static_cast<char>('A' + d);
    std::vector<std::string> names;
    std::string_view rest = std::string_view(here).substr(root == "/" ? 0 : root.size());
    size_t k = 0;
    while (k < rest.size()) {
      size_t e = rest.find('/', k);
      if (e == std::string_view::npos) e = rest.size();
      // The rest begins with a slash when the root is not "/", which gives an empty part; empty
      // parts are not stored as names.
      if (e > k) names.emplace_back(rest.substr(k, e - k));
      k = e + 1;
    }
    t.cwd[d] = std::move(names);
  }
  if (t.current == 0) {
    if (!t.folder['C' - 'A'].empty()) {
      t.current = 'C';
    } else {
      for (int d = 0; d < 26; ++d) {
        if (!t.folder[d].empty()) {
          t.current = static_cast<char>('A' + d);
          break;
        }
      }
    }
  }
  // With no drive mapped there is still a current letter, and DriveRoot then answers kNoSuchDrive
  // for it.
  if (t.current == 0) t.current = 'C';
}

// Checks the host folder anew on each call, so a folder that vanishes after it was mapped shows up
// as kDiskNotReady, while a letter without a mapping is kNoSuchDrive. The root comes back with its
// links resolved, the form Inside needs when link targets are tested.
int DriveRoot(char letter, std::string& root) {
  DriveTable& t = Drives();
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z' || t.folder[letter - 'A'].empty()) return kNoSuchDrive;
  root = RealHost(t.folder[letter - 'A']);
  struct stat st {};
  if (root.empty() || host::Retry(host::Table().stat, root.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    return kDiskNotReady;
  }
  return 0;
}

namespace {

// Separators need no case here because Resolve has already split the path at them. The ':' is
// refused because a drive prefix has been removed by then, so "C:A:B" is a bad name.
bool BadNameChar(unsigned char c, bool wildOk) {
  if (c < 32) return true;
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '|':
    case ':':
      return true;
    case '*':
    case '?':
      return !wildOk;
    default:
      return false;
  }
}

// Finds the host name of a DOS name in a host folder: the exact spelling when it exists (one
// lstat, whose answer comes back in `exact`), else the host spelling of a host path given to the
// layer, else the first case-insensitive match in byte order from the folder's table of names.
// 0 found, 53 none, other DOS errors.
int LookupName(const std::string& dir, const std::string& name, std::string& hostName,
               std::optional<struct stat>& exact) {
  exact.reset();
  struct stat st {};
  if (host::Retry(host::Table().lstat, JoinHost(dir, name).c_str(), &st) == 0) {
    hostName = name;
    exact = st;
    return 0;
  }
  // Just a missing entry leads to the case-insensitive lookup; another host error, such as a
  // folder that may not be searched, is reported as it is.
  if (errno != ENOENT) return ErrnoToDos(errno, kFileNotFound);
  return FindNoCase(dir, name, hostName);
}

}  // namespace

// Follows one existing entry: a link only when its target stays inside the drive folder.
// 0 with the real host path and whether it is a directory; 75 for a link leading outside (or
// nowhere), other DOS errors from the host.
int FollowEntry(const std::string& root, const std::string& entry, std::string& real, bool& isDir,
                const struct stat* entryStat) {
  struct stat st {};
  // The caller may pass the lstat result it already has, which saves a second host call for a name
  // found in its exact spelling.
  if (entryStat != nullptr) {
    st = *entryStat;
  } else if (host::Retry(host::Table().lstat, entry.c_str(), &st) != 0) {
    return ErrnoToDos(errno, kFileNotFound);
  }
  if (S_ISLNK(st.st_mode)) {
    real = RealHost(entry);
    if (real.empty() || !Inside(root, real)) return kAccessDenied;
    // From here st describes the target of the link, so isDir tells whether the link leads to a
    // folder.
    if (host::Retry(host::Table().stat, real.c_str(), &st) != 0)
      return ErrnoToDos(errno, kFileNotFound);
  } else {
    real = entry;
  }
  isDir = S_ISDIR(st.st_mode);
  return 0;
}

// Works in two passes: the text is first reduced to a list of names, then the list is walked on
// the host. A ".." is therefore applied before links are seen, and "LINK\.." is the folder that
// holds LINK. A missing last name is a success with exists false and parent and host filled in, so
// that callers can create it; a missing earlier one is kPathNotFound. wildLast permits '*' and '?'
// in the last name.
int Resolve(std::string_view path, Resolved& r, bool wildLast) {
  DriveTable& t = Drives();
  r = Resolved{};
  std::string_view rest = path;
  char letter = t.current;
  if (rest.size() >= 2 && rest[1] == ':') {
    letter = Upper(rest[0]);
    if (letter < 'A' || letter > 'Z') return kBadFileName;
    rest.remove_prefix(2);
  }
  r.drive = letter;
  if (int e = DriveRoot(letter, r.root); e != 0) return e;

  std::vector<std::string> parts;
  bool rooted = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  // Each drive has its own current directory, so "D:X" starts from that of D even while C is
  // current.
  if (!rooted) parts = t.cwd[letter - 'A'];
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = rest.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = rest.size();
    std::string_view part = rest.substr(i, j - i);
    // Trailing separators do not count as a further name: in "SUB\*.TXT\" the pattern is still the
    // last part and may hold wildcards.
    bool last = rest.find_first_not_of("\\/", j) == std::string_view::npos;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      if (part.size() > 255) return kBadFileName;
      for (unsigned char c : part) {
        if (BadNameChar(c, wildLast && last)) return kBadFileName;
      }
      parts.emplace_back(part);
    }
    i = j + 1;
  }

  std::string cur = r.root;
  r.isDir = true;
  r.exists = true;
  for (size_t k = 0; k < parts.size(); ++k) {
    bool last = k + 1 == parts.size();
    // A file in the middle of a path cannot be entered; without this check the next lookup would
    // treat it as a folder.
    if (!r.isDir) return kPathNotFound;
    std::string hostName;
    std::optional<struct stat> exact;
    // A pattern is not looked up, so it takes the branch for a missing last name and arrives in
    // names.back(), where FindFirst picks it up.
    int e = (wildLast && last && parts[k].find_first_of("*?") != std::string::npos)
                ? kFileNotFound
                : LookupName(cur, parts[k], hostName, exact);
    if (e == kFileNotFound) {
      if (!last) return kPathNotFound;
      r.exists = false;
      r.isDir = false;
      r.names.push_back(parts[k]);
      r.parent = cur;
      r.host = JoinHost(cur, parts[k]);
      return 0;
    }
    if (e != 0) return e;
    std::string real;
    bool isDir = false;
    e = FollowEntry(r.root, JoinHost(cur, hostName), real, isDir, exact ? &*exact : nullptr);
    if (e != 0) return e;
    // The names keep the entry's own spelling, while cur moves on to the target of a link. For a
    // link, host therefore differs from parent joined with the last name.
    r.names.push_back(hostName);
    r.parent = cur;
    cur = real;
    r.isDir = isDir;
  }
  r.host = cur;
  return 0;
}

std::string CanonicalOf(char drive, const std::vector<std::string>& names) {
  std::string out(1, drive);
  out += ":\\";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += '\\';
    out += UpperView(names[i]);
  }
  return out;
}

}  // namespace internal

using namespace internal;

// ---- Drives and directories
// ----------------------------------------------------------------------

void ReloadDriveSettings() {
  DriveTable& t = Drives();
  LoadSettings(t);
}

// An empty folder removes the mapping. The folder need not exist yet, as DriveRoot checks it at
// each use. The drive's current directory goes back to the root, because its names belonged to the
// former folder.
void MapDrive(char letter, const std::string& hostFolder) {
  DriveTable& t = Drives();
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return;
  t.folder[letter - 'A'] = hostFolder.empty() ? std::string() : LexicalHost(hostFolder);
  t.cwd[letter - 'A'].clear();
}

// The current letter and the version stay. A path without a drive prefix fails with kNoSuchDrive
// until the current letter is mapped again.
void ClearDrives() {
  DriveTable& t = Drives();
  for (auto& f : t.folder) f.clear();
  for (auto& c : t.cwd) c.clear();
}

bool DriveExists(char letter) {
  letter = Upper(letter);
  return letter >= 'A' && letter <= 'Z' && !Drives().folder[letter - 'A'].empty();
}

std::string DriveFolder(char letter) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return {};
  return Drives().folder[letter - 'A'];
}

char CurrentDrive() {
  return Drives().current;
}

int SelectDrive(char letter) {
  if (!DriveExists(letter)) return kNoSuchDrive;
  Drives().current = Upper(letter);
  return 0;
}

// Letter 0 stands for the current drive. The drive folder must be reachable, but the current
// directory itself is not looked up again.
int CurrentDirectory(char letter, std::string& path) {
  DriveTable& t = Drives();
  if (letter == 0) letter = t.current;
  letter = Upper(letter);
  std::string root;
  if (int e = DriveRoot(letter, root); e != 0) return e;
  path = CanonicalOf(letter, t.cwd[letter - 'A']);
  return 0;
}

int ChangeDirectory(std::string_view path) {
  Resolved r;
  if (int e = Resolve(path, r, false); e != 0) return e;
  if (!r.exists || !r.isDir) return kPathNotFound;
  // Sets the directory of the drive named in the path and leaves the current drive as it is. The
  // names are stored in host spelling, so later lookups usually succeed on the exact spelling.
  Drives().cwd[r.drive - 'A'] = r.names;
  return 0;
}

int MakeDirectory(std::string_view path) {
  Resolved r;
  if (int e = Resolve(path, r, false); e != 0) return e;
  // Resolve ignores case, so an existing "docs", be it a file or a folder, makes the creation of
  // "DOCS" fail.
  if (r.exists) return kAccessDenied;
  if (host::Retry(host::Table().mkdir, r.host.c_str(), 0777) != 0)
    return ErrnoToDos(errno, kPathNotFound);
  FolderChanged(r.parent, r.names.back(), true);
  return 0;
}

int RemoveDirectory(std::string_view path) {
  Resolved r;
  if (int e = Resolve(path, r, false); e != 0) return e;
  if (!r.exists || !r.isDir) return kPathNotFound;
  if (r.names.empty()) return kAccessDenied;  // the root
  // A directory that is (or holds) a drive's current directory stays.
  const auto& cwd = Drives().cwd[r.drive - 'A'];
  // True when the folder's names are the beginning of the current directory's: with A\B\C current,
  // A, A\B and A\B\C are all refused. Whole names are compared, so A\BX does not protect A\B.
  if (cwd.size() >= r.names.size() && std::equal(r.names.begin(), r.names.end(), cwd.begin())) {
    return kAccessDenied;
  }
  // Uses the entry's own path instead of r.host, which for a link would be the folder it points
  // to.
  if (host::Retry(host::Table().rmdir, JoinHost(r.parent, r.names.back()).c_str()) != 0) {
    return ErrnoToDos(errno, kPathNotFound);
  }
  FolderChanged(r.parent, r.names.back(), false);
  return 0;
}

// The last name may be missing and the call still succeeds; on an error the output is left
// untouched.
int Canonical(std::string_view path, std::string& canonical) {
  Resolved r;
  if (int e = Resolve(path, r, false); e != 0) return e;
  canonical = CanonicalOf(r.drive, r.names);
  return 0;
}

int HostPath(std::string_view path, std::string& hostPath) {
  Resolved r;
  if (int e = Resolve(path, r, false); e != 0) return e;
  hostPath = r.host;
  return 0;
}

// Picks the drive whose folder lies deepest around the path: with C=/ and D=/srv/dos,
// "/srv/dos/a.txt" becomes "D:\A.TXT". The file need not exist. A relative path just gets its
// slashes turned, without a look at the drives.
int DosPathOfHost(std::string_view hostPath, std::string& dosPath) {
  if (hostPath.empty() || hostPath[0] != '/') {
    dosPath = std::string(hostPath);
    std::replace(dosPath.begin(), dosPath.end(), '/', '\\');
    return 0;
  }
  DriveTable& t = Drives();
  std::string lexical = LexicalHost(hostPath);
  std::string real = RealHost(lexical);
  int bestDrive = -1;
  size_t bestLen = 0;
  std::string bestRest;
  for (int d = 0; d < 26; ++d) {
    if (t.folder[d].empty()) continue;
    // The folder and the path are each tried as written and with links resolved, so a match is
    // found whichever of the two was given through a link.
    for (const std::string& root : {t.folder[d], RealHost(t.folder[d])}) {
      for (const std::string& p : {lexical, real}) {
        if (root.empty() || p.empty() || !Inside(root, p)) continue;
        if (bestDrive >= 0 && root.size() <= bestLen) continue;
        bestDrive = d;
        bestLen = root.size();
        // Skips the root and the slash after it. The limit matters when the path is the drive
        // folder itself: substr past the end would throw, whereas now the rest is empty and the
        // result is "D:\".
        bestRest = p.substr(root == "/" ? 1 : std::min(p.size(), root.size() + 1));
      }
    }
  }
  if (bestDrive < 0) return kPathNotFound;
  // The host spellings of the folders on the way are remembered, so that resolving the DOS path
  // finds them without reading those folders.
  for (size_t from = 1; real.size() > 1 && from < real.size();) {
    size_t end = real.find('/', from);
    if (end == std::string::npos) end = real.size();
    // For "/srv/Dos" this passes on "srv" in "/" and then "Dos" in "/srv". The DOS path is
    // upper-cased below, so the host spelling could not be read back from it.
    KnownHostName(from == 1 ? "/" : real.substr(0, from - 1), real.substr(from, end - from));
    from = end + 1;
  }
  dosPath = std::string(1, static_cast<char>('A' + bestDrive)) + ":\\";
  std::string rest = UpperView(bestRest);
  std::replace(rest.begin(), rest.end(), '/', '\\');
  dosPath += rest;
  return 0;
}

// The working directory of the host process, which ChangeDirectory does not move; empty when it
// cannot be read.
std::string HostCurrentFolder() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return {};
  return buf;
}

// ---- Directory search
// ----------------------------------------------------------------------------

namespace {

// One part (base or extension) of a DOS wildcard match: '*' takes the rest of the part, '?' one
// character or nothing at the end of the part; other characters must be equal.
bool MatchPart(std::string_view pat, std::string_view name) {
  size_t n = 0;
  for (char c : pat) {
    // Whatever follows a '*' in the same part is ignored, so "A*B" matches "AXY".
    if (c == '*') return true;
    if (c == '?') {
      if (n < name.size()) ++n;
      continue;
    }
    if (n >= name.size() || name[n] != c) return false;
    ++n;
  }
  return n == name.size();
}

void SplitAtLastDot(std::string_view s, std::string_view& base, std::string_view& ext) {
  size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) {
    base = s;
    ext = {};
  } else {
    base = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

}  // namespace

// Base and extension are matched separately, split at the last dot. "*.*" therefore matches
// "README", whose extension is empty, while "*" alone does not match "A.TXT". Case is ignored for
// ASCII letters.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::string p = UpperView(pattern);
  std::string n = UpperView(name);
  std::string_view pb, pe, nb, ne;
  SplitAtLastDot(p, pb, pe);
  SplitAtLastDot(n, nb, ne);
  return MatchPart(pb, nb) && MatchPart(pe, ne);
}

// Gives the first match in byte order of the host names, with no position kept for a next one. The
// directory attribute adds folders to the files that can be found; it does not leave the files
// out. A link is listed under its own name with the type and size of its target.
int FindFirst(std::string_view pattern, uint8_t attributes, DirEntry& entry) {
  Resolved r;
  if (int e = Resolve(pattern, r, true); e != 0) return e;
  if (r.names.empty()) return kFileNotFound;  // a bare root names no entry
  const std::string& last = r.names.back();
  bool wild = last.find_first_of("*?") != std::string::npos;
  bool wantDirs = (attributes & kAttrDirectory) != 0;
  auto fill = [&entry](const std::string& name, const struct stat& st) {
    entry.name = UpperView(name);
    entry.attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  };
  if (!wild) {
    if (!r.exists) return kFileNotFound;
    struct stat st {};
    if (host::Retry(host::Table().stat, r.host.c_str(), &st) != 0)
      return ErrnoToDos(errno, kFileNotFound);
    if (S_ISDIR(st.st_mode) && !wantDirs) return kFileNotFound;
    fill(last, st);
    return 0;
  }
  DIR* d = host::RetryOpenDir(r.parent.c_str());
  if (d == nullptr) return ErrnoToDos(errno, kPathNotFound);
  std::vector<std::string> names;
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on an error; errno tells them apart only if it was
    // zero before the call.
    errno = 0;
    const dirent* e = host::Table().readdir(d);
    if (e == nullptr) {
      error = errno;
      break;
    }
    std::string_view n = e->d_name;
    if (n == "." || n == ".." || !WildcardMatch(last, n)) continue;
    names.emplace_back(n);
  }
  host::Table().closedir(d);
  // A listing that broke off is discarded, since the true first match might be among the names not
  // read.
  if (error != 0) return ErrnoToDos(error, kPathNotFound);
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    std::string real;
    bool isDir = false;
    // An entry that cannot be followed, such as a link out of the drive folder, is passed over and
    // the next name gets its turn.
    if (FollowEntry(r.root, JoinHost(r.parent, n), real, isDir) != 0) continue;
    if (isDir && !wantDirs) continue;
    struct stat st {};
    if (host::Retry(host::Table().stat, real.c_str(), &st) != 0) continue;
    fill(n, st);
    return 0;
  }
  return kFileNotFound;
}

// ---- Version and environment
// ---------------------------------------------------------------------

Version DosVersion() {
  return Drives().version;
}

// An unset variable gives an empty string. PATH is rewritten for DOS: with C=/, "/bin:/opt/x"
// becomes "C:\BIN;C:\OPT\X". Empty or relative entries and folders outside every drive are left
// out.
std::string Environment(std::string_view name) {
  std::string key(name);
  const char* value = std::getenv(key.c_str());
  if (value == nullptr) return {};
  if (UpperView(key) != "PATH") return value;
  std::string out;
  std::string_view all = value;
  size_t i = 0;
  while (i <= all.size()) {
    size_t j = all.find(':', i);
    if (j == std::string_view::npos) j = all.size();
    std::string_view folder = all.substr(i, j - i);
    std::string dos;
    if (!folder.empty() && folder[0] == '/' && DosPathOfHost(folder, dos) == 0) {
      if (!out.empty()) out += ';';
      out += dos;
    }
    i = j + 1;
  }
  return out;
}

}  // namespace platform::dos
