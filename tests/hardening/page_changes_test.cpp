// The page is cut short by another program while the converter reads it, on the program's thread
// alone and in pieces on worker threads. The run ends with the read failure and its message; the
// converter leaves the page as the other program left it and renames nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "machine.h"
#include "pagemend/converter.h"
#include "pagemend/failures.h"
#include "pagemend/run_flow.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "varnolib/screen/shared_screen.h"

namespace {

using hardening::Machine;
using hardening::TempDrive;

TEST(PageChanges, PageCutShortDuringTheConversionIsAReadFailure) {
  const std::string original = hardening::PhotoPage(100'000).original;
  const size_t cut = original.size() / 4;
  for (const int workers : {0, 3}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    TempDrive disk('C');
    Machine& machine = hardening::StartConverterRun(disk, original);
    pagemend::Tuning.pieceWorkers = workers;
    // Early in the conversion (the first poll comes before it starts): far less than the page is
    // read by then, and the program's thread has bytes past the cut in view.
    int polls = 0;
    const std::string host = disk.Host("WEB/PAGE.HTM");
    machine.onPoll = [&] {
      if (++polls == 3) {
        ASSERT_EQ(truncate(host.c_str(), static_cast<off_t>(cut)), 0);
      }
    };
    const int status = hardening::Run([&] {
      varnolib::InitSharedScreen();
      pagemend::RunConverter(pagemend::CommandTail({"page.htm"}));
    });
    machine.onPoll = nullptr;
    platform::dos::CloseAll();
    pagemend::Tuning = pagemend::ConverterTuning{};
    EXPECT_GE(polls, 3);
    EXPECT_EQ(status, pagemend::kExitReadFailed);
    EXPECT_TRUE(machine.Showed(" ERROR: Cannot read the page"));
    EXPECT_EQ(disk.Read("WEB/PAGE.HTM"), original.substr(0, cut));
    EXPECT_FALSE(disk.Exists("WEB/OLDWEB.HTM"));
  }
}

}  // namespace
