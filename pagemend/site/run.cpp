// The site run (see run.h).
#include "pagemend/site/run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "pagemend/failures.h"
#include "pagemend/run_flow.h"
#include "pagemend/site/inventory.h"
#include "pagemend/site/names.h"
#include "pagemend/site/rewrite.h"
#include "pagemend/site/table.h"
#include "platform/host_tree.h"
#include "platform/platform.h"
#include "platform/workers.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"

namespace pagemend::site {
namespace {

namespace host = platform::host_tree;
using host::EntryKind;

// Plans or converts a whole site. PlanSite and ConvertSite both open the site, name its files and
// choose among them, in that order, as each step needs the one before. The plan is only written
// out; a conversion marks the output folder with a running list, clears old output, converts on
// the workers through RunAll and puts the manifest in the list's place. Workers share the
// inventory and each fills the slot of its own file, read once all have ended. Helpers return 0 or
// an exit status already reported by Fail. Names with the start below are leftovers that
// ClearEarlier removes.
constexpr std::string_view kScratchStart = ".pagemend-";

int Fail(int status, const std::string& line) {
  ReportError(line);
  return status;
}

// The parts of a path between its "/" ("" gives one empty part).
std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  for (size_t at = 0;;) {
    const size_t slash = path.find('/', at);
    // With no "/" left the length is npos, which takes the rest of the path: "a/b" gives "a" and
    // "b", "a/" gives "a" and "".
    parts.push_back(path.substr(at, slash == std::string::npos ? slash : slash - at));
    if (slash == std::string::npos) return parts;
    at = slash + 1;
  }
}

// Climbing "a/b/c" gives "a/b", "a" and then ".", where it stays; an absolute path ends at "/" in
// the same way. Loops that climb with this must test for those ends.
std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The root folder already ends in "/", so it gets no second one.
std::string Join(const std::string& folder, std::string_view relative) {
  std::string joined = folder == "/" ? "/" : folder + "/";
  joined += relative;
  return joined;
}

// ---- Progress -----------------------------------------------------------------------------------

// The progress screen (files done of all, bytes, the file at hand) with ESC to stop, and the line
// on standard error a run through a pipe gets now and then.
class Progress {
 public:
  // Without a screen nothing is drawn and only the figures are kept. The options are held by
  // reference and must outlive the object.
  Progress(const SiteOptions& options, size_t total) : options_(options), total_(total) {
    if (!options.screen) return;
    platform::SetColors(varnolib::ColorScheme[2], varnolib::DarkScheme[1]);
    platform::ClearScreen();
    PrintAt(2, 5, "pagemend: converting a site into short names");
    PrintAt(5, 5, "Site:   " + FitPath(options.source, 66));
    PrintAt(6, 5, "Output: " + FitPath(options.output, 66));
    PrintAt(10, 5, "Files done:");
    PrintAt(12, 5, "Bytes:");
    PrintAt(14, 5, "File:");
    PrintAt(22, 5, "ESC stops the run (it asks first); a rerun goes on from where it stopped.");
    lastLine_ = platform::Clock();
  }

  // Shows the figures; true when the user asked to stop.
  bool Show(size_t done, int64_t bytes, const std::string& current) {
    if (options_.progressLines) {
      const double now = platform::Clock();
      // At most one line every two seconds. A clock reading below the last one prints too;
      // otherwise the lines would stop until the clock caught up again.
      if (now < lastLine_ || now - lastLine_ >= 2.0) {
        lastLine_ = now;
        std::fprintf(stderr, "pagemend: %zu of %zu files, %lld bytes\n", done, total_,
                     static_cast<long long>(bytes));
      }
    }
    if (!options_.screen) return false;
    PrintAt(10, 17, " " + std::to_string(done) + " of " + std::to_string(total_) + " ");
    PrintAt(12, 17, " " + std::to_string(bytes) + " ");
    std::string name = FitPath(current, 60);
    // Padded to a fixed width so that a short name wipes out a longer one shown before it.
    name.resize(60, ' ');
    PrintAt(14, 17, " " + name);
    std::string answer, word = "EDITING";
    int16_t row = 18;
    const int16_t esc = 27;
    varnolib::PollQuit(answer, esc, word, row);
    return answer == "Y";
  }

