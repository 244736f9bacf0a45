// The guest book's tests: its screens run on the headless stand-in PC, its file goes to a
// scratch folder mapped as drive C:.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "guestbook.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/snapshot.h"

namespace hl = platform::headless;
namespace dos = platform::dos;
namespace fs = std::filesystem;

class GuestBook : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Install();  // a fresh PC: blank screen, no keys, the clock at 10:00:00, colour video
    varnolib::InitSharedScreen();
    folder = (fs::temp_directory_path() / "guestbook-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    dos::ClearDrives();
    dos::MapDrive('C', folder);  // C:\ is the scratch folder, and the current directory
    dos::SelectDrive('C');
    dos::ClearFaults();
  }
  void TearDown() override {
    dos::ClearFaults();
    fs::remove_all(folder);
  }
  std::string Guests() const {
    std::ifstream in(fs::path(folder) / "GUESTS.TXT", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string folder;
};

TEST_F(GuestBook, SignsTheBook) {
  hl::TypeKeys("S");   // the menu: "Sign the book"
  hl::TypeAction([] {  // run when the name field first waits for a key: the screen then
    const auto check = hl::MatchSnapshot(hl::Beside(__FILE__, "snapshots/name_field.txt"));
    EXPECT_TRUE(check) << check.message;
  });
  hl::TypeKeys("Ann\r");  // a name, and RETURN saves the field
  std::string name;
  EXPECT_EQ(hl::RunProgram([&] { name = guestbook::Visit(); }), -1);  // -1: it returned
  EXPECT_EQ(name, "Ann");
  EXPECT_EQ(Guests(), "Ann\r\n");
  EXPECT_EQ(hl::RowText(12, 5, 19), "Thank you, Ann.");
  EXPECT_EQ(hl::CellAt(12, 5).attr, platform::MakeAttr(14, 1));  // yellow on blue
  // The thanks stayed three seconds on the virtual clock, which costs the test no time.
  EXPECT_NEAR(hl::Now(), hl::kStartTime + 3.0, 0.01);
  EXPECT_EQ(hl::Beeps(), 0);
}

TEST_F(GuestBook, LeavingSignsNothing) {
  // "Leave" picked with the bar; ESC at the menu; ESC in the name field.
  const std::vector<std::vector<std::string>> visits = {
      {hl::Ext(hl::kDown), "\r"}, {"\x1b"}, {"S", "B", "o", "\x1b"}};
  for (const auto& keys : visits) {
    SCOPED_TRACE(keys.size());
    for (const std::string& key : keys) hl::TypeKey(key);  // one key each, extended ones too
    std::string name = "unset";
    EXPECT_EQ(hl::RunProgram([&] { name = guestbook::Visit(); }), -1);
    EXPECT_EQ(name, "");
    EXPECT_EQ(hl::KeysLeft(), 0u);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "GUESTS.TXT"));
  }
}

TEST_F(GuestBook, AFullDiskIsTriedAgainOrGivenUp) {
  for (const std::string answer : {"\r", "\x1b"}) {  // RETURN tries again, ESC gives up
    dos::InjectFault(dos::FaultOp::kWrite, 1, 61);   // the next write finds the disk full
    hl::TypeKeys("SBo\r");
    hl::TypeAction([] { EXPECT_EQ(hl::RowText(21, 5, 20), "Disk (C: ) full."); });
    hl::TypeKeys(answer);
    std::string name;
    EXPECT_EQ(hl::RunProgram([&] { name = guestbook::Visit(); }), -1);
    EXPECT_EQ(name, answer == "\r" ? "Bo" : "");
    EXPECT_EQ(Guests(), answer == "\r" ? "Bo\r\n" : "");
    fs::remove(fs::path(folder) / "GUESTS.TXT");
  }
}

TEST_F(GuestBook, AltQAtTheMenuEndsTheProgram) {
  hl::TypeKey(hl::Ext(hl::kAltQ));                           // "Quit Program ?" with YES chosen ...
  hl::TypeKeys("\r");                                        // ... and RETURN takes it
  EXPECT_EQ(hl::RunProgram([] { guestbook::Visit(); }), 0);  // the status EndProgram was given
}
