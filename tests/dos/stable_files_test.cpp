// Second names, replacing renames, directory entry names, file stamps, flushes to stable storage
// and the scratch file that goes with a program that does not complete.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "dos/temp_drive.h"
#include "platform/dos.h"
#include "platform/headless.h"

namespace dos = platform::dos;
using testing_support::DriveCTest;
using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

// Checks the file layer's work on directory entries against real files: each test passes DOS paths
// to the layer, compares the returned error code, then looks at the host folder through tmp to see
// what really happened. Names go in mostly in upper case while the host files are often lower
// case, so matching is tested along the way. Injected faults play the host's refusals, and
// DriveCTest clears them between tests. The scratch file setting outlives a test unless it is
// dropped, so TearDown does that before the common cleanup.
class StableFileTest : public DriveCTest {
 protected:
  void TearDown() override {
    dos::KeepScratchFile();
    DriveCTest::TearDown();
  }
};

TEST_F(StableFileTest, RenameOverReplacesTheFileUnderTheNewName) {
  tmp.File("WEB/NEW.TMP", "new");
  tmp.File("WEB/page.htm", "old");
  EXPECT_EQ(dos::RenameFile("C:\\WEB\\NEW.TMP", "PAGE.HTM"), 58);  // the plain rename refuses
  // The new name has no folder, so it is taken in the old name's folder, WEB, although the current
  // directory is the root.
  EXPECT_EQ(dos::RenameOver("C:\\WEB\\NEW.TMP", "PAGE.HTM"), 0);
  // The existing entry keeps its host spelling.
  EXPECT_EQ(TempFolder::Read(tmp / "WEB/page.htm"), "new");
  EXPECT_FALSE(fs::exists(tmp / "WEB/NEW.TMP"));
  // On a host that tells case apart, this entry would mean the rename had added a second file
  // beside page.htm.
  EXPECT_FALSE(fs::exists(tmp / "WEB/PAGE.HTM"));
  // Onto a name that is free, like RenameFile; never onto a folder.
  EXPECT_EQ(dos::RenameOver("C:\\WEB\\PAGE.HTM", "C:\\WEB\\OTHER.HTM"), 0);
  EXPECT_EQ(TempFolder::Read(tmp / "WEB/OTHER.HTM"), "new");
  tmp.Dir("WEB/SUB");
  EXPECT_EQ(dos::RenameOver("C:\\WEB\\OTHER.HTM", "SUB"), 75);
  EXPECT_EQ(dos::RenameOver("C:\\WEB\\MISSING.HTM", "X.HTM"), 53);
  // The count starts at this call: 1 is the next rename, whatever ran before. The error must leave
  // the source in place.
  dos::InjectFault(dos::FaultOp::kRename, 1, 70);
  EXPECT_EQ(dos::RenameOver("C:\\WEB\\OTHER.HTM", "X.HTM"), 70);
  EXPECT_TRUE(fs::exists(tmp / "WEB/OTHER.HTM"));
}

// The host's rename does nothing when both names are one file; the old name must still go.
TEST_F(StableFileTest, RenameOverOntoASecondNameLeavesOneName) {
  tmp.File("WEB/page.htm", "bytes");
  fs::create_hard_link(tmp / "WEB/page.htm", tmp / "WEB/OLDWEB.HTM");
  EXPECT_EQ(dos::RenameOver("C:\\WEB\\OLDWEB.HTM", "PAGE.HTM"), 0);
  EXPECT_FALSE(fs::exists(tmp / "WEB/OLDWEB.HTM"));
  EXPECT_EQ(TempFolder::Read(tmp / "WEB/page.htm"), "bytes");
}