 private:
  static void PrintAt(int row, int col, const std::string& text) {
    platform::Locate(row, col);
    platform::Print(text);
  }
  const SiteOptions& options_;
  size_t total_;
  double lastLine_ = 0;
};

// Runs work(i) for every i below count on the platform's workers (on this thread when there are
// none), showing the progress between. work returns false to stop the run. False when the run
// was stopped (by work or by the user).
bool RunAll(size_t count, const std::function<bool(size_t)>& work, Progress& progress,
            const std::function<std::string(size_t)>& nameOf,
            const std::function<int64_t(size_t)>& bytesOf) {
  // Shared by the workers and the calling thread, hence atomic. `next` hands out each index once;
  // `done` and `bytes` feed the screen and may be a file apart when read.
  std::atomic<size_t> next{0}, done{0}, current{0};
  std::atomic<int64_t> bytes{0};
  std::atomic<bool> stop{false};
  const auto one = [&](size_t i) {
    current = i;
    // Stopping is a request: files other workers have at hand are still finished, and no new ones
    // are taken.
    if (!work(i)) stop = true;
    bytes += bytesOf(i);
    ++done;
  };
  const auto show = [&] {
    // With a count of 0, count - 1 would wrap around to a huge index, so that case is kept apart.
    const size_t at = std::min(current.load(), count == 0 ? 0 : count - 1);
    return progress.Show(done, bytes, count == 0 ? std::string() : nameOf(at));
  };
  const int workers = platform::WorkerCount();
  if (workers == 0) {
    // Without workers the screen is refreshed, and ESC looked at, between files only.
    for (size_t i = 0; i < count && !stop; ++i) {
      one(i);
      if (show()) stop = true;
    }
    return !stop;
  }
  std::mutex mutex;
  std::condition_variable changed;
  int finished = 0;
  {
    platform::JobQueue queue(workers);
    for (int w = 0; w < workers; ++w) {
      queue.Push([&] {
        // `stop` is tested before an index is taken, so no index is used up without its work being
        // done. Each worker may push `next` past count once; that index is thrown away.
        for (size_t i; !stop && (i = next++) < count;) one(i);
        // Counted under the mutex the waiting thread tests it with, so the wake-up cannot fall
        // between its test and its sleep.
        const std::lock_guard<std::mutex> lock(mutex);
        ++finished;
        changed.notify_all();
      });
    }
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        // Waits a tenth of a second at most, so the screen keeps moving during a long file. All
        // drawing stays on this thread, and the lock is released before it, so a question to the
        // user does not hold up a worker that ends.
        changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return finished == workers; });
        if (finished == workers) break;
      }
      if (show()) stop = true;
    }
  }
  // The last figures; a stop asked for now still leaves the run without its manifest.
  if (show()) stop = true;
  return !stop;
}

// ---- The site -----------------------------------------------------------------------------------

struct Site {
  Inventory inventory;
  std::string source;                   // the real path of what was given (folder or page)
  std::vector<uint32_t> files;          // the site's files, in the walk's order
  std::vector<std::string> unreadable;  // lines for files that could not be read
};

std::string UnreadableLine(std::string_view path, int error) {
  return FileFailureLine(FileStep::kRead, std::string(path), error);
}

// The pages (and style sheets) a start page reaches, and every file they refer to.
void Reach(Site& site, uint32_t start) {
  Inventory& inv = site.inventory;
  // Starts from nothing but the root and the start page; every other item has to be reached by a
  // reference.
  for (CompactItem& item : inv.items) item.included = false;
  inv.items[0].included = true;
  std::deque<uint32_t> queue{start};
  inv.items[start].included = true;
  while (!queue.empty()) {
    const uint32_t item = queue.front();
    queue.pop_front();
    FileReferences refs;
    Converted converted;
    bool readFailed = false;
    // Without a writer the file is only read for its references, which works before any item has a
    // name.
    if (int e = ConvertFile(inv, item, Join(inv.root, inv.items[item].path), nullptr, {}, refs,
                            converted, readFailed);
        e != 0) {
      site.unreadable.push_back(UnreadableLine(inv.items[item].path, e));
      continue;
    }
    for (const uint32_t reached : refs.reached) {
      // An item is marked when it is first met, not when it is read, so two pages that refer to
      // each other are each queued once.
      if (inv.items[reached].included) continue;
      inv.items[reached].included = true;
      // Files other than pages and style sheets belong to the site but are not read for
      // references.
      if (inv.kinds[reached] != Kind::kFile) queue.push_back(reached);
    }
  }
  // The folders that hold a file of the site.
  for (size_t i = inv.items.size(); i-- > 1;) {
    // Going from the last item down to 1 passes the mark up through all levels in one sweep,
    // provided a parent stands before its children in the list. Item 0, the root, was marked at
    // the start.
    if (inv.items[i].included) inv.items[inv.items[i].parent].included = true;
  }
}

