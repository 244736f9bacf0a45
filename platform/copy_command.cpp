// The command interpreter's COPY: one file to another or into a folder, files combined into one,
// wildcards, ASCII and binary transfers, /V; what DOS prints.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/host_calls.h"
#include "platform/interpreter_internal.h"

namespace platform::programs::internal {
namespace {

constexpr const char* kCopiedOne = "        1 file(s) copied";
constexpr const char* kCopiedNone = "        0 file(s) copied";
constexpr size_t kCopyChunk = 32 * 1024;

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

}  // namespace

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
    const int e = dos::FileSize(s.name, size);  // a folder is "not found" too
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

}  // namespace platform::programs::internal
