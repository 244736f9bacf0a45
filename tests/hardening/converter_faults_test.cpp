// The converter's whole run on a real folder mapped as drive C:, with the n-th open, read, write,
// flush, close or rename failing (disk full, read error, no disk), for every n until the run makes
// no more operations of that kind. Whatever fails, the page keeps its name and its bytes, unless
// the conversion was complete and the swap done: then it holds the converted page and OLDWEB.HTM
// the original. Every failure is shown to the user and ends the run with a non-zero status.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstdio>
#include <string>
#include <vector>

#include "machine.h"
#include "pagemend/converter.h"
#include "pagemend/failures.h"
#include "pagemend/run_flow.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "varnolib/screen/shared_screen.h"

namespace {

using hardening::Machine;
using hardening::OpName;
using hardening::TempDrive;
using platform::dos::FaultOp;

// About 6 KB with a reference on every line, and what the conversion makes of it.
struct Page : hardening::PhotoPage {
  Page() : PhotoPage(90) {}
};

struct Outcome {
  int status = 0;
  bool fired = false;
  bool reported = false;
  std::string page;  // WEB\PAGE.HTM afterwards ("" when it is gone)
  bool pageThere = false;
  std::string old;  // WEB\OLDWEB.HTM afterwards
  bool oldThere = false;
};

// One whole run: Y to "Begin checking file", N to the delete question, with the n-th operation
// of `op` failing with `error` (n 0: no fault); `workers` above 0: the page converted in pieces
// of 600 bytes, that many at a time on worker threads.
Outcome RunOnce(const Page& page, FaultOp op, long n, int error, int workers = 0) {
  TempDrive disk('C');
  Machine& machine = hardening::StartConverterRun(disk, page.original);
  // Small buffers, so that the page takes many reads and writes.
  pagemend::Tuning.readBuffer = 512;
  pagemend::Tuning.writeBuffer = 700;
  pagemend::Tuning.bytesPerPoll = 1024;
  pagemend::Tuning.pieceBytes = 600;
  pagemend::Tuning.pieceMargin = 100;
  pagemend::Tuning.pieceLookahead = 200;
  pagemend::Tuning.pieceWorkers = workers;
  Outcome run;
  run.status = hardening::Run([&] {
    varnolib::InitSharedScreen();
    const std::string tail = pagemend::CommandTail({"page.htm"});
    if (n > 0) platform::dos::InjectFault(op, n, error);
    pagemend::RunConverter(tail);
  });
  run.fired = n > 0 && platform::dos::OperationCount(op) >= n;
  run.reported = machine.Showed(" ERROR: Cannot ") || machine.Showed(" Could not rename file.");
  platform::dos::CloseAll();
  run.pageThere = disk.Exists("WEB/PAGE.HTM");
  run.page = disk.Read("WEB/PAGE.HTM");
  run.oldThere = disk.Exists("WEB/OLDWEB.HTM");
  run.old = disk.Read("WEB/OLDWEB.HTM");
  pagemend::Tuning = pagemend::ConverterTuning{};
  return run;
}

TEST(ConverterFaults, CleanRunConvertsAndKeepsTheOriginal) {
  const Page page;
  const Outcome run = RunOnce(page, FaultOp::kOpen, 0, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.page, page.converted);
  EXPECT_EQ(run.old, page.original);
  EXPECT_FALSE(run.reported);
}

TEST(ConverterFaults, EveryFailingFileOperationLeavesThePageWholeAndIsReported) {
  const Page page;
  const FaultOp ops[] = {FaultOp::kOpen,  FaultOp::kRead,  FaultOp::kWrite,
                         FaultOp::kFlush, FaultOp::kClose, FaultOp::kRename};
  const int errors[] = {61, 72, 71};
  for (const int workers : {0, 1, 3}) {
    for (FaultOp op : ops) {
      for (int error : errors) {
        long failures = 0;
        long n = 1;
        for (;; ++n) {
          SCOPED_TRACE(std::string(OpName(op)) + " #" + std::to_string(n) + " error " +
                       std::to_string(error) + " on " + std::to_string(workers) + " workers");
          const Outcome run = RunOnce(page, op, n, error, workers);
          // The page is never lost, and BWTEMP.WEB takes its place only after a whole conversion.
          ASSERT_TRUE(run.pageThere);
          if (run.page == page.converted) {
            EXPECT_TRUE(run.oldThere);
            EXPECT_EQ(run.old, page.original);
          } else {
            EXPECT_EQ(run.page, page.original);
          }
          if (!run.fired) {
            // Past the last operation of this kind: the run is a clean one.
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.page, page.converted);
            break;
          }
          ++failures;
          EXPECT_TRUE(run.reported);
          EXPECT_NE(run.status, 0);
          EXPECT_NE(run.status, platform::headless::kScriptExhausted);  // no box left waiting
          EXPECT_EQ(run.page, page.original);
          ASSERT_LT(n, 1000);
        }
        std::printf("converter sweep %-6s error %d on %d workers: %ld runs, %ld failing\n",
                    OpName(op), error, workers, n, failures);
        EXPECT_GT(failures, 0);
      }
    }
  }
}

