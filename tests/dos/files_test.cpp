// Numbered files on real host folders: byte and record access through the buffers, errors,
// delete and rename, disk space, fault injection.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <future>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dos/temp_drive.h"
#include "platform/dos.h"
#include "platform/workers.h"

namespace dos = platform::dos;
using testing_support::DriveCTest;
using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

class FileTest : public DriveCTest {
 protected:
  // Writes HELD.DAT, `size` bytes of `period` letters from `first` on, and opens it as file 1
  // for reading; returns its bytes.
  std::string OpenHeldFile(int size, char first, int period) {
    std::string content;
    for (int i = 0; i < size; ++i) content += static_cast<char>(first + i % period);
    EXPECT_EQ(dos::Open(1, "HELD.DAT", dos::OpenMode::kOutput), 0);
    EXPECT_EQ(dos::Write(1, content), 0);
    EXPECT_EQ(dos::Close(1), 0);
    EXPECT_EQ(dos::Open(1, "HELD.DAT", dos::OpenMode::kInput), 0);
    return content;
  }

  std::string ReadAll(int number, int64_t at, size_t count) {
    std::string out(count, '\0');
    size_t got = 0;
    EXPECT_EQ(dos::ReadAt(number, at, out.data(), count, got), 0);
    out.resize(got);
    return out;
  }
};