int OpenSite(const SiteOptions& options, Site& site) {
  // The real path is what the manifest's root is compared with later, so the same site typed in
  // another way is still recognised.
  if (host::RealPath(options.source, site.source) != 0) return Fail(kExitNoPage, "not found");
  EntryKind kind;
  int64_t size = 0, modified = 0;
  if (int e = host::Stat(site.source, kind, size, modified); e != 0) {
    return Fail(kExitNoPage, "not found");
  }
  std::string root = site.source;
  if (kind == EntryKind::kFile) {
    if (KindOfName(site.source) != Kind::kPage) {
      return Fail(kExitNoPage, "not a folder or a page (.htm, .html, .shtml, .xhtml)");
    }
    // A page stands for the site in its folder: the whole folder is read, then Reach cuts it down
    // to what the page leads to.
    root = FolderPart(site.source);
  } else if (kind != EntryKind::kFolder) {
    return Fail(kExitNoPage, "not a folder or a page (.htm, .html, .shtml, .xhtml)");
  }
  Inventory& inv = site.inventory;
  if (int e = inv.Read(root, options.tree); e != 0) {
    return Fail(kExitReadFailed, FileFailureLine(FileStep::kRead, "the site's folder", e));
  }
  for (const std::string& folder : inv.unlisted) {
    // A folder that cannot be listed does not end the run; it is reported at the end and changes
    // the exit status.
    site.unreadable.push_back(UnreadableLine(folder, 75));
  }
  // The two differ only when a page was given. Its bare name is enough to find it, as it lies
  // directly in the root.
  if (root != site.source) {
    uint32_t start = 0;
    if (inv.Look(std::string(LastPart(site.source)), start) != Found::kFile)
      return Fail(kExitNoPage, "not found");
    Reach(site, start);
  }
  for (uint32_t i = 1; i < inv.items.size(); ++i) {
    // Folders take part in naming but are no files to convert, so they are left out here.
    if (inv.items[i].included && !inv.items[i].folder) site.files.push_back(i);
  }
  return 0;
}

// The names from a table given with --names.
int NamesFromTable(const SiteOptions& options, Site& site) {
  std::string text;
  if (int e = host::ReadFile(options.names, text); e != 0) {
    return Fail(kExitSiteNames, FileFailureLine(FileStep::kRead, "the name table", e));
  }
  std::vector<TableLine> lines;
  // The result is the number of the first bad line, or 0 when the table was read whole.
  if (const size_t bad = ReadNameTable(text, lines); bad != 0) {
    return Fail(kExitSiteNames, "the name table is no plan: line " + std::to_string(bad));
  }
  std::unordered_map<std::string, std::string> nameOf;
  std::unordered_set<std::string> outputs;
  for (TableLine& line : lines) {
    // A file under either name would be overwritten or removed when the run writes its own lists.
    if (line.name == kManifestName || line.name == kRunningName) {
      return Fail(kExitSiteNames, "the name table gives a file the name " + line.name +
                                      ", which the output folder keeps for its own list");
    }
    // Two files with one output name would overwrite each other, so the second line ends the run
    // before anything is converted.
    if (!outputs.insert(line.name).second) {
      return Fail(kExitSiteNames, "the name table gives " + Escaped(line.name) + " twice");
    }
    // emplace keeps the first line of a source path; a later one for the same path has no effect
    // on the name.
    nameOf.emplace(std::move(line.source), std::move(line.name));
  }
  Inventory& inv = site.inventory;
  for (const uint32_t file : site.files) {
    CompactItem& item = inv.items[file];
    const auto found = nameOf.find(std::string(item.path));
    if (found == nameOf.end()) {
      return Fail(kExitSiteNames, "the name table has no line for " + Escaped(item.path));
    }
    // The name's parts: one per folder of the source in a tree, one in a flat output.
    const std::vector<std::string> parts = PathParts(found->second);
    const size_t wanted = inv.tree ? Depth(item.path) + 1 : 1;
    // The right number of parts is needed before the climb below, which goes up one folder for
    // each part before the last.
    bool fits = parts.size() == wanted;
    for (const std::string& part : parts) fits = fits && IsShortName(part);
    uint32_t up = item.parent;
    for (size_t p = parts.size() - 1; fits && p-- > 0; up = inv.items[up].parent) {
      ShortName& name = inv.items[up].name;
      // The first file in a folder names it and the others must agree. A line that puts
      // docs/x.html under "d1" names docs "d1"; a later one that puts docs/y.html under "d2" then
      // fails. In a flat output there is a single part and the loop does not run.
      if (name.empty()) name = ShortName(parts[p]);
      fits = name.View() == parts[p];
    }
    if (!fits) {
      return Fail(kExitSiteNames, "the name table's name for " + Escaped(item.path) +
                                      " is no short name of its place: " + Escaped(found->second));
    }
    item.name = ShortName(parts.back());
  }
  return 0;
}

