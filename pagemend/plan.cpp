// The files a page refers to: the plan and the copies.
#include "pagemend/plan.h"

#include <algorithm>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <utility>

#include "pagemend/conversion.h"
#include "pagemend/failures.h"
#include "pagemend/reference_rules.h"
#include "pagemend/tag_reader.h"
#include "pagemend/url_escapes.h"
#include "platform/dos.h"
#include "varnolib/handoff/shell.h"

namespace pagemend {
namespace {

namespace dos = platform::dos;

// File numbers the plan reads with (the converter's own two are closed by then).
constexpr int kPlanFile = 3;
constexpr int kOtherFile = 4;

// Reads a whole file; 0 or the DOS error (out of memory when the host refuses the memory for it).
int ReadWhole(int number, const std::string& path, std::string& bytes) {
  bytes.clear();
  if (int e = dos::Open(number, path, dos::OpenMode::kInput); e != 0) return e;
  int64_t length = 0;
  int e = dos::Length(number, length);
  if (e == 0) {
    try {
      bytes.resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
      e = dos::kOutOfMemory;
    }
  }
  if (e == 0) {
    size_t got = 0;
    e = dos::ReadAt(number, 0, bytes.data(), bytes.size(), got);
    bytes.resize(got);
  }
  const int closed = dos::Close(number);
  return e != 0 ? e : closed;
}

// The name the file is given in the page's folder: the one a browser looks for when it reads the
// new name (escapes decoded); the new name as it is when the decoded one would name a folder.
std::string TargetName(const std::string& newName) {
  const std::string decoded = PercentDecoded(newName);
  return decoded.find_first_of("/\\") == std::string::npos && !decoded.empty() ? decoded : newName;
}

// Whether a reference may be followed to a file at all: only a relative path that stays in the
// page's folder tree, and whose file would be given a plain name there. Never one that is
// absolute, climbs with "..", holds a query or a "\\" (written or as an escape), nor one whose
// file's new name would hold "\\" or "/" or start with ".".
bool MayFollow(std::string_view reference, const std::string& newName) {
  if (const size_t hash = reference.find('#'); hash != std::string_view::npos) {
    reference = reference.substr(0, hash);
  }
  if (reference.find_first_of("?\\") != std::string_view::npos) return false;
  const std::string path = PercentDecoded(reference);
  if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
  for (size_t from = 0; from <= path.size();) {
    const size_t slash = std::min(path.find('/', from), path.size());
    if (path.compare(from, slash - from, "..") == 0) return false;
    from = slash + 1;
  }
  const std::string target = PercentDecoded(newName);
  return !target.empty() && target[0] != '.' && newName[0] != '.' &&
         target.find_first_of("/\\") == std::string::npos &&
         newName.find_first_of("/\\") == std::string::npos;
}

// The DOS path of the file a reference names, as a browser resolves it from the page's folder
// (the reference one MayFollow lets through); "" when it names none on any drive.
std::string ResolveReference(const std::string& pageDir, std::string_view reference) {
  const size_t cut = reference.find('#');
  if (cut != std::string_view::npos) reference = reference.substr(0, cut);
  std::string path = PercentDecoded(reference);
  if (path.empty()) return "";
  std::replace(path.begin(), path.end(), '/', '\\');
  path = JoinPath(pageDir, path);
  std::string canonical;
  if (dos::Canonical(path, canonical) != 0) return "";
  return canonical;
}

// The host entry of the file a reference names, spelled as the reference spells it (the exact
// host name first, as the DOS view finds names): two references whose names differ only in case
// name two files where the host holds both.
std::string HostEntry(const std::string& pageDir, std::string_view reference) {
  const size_t cut = reference.find('#');
  if (cut != std::string_view::npos) reference = reference.substr(0, cut);
  std::string path = PercentDecoded(reference);
  std::replace(path.begin(), path.end(), '/', '\\');
  std::string host;
  if (dos::HostPath(JoinPath(pageDir, path), host) != 0) return "";
  return host;
}

bool IsFile(const std::string& path) {
  int64_t size = 0;
  return dos::FileSize(path, size) == 0;
}

// Whether two files hold the same bytes (false when either cannot be read).
bool SameBytes(const std::string& a, const std::string& b) {
  std::string x, y;
  return ReadWhole(kPlanFile, a, x) == 0 && ReadWhole(kOtherFile, b, y) == 0 && x == y;
}

// Two DOS paths name one file (a link, a second name, or two spellings of one name).
bool SameEntry(const std::string& a, const std::string& b) {
  bool same = false;
  return dos::SameFile(a, b, same) == 0 && same;
}

const char* FileWord(PlannedReference::File file) {
  switch (file) {
    case PlannedReference::File::kFound:
      return "found";
    case PlannedReference::File::kMissing:
      return "missing";
    case PlannedReference::File::kClash:
      return "clash";
    case PlannedReference::File::kOutside:
      return "outside";
  }
  return "missing";
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

namespace {

// A name plan that gives no reference a new name: a reading of the page that only looks.
class NoNames final : public ReferenceNamer {
 public:
  bool Name(std::string_view, std::string_view&, bool&) const override { return false; }
};

// Reads the page open as DOS file `number` once, a window at a time, and tells `sink` of every
// reference in it. 0 or the DOS error of the reading.
int ReadReferences(int number, ReferenceSink& sink) {
  static const NoNames kNoNames;
  Converter c;
  if (int e = dos::Length(number, c.pageLength); e != 0) return e;
  c.namer = &kNoNames;
  c.sink = &sink;
  c.page.file = number;
  c.page.failuresToCaller = true;
  c.page.Start(Tuning.readBuffer, 1);
  c.writer.SetFile(0);
  c.writer.Use(c.output, 1);
  try {
    conversion::RunSteps(c, c.pageLength);
  } catch (const page_io::ReadFailed& failed) {
    return failed.error;
  }
  return 0;
}

// Each reference the conversion rewrites becomes an entry of the plan, its file looked up.
class PlanSink final : public ReferenceSink {
 public:
  explicit PlanSink(FilePlan& plan) : plan_(plan) {}
  void Found(const FoundReference& found) override {
    const NamePlan name = RewriteReference(found.value);
    if (!name.rewritten) return;
    PlannedReference ref;
    ref.tag = std::string(found.tag);
    ref.attribute = std::string(found.attribute);
    ref.reference = std::string(found.value);
    ref.newName = name.newName;
    ref.counted = name.counted;
    auto known = sourceOf_.find(found.value);
    if (known == sourceOf_.end()) {
      Looked looked;
      if (!MayFollow(found.value, ref.newName)) {
        looked.file = PlannedReference::File::kOutside;
      } else if (std::string source = ResolveReference(plan_.pageDir, found.value);
                 !source.empty() && IsFile(source)) {
        // A file that, links followed, lies outside the page's folder tree is never read.
        if (dos::LiesWithin(source, plan_.pageDir)) {
          looked.file = PlannedReference::File::kFound;
          looked.source = std::move(source);
          looked.host = HostEntry(plan_.pageDir, found.value);
        } else {
          looked.file = PlannedReference::File::kOutside;
        }
      }
      known = sourceOf_.emplace(std::string(found.value), std::move(looked)).first;
    }
    ref.file = known->second.file;
    ref.source = known->second.source;
    ref.host = known->second.host;
    ref.isPage = !ref.host.empty() && ref.host == plan_.pageHost;
    plan_.references.push_back(std::move(ref));
  }

 private:
  struct Looked {
    PlannedReference::File file = PlannedReference::File::kMissing;
    std::string source, host;
  };
  FilePlan& plan_;
  // A page names the same file many times: each reference is looked up on the disk once.
  std::map<std::string, Looked, std::less<>> sourceOf_;
};

// MakeFilePlan's work; throws std::bad_alloc when memory cannot be had.
int MakeFilePlanOrThrow(const std::string& pagePath, FilePlan& plan) {
  plan = FilePlan{};
  const size_t slash = pagePath.find_last_of('\\');
  plan.pageDir = slash == std::string::npos ? "" : pagePath.substr(0, slash);
  if (plan.pageDir.size() == 2 && plan.pageDir[1] == ':') plan.pageDir += '\\';
  if (int e = dos::Open(kPlanFile, pagePath, dos::OpenMode::kInput); e != 0) return e;
  dos::HostPath(pagePath, plan.pageHost);
  PlanSink sink(plan);
  const int read = ReadReferences(kPlanFile, sink);
  const int closed = dos::Close(kPlanFile);
  if (read != 0 || closed != 0) return read != 0 ? read : closed;

  // Short names that two different files would get (without case, as DOS compares them),
  // counting a different file that already stands under the name in the page's folder.
  // Files are told apart by their host entries, so that case twins (Logo.gif, logo.gif) clash.
  std::map<std::string, std::set<std::string>> sources;
  for (const PlannedReference& ref : plan.references) {
    if (ref.file == PlannedReference::File::kFound && !ref.isPage) {
      sources[InCapitals(TargetName(ref.newName))].insert(ref.host);
    }
  }
  std::map<std::string, std::string> sourceOfHost;
  for (const PlannedReference& ref : plan.references) sourceOfHost.emplace(ref.host, ref.source);
  std::set<std::string> clashing;
  for (const auto& [name, files] : sources) {
    bool clash = files.size() > 1;
    if (!clash) {
      const std::string target = JoinPath(plan.pageDir, name);
      const std::string& source = sourceOfHost[*files.begin()];
      clash = IsFile(target) && !SameEntry(target, source) && !SameBytes(target, source);
    }
    if (clash) clashing.insert(name);
  }
  for (PlannedReference& ref : plan.references) {
    if (ref.file == PlannedReference::File::kFound && !ref.isPage &&
        clashing.count(InCapitals(TargetName(ref.newName))) > 0) {
      ref.file = PlannedReference::File::kClash;
    }
  }
  return 0;
}

}  // namespace

int MakeFilePlan(const std::string& pagePath, FilePlan& plan) {
  // One entry per reference: a large page's plan may need more memory than the host gives.
  try {
    return MakeFilePlanOrThrow(pagePath, plan);
  } catch (const std::bad_alloc&) {
    plan = FilePlan{};
    return dos::kOutOfMemory;
  }
}

std::string PlanTable(const FilePlan& plan) {
  std::string out = "tag\tattribute\treference\tnew name\tcounted\tfile\n";
  for (const PlannedReference& ref : plan.references) {
    out += EscapeField(ref.tag) + "\t" + EscapeField(ref.attribute) + "\t" +
           EscapeField(ref.reference) + "\t" + EscapeField(ref.newName) + "\t" +
           (ref.counted ? "yes" : "no") + "\t" + FileWord(ref.file) + "\n";
  }
  return out;
}

FilesNamer::FilesNamer(const FilePlan& plan) {
  for (const PlannedReference& ref : plan.references) {
    if (ref.isPage || ref.file == PlannedReference::File::kOutside) kept_.insert(ref.reference);
  }
}

bool FilesNamer::Name(std::string_view reference, std::string_view& name, bool& counted) const {
  // Each thread's own: the name stays valid until this thread's next call.
  thread_local ShortName shortName;
  if (!RewriteReference(reference, shortName) || kept_.count(reference) > 0) return false;
  name = shortName.view();
  counted = shortName.counted;
  return true;
}

bool HasClashes(const FilePlan& plan) {
  return std::any_of(plan.references.begin(), plan.references.end(),
                     [](const auto& ref) { return ref.file == PlannedReference::File::kClash; });
}

void CopyPlannedFiles(FilePlan& plan) {
  // Once per short name: the first reference that names it stands for all.
  std::set<std::string> done;
  const std::string copyMethod = varnolib::CopyMethod;
  // The library copies by itself: no command interpreter sees the names.
  varnolib::CopyMethod = "NON SHELL";
  for (const PlannedReference& ref : plan.references) {
    if (ref.isPage) continue;  // the converted page itself, under its own name
    // Every refused reference is listed, also one whose short name another has.
    if (ref.file == PlannedReference::File::kOutside) {
      ++plan.outside;
      plan.notes.push_back("outside\t" + EscapeField(ref.reference));
      continue;
    }
    const std::string name = TargetName(ref.newName);
    if (!done.insert(InCapitals(name)).second) continue;
    if (ref.file == PlannedReference::File::kMissing) {
      ++plan.missing;
      plan.notes.push_back("missing\t" + EscapeField(ref.reference));
      continue;
    }
    if (ref.file == PlannedReference::File::kClash) {
      ++plan.clashes;
      plan.notes.push_back("clash\t" + EscapeField(ref.newName));
      continue;
    }
    const std::string target = JoinPath(plan.pageDir, name);
    if (IsFile(target)) {
      if (SameEntry(target, ref.source) || SameBytes(target, ref.source)) {
        ++plan.alreadyThere;
      } else {
        ++plan.clashes;  // appeared since the plan was made
        plan.notes.push_back("clash\t" + EscapeField(ref.newName));
      }
      continue;
    }
    int64_t size = 0;
    bool copied = false;
    if (dos::FileSize(ref.source, size) == 0 && size == 0) {
      // The library's copy takes no empty file: an empty one is made here.
      copied =
          dos::Open(kPlanFile, target, dos::OpenMode::kOutput) == 0 && dos::Close(kPlanFile) == 0;
    } else {
      std::string sourceDir = ref.source, sourceName = ref.source;
      const size_t slash = sourceName.find_last_of('\\');
      sourceDir.resize(slash);
      sourceName.erase(0, slash + 1);
      if (sourceDir.size() == 2) sourceDir += '\\';
      std::string destDir = plan.pageDir, destName = name, result, code;
      varnolib::CopyFile(sourceDir, sourceName, destDir, destName, result, code, "ON");
      copied = result != "ABORT";
    }
    if (copied) {
      ++plan.copied;
    } else {
      ++plan.failed;
      plan.notes.push_back("failed\t" + EscapeField(ref.reference) + "\t" +
                           EscapeField(ref.newName));
    }
  }
  varnolib::CopyMethod = copyMethod;
}

int RunPlan(const PageArgument& page, std::string& out) {
  ErrorLines.clear();
  TypedPagePath = page.typed;
  std::string path;
  if (page.tail.empty() || dos::Canonical(page.tail, path) != 0 || !IsFile(path)) {
    ReportError(page.typed.empty() ? "no page named on the command line" : "not found");
    return kExitNoPage;
  }
  if (!page.entry.empty()) path = path.substr(0, path.find_last_of('\\') + 1) + page.entry;
  FilePlan plan;
  if (int e = MakeFilePlan(path, plan); e != 0) {
    ReportError(FileFailureLine(FileStep::kRead, "the page", e));
    return kExitReadFailed;
  }
  out = PlanTable(plan);
  return HasClashes(plan) ? kExitPlanClashes : 0;
}

std::string FilesSummary(const FilePlan& plan) {
  return "Files: " + std::to_string(plan.copied) + " copied, " + std::to_string(plan.alreadyThere) +
         " already there, " + std::to_string(plan.missing) + " missing, " +
         Plural(plan.clashes, "clash", "clashes") + ", " + std::to_string(plan.failed) + " failed" +
         (plan.outside > 0 ? ", " + std::to_string(plan.outside) + " outside" : "");
}

}  // namespace pagemend
