// System queries and the floppy table.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdlib>

#include "files/files_fixture.h"

using namespace varnolib;
using testing_support::FilesTest;
using testing_support::TempFolder;
namespace dos = platform::dos;

namespace {

// Checks SystemQuery, which takes a numeric code and answers through a text and two doubles passed
// by reference, or for code 8 through the shared WindowsActive. Each test fakes the machine first
// (drive registers, printer status, multiplex answers), then runs the query and compares. Outputs
// are often preloaded with markers such as "stale" or -1, so a result that should stay untouched
// can be told from one that was written. The last test covers ParseFloppyTable, which leaves its
// results in shared variables instead of returning them.
TEST_F(FilesTest, SystemQueryDiskSpaceOfARealFolder) {
  std::string text;
  double value1 = -1, value2 = -1;
  SystemQuery(2, text, "C:\\DATA", value1, value2);
  ASSERT_EQ(text, "OK");
  struct statvfs vfs {};
  ASSERT_EQ(statvfs((tmp / "c").c_str(), &vfs), 0);
  // Free space comes back in units of 1000 bytes, not 1024.
  const double truth = double(vfs.f_bavail) * double(vfs.f_frsize) / 1000.0;
  dos::DiskFree d;
  ASSERT_EQ(dos::DiskSpace('C', d), 0);
  // DOS counts whole clusters, so the result may differ from the host's figure by up to one; the
  // further 64'000 allows 64 million bytes.
  const double clusterK = double(d.sectorsPerCluster) * d.bytesPerSector / 1000.0;
  EXPECT_NEAR(value1, truth, clusterK + 64'000);  // others may write meanwhile
  EXPECT_GT(value2, 0);
}

TEST_F(FilesTest, SystemQueryDiskSpaceDriveForms) {
  TempFolder other;
  dos::MapDrive('D', other.path().string());
  // Fixed registers make the results independent of the host disk: C gives 4 * 512 * 1000 / 1000 =
  // 2048, D gives 512 / 1000 = 0.512.
  dos::SetDiskFreeRegisters('C', dos::DiskFree{4, 512, 1000, 2000});
  dos::SetDiskFreeRegisters('D', dos::DiskFree{1, 512, 1, 2});
  // E is mapped to an existing folder, so its FAIL can come only from the 0xFFFF register.
  dos::MapDrive('E', other.path().string());
  dos::SetDiskFreeRegisters('E', dos::DiskFree{0xFFFF, 512, 1000, 2000});
  platform::dos::MapDrive('A', (tmp / "no-disk").string());
  struct Case {
    const char* drive;
    const char* text;
    double value1;
  } cases[] = {
      {"c", "OK", 2048},   {"C", "OK", 2048}, {"C:", "OK", 2048},   {"C:\\DATA", "OK", 2048},
      {"d:", "OK", 0.512}, {"Q", "FAIL", 0},  {"", "BAD DRIVE", 0}, {"1", "FAIL", 0},
      {"A:", "FAIL", 0},   {"e", "FAIL", 0},  // function 36h answers AX = 0xFFFF: no such drive
  };
  for (const Case& c : cases) {
    std::string text = "stale";
    double value1 = -1, value2 = -1;
    SystemQuery(2, text, c.drive, value1, value2);
    EXPECT_EQ(text, c.text) << c.drive;
    EXPECT_DOUBLE_EQ(value1, c.value1) << c.drive;
    if (std::string(c.text) != "OK") {
      EXPECT_EQ(value2, 0) << c.drive;
    }
  }
}

// Cluster counts are 16-bit: 0x8000 must count as 32768, not -32768.
TEST_F(FilesTest, SystemQueryDiskSpaceCountsClustersUnsigned) {
  struct Case {
    dos::DiskFree registers;
    double value1;
  } cases[] = {
      {{4, 512, 0x8000, 0xFFFF}, 4.0 * 512 * 32768 / 1000},
      {{4, 512, 0xFFFF, 0xFFFF}, 4.0 * 512 * 65535 / 1000},
      {{64, 32768, 0xFFFF, 0xFFFF}, 64.0 * 32768 * 65535 / 1000},  // far beyond 32 bits
      {{8, 512, 0, 100}, 0},
  };
  for (const Case& c : cases) {
    dos::SetDiskFreeRegisters('C', c.registers);
    std::string text;
    double value1 = 0, value2 = 0;
    SystemQuery(2, text, "C", value1, value2);
    EXPECT_EQ(text, "OK");
    EXPECT_DOUBLE_EQ(value1, c.value1);
    // Unlike value1, the total is in plain bytes: 8 * 512 * 100 = 409600 in the last case. The
    // cast to double comes first so the product cannot overflow an int.
    EXPECT_DOUBLE_EQ(value2, double(c.registers.sectorsPerCluster) * c.registers.bytesPerSector *
                                 c.registers.totalClusters);
  }
}

TEST_F(FilesTest, SystemQueryFileSize) {
  tmp.File("c/Data/page.htm", std::string(1234, 'x'));
  tmp.File("c/Data/empty.txt");
  tmp.File("c/Data/other.txt", "o");
  ASSERT_EQ(dos::Open(1, "C:\\DATA\\OTHER.TXT", dos::OpenMode::kInput), 0);
  dos::ClearFaults();
  struct Case {
    const char* name;
    // The name survives success and becomes FAIL otherwise. Only this tells an empty file from a
    // missing one, since both give size 0.
    const char* textAfter;
    double value1;
  } cases[] = {
      {"C:\\DATA\\PAGE.HTM", "C:\\DATA\\PAGE.HTM", 1234},
      {"..\\data\\page.htm", "..\\data\\page.htm", 1234},
      {"C:\\DATA\\EMPTY.TXT", "C:\\DATA\\EMPTY.TXT", 0},
      {"C:\\DATA\\NONE.TXT", "FAIL", 0},
      {"C:\\NOPE\\X.TXT", "FAIL", 0},
      {"C:\\DATA", "FAIL", 0},
      {"", "FAIL", 0},
  };
  for (const Case& c : cases) {
    std::string text = c.name;
    double value1 = -1, value2 = -1;
    SystemQuery(7, text, "", value1, value2);
    EXPECT_EQ(text, c.textAfter) << c.name;
    EXPECT_EQ(value1, c.value1) << c.name;
    EXPECT_EQ(value2, -1) << c.name;
  }
  // Each successful open was closed again; the caller's file 1 stayed open.
  EXPECT_EQ(dos::OperationCount(dos::FaultOp::kClose), 3);
  EXPECT_TRUE(dos::IsOpen(1));
  for (int n = 2; n <= 255; ++n) EXPECT_FALSE(dos::IsOpen(n)) << n;
}

TEST_F(FilesTest, SystemQueryVersion) {
  const char* old = std::getenv("VARNO_DOSVER");
  // Copied because setenv may invalidate the pointer from getenv; afterwards old serves only as a
  // was-it-set flag.
  std::string saved = old ? old : "";
  struct Case {
    const char* setting;
    const char* text;
  } cases[] = {{"5.0", "5.0"}, {"3.30", "3.30"}, {"6.22", "6.22"}};
  for (const Case& c : cases) {
    setenv("VARNO_DOSVER", c.setting, 1);
    dos::ReloadDriveSettings();
    std::string text;
    double value1 = 7, value2 = 7;
    SystemQuery(1, text, "", value1, value2);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(value1, 7);
  }
  if (old) {
    setenv("VARNO_DOSVER", saved.c_str(), 1);
  } else {
    unsetenv("VARNO_DOSVER");
  }
  // Rereads the restored environment, so later tests do not inherit the last version tried.
  dos::ReloadDriveSettings();
}

TEST(SystemQuery, BiosFacts) {
  platform::headless::Install();
  struct Printer {
    uint8_t status;
    const char* text;
  } printers[] = {{0x90, "OK"},
                  {0x98, "PRINTER NOT ON"},
                  {0x03, "PRINTER PROBLEM"},
                  {0x10, "UNKNOWN ERROR"},
                  {0x00, "UNKNOWN ERROR"},
                  {0xFF, "UNKNOWN ERROR"}};
  for (const Printer& p : printers) {
    platform::headless::SetPrinterStatus(p.status);
    std::string text = "stale";
    double value1 = 5, value2 = 5;
    SystemQuery(6, text, "", value1, value2);
    // The cast prints a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(text, p.text) << int(p.status);
    EXPECT_EQ(value1, 5);
  }

  // AX still holding its own call number means nobody answered. In the last row AL is 1, so mode 3
  // in CX is ignored and the unanswered 4680h gives N.
  struct Windows {
    uint16_t ax160A, ax4680, cx160A;
    const char* active;
  } windows[] = {{0x160A, 0x4680, 3, "N"}, {0x0000, 0x4680, 3, "Y"},
                 {0x0300, 0x4680, 2, "Y"},  // AL 0: Windows answered, CX its mode
                 {0x0000, 0x4680, 0, "N"},  // answered with mode 0: the 4680h check decides
                 {0x0000, 0x0000, 0, "Y"}, {0x160A, 0x0000, 3, "Y"},  // real or standard mode
                 {0x0001, 0x4680, 3, "N"}};
  for (const Windows& w : windows) {
    platform::headless::SetMultiplex(w.ax160A, w.ax4680, w.cx160A);
    // Cleared each round so an earlier answer cannot pass for this one.
    WindowsActive.clear();
    std::string text = "stale";
    double value1 = 5, value2 = 5;
    SystemQuery(8, text, "", value1, value2);
    EXPECT_EQ(WindowsActive, w.active) << w.ax160A << " " << w.ax4680;
    EXPECT_EQ(text, "stale");
  }

  platform::headless::SetMemorySizeKb(512);
  std::string text = "stale";
  double value1 = 0, value2 = 9;
  SystemQuery(3, text, "", value1, value2);
  EXPECT_EQ(value1, 512);
  EXPECT_EQ(text, "stale");
  EXPECT_EQ(value2, 9);

  // The last multiplex setting yields N, so a code that wrongly ran the Windows check would change
  // this Y.
  WindowsActive = "Y";
  for (int16_t code : {0, 4, 9, -1, 100}) {
    text = "stale";
    value1 = 3;
    value2 = 4;
    SystemQuery(code, text, "C", value1, value2);
    EXPECT_EQ(text, "stale") << code;
    EXPECT_EQ(value1, 3) << code;
    EXPECT_EQ(value2, 4) << code;
    EXPECT_EQ(WindowsActive, "Y") << code;
  }
}

TEST_F(FilesTest, FloppyTableTakenApart) {
  DataDir = "B:\\DATA";
  DiskSetNumber = 3;
  // Layout: one count digit, four drive letters, then four-character sizes, here 720k, MEG1, 360k
  // and 1.2M. The count of 2 does not limit the slots filled.
  ParseFloppyTable("2ABCD720kMEG1360k1.2M");
  EXPECT_EQ(FloppyTable, "2ABCD720kMEG1360k1.2M");
  EXPECT_EQ(FloppyCount, "2");
  // Element 0 stays empty so that slots run from 1 to 4, and slot 0 can mean no match.
  EXPECT_EQ(DriveLetters, (std::vector<std::string>{"", "A", "B", "C", "D"}));
  EXPECT_EQ(DriveSizes, (std::vector<std::string>{"", "720k", "1 MEG+", "360k", "1.2M"}));
  EXPECT_EQ(DataDriveLetter, "B");
  EXPECT_EQ(DataDriveSlot, 2);
  EXPECT_EQ(DiskSetNumber, 1);

  DataDir = "C:\\QV";
  // Blank letters and sizes past the end of the string become empty entries.
  ParseFloppyTable("1A   MEG1");
  EXPECT_EQ(FloppyCount, "1");
  EXPECT_EQ(DriveLetters, (std::vector<std::string>{"", "A", "", "", ""}));
  EXPECT_EQ(DriveSizes, (std::vector<std::string>{"", "1 MEG+", "", "", ""}));
  EXPECT_EQ(DataDriveLetter, "C");
  EXPECT_EQ(DataDriveSlot, 0);

  DataDir.clear();
  ParseFloppyTable("");
  EXPECT_EQ(FloppyCount, "");
  EXPECT_EQ(DriveLetters, (std::vector<std::string>(5)));
  // The empty slots must not count as a match when there is no data directory.
  EXPECT_EQ(DataDriveSlot, 0);
}

}  // namespace