TEST_F(FileTest, SequentialSmallWritesAndReadsRoundTrip) {
  // Pieces of odd sizes cross the buffer boundaries many times.
  std::string expected;
  ASSERT_EQ(dos::Open(1, "BIG.DAT", dos::OpenMode::kOutput), 0);
  std::mt19937 rng(7);
  while (expected.size() < 600'000) {
    std::string piece(rng() % 300, '\0');
    for (char& c : piece) c = static_cast<char>(rng());
    ASSERT_EQ(dos::Write(1, piece), 0);
    expected += piece;
  }
  std::string big(200'000, 'B');  // one write larger than the buffer
  ASSERT_EQ(dos::Write(1, big), 0);
  expected += big;
  int64_t length = 0;
  ASSERT_EQ(dos::Length(1, length), 0);
  EXPECT_EQ(length, static_cast<int64_t>(expected.size()));
  ASSERT_EQ(dos::Close(1), 0);
  EXPECT_EQ(TempFolder::Read(tmp / "BIG.DAT"), expected);

  ASSERT_EQ(dos::Open(2, "big.dat", dos::OpenMode::kInput), 0);
  std::string back;
  char buf[777];
  size_t got = 0;
  do {
    ASSERT_EQ(dos::Read(2, buf, rng() % sizeof buf + 1, got), 0);
    back.append(buf, got);
  } while (got > 0);
  EXPECT_EQ(back, expected);
  ASSERT_EQ(dos::Read(2, buf, 10, got), 0);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(dos::Close(2), 0);
}

// Random positioned reads and writes against a model of the file: the buffers must never show
// stale bytes, whatever the order of operations.
TEST_F(FileTest, PositionedAccessAgreesWithAModel) {
  tmp.File("RAND.BIN", std::string(5000, 'x'));
  std::string model(5000, 'x');
  ASSERT_EQ(dos::Open(3, "RAND.BIN", dos::OpenMode::kBinary), 0);
  std::mt19937 rng(11);
  for (int i = 0; i < 3000; ++i) {
    int64_t at = rng() % 150'000;
    size_t n = rng() % 3 == 0 ? rng() % 70'000 : rng() % 64;
    if (rng() % 2 == 0) {
      std::string bytes(n, static_cast<char>('a' + i % 26));
      ASSERT_EQ(dos::WriteAt(3, at, bytes), 0);
      if (model.size() < at + n) model.resize(at + n, '\0');
      model.replace(static_cast<size_t>(at), n, bytes);
    } else {
      std::string want = static_cast<size_t>(at) < model.size()
                             ? model.substr(static_cast<size_t>(at), n)
                             : std::string();
      ASSERT_EQ(ReadAll(3, at, n), want) << "step " << i;
    }
    if (i % 500 == 0) {
      int64_t length = 0;
      ASSERT_EQ(dos::Length(3, length), 0);
      ASSERT_EQ(length, static_cast<int64_t>(model.size()));
    }
  }
  ASSERT_EQ(dos::Close(3), 0);
  EXPECT_EQ(TempFolder::Read(tmp / "RAND.BIN"), model);
}

TEST_F(FileTest, RecordsOfTheLengthGivenAtOpen) {
  ASSERT_EQ(dos::Open(8, "STORE.KVX", dos::OpenMode::kRandom, 150), 0);
  ASSERT_EQ(dos::WriteRecord(8, 2, "second"), 0);
  ASSERT_EQ(dos::WriteRecord(8, 1, std::string(150, 'A')), 0);
  EXPECT_EQ(dos::WriteRecord(8, 3, std::string(151, 'A')), 50);
  EXPECT_EQ(dos::WriteRecord(8, 0, "x"), 63);
  std::string rec;
  ASSERT_EQ(dos::ReadRecord(8, 2, rec), 0);
  EXPECT_EQ(rec, "second" + std::string(144, '\0'));
  ASSERT_EQ(dos::ReadRecord(8, 1, rec), 0);
  EXPECT_EQ(rec, std::string(150, 'A'));
  ASSERT_EQ(dos::ReadRecord(8, 9, rec), 0);  // past the end: zero bytes
  EXPECT_EQ(rec, std::string(150, '\0'));
  int64_t length = 0;
  ASSERT_EQ(dos::Length(8, length), 0);
  EXPECT_EQ(length, 300);
  ASSERT_EQ(dos::Close(8), 0);

  tmp.File("SHORT.KVX", std::string(150, 'Z') + "tail");
  ASSERT_EQ(dos::Open(8, "SHORT.KVX", dos::OpenMode::kRandom, 150), 0);
  ASSERT_EQ(dos::ReadRecord(8, 2, rec), 0);  // a short last record is padded
  EXPECT_EQ(rec, "tail" + std::string(146, '\0'));
  ASSERT_EQ(dos::Close(8), 0);
}

TEST_F(FileTest, ModesAndNumbers) {
  tmp.File("OLD.TXT", "old content");
  ASSERT_EQ(dos::Open(1, "OLD.TXT", dos::OpenMode::kAppend), 0);
  ASSERT_EQ(dos::Write(1, "+more"), 0);
  char buf[4];
  size_t got = 0;
  EXPECT_EQ(dos::Read(1, buf, 4, got), 54);
  ASSERT_EQ(dos::Close(1), 0);
  EXPECT_EQ(TempFolder::Read(tmp / "OLD.TXT"), "old content+more");

  ASSERT_EQ(dos::Open(1, "OLD.TXT", dos::OpenMode::kInput), 0);
  EXPECT_EQ(dos::Write(1, "x"), 54);
  EXPECT_EQ(dos::Open(1, "OTHER.TXT", dos::OpenMode::kOutput), 55);  // number in use
  ASSERT_EQ(dos::Close(1), 0);
  EXPECT_FALSE(dos::IsOpen(1));

  ASSERT_EQ(dos::Open(1, "OLD.TXT", dos::OpenMode::kOutput), 0);  // truncates
  ASSERT_EQ(dos::Close(1), 0);
  EXPECT_EQ(fs::file_size(tmp / "OLD.TXT"), 0u);

  tmp.Dir("DIR");
  EXPECT_EQ(dos::Open(0, "A.TXT", dos::OpenMode::kOutput), 52);
  EXPECT_EQ(dos::Open(256, "A.TXT", dos::OpenMode::kOutput), 52);
  EXPECT_EQ(dos::Open(1, "MISSING.TXT", dos::OpenMode::kInput), 53);
  EXPECT_EQ(dos::Open(1, "NODIR\\A.TXT", dos::OpenMode::kOutput), 76);
  EXPECT_EQ(dos::Open(1, "DIR", dos::OpenMode::kInput), 75);
  EXPECT_EQ(dos::Read(9, buf, 1, got), 52);
  EXPECT_EQ(dos::Close(9), 0);  // closing a closed number is no error
  for (int n = 1; n <= 255; ++n) ASSERT_EQ(dos::Open(n, "MANY.TXT", dos::OpenMode::kBinary), 0);
  dos::CloseAll();
  for (int n = 1; n <= 255; ++n) ASSERT_FALSE(dos::IsOpen(n));
}

TEST_F(FileTest, DeleteRenameAndSize) {
  tmp.Dir("Sub");
  tmp.File("Sub/page.htm", "page");
  tmp.File("Sub/taken.htm", "taken");
  int64_t size = 0;
  ASSERT_EQ(dos::FileSize("C:\\SUB\\PAGE.HTM", size), 0);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(dos::FileSize("C:\\SUB\\NONE.HTM", size), 53);

  EXPECT_EQ(dos::RenameFile("C:\\SUB\\PAGE.HTM", "TAKEN.HTM"), 58);
  EXPECT_EQ(dos::RenameFile("C:\\SUB\\NONE.HTM", "X.HTM"), 53);
  ASSERT_EQ(dos::RenameFile("C:\\SUB\\PAGE.HTM", "OLDWEB.HTM"), 0);  // stays in its folder
  EXPECT_EQ(TempFolder::Read(tmp / "Sub/OLDWEB.HTM"), "page");
  ASSERT_EQ(dos::RenameFile("C:\\SUB\\OLDWEB.HTM", "C:\\Moved.htm"), 0);
  EXPECT_TRUE(fs::exists(tmp / "Moved.htm"));
  ASSERT_EQ(dos::RenameFile("C:\\MOVED.HTM", "MOVED.HTM"), 0);  // only the case changes
  EXPECT_TRUE(fs::exists(tmp / "MOVED.HTM"));
  EXPECT_FALSE(fs::exists(tmp / "Moved.htm"));
  tmp.File("two.txt", "lower");
  tmp.File("TWO.TXT", "upper");
  EXPECT_EQ(dos::RenameFile("two.txt", "TWO.TXT"), 58);  // another file, not a change of case
  EXPECT_EQ(TempFolder::Read(tmp / "TWO.TXT"), "upper");
  TempFolder other;
  dos::MapDrive('D', other.path().string());
  EXPECT_EQ(dos::RenameFile("C:\\MOVED.HTM", "D:\\X.HTM"), 74);

  EXPECT_EQ(dos::DeleteFile("C:\\SUB\\TAKEN.HTM"), 0);
  EXPECT_FALSE(fs::exists(tmp / "Sub/taken.htm"));
  EXPECT_EQ(dos::DeleteFile("C:\\SUB\\TAKEN.HTM"), 53);
  EXPECT_EQ(dos::DeleteFile("C:\\SUB"), 75);
}

// The host reports a full disk only when the buffered bytes go out: Flush and Close say so.
TEST_F(FileTest, ErrorsOfTheWriteBackAreReportedNotSwallowed) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  dos::MapDrive('F', "/dev");
  ASSERT_EQ(dos::Open(4, "F:\\FULL", dos::OpenMode::kOutput), 0);
  ASSERT_EQ(dos::Write(4, "buffered"), 0);
  EXPECT_EQ(dos::Flush(4), 61);
  EXPECT_EQ(dos::Write(4, "more"), 61);  // the error stays with the file
  EXPECT_EQ(dos::Close(4), 61);
  EXPECT_FALSE(dos::IsOpen(4));

  ASSERT_EQ(dos::Open(4, "F:\\FULL", dos::OpenMode::kOutput), 0);
  ASSERT_EQ(dos::Write(4, "only at close"), 0);
  EXPECT_EQ(dos::Close(4), 61);
}

