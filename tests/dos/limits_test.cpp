// The file layer and the worker threads when the host says no: a file that shrinks while its
// bytes are in view, a write past the process's file size limit, threads that cannot be started.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dos/temp_drive.h"
#include "platform/dos.h"
#include "platform/workers.h"

namespace dos = platform::dos;
using testing_support::DriveCTest;
using testing_support::TempFolder;

namespace {

class LimitsTest : public DriveCTest {};

std::string RandomBytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  std::mt19937 rng(seed);
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Another program cuts the file short while a reader has its bytes in view (ReadView) and a
// worker holds a piece of it (HoldView): the bytes in view stay the ones read, on any thread, and
// the reading goes on up to the file's new end.
TEST_F(LimitsTest, BytesInViewStayWhenTheFileShrinks) {
  const std::string content = RandomBytes(5 * 1024 * 1024 + 77, 5);
  tmp.File("SHRINK.DAT", content);
  ASSERT_EQ(dos::Open(1, "SHRINK.DAT", dos::OpenMode::kInput), 0);
  const char* data = nullptr;
  size_t got = 0;
  ASSERT_EQ(dos::ReadView(1, 0, 256 * 1024, data, got), 0);
  ASSERT_EQ(got, 256u * 1024);
  dos::HeldView held;
  ASSERT_EQ(dos::HoldView(1, 3 * 1024 * 1024, 300 * 1024, held), 0);
  ASSERT_EQ(held.length, 300u * 1024);

  const size_t cut = 100 * 1024;
  ASSERT_EQ(truncate((tmp / "SHRINK.DAT").c_str(), static_cast<off_t>(cut)), 0);
  EXPECT_EQ(std::string_view(data, got), std::string_view(content).substr(0, got));
  std::string seen;
  std::thread worker([&] { seen.assign(held.data, held.length); });
  worker.join();
  EXPECT_EQ(seen, content.substr(3 * 1024 * 1024, 300 * 1024));
  dos::ReleaseView(held);

  // Past the new end there is nothing more to read; a piece there is empty.
  ASSERT_EQ(dos::ReadView(1, 0, 64 * 1024, data, got), 0);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(dos::HoldView(1, 50 * 1024, 300 * 1024, held), 0);
  EXPECT_EQ(held.length, cut - 50 * 1024);
  EXPECT_EQ(std::string(held.data, held.length), content.substr(50 * 1024, held.length));
  EXPECT_EQ(dos::Close(1), 0);
}

// Over the process's file size limit the host refuses the write: the layer reports a full disk,
// by Write, or by WriteBuffer or the Flush and Close after it, and the program goes on (its default
// action for SIGXFSZ would end it). Run in a child process, which exits with 0 when every step
// reported as it should.
TEST_F(LimitsTest, WritesPastTheFileSizeLimitAreADiskFull) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string big(200 * 1024, 'x');
  const auto child = [&](bool handedOver) {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit small{64 * 1024, 64 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(20);
    if (dos::Open(1, "LIMIT.DAT", dos::OpenMode::kOutput) != 0) _exit(21);
    int e = 0;
    if (handedOver) {
      // Written in the background or at once: the error comes at the latest with Flush and stays.
      std::vector<char> buffer(big.begin(), big.end());
      e = dos::WriteBuffer(1, buffer, buffer.size());
      if (buffer.size() != big.size()) _exit(22);
      if (e == 0) e = dos::Flush(1);
      if (e == 61 && dos::Close(1) != 61) _exit(23);
    } else {
      e = dos::Write(1, big);
      dos::Close(1);
    }
    _exit(e == 61 ? 0 : 30);
  };
  EXPECT_EXIT(child(false), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(child(true), testing::ExitedWithCode(0), "");
}

// A job queue whose threads cannot be started runs its jobs on the thread that pushes them, in
// order; once a thread can be had again, the jobs go to it.
TEST_F(LimitsTest, JobsRunOnTheCallersThreadWhenNoThreadCanStart) {
  dos::InjectFault(dos::FaultOp::kThread, 1, 1);
  dos::InjectFault(dos::FaultOp::kThread, 2, 1);
  platform::JobQueue queue(2);
  std::vector<std::thread::id> ranOn;
  queue.Push([&] { ranOn.push_back(std::this_thread::get_id()); });
  EXPECT_FALSE(queue.StartThread());
  ASSERT_EQ(ranOn.size(), 1u);
  EXPECT_EQ(ranOn[0], std::this_thread::get_id());
  EXPECT_EQ(dos::OperationCount(dos::FaultOp::kThread), 2);

  std::promise<std::thread::id> where;
  queue.Push([&] { where.set_value(std::this_thread::get_id()); });
  EXPECT_NE(where.get_future().get(), std::this_thread::get_id());
  EXPECT_TRUE(queue.StartThread());

  dos::InjectFault(dos::FaultOp::kThread, 1, 1);
  EXPECT_FALSE(platform::QuietThread([] {}).joinable());
}

}  // namespace
