// Look-ups without case on a folder's table of names: the folder is read once, the table follows
// the layer's own changes and is read again when another program changed the folder, and a host
// path given to the layer is found without reading its folders at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "dos/temp_drive.h"
#include "platform/dos.h"
#include "support/host_faults.h"

namespace dos = platform::dos;
using testing_support::DriveCTest;
using testing_support::HostCall;
using testing_support::HostFaults;
using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

class FolderNamesTest : public DriveCTest {
 protected:
  // Dates the folder's last change 10 seconds back, as for a folder nobody is changing now.
  void Settle(const fs::path& folder) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 10;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
  }
  std::string Host(const std::string& dosPath) {
    std::string host;
    const int e = dos::HostPath(dosPath, host);
    return e == 0 ? host.substr(tmp.path().string().size()) : "error " + std::to_string(e);
  }
};

TEST_F(FolderNamesTest, AFolderIsReadOnceForManyLookUps) {
  for (int i = 0; i < 300; ++i) tmp.File("Web/Photo" + std::to_string(i) + ".gif");
  tmp.File("Web/b.gif");
  tmp.File("Web/B.Gif");
  Settle(tmp / "Web");
  HostFaults faults;
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(Host("C:\\WEB\\PHOTO" + std::to_string(i) + ".GIF"),
              "/Web/Photo" + std::to_string(i) + ".gif");
  }
  EXPECT_EQ(Host("C:\\WEB\\b.GIF"), "/Web/B.Gif");  // the first in byte order
  EXPECT_EQ(Host("C:\\WEB\\NONE.GIF"), "/Web/NONE.GIF");
  EXPECT_EQ(faults.Count(HostCall::kOpendir), 2);  // the drive's root and WEB, once each
}

TEST_F(FolderNamesTest, TheTableFollowsTheLayersOwnChanges) {
  tmp.File("Web/page.htm", "page");
  tmp.File("Web/x.gif");
  tmp.File("Web/X.GIF");
  Settle(tmp / "Web");
  HostFaults faults;
  ASSERT_EQ(Host("C:\\WEB\\PAGE.HTM"), "/Web/page.htm");
  const long reads = faults.Count(HostCall::kOpendir);
  ASSERT_EQ(dos::Open(1, "C:\\WEB\\Mixed.Txt", dos::OpenMode::kOutput), 0);
  ASSERT_EQ(dos::Close(1), 0);
  EXPECT_EQ(Host("C:\\WEB\\MIXED.TXT"), "/Web/Mixed.Txt");
  ASSERT_EQ(dos::RenameFile("C:\\WEB\\MIXED.TXT", "Renamed.Txt"), 0);
  EXPECT_EQ(Host("C:\\WEB\\MIXED.TXT"), "/Web/MIXED.TXT");  // gone: the name as written
  EXPECT_EQ(Host("C:\\WEB\\RENAMED.TXT"), "/Web/Renamed.Txt");
  ASSERT_EQ(dos::LinkFile("C:\\WEB\\PAGE.HTM", "Second.Htm"), 0);
  EXPECT_EQ(Host("C:\\WEB\\SECOND.HTM"), "/Web/Second.Htm");
  ASSERT_EQ(dos::DeleteFile("C:\\WEB\\PAGE.HTM"), 0);
  EXPECT_EQ(Host("C:\\WEB\\PAGE.HTM"), "/Web/PAGE.HTM");
  ASSERT_EQ(dos::MakeDirectory("C:\\WEB\\Sub"), 0);
  EXPECT_EQ(Host("C:\\WEB\\SUB"), "/Web/Sub");
  ASSERT_EQ(dos::RemoveDirectory("C:\\WEB\\SUB"), 0);
  EXPECT_EQ(Host("C:\\WEB\\SUB"), "/Web/SUB");
  EXPECT_EQ(faults.Count(HostCall::kOpendir), reads);
  // The first of two names that match goes: the other is found, read from the folder again.
  ASSERT_EQ(dos::DeleteFile("C:\\WEB\\X.GIF"), 0);
  EXPECT_EQ(Host("C:\\WEB\\x.GIF"), "/Web/x.gif");
}

TEST_F(FolderNamesTest, ChangesByAnotherProgramAreSeen) {
  tmp.File("Web/old.htm");
  Settle(tmp / "Web");
  ASSERT_EQ(Host("C:\\WEB\\OLD.HTM"), "/Web/old.htm");
  tmp.File("Web/New.Htm");
  fs::remove(tmp / "Web/old.htm");
  EXPECT_EQ(Host("C:\\WEB\\NEW.HTM"), "/Web/New.Htm");
  EXPECT_EQ(Host("C:\\WEB\\OLD.HTM"), "/Web/OLD.HTM");
  // A folder that another program replaced by one of the same name.
  Settle(tmp / "Web");
  ASSERT_EQ(Host("C:\\WEB\\NEW.HTM"), "/Web/New.Htm");
  fs::rename(tmp / "Web", tmp / "Gone");
  tmp.File("Web/Other.Htm");
  Settle(tmp / "Web");
  EXPECT_EQ(Host("C:\\WEB\\NEW.HTM"), "/Web/NEW.HTM");
  EXPECT_EQ(Host("C:\\WEB\\OTHER.HTM"), "/Web/Other.Htm");
}

TEST_F(FolderNamesTest, AHostPathGivenToTheLayerIsFoundWithoutReadingItsFolders) {
  tmp.File("Site/Pages/Index.Html", "index");
  std::string dosPath;
  ASSERT_EQ(dos::DosPathOfHost((tmp / "Site/Pages/Index.Html").string(), dosPath), 0);
  HostFaults faults;
  EXPECT_EQ(Host(dosPath), "/Site/Pages/Index.Html");
  EXPECT_EQ(faults.Count(HostCall::kOpendir), 0);
  // A spelling that has gone is looked up in the folder.
  fs::rename(tmp / "Site/Pages/Index.Html", tmp / "Site/Pages/INDEX.html");
  EXPECT_EQ(Host(dosPath), "/Site/Pages/INDEX.html");
}

}  // namespace