// One file under two paths: a second name, another spelling, a link inside the drive, a second
// drive on the same folder. A copy of bytes is another file.
TEST_F(StableFileTest, SameFileComparesTheFilesNotTheirNames) {
  tmp.File("WEB/page.htm", "bytes");
  tmp.File("WEB/copy.htm", "bytes");
  fs::create_hard_link(tmp / "WEB/page.htm", tmp / "second.htm");
  fs::create_symlink("page.htm", tmp / "WEB/link.htm");
  dos::MapDrive('D', (tmp / "WEB").string());
  struct Case {
    const char* other;
    bool same;
  };
  const Case cases[] = {{"C:\\SECOND.HTM", true},     {"c:\\web\\Page.Htm", true},
                        {"C:\\WEB\\LINK.HTM", true},  {"D:\\PAGE.HTM", true},
                        {"C:\\WEB\\COPY.HTM", false}, {"C:\\WEB\\NONE.HTM", false}};
  for (const Case& c : cases) {
    bool same = !c.same;
    EXPECT_EQ(dos::SameFile("C:\\WEB\\PAGE.HTM", c.other, same), 0) << c.other;
    EXPECT_EQ(same, c.same) << c.other;
  }
  bool same = true;
  EXPECT_EQ(dos::SameFile("Q:\\PAGE.HTM", "C:\\WEB\\PAGE.HTM", same), 68);
  EXPECT_FALSE(same);
}

TEST_F(StableFileTest, LinkFileGivesTheEntryASecondName) {
  tmp.File("WEB/page.htm", "bytes");
  ASSERT_EQ(dos::LinkFile("C:\\WEB\\PAGE.HTM", "OLDWEB.HTM"), 0);
  // True only for one and the same file, so a copy with equal bytes would fail here.
  EXPECT_TRUE(fs::equivalent(tmp / "WEB/page.htm", tmp / "WEB/OLDWEB.HTM"));
  EXPECT_EQ(dos::LinkFile("C:\\WEB\\PAGE.HTM", "OLDWEB.HTM"), 58);
  EXPECT_EQ(dos::LinkFile("C:\\WEB\\PAGE.HTM", "oldweb.htm"), 58);  // names match without case
  EXPECT_EQ(dos::LinkFile("C:\\WEB\\NONE.HTM", "X.HTM"), 53);
  // A symbolic link gets a second name as the link it is, not as its target.
  fs::create_symlink("page.htm", tmp / "WEB/link.htm");
  ASSERT_EQ(dos::LinkFile("C:\\WEB\\LINK.HTM", "LINK2.HTM"), 0);
  EXPECT_TRUE(fs::is_symlink(tmp / "WEB/LINK2.HTM"));
  dos::InjectFault(dos::FaultOp::kLink, 1, 75);
  EXPECT_EQ(dos::LinkFile("C:\\WEB\\PAGE.HTM", "THIRD.HTM"), 75);
  EXPECT_FALSE(fs::exists(tmp / "WEB/THIRD.HTM"));
}

TEST_F(StableFileTest, EntryNameIsTheEntrysOwnHostName) {
  // Two entries that differ only in case, which needs a case-sensitive host.
  tmp.File("WEB/p.htm", "lower");
  tmp.File("WEB/P.HTM", "upper");
  tmp.File("WEB/target.htm", "t");
  fs::create_symlink("target.htm", tmp / "WEB/Link.htm");
  std::string name;
  // An exact spelling wins, so p.htm and P.HTM each find themselves; otherwise case is ignored,
  // and LINK.HTM gives Link.htm, not the link's target.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\WEB\\p.htm", "p.htm"},           {"C:\\WEB\\P.HTM", "P.HTM"},
      {"C:\\WEB\\TARGET.HTM", "target.htm"}, {"C:\\WEB\\LINK.HTM", "Link.htm"},
      {"C:\\WEB\\link.htm", "Link.htm"},
  };
  for (const auto& [path, host] : cases) {
    ASSERT_EQ(dos::EntryName(path, name), 0) << path;
    EXPECT_EQ(name, host) << path;
  }
  EXPECT_EQ(dos::EntryName("C:\\WEB\\NONE.HTM", name), 53);
  dos::InjectFault(dos::FaultOp::kLookup, 1, 67);
  EXPECT_EQ(dos::EntryName("C:\\WEB\\p.htm", name), 67);
}

