// The converter's run flow.
#include "pagemend/run_flow.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pagemend/converter.h"
#include "pagemend/failures.h"
#include "pagemend/plan.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/files/paths.h"
#include "varnolib/files/result_words.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace pagemend {

std::string PagePath;
std::string PageName;
std::string TempPath;
std::string BackupName;

namespace {

namespace dos = platform::dos;
using varnolib::ColorScheme;
using varnolib::DarkScheme;

constexpr char kTempName[] = "BWTEMP.WEB";
constexpr char kOldName[] = "OLDWEB.HTM";

// The page as the file operations name it: its directory with the file name spelled as typed
// (a host name picks that exact host entry), and the page's stamp when it was opened.
std::string PageFile;
dos::FileStamp OpenedStamp;
RunOptions Options;
// The files this run holds, apart from their names: the page it read, the BWTEMP.WEB it wrote and
// the old page under OLDWEB.HTM after the swap. A name is renamed or deleted only while it names
// one of them (another program may have put its own file under that name).
dos::FileIdentity PageIdentity;
dos::FileIdentity TempIdentity;
dos::FileIdentity BackupIdentity;

// The file number of OLDWEB.HTM while the page is copied there.
constexpr int kBackupFile = 3;
// The run's conversion, and with --files the plan of the files the page refers to and the names
// the conversion gives their references.
Converter Conversion;
FilePlan Plan;
std::unique_ptr<FilesNamer> Namer;

// --files: the files the page refers to, worked out before the conversion. A failure ends the run
// as any other read failure, and a reference that would reach another file than it reaches now
// stops it: BWTEMP.WEB goes with the program, the page stays as it was.
void PlanFiles() {
  Plan = FilePlan{};
  if (int error = MakeFilePlan(PageFile, Plan); error != 0) {
    FileFailure(FileStep::kRead, "the page", error);
  }
  if (HasClashes(Plan)) {
    int clashes = 0;
    for (const PlannedReference& ref : Plan.references) {
      if (ref.file != PlannedReference::File::kClash) continue;
      ++clashes;
      ReportError("clash: " + EscapeField(ref.reference) + " would become " +
                  EscapeField(ref.newName) + ", the name of another file");
    }
    StatusFailure(" ERROR: Files would share a short name.  Nothing was changed. ",
                  std::to_string(clashes) +
                      " reference(s) would reach another file than they reach now (nothing was "
                      "changed); pagemend --site gives such files names of their own",
                  3.0f, kExitPlanClashes);
  }
  Namer = std::make_unique<FilesNamer>(Plan);
  Conversion.namer = Namer.get();
}

// Where the questions and the DONE screen put what they show.
constexpr int16_t kBackupRow = 18;
constexpr int16_t kDeleteRow = 20;
constexpr int16_t kOutcomeRow = 21;
constexpr int16_t kFilesRow = 22;
constexpr int16_t kOutsideRow = 23;
// The page's path fits between the text around it and the frame's right edge (column 79).
constexpr size_t kQuestionPathWidth = 79 - 5 + 1 - 20 - 5 - 9;  // "Begin checking file " ... " ? "
constexpr size_t kProgressPathWidth = 79 - 5 + 1 - 14;          // "Checking file "

void PrintAt(int row, int col, const std::string& text) {
  platform::Locate(row, col);
  platform::Print(text);
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Is there an entry (file or folder) of that name in the DOS view of dir; isDir tells which.
bool EntryExists(const std::string& dir, const std::string& name, bool* isDir = nullptr) {
  dos::DirEntry entry;
  const bool found =
      dos::FindFirst(JoinPath(dir, name), dos::kAttrDirectory | dos::kAttrHidden, entry) == 0;
  if (isDir != nullptr) *isDir = found && (entry.attributes & dos::kAttrDirectory) != 0;
  return found;
}

// The first of OLDWEB1.HTM ... OLDWEB9.HTM that is not taken in dir; "" when all are.
std::string FreeBackupName(const std::string& dir) {
  for (char n = '1'; n <= '9'; ++n) {
    const std::string name = std::string("OLDWEB") + n + ".HTM";
    if (!EntryExists(dir, name)) return name;
  }
  return "";
}

[[noreturn]] void TooManyBackups() {
  StatusFailure(" ERROR: OLDWEB.HTM and OLDWEB1.HTM to OLDWEB9.HTM all exist.  Stopped. ",
                "OLDWEB.HTM and OLDWEB1.HTM to OLDWEB9.HTM all exist in the page's folder; "
                "delete or move old copies and start again (nothing was changed)",
                3.0f, kExitTooManyBackups);
}

// Whether a name names that file now.
bool Names(const std::string& path, const dos::FileIdentity& file) {
  dos::FileIdentity now;
  return dos::IdentityAt(path, now) == 0 && now == file;
}

// What the disk holds after a swap that did not take place, as it is now: where the page is, and
// whether BWTEMP.WEB still holds the converted page.
std::string SwapState() {
  const std::string oldPath = JoinPath(varnolib::StartDir, kOldName);
  std::string state;
  if (Names(PageFile, PageIdentity)) {
    state = "the page is as it was";
  } else if (Names(oldPath, PageIdentity) || Names(oldPath, BackupIdentity)) {
    state = "the page is not under its name: OLDWEB.HTM holds it";
  } else {
    state = "the page is not under its name";
  }
  if (Names(TempPath, TempIdentity)) state += "; BWTEMP.WEB holds the converted page";
  return state;
}

// Bell and 2-second pause after " Could not rename file.  Operation aborted. ", then the end.
[[noreturn]] void RenameError() {
  StatusFailure(" Could not rename file.  Operation aborted. ",
                "could not rename the page to OLDWEB.HTM and the converted page to its name (" +
                    SwapState() + ")",
                2.0f, kExitRenameFailed);
}

// Deletes OLDWEB.HTM when it still is the old page this run put there; 0, or the DOS error.
int DeleteOwnBackup(const std::string& oldPath) {
  dos::FileIdentity now;
  if (int e = dos::IdentityAt(oldPath, now); e != 0) return e;
  if (now != BackupIdentity) return dos::kAccessDenied;
  return dos::DeleteFile(oldPath);
}

// Why the command line names no usable page, for standard error: the words of the box the path
// check showed on the screen ("Path ... does not exist.", "File ... not found."), with the path
// as the box showed it, and what the box cannot say (no such drive, a folder) after them.
// `checked` is the page's path as it was checked.
std::string NoPageLine(const std::string& tail, const std::string& checked) {
  if (TypedPagePath.empty()) return "no page named on the command line";
  if (tail.empty()) return "the path lies on no drive";
  std::string name = checked, dir;
  varnolib::SplitPath(name, dir);
  dir = InCapitals(dir);
  if (dir.size() > 2 && dir.back() == '\\') dir.pop_back();
  if (dir.size() == 2) dir += '\\';
  const std::string path = "path " + dir + " does not exist";
  const std::string file = "file " + JoinPath(dir, name) + " not found";
  std::string canonical;
  switch (dos::Canonical(tail, canonical)) {
    case 0:
      break;
    case dos::kNoSuchDrive:
      return path + " (there is no drive " + dir.substr(0, 2) + ")";
    case dos::kDiskNotReady:
      return path + " (the drive is not ready)";
    case dos::kBadFileName:
      return "bad file name";
    case dos::kPathNotFound:
      return path;
    default:
      return file;
  }
  dos::DirEntry entry;
  if (dos::FindFirst(canonical, dos::kAttrDirectory | dos::kAttrHidden, entry) == 0 &&
      (entry.attributes & dos::kAttrDirectory) != 0) {
    return file + " (it is a folder, not a page)";
  }
  int64_t size = 0;
  if (dos::FindFirst(canonical, dos::kAttrHidden, entry) == 0 &&
      dos::FileSize(canonical, size) != 0) {
    return file + " (it is a FIFO or a device, not a page)";
  }
  return file;
}

// The earlier OLDWEB.HTM goes back under its name (after a failure later in the swap).
void RestoreBackup() {
  if (BackupName.empty()) return;
  if (dos::RenameFile(JoinPath(varnolib::StartDir, BackupName), kOldName) == 0) BackupName.clear();
}

// Moves an earlier OLDWEB.HTM out of the way of the swap, to the first free OLDWEBn.HTM.
void KeepEarlierBackup() {
  BackupName.clear();
  bool isDir = false;
  if (!EntryExists(varnolib::StartDir, kOldName, &isDir)) return;
  // A folder of that name is no copy of ours: it stays, and the page cannot be swapped.
  if (isDir) RenameError();
  const std::string free = FreeBackupName(varnolib::StartDir);
  if (free.empty()) TooManyBackups();
  if (dos::RenameFile(JoinPath(varnolib::StartDir, kOldName), free) != 0) RenameError();
  BackupName = free;
}

// The swap by a second name: OLDWEB.HTM becomes a second name of the page, then BWTEMP.WEB takes
// the page's name in one step. The page's name names the old or the new page at every moment.
// 0 when done, 75 when the file system keeps no second names (nothing was changed), another
// error when the swap failed (nothing was changed either).
int SwapByLink(const std::string& oldPath) {
  const int linked = dos::LinkFile(PageFile, oldPath);
  if (linked == dos::kAccessDenied) return dos::kAccessDenied;
  if (linked != 0) return linked;
  BackupIdentity = PageIdentity;
  const int renamed = dos::RenameOver(TempPath, PageFile);
  if (renamed != 0) DeleteOwnBackup(oldPath);
  return renamed;
}

// Copies the page into OLDWEB.HTM (which does not exist) with the page's rights, on stable
// storage when it returns 0.
int CopyToBackup(const std::string& oldPath) {
  if (EntryExists(varnolib::StartDir, kOldName)) return dos::kFileExists;
  if (int e = dos::Open(kPageFile, PageFile, dos::OpenMode::kInput); e != 0) return e;
  dos::FileIdentity read;
  if (int e = dos::IdentityOf(kPageFile, read); e != 0) return e;
  if (read != PageIdentity)
    return dos::kAccessDenied;  // another file stands under the page's name now
  if (int e = dos::Open(kBackupFile, oldPath, dos::OpenMode::kOutput); e != 0) return e;
  if (int e = dos::IdentityOf(kBackupFile, BackupIdentity); e != 0) return e;
  std::vector<char> buffer(256 * 1024);
  for (int64_t at = 0;;) {
    size_t got = 0;
    if (int e = dos::ReadAt(kPageFile, at, buffer.data(), buffer.size(), got); e != 0) return e;
    if (got == 0) break;
    if (int e = dos::Write(kBackupFile, std::string_view(buffer.data(), got)); e != 0) return e;
    at += static_cast<int64_t>(got);
  }
  if (int e = dos::CopyRights(kPageFile, kBackupFile); e != 0) return e;
  if (int e = dos::Flush(kBackupFile); e != 0) return e;
  if (int e = dos::Close(kBackupFile); e != 0) return e;
  return dos::Close(kPageFile);
}

// The swap where second names cannot be had: the page is copied to OLDWEB.HTM and flushed, then
// BWTEMP.WEB takes the page's name in one step, so the page's name names the old or the new page
// at every moment here too. A failure removes the copy. 0 when done.
int SwapByCopy(const std::string& oldPath) {
  BackupIdentity = {};
  int e = CopyToBackup(oldPath);
  if (e == 0) e = dos::FlushFolder(varnolib::StartDir);
  if (e == 0) e = dos::RenameOver(TempPath, PageFile);
  if (e != 0) {
    dos::Close(kBackupFile);
    dos::Close(kPageFile);
    if (BackupIdentity != dos::FileIdentity{}) DeleteOwnBackup(oldPath);
  }
  return e;
}

// Waits, saying so, while another run of the converter works in the page's folder, then holds
// the folder's lock until the program ends: two runs in one folder never share BWTEMP.WEB or
// OLDWEB.HTM. ESC stops the wait (nothing has been changed). Through a pipe the keys are answers
// to the questions to come, so only a signal stops the wait there.
void LockTheFolder() {
  bool busy = false, locked = false;
  int error = dos::TryLockFolder(varnolib::StartDir, busy, locked);
  if (error != 0) FileFailure(FileStep::kOpen, "the page's folder", error);
  if (!busy) return;
  platform::Locate(StatusRow, 1);
  platform::SetColors(ColorScheme[2], DarkScheme[6]);
  varnolib::BlankBoxRows(1);
  PrintAt(StatusRow, 5,
          " Waiting: another run of the converter works in this folder (ESC stops). ");
  platform::ShowScreenNow();
  const bool pollKeys = !platform::KeysReadAhead();
  double last = platform::Clock();
  while (busy) {
    if (pollKeys) {
      const std::string key = platform::ReadKeyNoWait();
      if (key == varnolib::EscChar) {
        StatusFailure(" Stopped: another run of the converter works in this folder. ",
                      "stopped waiting for another run of the converter in the page's folder "
                      "(nothing was changed)",
                      2.0f, kExitWaitStopped);
      }
      if (!key.empty()) platform::Beep();
    }
    double elapsed = platform::Clock() - last;
    if (elapsed < 0) elapsed += 86400.0;  // past midnight
    if (elapsed < 0.05) continue;
    last = platform::Clock();
    error = dos::TryLockFolder(varnolib::StartDir, busy, locked);
    if (error != 0) FileFailure(FileStep::kOpen, "the page's folder", error);
  }
}

void ShowDoneScreen() {
  platform::Locate(StatusRow, 1);
  platform::SetColors(ColorScheme[7], DarkScheme[6]);
  varnolib::BlankBoxRows(1);
  platform::Locate(StatusRow, 5);
  varnolib::PrintHighlighted(4, "DONE");
  if (!BackupName.empty()) {
    platform::Locate(kBackupRow, 1);
    varnolib::BlankRows(1);
    PrintAt(kBackupRow, 1, " The earlier OLDWEB.HTM is kept as " + BackupName + ". ");
  }
}

}  // namespace

PageArgument ReadPageArgument(const std::vector<std::string>& args, const std::string& hostFolder) {
  PageArgument page;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) page.typed += ' ';
    page.typed += args[i];
  }
  const size_t first = page.typed.find_first_not_of(' ');
  page.typed.erase(0, first == std::string::npos ? page.typed.size() : first);
  std::string tail = page.typed;
  if (tail.empty()) return page;

  const bool namesDrive = tail.size() >= 2 && IsLetter(tail[0]) && tail[1] == ':';
  const bool rooted = tail[0] == '\\';
  if (!namesDrive && !rooted) {
    // A host path. Its file name, as typed, names the exact host entry.
    const size_t cut = tail.find_last_of("/\\");
    page.entry = cut == std::string::npos ? tail : tail.substr(cut + 1);
    if (tail[0] != '/' && !hostFolder.empty()) {
      // Relative: from the host's current folder, which need not lie on any drive.
      std::string host = tail;
      for (char& c : host) {
        if (c == '\\') c = '/';
      }
      tail = hostFolder + "/" + host;
    }
    if (tail.find('/') != std::string::npos) {
      std::string dosPath;
      // A host path under no drive names no page at all (not some other drive's folder).
      if (dos::DosPathOfHost(tail, dosPath) != 0) {
        page.entry.clear();
        return page;
      }
      tail = dosPath;
    }
  }
  tail = InCapitals(std::move(tail));
  // A path with a directory that is not absolute (WEB\PAGE.HTM, ..\PAGE.HTM, \WEB\PAGE.HTM,
  // C:PAGE.HTM) is completed here; a bare name is completed by the run flow.
  const bool bare = tail.find_first_of("\\:") == std::string::npos;
  const bool absolute = tail.size() >= 3 && IsLetter(tail[0]) && tail[1] == ':' && tail[2] == '\\';
  if (!bare && !absolute) {
    std::string full;
    if (dos::Canonical(tail, full) == 0) tail = full;
  }
  page.tail = tail;
  return page;
}