TEST_F(FileTest, InjectedFaultsFailTheNthOperation) {
  dos::InjectFault(dos::FaultOp::kWrite, 2, 61);
  dos::InjectFault(dos::FaultOp::kClose, 1, 72);
  ASSERT_EQ(dos::Open(1, "OUT.TXT", dos::OpenMode::kOutput), 0);
  EXPECT_EQ(dos::Write(1, "one"), 0);
  EXPECT_EQ(dos::Write(1, "two"), 61);
  EXPECT_EQ(dos::Write(1, "three"), 0);
  EXPECT_EQ(dos::OperationCount(dos::FaultOp::kWrite), 3);
  EXPECT_EQ(dos::OperationCount(dos::FaultOp::kOpen), 1);
  EXPECT_EQ(dos::Close(1), 72);
  EXPECT_FALSE(dos::IsOpen(1));
  EXPECT_EQ(TempFolder::Read(tmp / "OUT.TXT"), "onethree");  // the failed write wrote nothing

  dos::InjectFault(dos::FaultOp::kFlush, 1, 61);
  EXPECT_EQ(dos::OperationCount(dos::FaultOp::kWrite), 0);  // counting starts afresh
  ASSERT_EQ(dos::Open(1, "OUT.TXT", dos::OpenMode::kOutput), 0);
  ASSERT_EQ(dos::Write(1, "lost"), 0);
  EXPECT_EQ(dos::Flush(1), 61);
  EXPECT_EQ(dos::Close(1), 61);  // a failed flush is not forgotten at close

  dos::InjectFault(dos::FaultOp::kOpen, 1, 71);
  dos::InjectFault(dos::FaultOp::kRename, 1, 70);
  dos::InjectFault(dos::FaultOp::kRead, 2, 72);
  EXPECT_EQ(dos::Open(2, "OUT.TXT", dos::OpenMode::kInput), 71);
  EXPECT_FALSE(dos::IsOpen(2));
  EXPECT_EQ(dos::RenameFile("OUT.TXT", "NEW.TXT"), 70);
  EXPECT_TRUE(fs::exists(tmp / "OUT.TXT"));
  tmp.File("IN.TXT", "abc");
  ASSERT_EQ(dos::Open(2, "IN.TXT", dos::OpenMode::kInput), 0);
  char buf[8];
  size_t got = 9;
  EXPECT_EQ(dos::Read(2, buf, 1, got), 0);
  EXPECT_EQ(dos::Read(2, buf, 1, got), 72);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(dos::Read(2, buf, 8, got), 0);
  EXPECT_EQ(std::string(buf, got), "bc");  // the failed read did not move the position

  dos::InjectFault(dos::FaultOp::kRead, 1, 72);
  dos::ClearFaults();
  EXPECT_EQ(dos::ReadAt(2, 0, buf, 3, got), 0);
  EXPECT_EQ(dos::OperationCount(dos::FaultOp::kRead), 1);
}

