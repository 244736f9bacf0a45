// The DOS program services on the host: the command interpreter and program replacement.
//
// COPY and RENAME (REN) are the interpreter's own commands here, carried out on the DOS view of
// the files: their file names never reach a host shell, so no name can turn into a command. The
// verb is found the way the DOS interpreter finds it, so that no spelling of COPY or RENAME
// slips through to the shell. The command line is taken apart the DOS way: blanks and control
// characters separate, quotes have no meaning. Every other command line goes to the host's
// /bin/sh -c with the terminal handed over, unless it holds a control character.
#include "platform/programs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/host_calls.h"
#include "platform/platform.h"

namespace platform::programs {
namespace {

constexpr const char* kCopiedOne = "        1 file(s) copied";
constexpr const char* kCopiedNone = "        0 file(s) copied";
constexpr size_t kCopyChunk = 32 * 1024;

bool ShellDisabled() {
  const char* v = std::getenv("VARNO_NO_SHELL");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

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
int FreeNumber(int notThis = 0) {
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

std::string OpenMessage(int error, const std::string& name, bool source) {
  switch (error) {
    case dos::kNoSuchDrive:
      return "Invalid drive specification";
    case dos::kWriteProtected:
      return "Access denied";
    case dos::kDiskNotReady:
      return "Not ready reading drive " + DriveName(name);
    case dos::kFileNotFound:
    case dos::kPathNotFound:
      if (source) return "File not found - " + name;
      return "Path not found";
    default:
      return source ? "File not found - " + name : "File creation error";
  }
}

// ---- Taking a command line apart the way the DOS interpreter does ----------------------------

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

enum class Verb { kOther, kCopy, kRename };

// The interpreter's own command a line names, and where its parameters start. Blanks and a
// leading '@' are skipped; the verb ends at a separator or at one of / + ; , =; a drive before it
// ("C:COPY") or ".EXE" / ".COM" after it still name the interpreter's command.
Verb ReadVerb(std::string_view line, std::string_view& parameters) {
  size_t i = 0;
  while (i < line.size() && IsSeparator(line[i])) ++i;
  if (i < line.size() && line[i] == '@') {
    ++i;
    while (i < line.size() && IsSeparator(line[i])) ++i;
  }
  const size_t start = i;
  while (i < line.size() && !IsSeparator(line[i]) && !IsOneOf(line[i], "/+;,=")) ++i;
  std::string verb = Upper(line.substr(start, i - start));
  if (verb.size() > 2 && verb[1] == ':' && verb[0] >= 'A' && verb[0] <= 'Z') verb.erase(0, 2);
  if (verb.size() > 4 && (verb.ends_with(".EXE") || verb.ends_with(".COM"))) {
    verb.resize(verb.size() - 4);
  }
  // Separators and ; , = between the verb and its parameters are skipped, as DOS does.
  while (i < line.size() && (IsSeparator(line[i]) || IsOneOf(line[i], ";,="))) ++i;
  parameters = line.substr(i);
  if (verb == "COPY") return Verb::kCopy;
  if (verb == "REN" || verb == "RENAME") return Verb::kRename;
  return Verb::kOther;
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

// ---- COPY ------------------------------------------------------------------------------------

enum class Transfer { kUnset, kAscii, kBinary };

struct CopyName {
  std::string name;
  Transfer mode = Transfer::kUnset;
};

struct CopyPlan {
  std::vector<CopyName> sources;  // more than one: they are combined into one file
  CopyName dest;                  // empty name: none given
  bool verify = false;
};

bool KnownSwitch(std::string_view letters) {
  return letters == "A" || letters == "B" || letters == "V" || letters == "Y" || letters == "-Y";
}

// Takes COPY's parameters apart: names, '+' between the sources to combine, and the switches
// /A, /B, /V, /Y and /-Y, alone or right after a name ("A.TXT/B"). /A or /B applies to the name
// before it and to every later one up to the next /A or /B. "" or the message DOS gives.
std::string ParseCopy(std::string_view parameters, CopyPlan& plan) {
  enum class Kind { kName, kPlus, kSwitch };
  std::vector<std::pair<Kind, std::string>> items;
  std::string name;
  const auto endName = [&] {
    if (!name.empty()) items.emplace_back(Kind::kName, std::move(name));
    name.clear();
  };
  size_t i = 0;
  while (i < parameters.size()) {
    const char c = parameters[i];
    if (IsSeparator(c) || c == '+') {
      endName();
      if (c == '+') items.emplace_back(Kind::kPlus, "+");
      ++i;
      continue;
    }
    if (c == '/') {
      size_t j = i + 1;
      while (j < parameters.size() && !IsSeparator(parameters[j]) &&
             !IsOneOf(parameters[j], "+/")) {
        ++j;
      }
      const std::string letters = Upper(parameters.substr(i + 1, j - i - 1));
      // A '/' that starts a word is always a switch; inside a name only a known one is.
      if (name.empty() || KnownSwitch(letters)) {
        if (!KnownSwitch(letters)) {
          return "Invalid switch - " + std::string(parameters.substr(i, j - i));
        }
        endName();
        items.emplace_back(Kind::kSwitch, letters);
        i = j;
        continue;
      }
    }
    name += c;
    ++i;
  }
  endName();

  Transfer current = Transfer::kUnset;
  CopyName* before = nullptr;  // the name a following /A or /B also applies to
  bool plus = false;
  for (auto& [kind, text] : items) {
    if (kind == Kind::kSwitch) {
      if (text == "A" || text == "B") {
        current = text == "A" ? Transfer::kAscii : Transfer::kBinary;
        if (before != nullptr) before->mode = current;
      } else if (text == "V") {
        plan.verify = true;
      }  // /Y and /-Y: an existing destination is overwritten without a question anyway
    } else if (kind == Kind::kPlus) {
      plus = true;
      before = nullptr;
    } else {
      if (!plan.dest.name.empty()) return "Too many parameters - " + text;
      if (plan.sources.empty() || plus) {
        plan.sources.push_back({text, current});
        before = &plan.sources.back();
      } else {
        plan.dest = {text, current};
        before = &plan.dest;
      }
      plus = false;
    }
  }
  if (plan.sources.empty()) return "Required parameter missing";
  // With no destination named, the first source is appended to in the mode last asked for.
  if (plan.dest.name.empty()) plan.dest.mode = current;
  return "";
}

// Where a copy went wrong, for DOS's message.
struct CopyFailure {
  enum class Kind { kNone, kOpenSource, kOpenDest, kRead, kWrite } kind = Kind::kNone;
  int error = 0;
  std::string name;
};

constexpr char kEndMark = '\x1A';  // where an ASCII file ends

// Reads count bytes at position from an open file, all of them or an error.
int ReadExactly(int number, int64_t position, size_t count, std::string& bytes) {
  bytes.assign(count, '\0');
  size_t got = 0;
  const int e = dos::ReadAt(number, position, bytes.data(), count, got);
  if (e != 0) return e;
  return got == count ? 0 : dos::kInputPastEnd;  // 62: the file got shorter
}

// Position of the first end mark of an open file of that length, or the length without one.
int FindEndMark(int number, int64_t length, int64_t& mark) {
  std::string chunk;
  for (int64_t at = 0; at < length; at += static_cast<int64_t>(chunk.size())) {
    const auto want = static_cast<size_t>(std::min<int64_t>(length - at, kCopyChunk));
    if (int e = ReadExactly(number, at, want, chunk); e != 0) return e;
    if (const size_t cut = chunk.find(kEndMark); cut != std::string::npos) {
      mark = at + static_cast<int64_t>(cut);
      return 0;
    }
  }
  mark = length;
  return 0;
}

// Writes one source into the open destination from position `at` on (moved past what was
// written): all of it, or in ASCII mode what comes before its first end mark.
void CopyInto(const CopyName& source, int out, int64_t& at, const std::string& dest,
              CopyFailure& failure) {
  const int in = FreeNumber(out);
  int e = in == 0 ? dos::kTooManyFiles : dos::Open(in, source.name, dos::OpenMode::kInput);
  if (e != 0) {
    failure = {CopyFailure::Kind::kOpenSource, e, source.name};
    return;
  }
  int64_t size = 0;
  e = dos::Length(in, size);
  std::string chunk;
  for (int64_t done = 0; e == 0 && done < size;) {
    const auto want = static_cast<size_t>(std::min<int64_t>(size - done, kCopyChunk));
    e = ReadExactly(in, done, want, chunk);
    if (e != 0) break;
    done += static_cast<int64_t>(want);
    if (source.mode == Transfer::kAscii) {
      if (const size_t cut = chunk.find(kEndMark); cut != std::string::npos) {
        chunk.resize(cut);
        done = size;
      }
    }
    if (int w = dos::WriteAt(out, at, chunk); w != 0) {
      dos::Close(in);
      failure = {CopyFailure::Kind::kWrite, w, dest};
      return;
    }
    at += static_cast<int64_t>(chunk.size());
  }
  dos::Close(in);  // a failure to close a file only read loses nothing
  if (e != 0) failure = {CopyFailure::Kind::kRead, e, source.name};
}

// Reads a file back whole after it was written, for /V.
int ReadBack(const std::string& path, int64_t length) {
  const int in = FreeNumber();
  if (int e = in == 0 ? dos::kTooManyFiles : dos::Open(in, path, dos::OpenMode::kInput); e != 0)
    return e;
  int e = 0;
  std::string chunk;
  for (int64_t at = 0; e == 0 && at < length; at += static_cast<int64_t>(chunk.size())) {
    const auto want = static_cast<size_t>(std::min<int64_t>(length - at, kCopyChunk));
    e = ReadExactly(in, at, want, chunk);
  }
  dos::Close(in);
  return e;
}

// Makes one destination file from its sources (several are combined; when the destination is
// the first source, the others are appended to it). Prints the names of combined sources.
// "" when the copy was made; otherwise DOS's message, and every file is as it was before,
// except that a destination that was being overwritten is removed, never left half written.
std::string MakeCopy(const std::vector<CopyName>& sources, const std::string& dest,
                     Transfer destMode, bool verify) {
  const bool combining = sources.size() > 1;
  std::string destHost;
  const bool destResolved = dos::HostPath(dest, destHost) == 0;
  bool append = false;
  // The files themselves are compared, before the destination is opened (and emptied): a second
  // name of a source, or another spelling of it, is that source.
  for (size_t k = 0; destResolved && k < sources.size(); ++k) {
    bool same = false;
    if (dos::SameFile(sources[k].name, dest, same) != 0 || !same) continue;
    if (k == 0 && combining) {
      append = true;
      continue;
    }
    // Writing the destination would destroy a source before it is read: refused.
    return k == 0 ? "File cannot be copied onto itself" : "Content of destination lost before copy";
  }

  const int out = FreeNumber();
  if (int e = out == 0
                  ? dos::kTooManyFiles
                  : dos::Open(out, dest, append ? dos::OpenMode::kBinary : dos::OpenMode::kOutput);
      e != 0) {
    return OpenMessage(e, dest, false);
  }
  CopyFailure failure;
  int64_t at = 0;         // where the next bytes go
  int64_t oldLength = 0;  // appending: the first source's length and the bytes from `at` on
  std::string oldTail;
  bool lengthKnown = false;  // appending: only then may the first source be cut to a length
  if (append) {
    int e = dos::Length(out, oldLength);
    lengthKnown = e == 0;
    at = oldLength;
    // An ASCII file ends at its first end mark: what is appended goes there.
    if (e == 0 && sources[0].mode == Transfer::kAscii) e = FindEndMark(out, oldLength, at);
    if (e == 0 && at < oldLength) {
      e = ReadExactly(out, at, static_cast<size_t>(oldLength - at), oldTail);
    }
    if (e != 0) failure = {CopyFailure::Kind::kRead, e, dest};
  }
  const int64_t start = at;
  for (size_t k = 0; failure.kind == CopyFailure::Kind::kNone && k < sources.size(); ++k) {
    if (combining) Say(Upper(sources[k].name));
    if (k == 0 && append) continue;
    CopyInto(sources[k], out, at, dest, failure);
  }
  if (failure.kind == CopyFailure::Kind::kNone && destMode == Transfer::kAscii) {
    if (int e = dos::WriteAt(out, at, std::string_view(&kEndMark, 1)); e != 0) {
      failure = {CopyFailure::Kind::kWrite, e, dest};
    }
    ++at;
  }
  if (failure.kind == CopyFailure::Kind::kNone) {
    if (int e = dos::Flush(out); e != 0) failure = {CopyFailure::Kind::kWrite, e, dest};
  }
  if (int e = dos::Close(out); e != 0 && failure.kind == CopyFailure::Kind::kNone) {
    failure = {CopyFailure::Kind::kWrite, e, dest};
  }
  if (failure.kind == CopyFailure::Kind::kNone && verify) {
    if (int e = ReadBack(dest, at); e != 0) failure = {CopyFailure::Kind::kRead, e, dest};
  }
  if (failure.kind != CopyFailure::Kind::kNone && append) {
    // The first source gets back the bytes it held from where the appending began.
    if (!oldTail.empty() && dos::Open(out, dest, dos::OpenMode::kBinary) == 0) {
      (void)dos::WriteAt(out, start, oldTail);
      (void)dos::Close(out);
    }
    at = oldLength;
  }
  // Appending ends the first source where the copy ended (text after its end mark goes), or,
  // after a failure, where it ended before.
  if (append && lengthKnown && destResolved) {
    (void)!host::Retry(host::Table().truncate, destHost.c_str(), static_cast<off_t>(at));
  }
  if (failure.kind == CopyFailure::Kind::kNone) return "";
  if (!append) dos::DeleteFile(dest);  // never leave a partial copy behind
  switch (failure.kind) {
    case CopyFailure::Kind::kOpenSource:
      return OpenMessage(failure.error, failure.name, true);
    case CopyFailure::Kind::kRead:
      return "Data error reading drive " + DriveName(failure.name);
    default:
      return failure.error == dos::kDiskFull ? "Insufficient disk space"
                                             : "Write fault error writing drive " + DriveName(dest);
  }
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
      if (HostIsDirectory(path) || dos::FileSize(path, size) != 0) continue;
      found.emplace_back(view, path);
    }
    host::Table().closedir(d);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& f : found) paths.push_back(std::move(f.second));
  return paths;
}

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

std::string CopiedCount(size_t n) {
  char line[48];
  std::snprintf(line, sizeof line, "%9zu file(s) copied", n);
  return line;
}

bool EndsInFolder(const std::string& path) {
  const char last = path.back();
  return last == '\\' || last == '/' || last == ':' || HostIsDirectory(path);
}

std::string InFolder(const std::string& folder, const std::string& name) {
  const char last = folder.back();
  return folder + (last == '\\' || last == '/' || last == ':' ? "" : "\\") + name;
}

// COPY: one file to another or into a folder; several combined into one ("A+B C"; with no
// destination, or the first source as the destination, the others are appended to the first);
// names with wildcards copy each file they match into a folder or under a wildcard target
// ("*.TXT *.BAK"), or combine them into one file. Prints what DOS prints. 0 when every copy
// was made.
int Copy(std::string_view parameters) {
  CopyPlan plan;
  if (const std::string message = ParseCopy(parameters, plan); !message.empty()) {
    Say(message);
    return 1;
  }
  const bool wild = std::any_of(plan.sources.begin(), plan.sources.end(),
                                [](const CopyName& s) { return HasWildcard(s.name); });
  std::string dest = plan.dest.name;
  const bool appendToFirst = dest.empty() && plan.sources.size() > 1;
  if (dest.empty()) {
    // No destination: the first source when combining, else the current directory.
    dest = appendToFirst ? plan.sources[0].name : std::string(1, dos::CurrentDrive()) + ":";
  }
  // One file per match: a wildcard source into a folder or under a wildcard target.
  const bool eachFile =
      wild && plan.sources.size() == 1 && (HasWildcard(dest) || EndsInFolder(dest));
  const bool combining = plan.sources.size() > 1 || (wild && !eachFile);
  // Combined files are text by default, a single file is copied as it is.
  const Transfer byDefault = combining ? Transfer::kAscii : Transfer::kBinary;
  for (CopyName& s : plan.sources) {
    if (s.mode == Transfer::kUnset) s.mode = byDefault;
  }
  if (plan.dest.mode == Transfer::kUnset) plan.dest.mode = byDefault;

  std::vector<CopyName> sources;
  for (const CopyName& s : plan.sources) {
    if (HasWildcard(s.name)) {
      const std::vector<std::string> matches = Matching(s.name);
      if (matches.empty()) {
        Say("File not found - " + s.name);
        Say(kCopiedNone);
        return 1;
      }
      for (const std::string& m : matches) sources.push_back({m, s.mode});
      continue;
    }
    // Only named files are copied here, no folders.
    int64_t size = 0;
    const int e = HostIsDirectory(s.name) ? dos::kFileNotFound : dos::FileSize(s.name, size);
    if (e != 0) {
      Say(OpenMessage(e, s.name, true));
      Say(kCopiedNone);
      return 1;
    }
    sources.push_back(s);
  }

  if (eachFile) {
    const auto [destFolder, destPattern] = SplitLast(dest);
    size_t copied = 0;
    for (const CopyName& s : sources) {
      const std::string target = HasWildcard(dest)
                                     ? destFolder + Substitute(destPattern, HostBaseName(s.name))
                                     : InFolder(dest, HostBaseName(s.name));
      Say(Upper(s.name));
      std::string message = MakeCopy({s}, target, plan.dest.mode, plan.verify);
      if (message == "File cannot be copied onto itself") {
        Say(message);
        continue;
      }
      if (!message.empty()) {
        Say(message);
        break;
      }
      ++copied;
    }
    Say(CopiedCount(copied));
    return copied == sources.size() ? 0 : 1;
  }

  if (appendToFirst) {
    dest = sources[0].name;  // the first file a wildcard matched, when it has one
  } else if (HasWildcard(dest)) {
    Say("Invalid parameter");  // one file made from several cannot have a wildcard name
    Say(kCopiedNone);
    return 1;
  } else if (EndsInFolder(dest)) {
    dest = InFolder(dest, HostBaseName(sources[0].name));
  }
  if (wild) {
    // Combining what wildcards match: a match that is the destination itself (other than the
    // first, which is appended to) is left out, as DOS does, with DOS's message.
    for (size_t k = sources.size(); k-- > 1;) {
      bool same = false;
      if (dos::SameFile(sources[k].name, dest, same) == 0 && same) {
        Say("Content of destination lost before copy");
        sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
  }
  if (const std::string message = MakeCopy(sources, dest, plan.dest.mode, plan.verify);
      !message.empty()) {
    Say(message);
    Say(kCopiedNone);
    return 1;
  }
  Say(kCopiedOne);
  return 0;
}

// ---- RENAME ----------------------------------------------------------------------------------

// Renames a file within its folder, or every file a name with wildcards matches ("*.TXT *.BAK");
// prints what DOS prints. 0 when every file was renamed.
int Rename(std::string_view parameters) {
  const std::vector<std::string> words = Words(parameters);
  for (const std::string& w : words) {
    if (w[0] == '/') {
      Say("Invalid switch - " + w);
      return 1;
    }
  }
  if (words.size() < 2) {
    Say("Required parameter missing");
    return 1;
  }
  if (words.size() > 2) {
    Say("Too many parameters - " + words[2]);
    return 1;
  }
  const std::string& newName = words[1];
  if (newName.find_first_of(":\\/") != std::string::npos) {
    Say("Invalid parameter");
    return 1;
  }
  int e = 0;
  if (HasWildcard(words[0])) {
    // Every file the name matches, each under the new name made from its own.
    const std::vector<std::string> matches = Matching(words[0]);
    e = matches.empty() ? dos::kFileNotFound : 0;
    for (const std::string& m : matches) {
      const std::string to = HasWildcard(newName) ? Substitute(newName, HostBaseName(m)) : newName;
      if (const int one = dos::RenameFile(m, to); one != 0 && e == 0) e = one;
    }
  } else {
    e = dos::RenameFile(words[0], newName);
  }
  switch (e) {
    case 0:
      return 0;
    case dos::kNoSuchDrive:
      Say("Invalid drive specification");
      break;
    case dos::kWriteProtected:
    case dos::kAccessDenied:
      Say("Access denied");
      break;
    case dos::kPathNotFound:
      Say("Path not found");
      break;
    default:
      Say("Duplicate file name or file not found");
      break;
  }
  return 1;
}

// The host folder of the DOS current directory, "" when it has none.
std::string HostCurrentDirectory() {
  std::string dosDir;
  std::string host;
  if (dos::CurrentDirectory(0, dosDir) != 0) return {};
  if (dos::HostPath(dosDir, host) != 0) return {};
  return host;
}

// The text above the cursor, as the user last saw it, carried over to the handed-over terminal
// so that a banner printed before an interactive interpreter stays in view.
void CarryScreenOver() {
  if (isatty(STDOUT_FILENO) == 0) return;
  const ScreenState& screen = platform::Screen();
  std::string text;
  for (int row = 1; row < screen.cursorRow; ++row) {
    std::string line;
    for (int col = 1; col <= kCols; ++col) {
      const uint8_t ch = screen.at(row, col).ch;
      line += (ch >= 32 && ch < 127) ? static_cast<char>(ch) : ' ';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  if (!text.empty()) (void)!::write(STDOUT_FILENO, text.data(), text.size());
}

// Runs a host program with the terminal handed over. -1 when it could not be started.
int RunHost(const std::vector<std::string>& argv, bool interactive, int* commandStatus) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string dir = HostCurrentDirectory();

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  platform::Present();
  Backend& backend = platform::ActiveBackend();
  backend.Suspend();
  if (interactive) CarryScreenOver();
  std::fflush(nullptr);
  // While the command has the terminal, Ctrl-C and Ctrl-\ are meant for it, not for this
  // program, which only waits.
  struct sigaction ignore {};
  struct sigaction oldInt {};
  struct sigaction oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ::close(report[0]);
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
      // Runs in the process's own folder when the DOS one cannot be entered.
    }
    ::execv(args[0], args.data());
    const int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  int err = 0;
  ssize_t n = 0;
  int status = 0;
  if (pid > 0) {
    do {
      n = ::read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(report[0]);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  backend.Resume();
  if (pid < 0) return -1;  // fork failed
  if (n > 0) return -1;    // exec failed
  if (commandStatus != nullptr) {
    if (WIFEXITED(status)) {
      *commandStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      *commandStatus = 128 + WTERMSIG(status);
    } else {
      *commandStatus = 1;
    }
  }
  return 0;
}

}  // namespace

bool IsCopyCommand(std::string_view commandLine) {
  std::string_view parameters;
  return ReadVerb(commandLine, parameters) == Verb::kCopy;
}

int RunCommandLine(std::string_view commandLine, int* commandStatus) {
  if (commandStatus != nullptr) *commandStatus = 0;
  if (ShellDisabled()) return -1;
  std::string_view parameters;
  const Verb verb = ReadVerb(commandLine, parameters);
  if (verb != Verb::kOther) {
    const int status = verb == Verb::kCopy ? Copy(parameters) : Rename(parameters);
    if (commandStatus != nullptr) *commandStatus = status;
    return 0;
  }
  if (commandLine.find_first_not_of(" \t") == std::string_view::npos) {
    const char* shell = std::getenv("SHELL");
    std::string program = (shell != nullptr && shell[0] != '\0') ? shell : "/bin/sh";
    return RunHost({program}, true, commandStatus);
  }
  // A line end would let the shell run a second command; DOS has no such thing in a line.
  if (std::any_of(commandLine.begin(), commandLine.end(), IsControl)) return kRefused;
  return RunHost({"/bin/sh", "-c", std::string(commandLine)}, false, commandStatus);
}

void ReplaceProgram(std::string_view dosPath) {
  std::string host;
  if (dosPath.empty() || dos::HostPath(dosPath, host) != 0) return;
  struct stat st {};
  if (host::Retry(host::Table().stat, host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      ::access(host.c_str(), X_OK) != 0) {
    return;
  }
  const std::string dir = HostCurrentDirectory();
  char* old = ::getcwd(nullptr, 0);
  platform::Present();
  Backend& backend = platform::ActiveBackend();
  backend.Suspend();
  std::fflush(nullptr);
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
    // Starts in the process's own folder when the DOS one cannot be entered.
  }
  char* argv[] = {host.data(), nullptr};
  ::execv(host.c_str(), argv);
  // Still here: the program could not be started.
  if (old != nullptr) {
    if (::chdir(old) != 0) {
      // Nothing more to put back.
    }
    std::free(old);
  }
  backend.Resume();
}

}  // namespace platform::programs