// The names given, by the plan or by the table; `kept` holds each item's earlier name (or none).
int NameSite(const SiteOptions& options, Site& site, const std::vector<ShortName>& kept) {
  Inventory& inv = site.inventory;
  if (!options.names.empty()) {
    // The status is held back so that the output paths are built in either case. KeepOutputPaths
    // has to come after naming, as the paths consist of the names, and before the first call of
    // Output.
    const int status = NamesFromTable(options, site);
    inv.KeepOutputPaths();
    return status;
  }
  AssignNames(inv.items, inv.tree, kept, {std::string(kManifestName), std::string(kRunningName)});
  inv.KeepOutputPaths();
  return 0;
}

std::string WhyText(const Inventory& inv, const CompactItem& item) {
  switch (item.why) {
    case Why::kNone:
      return "";
    case Why::kClash:
      // Item 0 is the root folder, which no file clashes with, so 0 stands for the manifest's name
      // here.
      return "clash with " + (item.clashWith == 0 ? std::string(kManifestName)
                                                  : Escaped(inv.items[item.clashWith].path));
    case Why::kCaseTwin:
      return "case twin of " + Escaped(inv.items[item.clashWith].path);
    case Why::kFolderClash:
      return "folder clash";
    case Why::kReserved:
      return "reserved";
  }
  return "";
}

// Four columns between tabs, without a line end: the plan adds just that, while the manifest and
// the running list add four more columns first.
std::string FileLine(const Inventory& inv, uint32_t file) {
  const CompactItem& item = inv.items[file];
  return Escaped(item.path) + "\t" + Escaped(inv.Output(file)) + "\t" + KindWord(inv.kinds[file]) +
         "\t" + WhyText(inv, item);
}

// The files the options name (all of the site's when none), in the walk's order.
int ChosenFiles(const SiteOptions& options, const Site& site, std::vector<uint32_t>& chosen) {
  if (options.only.empty()) {
    chosen = site.files;
    return 0;
  }
  // The order comes from the site's files, not from the options, and a path given twice is chosen
  // once.
  const std::unordered_set<std::string> wanted(options.only.begin(), options.only.end());
  std::unordered_set<std::string> seen;
  for (const uint32_t file : site.files) {
    const std::string path(site.inventory.items[file].path);
    if (wanted.count(path) > 0) {
      chosen.push_back(file);
      seen.insert(path);
    }
  }
  for (const std::string& path : options.only) {
    // A path that matched nothing ends the run, so a mistyped name is not passed over in silence.
    if (seen.count(path) == 0) return Fail(kExitNoPage, "no file of the site: " + Escaped(path));
  }
  return 0;
}

int CheckOptions(const SiteOptions& options) {
  // A run on chosen files does not read the earlier manifest, so the table is its one source of
  // names that agree with the output already there.
  if (!options.only.empty() && options.names.empty()) {
    return Fail(kExitUsage, "files to do alone need a name table (--names TABLE)");
  }
  return 0;
}

// ---- The output folder --------------------------------------------------------------------------

struct Output {
  std::string root;  // real path
  Manifest earlier;  // what an earlier run left (lines empty when nothing)
};

bool IsScratch(const std::string& name) {
  return name.compare(0, kScratchStart.size(), kScratchStart) == 0;
}

int OpenOutput(const SiteOptions& options, const Site& site, bool partial, Output& out) {
  const std::string& siteRoot = site.inventory.root;
  const auto refused = [](const std::string& why) { return Fail(kExitSiteOutput, why); };
  std::string path = options.output;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // On failure only the last part may be missing: the parent must exist, and its real path with
  // the new name becomes the root.
  bool exists = host::RealPath(path, out.root) == 0;
  if (!exists) {
    std::string parent;
    // "." and ".." are no names a new folder could be made under.
    const std::string name(LastPart(path));
    if (name == "." || name == ".." || host::RealPath(FolderPart(path), parent) != 0) {
      return refused("the output folder's parent folder does not exist");
    }
    out.root = Join(parent, name);
  }
  // Tested both ways and on real paths, so a link cannot hide that one holds the other. An output
  // inside the site would be read as part of it by the next run, and clearing could reach the
  // site's own files the other way round.
  if (host::IsInside(siteRoot, out.root) || host::IsInside(out.root, siteRoot)) {
    return refused("the output folder may not lie inside the site's folder nor hold it");
  }
  if (!exists) {
    if (int e = host::MakeFolder(out.root); e != 0) {
      return refused(FileFailureLine(FileStep::kWrite, "the output folder", e));
    }
    return 0;
  }
  EntryKind kind;
  int64_t size = 0, modified = 0;
  std::vector<std::string> names;
  if (host::Stat(out.root, kind, size, modified) != 0 || kind != EntryKind::kFolder ||
      host::List(out.root, names) != 0) {
    return refused("the output folder is no folder that can be listed");
  }
  // A scratch file a killed run left is no output of anybody's (the run removes it).
  names.erase(std::remove_if(names.begin(), names.end(), IsScratch), names.end());
  // In both cases `earlier` stays empty, so no file is skipped as unchanged and no earlier output
  // is removed.
  if (partial || names.empty()) return 0;
  for (const std::string_view mark : {kManifestName, kRunningName}) {
    std::string text;
    if (std::find(names.begin(), names.end(), mark) == names.end()) continue;
    // The manifest is tried first, and the running list of a run cut short only when there is no
    // manifest. A list counts only if it names the same source in the same form, flat or tree; a
    // manifest that does not match ends the search.
    if (host::ReadFile(Join(out.root, std::string(mark)), text) == 0 &&
        ReadManifest(text, out.earlier) && out.earlier.root == site.source &&
        out.earlier.tree == options.tree) {
      return 0;
    }
    break;
  }
  return refused(
      "the output folder is not empty and holds no earlier output of this site in this form "
      "(flat or --tree)");
}

