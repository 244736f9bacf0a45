// The DOS view of the host file system: drive letters mapped to host folders, backslash paths,
// upper-case names, per-drive current directories, numbered open files, DOS error numbers.
//
// Every function returns 0 on success or a DOS error number, named in the table of error numbers
// below; the layer refuses some requests itself: a record longer than the record length
// (kRecordTooLong), a negative position or record number below 1 (kBadRecordNumber), a rename to
// another drive (kOtherDrive).
//
// Host errors map as: ENOENT 53 (76 for a folder on the way), ENOTDIR 76, EACCES/EPERM/EROFS 70,
// ENOSPC/EDQUOT/EFBIG 61, EIO 72 (a read error), ENAMETOOLONG/EINVAL/EILSEQ 64, EEXIST 58,
// EMFILE/ENFILE 67, EBADF 52, EISDIR/ENOTEMPTY/EBUSY/ELOOP/EXDEV 75, ENXIO/ENODEV/ENOMEDIUM 71,
// anything else 57. No exception leaves these functions. A write past the process's file size
// limit (ulimit -f) is a full disk (61) too: the platform's start-up and every Open for writing
// catch SIGXFSZ (a handler that does nothing, so the write fails with EFBIG), unless the program
// has an action of its own for it. A name with a control character or one of " < > | : (or a
// wildcard outside a search) is a bad name, 64. A symbolic link is followed only when its target
// lies inside the drive's folder; any other link is refused with 75 (and is invisible to
// FindFirst).
//
// Paths may be absolute ("C:\DATA\X.TXT"), drive-relative ("C:X.TXT", relative to that drive's
// current directory), rooted ("\DATA\X.TXT" on the current drive) or relative ("X.TXT",
// "SUB\X.TXT", "..\X.TXT"). Both '\' and '/' separate. ".." never climbs above a drive's root, so
// no path ever leaves its drive's folder. Names are looked up case-insensitively (an exact match
// first, then the host spelling of a host path given to DosPathOfHost when that entry still
// exists, then the first match in byte order of the host names); a created file where no match
// exists gets the name as written. A folder is read once for its names, which are kept while its
// modification and change times stay the same and followed through the layer's own changes; a
// change another program makes within two seconds of the folder's last change (the coarsest time
// stamps file systems keep) is seen once those two seconds are over.
//
// Settings (environment, read when the drive table is first used or by ReloadDriveSettings):
//   VARNO_DRIVES   drive map, "A=/media/floppy;C=/": letter '=' host folder, ';' separated.
//                  Default: C: is the host's root. Unmapped letters do not exist.
//   VARNO_DOSVER   DOS version "major.minor", default "6.22".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

// ---- Error numbers ------------------------------------------------------------------------------

inline constexpr int kOutOfMemory = 7;       // memory for the request cannot be had
inline constexpr int kRecordTooLong = 50;    // record longer than the record length
inline constexpr int kBadFileNumber = 52;    // no such open file number
inline constexpr int kFileNotFound = 53;     // file not found
inline constexpr int kBadFileMode = 54;      // the file is not open for that access
inline constexpr int kFileAlreadyOpen = 55;  // the file number is in use
inline constexpr int kDeviceError = 57;      // device I/O error
inline constexpr int kFileExists = 58;       // file already exists
inline constexpr int kDiskFull = 61;         // disk full
inline constexpr int kInputPastEnd = 62;     // input past end (a file shorter than it was)
inline constexpr int kBadRecordNumber = 63;  // negative position or record number below 1
inline constexpr int kBadFileName = 64;      // bad file name
inline constexpr int kTooManyFiles = 67;     // too many files
inline constexpr int kNoSuchDrive = 68;      // device unavailable: the drive does not exist
inline constexpr int kWriteProtected = 70;   // permission denied (write-protected)
inline constexpr int kDiskNotReady = 71;     // disk not ready: the drive's folder is missing
inline constexpr int kDiskMediaError = 72;   // disk-media error (a host read error)
inline constexpr int kOtherDrive = 74;       // rename to another drive
inline constexpr int kAccessDenied = 75;     // path/file access error
inline constexpr int kPathNotFound = 76;     // path not found

// The words that say what an error number means, for every message of the programs and the
// library that explains one: "disk full", "write-protected", ...; "DOS error N" for a number the
// layer does not give.
std::string ErrorText(int error);

// ---- Drives and directories ---------------------------------------------------------------------

// Reads the drive settings from the environment again. Every current directory goes back to its
// drive's root, except on the drive whose folder holds the host working directory: that drive
// becomes current with the working directory as its current directory. When no drive holds it,
// the current drive is C: (or the first mapped letter). The first use of the drive table does
// the same.
void ReloadDriveSettings();
// Maps a drive letter to a host folder ("" unmaps it). For tests and programs.
void MapDrive(char letter, const std::string& hostFolder);
// Removes every mapping (no drive exists afterwards).
void ClearDrives();
// True when the letter is mapped (whether or not its folder exists).
bool DriveExists(char letter);
// The host folder a letter maps to ("" when unmapped).
std::string DriveFolder(char letter);

