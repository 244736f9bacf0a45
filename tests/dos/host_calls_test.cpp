// The file layer against a host whose calls fail: every host call of a round of file work (make a
// folder, write, flush, read back, second name, rename, delete, search, disk space, remove the
// folder) fails in turn with a full disk, an input/output error and an interrupt, and the calls
// read and write a few bytes at a time. A step that reports success has done its work; a failed
// write, flush or read is reported with its own error; an interrupted call is made again.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dos/temp_drive.h"
#include "platform/dos.h"
#include "platform/host_tree.h"
#include "support/host_faults.h"

namespace dos = platform::dos;
namespace host_tree = platform::host_tree;
using testing_support::HostCall;
using testing_support::HostFaults;
using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

struct Step {
  const char* what;
  std::function<int()> run;
  std::function<bool()> done;  // the step's work is on the disk
};

struct Round {
  int failedStep = -1;       // the first step that reported an error, -1 none
  int error = 0;             // what it reported
  std::string falseSuccess;  // a step that reported success without its work done
};

// 150,000 bytes: more than the layer's buffer, so that both the buffered and the direct writes
// and reads are made.
std::string Data() {
  std::string s(150'000, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

// One round of file work on a fresh drive C:, steps in order up to the first that fails.
Round RunRound(HostFaults& faults, HostCall call, long n, int error) {
  faults.Disarm();
  TempFolder tmp;
  dos::ClearDrives();
  dos::MapDrive('C', tmp.path().string());
  EXPECT_EQ(dos::SelectDrive('C'), 0);
  EXPECT_EQ(dos::ChangeDirectory("C:\\"), 0);
  const std::string data = Data();
  const fs::path file = tmp / "Sub/Data.bin";
  std::string back(data.size(), '\0');
  dos::DirEntry entry;
  dos::DiskFree space;
  int64_t size = 0;
  dos::FileIdentity held, named;
  bool busy = false, locked = false;
  std::string treeBytes;
  const auto holds = [&](const fs::path& p) { return TempFolder::Read(p) == data; };
  const std::vector<Step> steps = {
      {"make folder", [] { return dos::MakeDirectory("C:\\Sub"); },
       [&] { return fs::is_directory(tmp / "Sub"); }},
      {"open to write", [] { return dos::Open(1, "C:\\SUB\\Data.bin", dos::OpenMode::kOutput); },
       [&] { return fs::exists(file); }},
      {"write",
       [&] {
         return dos::Write(1, std::string_view(data).substr(0, 1000)) |
                dos::Write(1, std::string_view(data).substr(1000));
       },
       [] { return true; }},
      {"flush", [] { return dos::Flush(1); }, [&] { return holds(file); }},
      {"close", [] { return dos::Close(1); }, [&] { return holds(file); }},
      {"open to read", [] { return dos::Open(2, "c:\\sub\\DATA.BIN", dos::OpenMode::kInput); },
       [] { return true; }},
      {"read",
       [&] {
         size_t a = 0, b = 0;
         const int e = dos::ReadAt(2, 0, back.data(), 100, a);
         return e != 0 ? e : dos::ReadAt(2, 100, back.data() + 100, back.size() - 100, b);
       },
       [&] { return back == data; }},
      {"identity",
       [&] {
         const int e = dos::IdentityOf(2, held);
         return e != 0 ? e : dos::IdentityAt("C:\\SUB\\DATA.BIN", named);
       },
       [&] { return held == named && held.inode != 0; }},
      {"writable", [] { return dos::CheckWritable("C:\\SUB\\DATA.BIN"); }, [] { return true; }},
      {"rights",
       [&] {
         fs::permissions(file, fs::perms(0640));
         int e = dos::Open(3, "C:\\SUB\\COPY.BIN", dos::OpenMode::kOutput);
         if (e == 0) e = dos::CopyRights(2, 3);
         const int closed = dos::Close(3);
         return e != 0 ? e : closed;
       },
       [&] { return fs::status(tmp / "Sub/COPY.BIN").permissions() == fs::perms(0640); }},
      {"delete the copy", [] { return dos::DeleteFile("C:\\SUB\\COPY.BIN"); },
       [&] { return !fs::exists(tmp / "Sub/COPY.BIN"); }},
      {"lock the folder", [&] { return dos::TryLockFolder("C:\\SUB", busy, locked); },
       [&] { return locked && !busy; }},
      {"unlock the folder",
       [] {
         dos::UnlockFolder();
         return 0;
       },
       [] { return true; }},
      {"close the read", [] { return dos::Close(2); }, [] { return true; }},
      // The host tree's whole-file writing, reading and flushes, on the same folder.
      {"tree write", [&] { return host_tree::WriteWhole((tmp / "Sub/tree.bin").string(), data); },
       [&] { return holds(tmp / "Sub/tree.bin"); }},
      {"tree read", [&] { return host_tree::ReadFile((tmp / "Sub/tree.bin").string(), treeBytes); },
       [&] { return treeBytes == data; }},
      {"tree flush",
       [&] {
         const int e = host_tree::Flush((tmp / "Sub/tree.bin").string());
         return e != 0 ? e : host_tree::FlushFileSystem((tmp / "Sub").string());
       },
       [] { return true; }},
      {"tree remove", [&] { return host_tree::Remove((tmp / "Sub/tree.bin").string()); },
       [&] { return !fs::exists(tmp / "Sub/tree.bin"); }},
      {"size", [&] { return dos::FileSize("C:\\SUB\\DATA.BIN", size); },
       [&] { return size == static_cast<int64_t>(data.size()); }},
      {"second name", [] { return dos::LinkFile("C:\\SUB\\DATA.BIN", "SECOND.BIN"); },
       [&] { return fs::exists(tmp / "Sub/SECOND.BIN") && holds(tmp / "Sub/SECOND.BIN"); }},
      {"rename", [] { return dos::RenameFile("C:\\SUB\\SECOND.BIN", "Third.bin"); },
       [&] { return !fs::exists(tmp / "Sub/SECOND.BIN") && holds(tmp / "Sub/Third.bin"); }},
      {"delete", [] { return dos::DeleteFile("C:\\SUB\\THIRD.BIN"); },
       [&] { return !fs::exists(tmp / "Sub/Third.bin") && holds(file); }},
      {"flush folder", [] { return dos::FlushFolder("C:\\SUB"); }, [] { return true; }},
      {"search", [&] { return dos::FindFirst("C:\\SUB\\*.BIN", 0, entry); },
       [&] { return entry.name == "DATA.BIN" && entry.size == static_cast<int64_t>(data.size()); }},
      {"disk space", [&] { return dos::DiskSpace('C', space); },
       [&] { return space.bytesPerSector != 0; }},
      {"delete the file", [] { return dos::DeleteFile("C:\\SUB\\DATA.BIN"); },
       [&] { return !fs::exists(file); }},
      {"remove folder", [] { return dos::RemoveDirectory("C:\\SUB"); },
       [&] { return !fs::exists(tmp / "Sub"); }},
  };
  if (n > 0) faults.Fail(call, n, error);
  Round round;
  for (size_t i = 0; i < steps.size(); ++i) {
    const int e = steps[i].run();
    if (e != 0) {
      round.failedStep = static_cast<int>(i);
      round.error = e;
      break;
    }
    if (!steps[i].done()) {
      round.falseSuccess = steps[i].what;
      break;
    }
  }
  dos::CloseAll();
  return round;
}

// Calls whose failure the round must see: each is the work of a step. (A stat or lstat may also
// be a check the layer can do without.)
bool MustBeSeen(HostCall call, const std::string& path) {
  switch (call) {
    case HostCall::kOpen:  // a file without a name that cannot be had: a named one is made
      return !path.ends_with(" (unnamed)");
    case HostCall::kClose:  // closing a folder or a file only read loses nothing
      return !path.ends_with('/') && !path.ends_with(" (read)");
    case HostCall::kStat:
    case HostCall::kLstat:
    case HostCall::kClosedir:
    case HostCall::kTruncate:  // no step of the round truncates
    case HostCall::kFchown:    // made only where the owners differ: not in the round
      return false;
    default:
      return true;
  }
}

TEST(HostCalls, EveryCallFailingInTurnIsReportedAndNothingReportsAFalseSuccess) {
  HostFaults faults;
  {
    const Round clean = RunRound(faults, HostCall::kOpen, 0, 0);
    ASSERT_EQ(clean.failedStep, -1);
    ASSERT_EQ(clean.falseSuccess, "");
  }
  for (size_t c = 0; c < testing_support::kHostCalls; ++c) {
    const auto call = static_cast<HostCall>(c);
    for (const int error : {ENOSPC, EIO, EINTR}) {
      // A folder read cannot be interrupted; the host retries it itself.
      if (error == EINTR && (call == HostCall::kReaddir || call == HostCall::kClosedir)) continue;
      long fired = 0;
      for (long n = 1;; ++n) {
        SCOPED_TRACE(std::string(testing_support::HostCallName(call)) + " #" + std::to_string(n) +
                     " errno " + std::to_string(error));
        ASSERT_LT(n, 2000);
        const Round round = RunRound(faults, call, n, error);
        EXPECT_EQ(round.falseSuccess, "");
        if (!faults.Fired()) {
          EXPECT_EQ(round.failedStep, -1);  // past the last call of this kind: a clean round
          break;
        }
        ++fired;
        if (error == EINTR) {
          EXPECT_EQ(round.failedStep, -1) << "an interrupted call was not made again";
        } else if (MustBeSeen(call, faults.FiredPath())) {
          EXPECT_NE(round.failedStep, -1) << "the failure was not reported";
          EXPECT_EQ(round.error, error == ENOSPC ? 61 : 72);
        }
      }
      if (call != HostCall::kTruncate && call != HostCall::kFchown) {
        EXPECT_GT(fired, 0) << testing_support::HostCallName(call) << " is not made by the round";
      }
    }
  }
}

TEST(HostCalls, ReadsAndWritesOfAFewBytesAtATimeGiveTheWholeFile) {
  HostFaults faults;
  for (const size_t bytes : {1, 7, 4096}) {
    SCOPED_TRACE(bytes);
    faults.ShortenTo(bytes);
    const Round round = RunRound(faults, HostCall::kOpen, 0, 0);
    EXPECT_EQ(round.failedStep, -1);
    EXPECT_EQ(round.falseSuccess, "");
  }
}

// What Flush and FlushFolder report as written is on stable storage: each has the host flush
// the file or the folder itself (a flush of the layer's buffers alone would not survive a crash).
TEST(HostCalls, FlushesReachTheHostsStableStorage) {
  HostFaults faults;
  TempFolder tmp;
  dos::ClearDrives();
  dos::MapDrive('C', tmp.path().string());
  ASSERT_EQ(dos::MakeDirectory("C:\\WEB"), 0);
  ASSERT_EQ(dos::Open(1, "C:\\WEB\\A.TXT", dos::OpenMode::kOutput), 0);
  ASSERT_EQ(dos::Write(1, "bytes"), 0);
  faults.Trace(true);
  ASSERT_EQ(dos::Flush(1), 0);
  ASSERT_EQ(dos::FlushFolder("C:\\WEB"), 0);
  const auto trace = faults.TraceSoFar();
  std::vector<std::string> flushed;
  for (const auto& event : trace) {
    if (event.call == HostCall::kFsync) flushed.push_back(event.path);
  }
  const std::vector<std::string> expected = {(tmp / "WEB/A.TXT").string(),
                                             (tmp / "WEB").string() + "/"};
  EXPECT_EQ(flushed, expected);
  dos::CloseAll();
}

// Bytes handed to the background writer (past a file's first megabyte): a write of theirs that
// fails is reported by the Flush that follows, an interrupted one is made again, and short
// writes give the whole file.
TEST(HostCalls, FailedWritesInTheBackgroundAreReportedByTheFlush) {
  HostFaults faults;
  TempFolder tmp;
  dos::ClearDrives();
  dos::MapDrive('C', tmp.path().string());
  std::vector<char> bytes(3 * 1024 * 1024);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  const std::string whole(bytes.begin(), bytes.end());
  struct Case {
    int error;   // of the second write of the host, 0 none
    size_t cut;  // bytes a write of the host takes at most, 0 all
    int flush;   // what Flush reports
  };
  const Case cases[] = {{ENOSPC, 0, 61}, {EIO, 0, 72}, {EINTR, 0, 0}, {0, 4096, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.error) + " " + std::to_string(c.cut));
    faults.Disarm();
    faults.ShortenTo(c.cut);
    ASSERT_EQ(dos::Open(1, "C:\\BIG.DAT", dos::OpenMode::kOutput), 0);
    if (c.error != 0) faults.Fail(HostCall::kPwrite, 2, c.error);
    std::vector<char> first = bytes;
    std::vector<char> second = bytes;
    ASSERT_EQ(dos::WriteBuffer(1, first, 0, bytes.size() / 2), 0);
    const int handed = dos::WriteBuffer(1, second, bytes.size() / 2, bytes.size() / 2);
    const int flushed = dos::Flush(1);
    const int closed = dos::Close(1);
    faults.ShortenTo(0);
    if (c.flush == 0) {
      EXPECT_EQ(handed, 0);
      EXPECT_EQ(flushed, 0);
      EXPECT_EQ(closed, 0);
      EXPECT_EQ(TempFolder::Read(tmp / "BIG.DAT"), whole);
    } else {
      // Reported by the write when it was made at once, else by the flush; and by the close.
      EXPECT_TRUE(handed == c.flush || flushed == c.flush) << handed << " " << flushed;
      EXPECT_EQ(closed, c.flush);
    }
  }
}

}  // namespace