TEST(DiskFreeFromBytes, WithinOneClusterAndSixteenBits) {
  struct Case {
    uint64_t freeBytes;
    uint16_t spc, bps, clusters;
  } exact[] = {
      {0, 1, 512, 0},
      {2'048'000, 1, 512, 4000},
      {65535ull * 512, 1, 512, 65535},
      {65536ull * 512, 2, 512, 32768},
  };
  for (const Case& c : exact) {
    dos::DiskFree d = dos::DiskFreeFromBytes(c.freeBytes, c.freeBytes * 2);
    EXPECT_EQ(d.sectorsPerCluster, c.spc) << c.freeBytes;
    EXPECT_EQ(d.bytesPerSector, c.bps) << c.freeBytes;
    EXPECT_EQ(d.freeClusters, c.clusters) << c.freeBytes;
  }
  for (uint64_t bytes :
       {1'000ull, 123'456'789ull, 999'999'999'999ull, 1'000'000'000'000ull, 1'099'511'627'776ull,
        2'500'000'000'000ull, 50'000'000'000'000ull, 140'000'000'000'000ull}) {
    dos::DiskFree d = dos::DiskFreeFromBytes(bytes, 4 * bytes);
    const double cluster = double(d.sectorsPerCluster) * d.bytesPerSector;
    const double figure = cluster * d.freeClusters;
    EXPECT_LE(figure, double(bytes)) << bytes;
    EXPECT_LT(double(bytes) - figure, cluster) << bytes;
    EXPECT_EQ(d.totalClusters, std::min(65535.0, std::floor(4.0 * double(bytes) / cluster)))
        << bytes;  // capped at 16 bits
  }
}