// The current drive letter (upper case).
char CurrentDrive();
// Makes a drive current; 68 when it does not exist. Does not touch the disk.
int SelectDrive(char letter);
// The current directory of a drive in canonical form, "C:\" or "C:\DATA\SUB". 0 for the current
// drive. Fails with 68 (no such drive) or 71 (the drive's folder is missing: no disk).
int CurrentDirectory(char letter, std::string& path);
// Changes the current directory of the drive the path names (not the current drive). 76 when the
// directory does not exist.
int ChangeDirectory(std::string_view path);
int MakeDirectory(std::string_view path);
int RemoveDirectory(std::string_view path);

// The canonical absolute DOS form of a path ("C:\DATA\X.TXT"), in upper case, with the names of
// existing entries as the DOS view shows them. Does not require the entry to exist.
int Canonical(std::string_view path, std::string& canonical);
// The host path a DOS path designates (existing names in their real host case; a missing last
// part as written). Fails like Canonical.
int HostPath(std::string_view path, std::string& hostPath);
// The DOS path of a host path: an absolute host path gets the drive whose folder holds it
// (the longest match); a relative one stays relative with '/' turned into '\'. 76 when an
// absolute host path lies under no mapped drive.
int DosPathOfHost(std::string_view hostPath, std::string& dosPath);
// The host's current folder (the process's working directory), "" when it cannot be had.
std::string HostCurrentFolder();

// ---- Directory search ---------------------------------------------------------------------------

inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

struct DirEntry {
  std::string name;  // as the DOS view shows it (upper case)
  uint8_t attributes = 0;
  int64_t size = 0;
};

// Finds the first entry matching a name with the wildcards * and ? (DOS 8.3 matching rules,
// applied to the upper-case view). Directories are found only when `attributes` has
// kAttrDirectory. 53 when nothing matches, 76 when the folder does not exist, 71 no disk.
int FindFirst(std::string_view pattern, uint8_t attributes, DirEntry& entry);
// The matching FindFirst applies: pattern and name are each cut at their last dot into a base
// and an extension; in each part '*' matches the rest of the part and '?' one character (or
// none at the end of the part); letters compare without regard to case. So "*.*" matches every
// name, "*" only names without an extension.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// ---- Files --------------------------------------------------------------------------------------

enum class OpenMode {
  kInput,   // read; 53 when missing
  kOutput,  // create or truncate, write
  kAppend,  // create if missing, write at the end
  kBinary,  // read and write at byte positions; created when missing
  kRandom,  // read and write fixed-length records; created when missing
};