std::string CommandTail(const std::vector<std::string>& args) {
  return ReadPageArgument(args).tail;
}

std::string FitPath(const std::string& path, size_t width) {
  if (path.size() <= width) return path;
  if (width <= 3) return path.substr(0, width);
  const size_t keep = width - 3;
  const size_t head = (keep + 1) / 2;
  return path.substr(0, head) + "..." + path.substr(path.size() - (keep - head));
}

void ShowConverterTitle(int16_t& row) {
  varnolib::ClearScreen();
  platform::SetColors(DarkScheme[2], ColorScheme[1]);
  int16_t col = 1;
  const int16_t top = 1, lines = 6;
  varnolib::DrawDoubleBoxAt(lines, top, "", col, 80);
  // The frame's bottom edge (row 8). Taken from the geometry rather than from the cursor: a
  // bottom edge printed up to column 80 may leave the cursor on the row below.
  row = static_cast<int16_t>(top + lines + 1);
  platform::SetColors(ColorScheme[1], DarkScheme[7]);
  platform::Locate(1, 1);
  int16_t column = 0, left = 1;
  varnolib::CenterText(1, " Brimwick's Web page Converter ", column, left, 80);
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
  PrintAt(3, 5, "A Web page saved to a file off the Net may contain filenames DOS computers");
  PrintAt(4, 5, "can not handle.  This program will re-write saved Web page files so that");
  PrintAt(5, 5, "all image filenames are local and renamed to 8 characters as will be the");
  PrintAt(6, 5, "case when graphics are captured using the right mouse button.");
  platform::SetColors(ColorScheme[7], DarkScheme[6]);
  col = 1;
  varnolib::DrawDoubleBoxAt(7, row, "", col, 80);
}