// On a file system without second names, the page is copied to OLDWEB.HTM before BWTEMP.WEB
// replaces it in one step: when that step fails, the page is whole under its name, the copy is
// gone, and the message on the page's state says what the disk shows.
TEST(ConverterFaults, FailedSwapWithoutSecondNamesKeepsThePageUnderItsName) {
  const Page page;
  TempDrive disk('C');
  Machine& machine = hardening::StartConverterRun(disk, page.original);
  const int status = hardening::Run([&] {
    varnolib::InitSharedScreen();
    const std::string tail = pagemend::CommandTail({"page.htm"});
    platform::dos::InjectFault(FaultOp::kLink, 1, 75);
    platform::dos::InjectFault(FaultOp::kRename, 1, 61);
    pagemend::RunConverter(tail);
  });
  platform::dos::CloseAll();
  EXPECT_EQ(status, pagemend::kExitRenameFailed);
  EXPECT_TRUE(machine.Showed(" Could not rename file."));
  EXPECT_EQ(disk.Read("WEB/PAGE.HTM"), page.original);
  EXPECT_FALSE(disk.Exists("WEB/OLDWEB.HTM"));
  EXPECT_EQ(disk.Read("WEB/BWTEMP.WEB"), page.converted);
  ASSERT_FALSE(pagemend::ErrorLines.empty());
  EXPECT_NE(pagemend::ErrorLines.back().find("(the page is as it was;"), std::string::npos);
}

// A real host write error rather than an injected one: with the process's file size limit below
// the converted page, the host refuses the writes to BWTEMP.WEB (as a full disk does), also those
// made in the background. The run ends with its message and a non-zero status; the page stays.
TEST(ConverterFaults, HostRefusingTheWritesEndsTheRunWithThePageKept) {
  // About 3 MB: the writes past the file's first megabyte are made in the background.
  const std::string original = hardening::PhotoPage(60000).original;
  TempDrive disk('C');
  Machine& machine = hardening::StartConverterRun(disk, original);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 1600 * 1024;
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int status = hardening::Run([&] {
    varnolib::InitSharedScreen();
    pagemend::RunConverter(pagemend::CommandTail({"page.htm"}));
  });
  platform::dos::CloseAll();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, platform::headless::kScriptExhausted);
  EXPECT_TRUE(machine.Showed(" ERROR: Cannot ")) << "no message shown";
  EXPECT_TRUE(machine.Showed("disk full"));
  EXPECT_EQ(disk.Read("WEB/PAGE.HTM"), original);
  EXPECT_FALSE(disk.Exists("WEB/OLDWEB.HTM"));
}

}  // namespace
