// The converter against failing host calls: each call the file layer makes for a run failing in
// turn (full disk, input/output error, interrupt), reads and writes of a few bytes, and the order
// of the calls at the swap: the converted page is on stable storage before it takes the page's
// name, and the folder (the new names) before the old page may be deleted; with second names and
// without them (the swap by two renames).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "machine.h"
#include "pagemend/converter.h"
#include "pagemend/run_flow.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "support/host_faults.h"
#include "varnolib/screen/shared_screen.h"

namespace {

using hardening::TempDrive;
using testing_support::HostCall;
using testing_support::HostFaults;

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST(ConverterFlushOrder, PageFlushedBeforeTheSwapAndFolderBeforeTheOldPageGoes) {
  const hardening::PhotoPage page(40);
  for (const bool secondNames : {true, false}) {
    SCOPED_TRACE(secondNames ? "swap by a second name" : "swap by two renames");
    TempDrive disk('C');
    disk.Write("WEB/PAGE.HTM", page.original);
    hardening::InstallMachine();
    hardening::Type("Y");
    hardening::TypeAt(platform::headless::kStartTime + 1000.0, "Y");  // delete the old page
    pagemend::Tuning = pagemend::ConverterTuning{};
    ASSERT_EQ(platform::dos::ChangeDirectory("C:\\WEB"), 0);
    HostFaults faults;
    if (!secondNames) faults.Fail(HostCall::kLink, 1, EPERM);
    faults.Trace(true);
    const int status = hardening::Run([] {
      varnolib::InitSharedScreen();
      pagemend::RunConverter(pagemend::CommandTail({"page.htm"}));
    });
    const std::vector<HostFaults::Event> trace = faults.TraceSoFar();
    platform::dos::CloseAll();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(disk.Read("WEB/PAGE.HTM"), page.converted);
    EXPECT_FALSE(disk.Exists("WEB/OLDWEB.HTM"));

    const std::string folder = disk.Host("WEB");
    const std::string temp = folder + "/BWTEMP.WEB";
    const std::string old = folder + "/OLDWEB.HTM";
    long tempFlushed = -1, firstSwap = -1, lastSwap = -1, folderFlushed = -1, oldDeleted = -1;
    for (size_t i = 0; i < trace.size(); ++i) {
      const auto& [call, path] = trace[i];
      const auto at = static_cast<long>(i);
      const bool swapStep = (call == HostCall::kRename || call == HostCall::kLink) &&
                            path.find(folder + "/") != std::string::npos;
      if (call == HostCall::kFsync && path == temp && tempFlushed < 0) tempFlushed = at;
      if (swapStep) {
        if (firstSwap < 0) firstSwap = at;
        lastSwap = at;
      }
      if (call == HostCall::kFsync && path == folder + "/" && lastSwap >= 0) folderFlushed = at;
      if (call == HostCall::kUnlink && EndsWith(path, old)) oldDeleted = at;
      // Nothing is written to the converted page once it was flushed.
      if (call == HostCall::kPwrite && path == temp) {
        EXPECT_LT(tempFlushed, 0) << "written at " << i;
      }
    }
    ASSERT_GE(tempFlushed, 0) << "BWTEMP.WEB was never flushed";
    ASSERT_GE(firstSwap, 0);
    ASSERT_GE(oldDeleted, 0);
    EXPECT_LT(tempFlushed, firstSwap);
    ASSERT_GE(folderFlushed, 0) << "the folder was not flushed after the swap";
    EXPECT_LT(folderFlushed, oldDeleted);
    // The flush of the folder counted is one made after the whole swap.
    EXPECT_GT(folderFlushed, lastSwap);
  }
}

// A run with the n-th `call` failing with `error`, N to the delete question: the page is never
// lost, the swap is whole or not made, a run that says it converted the page did, and a failed
// read, write, flush or file status ends the run with its message and a non-zero status. (An
// existence check that fails may be taken as "not there": the step after it checks again.)
TEST(ConverterHostFaults, EveryFailingHostCallLeavesThePageWholeAndIsReported) {
  const hardening::PhotoPage page(90);
  HostFaults faults;
  {
    // Reads and writes of three bytes at a time make the same conversion.
    faults.ShortenTo(3);
    TempDrive disk('C');
    hardening::StartConverterRun(disk, page.original);
    const int status = hardening::Run([] {
      varnolib::InitSharedScreen();
      pagemend::RunConverter(pagemend::CommandTail({"page.htm"}));
    });
    platform::dos::CloseAll();
    faults.ShortenTo(0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(disk.Read("WEB/PAGE.HTM"), page.converted);
    EXPECT_EQ(disk.Read("WEB/OLDWEB.HTM"), page.original);
  }
  const HostCall calls[] = {HostCall::kOpen,   HostCall::kPread, HostCall::kPwrite,
                            HostCall::kFsync,  HostCall::kClose, HostCall::kFstat,
                            HostCall::kRename, HostCall::kLink,  HostCall::kOpendir,
                            HostCall::kReaddir};
  for (const HostCall call : calls) {
    for (const int error : {ENOSPC, EIO, EINTR}) {
      if (error == EINTR && call == HostCall::kReaddir) continue;
      long fired = 0;
      for (long n = 1;; ++n) {
        SCOPED_TRACE(std::string(testing_support::HostCallName(call)) + " #" + std::to_string(n) +
                     " errno " + std::to_string(error));
        ASSERT_LT(n, 3000);
        TempDrive disk('C');
        hardening::Machine& machine = hardening::StartConverterRun(disk, page.original);
        pagemend::Tuning.readBuffer = 512;
        pagemend::Tuning.writeBuffer = 700;
        faults.Disarm();
        const int status = hardening::Run([&] {
          varnolib::InitSharedScreen();
          const std::string tail = pagemend::CommandTail({"page.htm"});
          faults.Fail(call, n, error);
          pagemend::RunConverter(tail);
        });
        const bool hit = faults.Fired();
        faults.Disarm();
        platform::dos::CloseAll();
        pagemend::Tuning = pagemend::ConverterTuning{};
        ASSERT_TRUE(disk.Exists("WEB/PAGE.HTM"));
        const std::string now = disk.Read("WEB/PAGE.HTM");
        if (now == page.converted) {
          EXPECT_EQ(disk.Read("WEB/OLDWEB.HTM"), page.original);
        } else {
          EXPECT_EQ(now, page.original);
        }
        if (!hit) {
          EXPECT_EQ(status, 0);  // past the last call of this kind: a clean run
          EXPECT_EQ(now, page.converted);
          break;
        }
        ++fired;
        if (status == 0) {
          EXPECT_EQ(now, page.converted);
          const bool mustFail = call == HostCall::kPread || call == HostCall::kPwrite ||
                                call == HostCall::kFsync || call == HostCall::kFstat;
          EXPECT_FALSE(mustFail && error != EINTR) << "the failure was swallowed";
        } else {
          EXPECT_NE(error, EINTR) << "an interrupted call was not made again";
          EXPECT_NE(status, platform::headless::kScriptExhausted);
          EXPECT_TRUE(machine.Showed(" ERROR: Cannot ") ||
                      machine.Showed(" Could not rename file."));
          EXPECT_EQ(now, page.original);
        }
      }
      EXPECT_GT(fired, 0) << testing_support::HostCallName(call) << " is not made by a run";
      std::printf("converter host sweep %-7s errno %-2d: %ld calls failed in turn\n",
                  testing_support::HostCallName(call), error, fired);
    }
  }
}

}  // namespace