TEST_F(FileTest, DiskSpaceOfARealFolderAndInjectedFigures) {
  dos::DiskFree d;
  ASSERT_EQ(dos::DiskSpace('C', d), 0);
  struct statvfs vfs {};
  ASSERT_EQ(statvfs(tmp.path().c_str(), &vfs), 0);
  const double truth = double(vfs.f_bavail) * double(vfs.f_frsize);
  const double cluster = double(d.sectorsPerCluster) * d.bytesPerSector;
  // Other processes may write meanwhile: allow a little drift besides the one cluster.
  EXPECT_NEAR(cluster * d.freeClusters, truth, cluster + 64e6);
  EXPECT_EQ(dos::DiskSpace(0, d), 0);

  dos::SetHostSpace('C', 3'000'000'000'000ull, 4'000'000'000'000ull);
  ASSERT_EQ(dos::DiskSpace('c', d), 0);
  const double big = double(d.sectorsPerCluster) * d.bytesPerSector;
  EXPECT_NEAR(big * d.freeClusters, 3e12, big);

  dos::SetDiskFreeRegisters('C', dos::DiskFree{4, 512, 0x8000, 0xFFFF});
  ASSERT_EQ(dos::DiskSpace('C', d), 0);
  EXPECT_EQ(d.freeClusters, 0x8000);
  EXPECT_EQ(d.sectorsPerCluster, 4);
}

}  // namespace

// ReadView over a file of several mapped windows: whatever the reader keeps in view (a short or
// a long way back, or nothing), the bytes from `from` on are the file's, in one piece, at every
// step; the window mapped ahead is taken or dropped as the steps need, and a Close with one
// pending leaves nothing behind.
TEST_F(FileTest, ReadViewKeepsTheAskedBytesInViewAcrossWindows) {
  std::string expected(9 * 1024 * 1024 + 1234, '\0');
  std::mt19937 rng(11);
  for (char& c : expected) c = static_cast<char>(rng());
  ASSERT_EQ(dos::Open(1, "VIEW.DAT", dos::OpenMode::kOutput), 0);
  ASSERT_EQ(dos::Write(1, expected), 0);
  ASSERT_EQ(dos::Close(1), 0);
  struct Case {
    size_t chunk;
    int64_t keep;  // bytes before the position kept in view
  };
  const Case cases[] = {{64 * 1024, 0},   {64 * 1024, 100},      {300 * 1024, 700 * 1024},
                        {1024 * 1024, 0}, {3 * 1024 * 1024, 17}, {7000, 5 * 1024 * 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "chunk " << c.chunk << " keep " << c.keep);
    ASSERT_EQ(dos::Open(2, "VIEW.DAT", dos::OpenMode::kInput), 0);
    int64_t pos = 0;
    for (;;) {
      const int64_t from = std::max<int64_t>(0, pos - c.keep);
      const char* data = nullptr;
      size_t got = 0;
      ASSERT_EQ(dos::ReadView(2, from, c.chunk, data, got), 0);
      if (got == 0) break;
      const size_t span = static_cast<size_t>(pos - from) + got;
      ASSERT_EQ(std::string_view(data, span),
                std::string_view(expected).substr(static_cast<size_t>(from), span));
      pos += static_cast<int64_t>(got);
    }
    EXPECT_EQ(pos, static_cast<int64_t>(expected.size()));
    EXPECT_EQ(dos::Close(2), 0);
    // Closed right after a window was mapped, with the next one being mapped ahead.
    ASSERT_EQ(dos::Open(3, "VIEW.DAT", dos::OpenMode::kInput), 0);
    const char* data = nullptr;
    size_t got = 0;
    ASSERT_EQ(dos::ReadView(3, 0, c.chunk, data, got), 0);
    EXPECT_EQ(std::string_view(data, got), std::string_view(expected).substr(0, got));
    EXPECT_EQ(dos::Close(3), 0);
  }
}