// The paths come from a list on disk, so each part is tested before anything under that path is
// removed.
bool SafeOutputPath(const std::string& path) {
  const std::vector<std::string> parts = PathParts(path);
  return std::all_of(parts.begin(), parts.end(),
                     [](const std::string& p) { return IsShortName(p); });
}

// Removes what the earlier run wrote that this one does not keep, and scratch files left by a
// run that was killed.
void ClearEarlier(const Output& out, const std::unordered_set<std::string_view>& outputs,
                  const std::vector<std::string>& folders) {
  // Sorted from high to low, "a/b" comes before "a", so inner folders are gone before the one that
  // holds them.
  std::set<std::string, std::greater<>> oldFolders;
  for (const TableLine& line : out.earlier.lines) {
    if (!SafeOutputPath(line.name)) continue;  // never a path that leaves the folder
    if (outputs.count(line.name) == 0) host::Remove(Join(out.root, line.name));
    // "a/b/x.htm" adds "a/b" and "a"; the climb ends at ".", the output folder itself, which is
    // not removed.
    for (std::string f = FolderPart(line.name); f != "."; f = FolderPart(f)) oldFolders.insert(f);
  }
  for (const std::string& folder : oldFolders) {
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      // The result is not looked at: a folder that stays does not stop the run.
      host::RemoveFolder(Join(out.root, folder));
    }
  }
  std::vector<std::string> names;
  for (const std::string& folder : folders) {
    // The empty entry stands for the output folder itself.
    const std::string at = folder.empty() ? out.root : Join(out.root, folder);
    if (host::List(at, names) != 0) continue;
    for (const std::string& name : names) {
      // This has to be over before the workers start, or it could take away the files they are
      // writing.
      if (IsScratch(name)) host::Remove(Join(at, name));
    }
  }
}

// What one file's conversion or copy left (one per file of the site: kept small).
struct Done {
  // Stays -1 when the file could not be read or written before its size was known.
  int64_t outputSize = -1;
  uint64_t digest = 0;
  uint32_t left = 0;  // references left as written
  int readError = 0, writeError = 0;
  // With neither set the file has no valid output and gets no line in the manifest.
  bool written = false, skipped = false;
};

// Writes a list whole: a header and `count` lines made by line(i, text), handed to the host a
// few dozen kilobytes at a time, so that the list of a large site is never held whole.
int WriteList(const std::string& path, const std::string& header, size_t count,
              const std::function<void(size_t, std::string&)>& line) {
  constexpr size_t kPiece = size_t{1} << 16;
  std::string piece = header, one;
  // Kept outside the callback so that each call goes on where the last one stopped.
  size_t next = 0;
  bool first = true;
  return host::WriteWholeFrom(path, [&]() -> std::string_view {
    // The first call must keep `piece`, which holds the header. Later calls reuse it, so the view
    // handed out is good only until the next call.
    if (!first) piece.clear();
    first = false;
    // A line may come back empty, for a file left out of the manifest. Filling goes on past it, so
    // after the header an empty piece comes only at the end of the list.
    for (; next < count && piece.size() < kPiece; ++next) {
      line(next, one);
      piece += one;
    }
    return piece;
  });
}

}  // namespace