// File numbers 1..255 are the library's own; each maps to one open host file.
// Nothing waits at the open (a FIFO's other end); for reading (kInput) only a regular file is
// opened, 53 for anything else.
int Open(int number, std::string_view path, OpenMode mode, int recordLength = 128);
int Close(int number);
void CloseAll();
bool IsOpen(int number);
// Byte access, positions from 0. ReadAt reads at most `count` bytes and reports how many it got
// (fewer only at the end of the file).
int ReadAt(int number, int64_t position, void* buffer, size_t count, size_t& got);
int WriteAt(int number, int64_t position, std::string_view bytes);
// Sequential access at the file's own position (kInput, kOutput, kAppend).
int Read(int number, void* buffer, size_t count, size_t& got);
int Write(int number, std::string_view bytes);
// Sequential reading without a copy to the caller (kInput only; 54 otherwise): reads like Read, at
// most `count` bytes from the file's position on (fewer only at its end), into a buffer of the
// layer that the caller reads in place. On return `data` points at the file's byte at position
// `from`, and the bytes from `from` up to the new position lie there in one piece, so a caller
// keeps bytes it read earlier in view with the new ones (those are not read again). `from` lies
// between 0 and the position before the call (63 otherwise). The bytes are read-only and stay
// valid until the next ReadView or Close of that file (CloseAll included). Counted as a read,
// like Read.
int ReadView(int number, int64_t from, size_t count, const char*& data, size_t& got);
// A piece of a file held in view apart from the file's position, for reading on another thread:
// up to `count` bytes from `position` on (fewer only at the file's end) at `data`. The bytes are
// read into the view's own buffer `bytes` (data is bytes.data()), so they stay valid and unchanged
// until ReleaseView or the next HoldView into that view, whatever happens to the file meanwhile
// (Close, or another program shortening it, included). The buffer is the caller's to change: a
// caller may write its output over bytes it has read and hand the buffer to WriteBuffer. Counted
// as a read.
struct HeldView {
  const char* data = nullptr;
  size_t length = 0;
  // The view's buffer, kept when the view is released so that the next HoldView into it reuses it.
  std::vector<char> bytes;
};
int HoldView(int number, int64_t position, size_t count, HeldView& view);
// Gives the bytes of a held view back; the view is empty afterwards (its buffer stays for reuse
// and goes with the view).
void ReleaseView(HeldView& view);
// Moves the file's position (63 for a negative one); the next sequential access starts there.
int Seek(int number, int64_t position);
// Sequential writing of a whole buffer that the caller hands over: writes the first `count` bytes
// of `buffer` like Write (counted as a write), but they may reach the host after the call returns,
// written in the background while the caller goes on. `buffer` comes back as a buffer of the
// same size (another one, or itself when the bytes were written at once), its contents
// unspecified. A host error of such a write is reported by the next Write, WriteBuffer, Flush or
// Close of the file; Flush, Close and every other access to the file wait until the bytes handed
// over are written. The background writer's thread runs only when WorkerCount() > 0 and it can be
// started, and takes only bytes past a file's first megabyte (1,048,576 bytes); otherwise the
// bytes are written before WriteBuffer returns. The second form writes the
// `count` bytes from `buffer[from]` on.
int WriteBuffer(int number, std::vector<char>& buffer, size_t count);
int WriteBuffer(int number, std::vector<char>& buffer, size_t from, size_t count);
// Records, numbered from 1, of the record length given at Open. A record past the end reads as
// zero bytes; a short last record is padded with zero bytes.
int ReadRecord(int number, int64_t record, std::string& bytes);
int WriteRecord(int number, int64_t record, std::string_view bytes);
int Length(int number, int64_t& length);
// Writes the buffered bytes to the host and has the host put the file on stable storage (fsync),
// so that what Flush reported as written survives a crash or a power cut.
int Flush(int number);
// The host's size and modification time of an open file, as it is on the disk now (bytes still
// buffered by the layer not counted): what a program compares to see whether another program
// changed the file meanwhile.
struct FileStamp {
  int64_t size = 0;
  int64_t modified = 0;  // nanoseconds since 1970
  bool operator==(const FileStamp&) const = default;
};
int StampOf(int number, FileStamp& stamp);

int DeleteFile(std::string_view path);
// Renames a file; the new name may be a bare name (it stays in the old file's folder) or a path
// on the same drive. 58 when the new name exists, 53 when the old one does not.
int RenameFile(std::string_view oldPath, std::string_view newPath);
// Length of a file by name (53 for a FIFO, a device or anything else that is no regular file).
int FileSize(std::string_view path, int64_t& size);
// Whether two paths name one file: both exist and have the same device and inode (a second name,
// two spellings of one name, a link, two drives mapped to one folder). 0 with the answer, or the
// DOS error of resolving a path; a path that names nothing is no file of the other.
int SameFile(std::string_view a, std::string_view b, bool& same);
// Whether the entry the DOS path names lies, after every symbolic link on the way and of the entry
// itself is followed, inside the host folder the DOS path `folder` names (below it, not the
// folder itself). False when either cannot be resolved.
bool LiesWithin(std::string_view path, std::string_view folder);

// Like RenameFile, but a file already under the new name is replaced in one step: the new name
// names the old file or the renamed one at every moment. The new name must not be a directory
// (75). Counted as a rename.
int RenameOver(std::string_view oldPath, std::string_view newPath);
// Gives an existing file a second name (a hard link) on the same drive; a bare new name stays in
// the file's folder. The entry is linked as it is: a symbolic link gets a second name, not its
// target. 58 when the new name exists, 53 when the file does not, 74 another drive, 75 when the
// file system keeps no second names (or the file has too many).
int LinkFile(std::string_view existingPath, std::string_view newPath);
// The host name of the directory entry that a path's last part names, in its real case: the
// exact spelling when an entry has it, else the entry the name matches without regard to case. A
// symbolic link answers with its own name, not its target's. 53 when there is no such entry.
int EntryName(std::string_view path, std::string& hostName);
// Has the host put a folder's entries (names made, renamed, removed) on stable storage. Counted
// as a flush.
int FlushFolder(std::string_view path);

// ---- Which file a name names, folder locks, rights -----------------------------------------

// A file itself, apart from its names: the host's device and file numbers. Two names name one
// file when their identities are equal.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The file an open file number holds.
int IdentityOf(int number, FileIdentity& identity);
// The file a path names now (a symbolic link inside the drive is followed, like Open does). 53
// when there is no such entry, 75 for a folder.
int IdentityAt(std::string_view path, FileIdentity& identity);