void FinishConversion() {
  // The page must still be what was converted: a page that grew, shrank or was rewritten
  // meanwhile would be replaced by a conversion of something it no longer is.
  dos::FileStamp now;
  int error = dos::StampOf(kPageFile, now);
  if (error != 0) FileFailure(FileStep::kRead, "the page", error);
  if (now != OpenedStamp || now.size != Conversion.pageLength) {
    StatusFailure(" ERROR: The page changed while it was converted.  Program terminated. ",
                  "the page changed while it was converted (nothing was changed; start again)",
                  3.0f, kExitReadFailed);
  }
  // The converted page gets the page's rights (mode, and owner and group where the program may)
  // before it takes the page's place.
  error = dos::CopyRights(kPageFile, kTempFile);
  if (error != 0) FileFailure(FileStep::kWrite, kTempName, error);
  // Everything written reaches stable storage before anything is renamed.
  error = dos::Flush(kTempFile);
  if (error != 0) FileFailure(FileStep::kFlush, kTempName, error);
  error = dos::Close(kTempFile);
  if (error != 0) FileFailure(FileStep::kClose, kTempName, error);
  error = dos::Close(kPageFile);
  if (error != 0) FileFailure(FileStep::kClose, "the page", error);
  // The names must still name the files this run holds: the page it read and the BWTEMP.WEB it
  // wrote (another program may have put its own files there meanwhile).
  if (!Names(PageFile, PageIdentity)) {
    StatusFailure(" ERROR: The page changed while it was converted.  Program terminated. ",
                  "the page changed while it was converted (nothing was changed; start again)",
                  3.0f, kExitReadFailed);
  }
  if (!Names(TempPath, TempIdentity)) {
    StatusFailure(" Could not rename file.  Operation aborted. ",
                  "BWTEMP.WEB is no longer the converted page: another program replaced it (the "
                  "page is as it was)",
                  2.0f, kExitRenameFailed);
  }

  // From here on BWTEMP.WEB is a whole conversion on the disk: it stays when the swap fails.
  dos::KeepScratchFile();

  // The name the converted page takes is the page's own directory entry (a link's own name,
  // the exact host spelling), worked out before anything is renamed.
  std::string realName;
  if (dos::EntryName(PageFile, realName) != 0) RenameError();
  KeepEarlierBackup();

  const std::string oldPath = JoinPath(varnolib::StartDir, kOldName);
  int swapped = SwapByLink(oldPath);
  if (swapped == dos::kAccessDenied) swapped = SwapByCopy(oldPath);
  if (swapped != 0) {
    RestoreBackup();
    RenameError();
  }
  // The new names reach stable storage before the old page may be deleted; when they cannot,
  // the old page goes back under its name.
  error = dos::FlushFolder(varnolib::StartDir);
  if (error != 0) {
    if (Names(oldPath, BackupIdentity)) dos::RenameOver(oldPath, PageFile);
    RestoreBackup();
    FileFailure(FileStep::kFlush, "the page's folder", error);
  }

  ShowDoneScreen();
  if (Options.copyFiles) {
    FilePlan& plan = Plan;
    CopyPlannedFiles(plan);
    const std::string summary = FilesSummary(plan);
    platform::Locate(kFilesRow, 1);
    platform::SetColors(ColorScheme[7], DarkScheme[6]);
    varnolib::BlankRows(1);
    // Cut to the row, so that large counts do not run on into the delete question's row.
    PrintAt(kFilesRow, 1, (" " + summary + ". ").substr(0, 80));
    OutputLines.push_back(summary);
    for (const std::string& note : plan.notes) OutputLines.push_back(note);
    // The references refused as outside the page's folder, on the row below as far as they fit.
    std::string outside;
    for (const PlannedReference& ref : plan.references) {
      if (ref.file != PlannedReference::File::kOutside) continue;
      ReportError("not copied, outside the page's folder: " + EscapeField(ref.reference));
      outside += (outside.empty() ? "" : ", ") + EscapeField(ref.reference);
    }
    if (!outside.empty()) {
      platform::Locate(kOutsideRow, 1);
      varnolib::BlankRows(1);
      PrintAt(kOutsideRow, 1, (" Outside the page's folder: " + outside + " ").substr(0, 80));
    }
    if (plan.failed > 0) ReportError("could not copy " + std::to_string(plan.failed) + " file(s)");
  }

  platform::Locate(kDeleteRow, 1);
  platform::SetColors(ColorScheme[7], DarkScheme[6]);
  varnolib::BlankRows(1);
  platform::Print(" Delete old Web file now saved as OLDWEB.HTM  ?  ");
  std::string answer = "Y", arrow;
  int16_t arrowMode = 0;
  varnolib::ChooseYesNo(answer, arrowMode, arrow);
  // What became of OLDWEB.HTM is said on the screen and on standard output (through a pipe the
  // screen is cleared at the end like everywhere else).
  std::string outcome = "The old page is kept as OLDWEB.HTM.";
  if (answer == "Y") {
    error = DeleteOwnBackup(oldPath);
    if (error == 0 || (error == dos::kFileNotFound && !EntryExists(varnolib::StartDir, kOldName))) {
      outcome = "The old page (OLDWEB.HTM) is deleted.";
    } else {
      const std::string why =
          error == dos::kAccessDenied ? "it is no longer the old page" : dos::ErrorText(error);
      OutputLines.push_back(outcome);
      ShowStatusError(" ERROR: Cannot delete OLDWEB.HTM (" + why + ").  It is kept. ", 3.0f);
      ReportError("cannot delete OLDWEB.HTM (" + why +
                  "); the page is converted and its old copy stays as OLDWEB.HTM");
      EndConverter(kExitDeleteFailed);
    }
  }
  OutputLines.push_back(outcome);
  platform::Locate(kOutcomeRow, 1);
  platform::SetColors(ColorScheme[7], DarkScheme[6]);
  varnolib::BlankRows(1);
  PrintAt(kOutcomeRow, 1, " " + outcome + " ");
  platform::ShowScreenNow();
  if (Options.copyFiles && Plan.failed > 0) EndConverter(kExitCopyFailed);
}