int PlanSite(const SiteOptions& options, const std::function<void(std::string_view)>& write) {
  TypedPagePath = options.source;
  Site site;
  std::vector<uint32_t> chosen;
  if (int s = OpenSite(options, site); s != 0) return s;
  // No earlier names are passed, so a plan without a table shows the names a first run would give,
  // whatever an output folder holds.
  if (int s = NameSite(options, site, {}); s != 0) return s;
  if (int s = ChosenFiles(options, site, chosen); s != 0) return s;
  const Inventory& inv = site.inventory;
  write(std::string(kFileHeader) + "\n");
  for (const uint32_t file : chosen) write(FileLine(inv, file) + "\n");
  write(std::string(kReferenceHeader) + "\n");
  // The references of a few hundred files at a time, written in the files' order: the lines of
  // a large site need not all be held.
  constexpr size_t kRound = 256;
  // Slot i is written by the one worker that has file i and read after RunAll has returned, so no
  // lock is needed. The buffers are used again for each round.
  std::vector<std::string> lines(kRound);
  std::vector<int> errors(kRound, 0);
  SiteOptions quiet = options;
  // The plan goes out through `write`, so no screen is drawn. `quiet` is a named object because
  // Progress keeps a reference to it.
  quiet.screen = false;
  Progress progress(quiet, chosen.size());
  for (size_t first = 0; first < chosen.size(); first += kRound) {
    // 600 files make rounds of 256, 256 and 88.
    const size_t count = std::min(kRound, chosen.size() - first);
    RunAll(
        count,
        [&](size_t i) {
          const uint32_t file = chosen[first + i];
          lines[i].clear();
          errors[i] = 0;
          // Other files hold no references; their slot was cleared above, so no line of the round
          // before is written again.
          if (inv.kinds[file] == Kind::kFile) return true;
          FileReferences refs;
          Converted converted;
          bool readFailed = false;
          if (int e = ConvertFile(inv, file, Join(inv.root, inv.items[file].path), nullptr, {},
                                  refs, converted, readFailed);
              e != 0) {
            errors[i] = e;
            // An unreadable file is noted and the rest go on; no file's work stops a plan.
            return true;
          }
          for (const LeftReference& left : refs.left) {
            lines[i] += Escaped(inv.items[file].path) + "\t" + Escaped(left.reference) + "\t" +
                        ReasonWord(left.reason) + "\n";
          }
          return true;
        },
        progress, [&](size_t i) { return std::string(inv.items[chosen[first + i]].path); },
        [](size_t) { return 0; });
    // Workers end in any order; writing from the slots afterwards makes the plan the same on each
    // run.
    for (size_t i = 0; i < count; ++i) {
      write(lines[i]);
      if (errors[i] != 0) {
        site.unreadable.push_back(UnreadableLine(inv.items[chosen[first + i]].path, errors[i]));
      }
    }
  }
  for (const std::string& line : site.unreadable) ReportError(line);
  return site.unreadable.empty() ? 0 : kExitSiteUnreadable;
}

