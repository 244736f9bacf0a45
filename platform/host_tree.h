// A folder tree of the host as a whole: the walk of a saved site and the writing of its converted
// copy. Host paths ("/home/ann/site/index.html"), '/' separated, bytes as the host holds them.
//
// Every function returns 0 or a DOS error number (see platform/dos.h for the numbers and how host
// errors map to them); nothing throws. Reads, writes, flushes and renames count for the fault
// injection of platform/dos.h (FaultOp kOpen, kRead, kWrite, kFlush, kRename).
//
// No call follows a symbolic link out of the tree it was asked about, and no read opens anything
// but a regular file: a device or a FIFO is never opened (so a read never blocks on one).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::host_tree {

enum class EntryKind : uint8_t {
  kFile,          // a regular file (also one reached through a link that stays in the tree)
  kFolder,        // a folder (not one reached through a link: those are not walked)
  kOutside,       // a link leading out of the tree, a device, a FIFO, a socket, a dangling link
  kLinkedFolder,  // a link to a folder inside the tree (not walked; `target` names the folder)
};

struct Entry {
  std::string path;  // relative to the root, '/' separated, no leading "/"
  EntryKind kind = EntryKind::kFile;
  // For kFile and kLinkedFolder reached through a link: the path (relative to the root) of the
  // entry the link leads to; "" for an entry that is no link.
  std::string target;
  int64_t size = 0;
  int64_t modified = 0;  // nanoseconds since 1970 of the last change of the bytes
};

// The real (links resolved) absolute form of an existing path.
int RealPath(const std::string& path, std::string& real);
// Whether `path` is `root` or lies below it (both real absolute paths).
bool IsInside(const std::string& root, const std::string& path);

// Every entry below the folder `root` (a real absolute path), in byte order of their paths,
// folders before their contents. An entry that cannot be listed (a folder without read right)
// is reported in `unreadable` (relative paths), its contents left out.
int Walk(const std::string& root, std::vector<Entry>& entries,
         std::vector<std::string>& unreadable);

// What `relative` (below the real absolute `root`) names once every link in it is followed:
// the path relative to root of the entry it reaches and its kind (kOutside when the links lead
// out of the tree or the entry is no file or folder). 53 when it names nothing.
int Follow(const std::string& root, const std::string& relative, std::string& reached,
           EntryKind& kind);

// The kind, size and change time of the entry a host path names, without following a final link.
int Stat(const std::string& path, EntryKind& kind, int64_t& size, int64_t& modified);

// Reads a whole regular file (opened without following a final link and without waiting on a
// device); 75 when the entry is not a regular file.
int ReadFile(const std::string& path, std::string& bytes);

// A regular file read in pieces from its start, opened as ReadFile opens it (the open and the
// first read counted as ReadFile counts them); closed when the reader goes.
class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();
  int Open(const std::string& path, int64_t& size);
  // Up to `count` bytes from the file's position on; got is 0 at its end.
  int Read(char* buffer, size_t count, size_t& got);

 private:
  int fd_ = -1;
};

struct NewFile;
// A file written in pieces as WriteWhole writes it whole: it gets its name only in Finish, and a
// writer that goes without it (or whose Finish fails) leaves nothing of it. The bytes written can
// be read back before Finish.
class FileWriter {
 public:
  FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  ~FileWriter();
  int Start(const std::string& path);
  int Write(const char* p, size_t n);
  // Up to `count` written bytes from `position` on.
  int ReadBack(int64_t position, char* buffer, size_t count, size_t& got);
  int Finish();

 private:
  std::unique_ptr<NewFile> file_;
};

// Writes a file whole: the bytes go to a file with no name in the folder, which gets its name
// only once every byte is written (an older file of that name is replaced in one step). A run
// that stops at any point leaves either the old file or the new whole one.
int WriteWhole(const std::string& path, std::string_view bytes);
// The same for bytes made piece by piece (a long list need not be held whole): `next` gives the
// pieces in order and an empty one at the end.
int WriteWholeFrom(const std::string& path, const std::function<std::string_view()>& next);
// Copies a regular file whole to `to` in the same way; `readFailed` tells whether the error came
// from the source (open or read) rather than from the copy.
int CopyWhole(const std::string& from, const std::string& to, bool& readFailed);

// Has the host put the file's bytes, or a folder's entries, on stable storage.
int Flush(const std::string& path);
// The same at once for everything written to the file system that holds `path`.
int FlushFileSystem(const std::string& path);

int MakeFolder(const std::string& path);    // 0 also when the folder exists
int Remove(const std::string& path);        // a file; 0 also when there is none
int RemoveFolder(const std::string& path);  // an empty folder
// The names in a folder (no "." and ".."), in byte order.
int List(const std::string& folder, std::vector<std::string>& names);

}  // namespace platform::host_tree