TEST_F(StableFileTest, StampChangesWhenTheFileIsChangedBehindTheLayer) {
  tmp.File("PAGE.HTM", "0123456789");
  ASSERT_EQ(dos::Open(1, "PAGE.HTM", dos::OpenMode::kInput), 0);
  dos::FileStamp first, again;
  ASSERT_EQ(dos::StampOf(1, first), 0);
  EXPECT_EQ(first.size, 10);
  ASSERT_EQ(dos::StampOf(1, again), 0);
  EXPECT_EQ(again, first);
  // Rewritten in place at the same size: only the time tells.
  {
    // Opening for both reading and writing keeps the content, so X replaces the first byte and the
    // size stays 10.
    std::fstream f(tmp / "PAGE.HTM", std::ios::in | std::ios::out | std::ios::binary);
    f << "X";
  }
  // Moved on by hand, as the write may fall in the same clock tick as the first stamp.
  fs::last_write_time(tmp / "PAGE.HTM",
                      fs::last_write_time(tmp / "PAGE.HTM") + std::chrono::seconds(3));
  ASSERT_EQ(dos::StampOf(1, again), 0);
  EXPECT_EQ(again.size, 10);
  EXPECT_NE(again, first);
  std::ofstream(tmp / "PAGE.HTM", std::ios::app) << "more";
  ASSERT_EQ(dos::StampOf(1, again), 0);
  EXPECT_EQ(again.size, 14);
  EXPECT_EQ(dos::StampOf(9, again), 52);
}

TEST_F(StableFileTest, FlushAndFolderFlushReachTheDiskOrSayWhyNot) {
  ASSERT_EQ(dos::Open(1, "OUT.DAT", dos::OpenMode::kOutput), 0);
  ASSERT_EQ(dos::Write(1, "data"), 0);
  EXPECT_EQ(dos::Flush(1), 0);
  // Read while file 1 is still open, so the bytes got there by Flush and not by Close.
  EXPECT_EQ(TempFolder::Read(tmp / "OUT.DAT"), "data");
  tmp.Dir("WEB");
  EXPECT_EQ(dos::FlushFolder("C:\\WEB"), 0);
  EXPECT_EQ(dos::FlushFolder("C:\\"), 0);
  EXPECT_EQ(dos::FlushFolder("C:\\NONE"), 76);
  dos::InjectFault(dos::FaultOp::kFlush, 1, 72);
  EXPECT_EQ(dos::FlushFolder("C:\\WEB"), 72);
}

TEST_F(StableFileTest, ScratchFileGoesAtTheEndUnlessKept) {
  tmp.File("WEB/BWTEMP.WEB", "partial");
  ASSERT_EQ(dos::SetScratchFile("C:\\WEB\\BWTEMP.WEB"), 0);
  EXPECT_EQ(platform::headless::RunProgram([] { platform::EndProgram(5); }), 5);
  EXPECT_FALSE(fs::exists(tmp / "WEB/BWTEMP.WEB"));

  tmp.File("WEB/BWTEMP.WEB", "whole");
  ASSERT_EQ(dos::SetScratchFile("C:\\WEB\\BWTEMP.WEB"), 0);
  dos::KeepScratchFile();
  EXPECT_EQ(platform::headless::RunProgram([] { platform::EndProgram(0); }), 0);
  EXPECT_TRUE(fs::exists(tmp / "WEB/BWTEMP.WEB"));

  // Another program's file put under the name meanwhile is not this program's to delete.
  tmp.File("WEB/BWTEMP.WEB", "partial");
  ASSERT_EQ(dos::SetScratchFile("C:\\WEB\\BWTEMP.WEB"), 0);
  tmp.File("WEB/OTHER.TMP", "another run's");
  fs::rename(tmp / "WEB/OTHER.TMP", tmp / "WEB/BWTEMP.WEB");
  EXPECT_EQ(platform::headless::RunProgram([] { platform::EndProgram(5); }), 5);
  EXPECT_EQ(TempFolder::Read(tmp / "WEB/BWTEMP.WEB"), "another run's");
}

// A signal that ends the program removes the scratch file; the signal's own action follows.
TEST_F(StableFileTest, ScratchFileGoesWhenASignalEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child works on this test's folder
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    tmp.File("WEB/BWTEMP.WEB", "partial");
    // The default action is set before the scratch file, so it cannot undo a handler installed
    // with it. Exit code 0 is reached only if the setting failed or the signal did not kill, and
    // either fails the test.
    EXPECT_EXIT(
        {
          signal(sig, SIG_DFL);
          if (dos::SetScratchFile("C:\\WEB\\BWTEMP.WEB") == 0) raise(sig);
          std::exit(0);
        },
        ::testing::KilledBySignal(sig), "")
        << sig;
    EXPECT_FALSE(fs::exists(tmp / "WEB/BWTEMP.WEB")) << sig;
  }
}

}  // namespace