// Views held apart from the file's position: the bytes asked for (fewer at the end), valid after
// the file is closed and on another thread, each one a counted read.
TEST_F(FileTest, HeldViewsKeepTheirBytesUntilReleased) {
  const std::string content = OpenHeldFile(100'000, 'a', 23);
  dos::HeldView middle, tail, past;
  ASSERT_EQ(dos::HoldView(1, 4097, 70'000, middle), 0);
  ASSERT_EQ(dos::HoldView(1, 99'990, 100, tail), 0);
  ASSERT_EQ(dos::HoldView(1, 200'000, 100, past), 0);
  EXPECT_EQ(dos::OperationCount(dos::FaultOp::kRead), 3);
  EXPECT_EQ(tail.length, 10u);
  EXPECT_EQ(past.length, 0u);
  // The file's own position is not moved.
  EXPECT_EQ(ReadAll(1, 0, 5), content.substr(0, 5));
  ASSERT_EQ(dos::Close(1), 0);
  std::string seen;
  std::thread reader([&] { seen.assign(middle.data, middle.length); });
  reader.join();
  EXPECT_EQ(seen, content.substr(4097, 70'000));
  EXPECT_EQ(std::string(tail.data, tail.length), content.substr(99'990));
  dos::ReleaseView(middle);
  EXPECT_EQ(middle.data, nullptr);
  EXPECT_EQ(middle.length, 0u);
  dos::ReleaseView(tail);
  dos::ReleaseView(past);
}

// A worker converts its piece over the bytes it read: the view's buffer, written over, goes to
// WriteBuffer from where the output begins, and the file gets those bytes (written in the
// background or at once); the view is refilled afterwards from the buffer that came back.
TEST_F(FileTest, HeldViewBuffersAreWrittenFromAnOffset) {
  const std::string content = OpenHeldFile(40'000, 'A', 26);
  ASSERT_EQ(dos::Open(2, "OUT.DAT", dos::OpenMode::kOutput), 0);
  dos::HeldView view;
  ASSERT_EQ(dos::HoldView(1, 0, 30'000, view), 0);
  ASSERT_EQ(view.data, view.bytes.data());
  view.bytes[100] = '#';
  EXPECT_EQ(dos::WriteBuffer(2, view.bytes, 100, 20'000), 0);
  EXPECT_EQ(view.bytes.size(), 30'000u);
  EXPECT_EQ(dos::WriteBuffer(2, view.bytes, 29'999, 2), 63);  // past the buffer's end
  EXPECT_EQ(dos::WriteBuffer(2, view.bytes, 30'001, 0), 63);
  ASSERT_EQ(dos::HoldView(1, 30'000, 30'000, view), 0);
  ASSERT_EQ(view.length, 10'000u);
  EXPECT_EQ(dos::WriteBuffer(2, view.bytes, 0, view.length), 0);
  ASSERT_EQ(dos::Close(2), 0);
  ASSERT_EQ(dos::Close(1), 0);
  ASSERT_EQ(dos::Open(1, "OUT.DAT", dos::OpenMode::kInput), 0);
  const std::string written = ReadAll(1, 0, 40'000);
  ASSERT_EQ(written.size(), 30'000u);
  EXPECT_TRUE(written == "#" + content.substr(101, 19'999) + content.substr(30'000));
  EXPECT_EQ(dos::Close(1), 0);
}

TEST_F(FileTest, HoldViewAndSeekErrors) {
  ASSERT_EQ(dos::Open(1, "OUT.DAT", dos::OpenMode::kOutput), 0);
  ASSERT_EQ(dos::Write(1, "0123456789"), 0);
  dos::HeldView view;
  EXPECT_EQ(dos::HoldView(1, 0, 4, view), 54);  // not readable
  EXPECT_EQ(dos::HoldView(9, 0, 4, view), 52);
  ASSERT_EQ(dos::Close(1), 0);
  ASSERT_EQ(dos::Open(1, "OUT.DAT", dos::OpenMode::kInput), 0);
  EXPECT_EQ(dos::HoldView(1, -1, 4, view), 63);
  dos::InjectFault(dos::FaultOp::kRead, 1, 72);
  EXPECT_EQ(dos::HoldView(1, 0, 4, view), 72);
  EXPECT_EQ(view.length, 0u);
  // Seek moves where the sequential reading goes on.
  EXPECT_EQ(dos::Seek(1, -1), 63);
  EXPECT_EQ(dos::Seek(9, 0), 52);
  ASSERT_EQ(dos::Seek(1, 6), 0);
  const char* data = nullptr;
  size_t got = 0;
  ASSERT_EQ(dos::ReadView(1, 6, 3, data, got), 0);
  EXPECT_EQ(std::string(data, got), "678");
  char byte = 0;
  ASSERT_EQ(dos::Seek(1, 2), 0);
  ASSERT_EQ(dos::Read(1, &byte, 1, got), 0);
  EXPECT_EQ(byte, '2');
}

// The threads the platform starts (a worker, the background writer) block the terminal's signals,
// so they reach the program's own thread, which holds them back while it writes a frame: a stop
// or an interrupt handled on another thread could restore the terminal in the middle of an escape
// sequence.
TEST_F(FileTest, ThePlatformsThreadsLeaveSignalsToTheProgramsThread) {
  // A worker thread, held in its job until the test ends.
  std::promise<void> looked;
  std::promise<void> started;
  platform::StartJob([&] {
    started.set_value();
    looked.get_future().wait();
  });
  struct Let {
    std::promise<void>& go;
    ~Let() { go.set_value(); }
  } let{looked};
  started.get_future().wait();
  ASSERT_EQ(dos::Open(1, "SIG.DAT", dos::OpenMode::kOutput), 0);
  // Past a file's first megabyte, which is written at once, so the background writer takes it.
  std::vector<char> buffer(2 * 1024 * 1024, 'x');
  ASSERT_EQ(dos::WriteBuffer(1, buffer, buffer.size()), 0);
  ASSERT_EQ(dos::Write(1, std::string(8 * 1024 * 1024, 'y')), 0);
  ASSERT_EQ(dos::Close(1), 0);
  ASSERT_EQ(dos::Open(2, "SIG.DAT", dos::OpenMode::kInput), 0);
  const char* data = nullptr;
  size_t got = 0;
  ASSERT_EQ(dos::ReadView(2, 0, 64 * 1024, data, got), 0);
  int others = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == std::to_string(getpid())) continue;
    std::ifstream status(task.path() / "status");
    std::string line;
    uint64_t blocked = 0;
    while (std::getline(status, line)) {
      if (line.rfind("SigBlk:", 0) == 0) blocked = std::stoull(line.substr(7), nullptr, 16);
    }
    ++others;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
      EXPECT_NE(blocked & (uint64_t{1} << (sig - 1)), 0u)
          << "signal " << sig << " open in thread " << task.path().filename();
    }
  }
  EXPECT_GE(others, 2);  // the writer and a worker
  EXPECT_EQ(dos::Close(2), 0);
}

namespace {

// Each error number the layer gives has words of its own, and they differ from error to error.
TEST(ErrorText, EveryErrorNumberHasWordsOfItsOwn) {
  const int errors[] = {
      dos::kOutOfMemory,    dos::kRecordTooLong,   dos::kBadFileNumber,   dos::kFileNotFound,
      dos::kBadFileMode,    dos::kFileAlreadyOpen, dos::kDeviceError,     dos::kFileExists,
      dos::kDiskFull,       dos::kInputPastEnd,    dos::kBadRecordNumber, dos::kBadFileName,
      dos::kTooManyFiles,   dos::kNoSuchDrive,     dos::kWriteProtected,  dos::kDiskNotReady,
      dos::kDiskMediaError, dos::kOtherDrive,      dos::kAccessDenied,    dos::kPathNotFound};
  std::set<std::string> words;
  for (const int e : errors) {
    const std::string text = dos::ErrorText(e);
    EXPECT_EQ(text.find("DOS error"), std::string::npos) << e;
    EXPECT_TRUE(words.insert(text).second) << e << " says what another error says: " << text;
  }
  EXPECT_EQ(dos::ErrorText(dos::kDiskFull), "disk full");
  EXPECT_EQ(dos::ErrorText(99), "DOS error 99");
}

}  // namespace