void RunConverter(const std::string& commandTail) {
  PageArgument page;
  page.tail = commandTail;
  page.typed = commandTail;
  RunConverter(page);
}

void RunConverter(const PageArgument& argument, const RunOptions& options) {
  Options = options;
  TypedPagePath = argument.typed;
  ErrorLines.clear();
  OutputLines.clear();
  BackupName.clear();
  int16_t row = 0;
  ShowConverterTitle(row);
  StatusRow = static_cast<int16_t>(row + 2);
  platform::SetForeground(ColorScheme[2]);

  // The page: its directory becomes the working directory; a bare name lives in the start-up
  // directory.
  PagePath = argument.tail;
  std::string dir;
  PageName = PagePath;
  varnolib::SplitPath(PageName, dir);
  if (!dir.empty()) {
    varnolib::StartDir = dir;
  } else {
    PagePath = JoinPath(varnolib::StartDir, PagePath);
  }
  const std::string checked = PagePath;
  if (!argument.tail.empty()) {
    std::string result;
    varnolib::ResolveFileSpec(PagePath, varnolib::StartDir, result);
    if (result == varnolib::kResultAbort) PagePath.clear();
  } else {
    PagePath.clear();
  }
  // Only a regular file is a page: a FIFO or a device under the name is not found (and is never
  // opened, so nothing waits for it).
  if (!PagePath.empty()) {
    std::string dir = PagePath, name = PagePath;
    varnolib::SplitPath(name, dir);
    int64_t size = 0;
    if (dos::FileSize(JoinPath(dir, argument.entry.empty() ? name : argument.entry), size) != 0) {
      PagePath.clear();
    }
  }
  platform::Locate(StatusRow, 5);
  if (PagePath.empty()) {
    platform::SetColors(ColorScheme[2], DarkScheme[9]);
    platform::Print(" ERROR: No path or filename provided in command line. ");
    platform::NewLine();
    platform::Beep();
    varnolib::WaitKeyOrTimeout(3.0f);
    ReportError(NoPageLine(argument.tail, checked));
    EndConverter(kExitNoPage);
  }
  // The converter's own two files cannot be the page: the swap would delete or overwrite it.
  if (PageName == kTempName || PageName == kOldName) {
    platform::SetColors(ColorScheme[2], DarkScheme[9]);
    platform::Print(" ERROR: The page may not be named BWTEMP.WEB or OLDWEB.HTM. ");
    platform::NewLine();
    platform::Beep();
    varnolib::WaitKeyOrTimeout(3.0f);
    ReportError("the page may not be named BWTEMP.WEB or OLDWEB.HTM");
    EndConverter(kExitReservedName);
  }
  {
    std::string pageDir = PagePath, name = PagePath;
    varnolib::SplitPath(name, pageDir);
    PageFile = JoinPath(pageDir, argument.entry.empty() ? name : argument.entry);
  }

  // Confirmation.
  platform::Locate(StatusRow, 5);
  platform::SetColors(ColorScheme[2], DarkScheme[6]);
  platform::Print("Begin checking file ");
  varnolib::PrintHighlighted(4, FitPath(PagePath, kQuestionPathWidth));
  platform::Print(" ?   ");
  std::string answer = "Y", arrow;
  int16_t arrowMode = 0;
  varnolib::ChooseYesNo(answer, arrowMode, arrow);
  if (answer == varnolib::EscChar || answer == "N") {
    varnolib::ClearScreen();
    // An ESC that stands in for input that ran out is no answer.
    platform::EndProgram(platform::InputRanOut() ? platform::kInputExhausted : kExitConverted);
  }
  // From here until the end this run owns BWTEMP.WEB and OLDWEB.HTM in the page's folder.
  LockTheFolder();
  // No conversion when the old copies could not be kept afterwards.
  if (EntryExists(varnolib::StartDir, kOldName) && FreeBackupName(varnolib::StartDir).empty()) {
    TooManyBackups();
  }

  // Progress screen.
  platform::SetColors(ColorScheme[2], DarkScheme[6]);
  platform::Locate(StatusRow, 1);
  varnolib::BlankBoxRows(1);
  platform::Locate(StatusRow, 5);
  platform::Print("Checking file ");
  varnolib::PrintHighlighted(4, FitPath(PagePath, kProgressPathWidth));
  Converter& c = Conversion;
  c = Converter{};
  c.places.positionRow = static_cast<int16_t>(StatusRow + 2);
  platform::Locate(c.places.positionRow, 5);
  platform::Print("Reading character position:  ");
  c.places.positionColumn = static_cast<int16_t>(platform::CursorCol());
  c.places.changesRow = static_cast<int16_t>(c.places.positionRow + 2);
  platform::Locate(c.places.changesRow, 5);
  platform::Print("Changes made:  ");
  c.places.changesColumn = static_cast<int16_t>(platform::CursorCol());
  platform::SetColors(ColorScheme[2], DarkScheme[9]);
  platform::Print(" 0 ");

  // A page that may not be written (read-only) is refused, as DOS refuses to open it for
  // writing: it would be replaced by a file that may.
  int error = dos::CheckWritable(PageFile);
  if (error != 0) FileFailure(FileStep::kOpen, "the page", error);
  error = dos::Open(kPageFile, PageFile, dos::OpenMode::kInput);
  if (error != 0) FileFailure(FileStep::kOpen, "the page", error);
  error = dos::Length(kPageFile, c.pageLength);
  if (error == 0) error = dos::StampOf(kPageFile, OpenedStamp);
  if (error == 0) error = dos::IdentityOf(kPageFile, PageIdentity);
  if (error != 0) FileFailure(FileStep::kRead, "the page", error);
  if (c.pageLength == 0) {
    StatusFailure(" File size = 0.  Program terminated. ", "the page is empty", 3.0f,
                  kExitEmptyPage);
  }

  TempPath = JoinPath(varnolib::StartDir, kTempName);
  varnolib::DeleteIfPresent(varnolib::StartDir, kTempName);
  error = dos::Open(kTempFile, TempPath, dos::OpenMode::kOutput);
  if (error == 0) error = dos::IdentityOf(kTempFile, TempIdentity);
  if (error != 0) FileFailure(FileStep::kOpen, kTempName, error);
  // Until the conversion is whole, BWTEMP.WEB goes with the program however it ends.
  dos::SetScratchFile(TempPath);
  if (Options.copyFiles) PlanFiles();

  ConvertPage(c);
  FinishConversion();
  EndConverter(kExitConverted);
}

}  // namespace pagemend