int ConvertSite(const SiteOptions& options) {
  TypedPagePath = options.source;
  Site site;
  Output out;
  std::vector<uint32_t> chosen;
  // A partial run neither reads nor changes the lists, and removes nothing: the rest of the folder
  // is not its own.
  const bool partial = !options.only.empty();
  if (int s = CheckOptions(options); s != 0) return s;
  if (int s = OpenSite(options, site); s != 0) return s;
  if (int s = OpenOutput(options, site, partial, out); s != 0) return s;
  // What the earlier run gave each item: its name (a tree's folders from the parts of the
  // output paths) and its manifest line, the first line of a path counting.
  std::vector<ShortName> kept;
  std::vector<uint32_t> earlier;
  {
    const Inventory& inv = site.inventory;
    const auto keep = [&](std::string_view path, std::string_view name) {
      const uint32_t item = inv.Index(path);
      // The first name an item gets stays, and an earlier name that is no short name is ignored.
      // `kept` has been given its size by the time this is called, as calls come only from lines
      // of the earlier list.
      if (item != Inventory::kNone && kept[item].empty() && IsShortName(name)) {
        kept[item] = ShortName(name);
      }
      return item;
    };
    if (!out.earlier.lines.empty()) {
      kept.resize(inv.items.size());
      earlier.assign(inv.items.size(), Inventory::kNone);
    }
    for (uint32_t l = 0; l < out.earlier.lines.size(); ++l) {
      const TableLine& line = out.earlier.lines[l];
      const uint32_t item = keep(line.source, LastPart(line.name));
      // Without `complete` an earlier list still gives its names, but no file is matched to its
      // line, so each one is converted anew.
      if (out.earlier.complete && item != Inventory::kNone && earlier[item] == Inventory::kNone) {
        earlier[item] = l;
      }
      if (!inv.tree) continue;
      std::string s = FolderPart(line.source), o = FolderPart(line.name);
      // Both paths are climbed in step: for "docs/img/x.html" and "d1/i1/x.htm" first docs/img
      // keeps "i1", then docs keeps "d1". The climb ends as soon as either path has no folder
      // left.
      while (s != "." && o != "." && s != "/" && o != "/") {
        keep(s, LastPart(o));
        s = FolderPart(s);
        o = FolderPart(o);
      }
    }
  }
  // Comes after the earlier names are gathered, so that files known from the last run can keep
  // theirs and links to them go on working.
  if (int s = NameSite(options, site, kept); s != 0) return s;
  if (int s = ChosenFiles(options, site, chosen); s != 0) return s;
  Inventory& inv = site.inventory;

  // The folders of the output (a tree's, parents first), and every output's path.
  std::vector<std::string> folders{""};
  if (inv.tree) {
    for (uint32_t i = 1; i < inv.items.size(); ++i) {
      // (A table given with --names names only the folders that hold files.)
      if (inv.items[i].folder && inv.items[i].included && !inv.items[i].name.empty()) {
        folders.emplace_back(inv.Output(i));
      }
    }
  }
  const auto outputOf = [&inv, &chosen](size_t i) { return inv.Output(chosen[i]); };

  const std::string manifestPath = Join(out.root, std::string(kManifestName));
  const std::string runningPath = Join(out.root, std::string(kRunningName));
  const auto writeFailed = [](const std::string& what, int e) {
    return Fail(kExitSiteWriteFailed, FileFailureLine(FileStep::kWrite, what, e));
  };
  if (!partial) {
    // From here until the manifest is written, the folder is marked as one being written.
    const int started =
        WriteList(runningPath,
                  ManifestFirstLine(site.source, inv.tree) + std::string(kFileHeader) +
                      std::string(kManifestColumns) + "\n",
                  chosen.size(), [&](size_t i, std::string& line) {
                    line = FileLine(inv, chosen[i]);
                    line += "\t-\t-\t-\t-\n";
                  });
    if (started != 0) {
      return writeFailed(std::string(kRunningName), started);
    }
    // The old manifest goes only once the running list is in place, so at each moment one of the
    // two marks the folder as this site's output.
    if (int e = host::Remove(manifestPath); e != 0)
      return writeFailed(std::string(kManifestName), e);
    std::unordered_set<std::string_view> kept;
    // Without an earlier list there are no outputs to compare, so the set stays empty. Its views
    // point into the inventory's output paths.
    if (!out.earlier.lines.empty()) {
      kept.reserve(chosen.size());
      for (size_t i = 0; i < chosen.size(); ++i) kept.insert(outputOf(i));
    }
    ClearEarlier(out, kept, folders);
  }
  for (const std::string& folder : folders) {
    // The folders stand with parents first, so each is made inside one that exists. The empty
    // entry is the output folder, which OpenOutput saw to.
    if (folder.empty()) continue;
    if (int e = host::MakeFolder(Join(out.root, folder)); e != 0) return writeFailed(folder, e);
  }

  // Given its full size before the workers start, so that no slot moves while they write to
  // theirs.
  std::vector<Done> done(chosen.size());
  Progress progress(options, chosen.size());
  const bool whole = RunAll(
      chosen.size(),
      [&](size_t i) {
        const uint32_t file = chosen[i];
        Done& d = done[i];
        const std::string source = Join(inv.root, inv.items[file].path);
        const std::string target = Join(out.root, outputOf(i));
        const TableLine* before = earlier.empty() || earlier[file] == Inventory::kNone
                                      ? nullptr
                                      : &out.earlier.lines[earlier[file]];
        EntryKind kind;
        int64_t size = -1, modified = 0;
        // An earlier output can be kept only if it has the same name and is still a file of the
        // length the list gives. `kind` and `size` are read only after Stat succeeded, as the
        // tests run from left to right.
        const bool there = before != nullptr && before->name == outputOf(i) &&
                           host::Stat(target, kind, size, modified) == 0 &&
                           kind == EntryKind::kFile && size == before->outputSize;
        if (inv.kinds[file] == Kind::kFile) {
          d.outputSize = inv.sizes[file];
          // A copied file is judged by its source's length and time alone, without reading it, so
          // one that changed with both the same is taken as unchanged.
          if (there && before->size == inv.sizes[file] && before->modified == inv.modified[file]) {
            d.skipped = true;
            return true;
          }
          bool readFailed = false;
          const int e = host::CopyWhole(source, target, readFailed);
          (readFailed ? d.readError : d.writeError) = e;
          d.written = e == 0;
          // A source that cannot be read costs only that file; a failed write stops the run, since
          // the next ones would likely fail as well.
          return e == 0 || readFailed;
        }
        // The page is converted into a new file that gets its name only when it differs from
        // the earlier run's output.
        host::FileWriter writer;
        FileReferences refs;
        // Only the number of references left is needed, so the lists, which could grow with a
        // page, are not filled.
        refs.listed = false;
        Converted converted;
        bool readFailed = false;
        if (int e = ConvertFile(inv, file, source, &writer, target, refs, converted, readFailed);
            e != 0) {
          (readFailed ? d.readError : d.writeError) = e;
          // True after a read error, so the run goes on; false after a write error, which stops
          // it.
          return readFailed;
        }
        d.left = static_cast<uint32_t>(refs.leftCount);
        d.outputSize = converted.size;
        d.digest = converted.digest;
        // A page is converted each time even when its source is the same, because a new name of
        // another file can change its links. If the digest matches, the writer goes without
        // Finish, so the new file gets no name and the old output stays untouched.
        if (there && before->digest == d.digest) {
          d.skipped = true;
          return true;
        }
        d.writeError = writer.Finish();
        d.written = d.writeError == 0;
        return d.written;
      },
      progress, [&](size_t i) { return std::string(inv.items[chosen[i]].path); },
      [&](size_t i) { return inv.sizes[chosen[i]]; });

  size_t pages = 0, copies = 0, skipped = 0, left = 0;
  for (size_t i = 0; i < chosen.size(); ++i) {
    const Done& d = done[i];
    // Looked at before `whole`, because a failed write also stops the run and would otherwise be
    // reported as a stop by the user. With several failures the first in the files' order is
    // named.
    if (d.writeError != 0) {
      return writeFailed(std::string(outputOf(i)), d.writeError);
    }
    if (d.readError != 0)
      site.unreadable.push_back(UnreadableLine(inv.items[chosen[i]].path, d.readError));
    if (d.written) ++(inv.kinds[chosen[i]] == Kind::kFile ? copies : pages);
    if (d.skipped) ++skipped;
    left += d.left;
  }
  if (!whole) {
    // The running list is left in the folder, which lets the next run recognise it and go on with
    // the same names.
    return Fail(kExitQuit,
                "stopped: the output folder holds whole files and no manifest; run again to go on");
  }
  // The files must be on disk before the manifest is, or after a crash it could vouch for outputs
  // that were lost.
  if (int e = host::FlushFileSystem(out.root); e != 0) {
    return Fail(kExitSiteWriteFailed, FileFailureLine(FileStep::kFlush, "the output folder", e));
  }
  if (!partial) {
    const int written = WriteList(
        manifestPath,
        ManifestFirstLine(site.source, inv.tree) + std::string(kFileHeader) +
            std::string(kManifestColumns) + "\n",
        chosen.size(), [&](size_t i, std::string& line) {
          const Done& d = done[i];
          line.clear();
          // The line stays empty, so the file is missing from the manifest. The next run then
          // finds nothing to compare it with and tries it again.
          if (!d.written && !d.skipped) return;
          const bool page = inv.kinds[chosen[i]] != Kind::kFile;
          // The last column is a digest for pages and style sheets and "-" for copies, which are
          // compared by the source's length and time.
          line = FileLine(inv, chosen[i]) + "\t" + std::to_string(inv.sizes[chosen[i]]) + "\t" +
                 std::to_string(inv.modified[chosen[i]]) + "\t" + std::to_string(d.outputSize) +
                 "\t" + (page ? DigestText(d.digest) : "-") + "\n";
        });
    if (written != 0) {
      return writeFailed(std::string(kManifestName), written);
    }
    if (int e = host::Flush(manifestPath); e != 0) {
      return Fail(kExitSiteWriteFailed, FileFailureLine(FileStep::kFlush, "PAGEMEND.LST", e));
    }
    // Removed only after the manifest is flushed, so a crash in between leaves both lists, and
    // OpenOutput takes the manifest first. The folder is then flushed for the changed names.
    host::Remove(runningPath);
    if (int e = host::Flush(out.root); e != 0) {
      return Fail(kExitSiteWriteFailed, FileFailureLine(FileStep::kFlush, "the output folder", e));
    }
  }
  OutputLines.push_back("Site: " + std::to_string(pages) + " pages and style sheets converted, " +
                        std::to_string(copies) + " files copied, " + std::to_string(skipped) +
                        " unchanged, " + std::to_string(left) + " references left as written, " +
                        std::to_string(site.unreadable.size()) + " unreadable");
  for (const std::string& line : site.unreadable) ReportError(line);
  // Unreadable files give their own status although everything else was converted and the manifest
  // written.
  return site.unreadable.empty() ? 0 : kExitSiteUnreadable;
}

}  // namespace pagemend::site