// An exclusive lock on a folder, which every program that uses it for the same files takes
// before it touches them. It is held by the process until UnlockFolder, and the host lets it go
// when the process ends, however it ends. 0 with the lock held; `busy` is set when another
// process holds it (the call does not wait). A folder whose file system keeps no locks answers
// 0 with `locked` false: nothing can be held there. One folder at a time; locking another one
// lets the first go.
int TryLockFolder(std::string_view path, bool& busy, bool& locked);
void UnlockFolder();

// Whether the program may change the file a path names: 70 (write-protected) when its host
// rights let nobody write it (the DOS read-only attribute) or do not let this program write it,
// 0 when they do.
int CheckWritable(std::string_view path);
// Gives the open file `number` the host rights of the open file `model`: its owner and group
// where the host lets this program give them, then its permission bits (set-id bits only when
// the owner and the group are the model's). 0, or the DOS error of setting the permission bits.
int CopyRights(int model, int number);

// ---- A file that only a completed run keeps ----------------------------------------------------

// Names a file the program is writing that must not outlive a run that does not complete: from
// SetScratchFile until KeepScratchFile, the file is deleted when the program ends (EndProgram)
// and when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends it (the signal's own action follows; a signal
// the program was started to ignore stays ignored). It is deleted only while the name still
// names the file it named at SetScratchFile (which must exist then): a file another program put
// under that name stays. One file at a time; a later call replaces the earlier name. 0, or the
// DOS error of resolving the path.
int SetScratchFile(std::string_view path);
// The file is the program's to keep from now on (nothing is deleted at the end).
void KeepScratchFile();
// Deletes the scratch file now, if one is named, and forgets it. EndProgram calls this.
void RemoveScratchFile();

// ---- Disk space and version ---------------------------------------------------------------------

// As interrupt 21h function 36h answers it.
struct DiskFree {
  uint16_t sectorsPerCluster = 0;
  uint16_t bytesPerSector = 0;
  uint16_t freeClusters = 0;  // unsigned 16-bit count, as DOS reports it
  uint16_t totalClusters = 0;
};
// 0 with the figures, 68 for an unmapped letter, 71 when the drive folder is missing.
// Letter 0 is the current drive. The figures come from the host's free space for unprivileged
// users (statvfs f_bavail) through DiskFreeFromBytes.
int DiskSpace(char letter, DiskFree& free);
// The figures for a host free and total byte count: 512-byte sectors (doubled up to 32768 only
// when the disk needs it) and the smallest cluster that keeps the free count within 16 bits, so
// sectorsPerCluster * bytesPerSector * freeClusters is within one cluster of freeBytes (a cluster
// is at most freeBytes / 65535) for disks up to 140 TB; the total count is capped at 65535.
DiskFree DiskFreeFromBytes(uint64_t freeBytes, uint64_t totalBytes);
// For tests: DiskSpace answers for that letter as if the host reported these byte counts.
void SetHostSpace(char letter, uint64_t freeBytes, uint64_t totalBytes);
// For tests: DiskSpace answers exactly these register values for that letter.
void SetDiskFreeRegisters(char letter, const DiskFree& registers);
// Removes every SetHostSpace and SetDiskFreeRegisters answer.
void ClearDiskSpaceOverrides();

struct Version {
  uint8_t major = 6;
  uint8_t minor = 22;
};
Version DosVersion();

// ---- Environment --------------------------------------------------------------------------------

// An environment variable as the DOS view sees it. PATH is translated: each host folder of the
// host PATH becomes its DOS path (folders under no drive are dropped), joined by ';'.
std::string Environment(std::string_view name);

// ---- Fault injection (for tests) ---------------------------------------------------------------

enum class FaultOp { kOpen, kRead, kWrite, kFlush, kClose, kRename, kLink, kLookup, kThread };
// Makes the n-th operation of that kind (counted from 1, from this call on) fail with a DOS error
// number (61 disk full, 72 read error, 71 no disk, ...). Several faults may be armed at once.
// Counted are the calls of this interface: Open; Read, ReadAt, ReadRecord; Write, WriteAt,
// WriteRecord, WriteBuffer; Flush, FlushFolder; Close (and each file CloseAll closes); RenameFile,
// RenameOver; LinkFile; EntryName; and kThread, every thread the platform starts (worker pool,
// background writer), on whichever thread starts it: an injected kThread fault makes that thread
// fail to start, as when the host has no room for one (the error number is not used). A failing
// call does
// nothing, except: an injected Flush fault loses the buffered bytes and stays with the file like
// a real failed write-back (later writes, Flush and Close report it), and an injected Close
// fault still closes the file (its buffered bytes written).
void InjectFault(FaultOp op, long n, int error);
// Disarms every fault and resets the counts.
void ClearFaults();
// How many operations of that kind were made since the last InjectFault or ClearFaults.
long OperationCount(FaultOp op);

}  // namespace platform::dos
