// The program-wide hot keys, reached the way every program reaches them: through GetKey.
#include <string>

#include "handoff_fixture.h"

namespace handoff_test {
namespace {

using hl::Ext;

class HotKeyTest : public HandoffTest {
 protected:
  std::string Key() {
    std::string key;
    EXPECT_EQ(hl::RunProgram([&] { varnolib::GetKey(key); }), -1);
    return key;
  }
  // Draws a distinct pattern so that anything a window leaves behind shows.
  static void FillScreen() {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        platform::WriteCell(r, c, static_cast<uint8_t>('a' + (r + c) % 26),
                            static_cast<uint8_t>((r * 16 + c) & 0x7F));
      }
    }
  }
};

TEST_F(HotKeyTest, F3ShowsTheMemoryReportAndHandsF3Back) {
  hl::SetMemoryFigures({300'000, 20'000, 4'000});
  hl::TypeKey(Ext(hl::kF3));
  // No key to close the report: the headless run ends while it is up.
  EXPECT_EQ(hl::RunProgram([] {
              std::string key;
              varnolib::GetKey(key);
            }),
            hl::kScriptExhausted);
  EXPECT_EQ(hl::RowText(17, 31, 49), "FAR MEMORY  = 300 k");

  hl::Install();
  FillScreen();
  const auto before = platform::Screen().cells;
  hl::TypeKey(Ext(hl::kF3));
  hl::TypeKeys("x");
  EXPECT_EQ(Key(), Ext(hl::kF3));
  EXPECT_EQ(hl::KeysLeft(), 0u);
  EXPECT_TRUE(platform::Screen().cells == before);
}

TEST_F(HotKeyTest, F3InsideTheCallersWindowLeavesThatWindowToCloseProperly) {
  FillScreen();
  const auto before = platform::Screen().cells;
  int16_t row = 14, col = 20, height = 8, width = 40;  // under the memory report's place
  varnolib::PopupWindow(1, row, col, height, width);
  platform::Locate(16, 22);
  hl::TypeKey(Ext(hl::kF3));
  hl::TypeKeys("x");
  EXPECT_EQ(Key(), Ext(hl::kF3));
  EXPECT_EQ(platform::CursorRow(), 16);
  EXPECT_EQ(platform::CursorCol(), 22);
  varnolib::PopupWindow(2, row, col, height, width);
  EXPECT_TRUE(platform::Screen().cells == before);
}

TEST_F(HotKeyTest, QuitKeysAskAndARefusalHandsBackN) {
  const std::string quitKeys[] = {Ext(hl::kAltQ), Ext(hl::kAltW), std::string(1, '\x11')};
  for (const std::string& quit : quitKeys) {
    SCOPED_TRACE(static_cast<int>(quit.back()));
    hl::Install();
    // Unanswered: the question is on screen.
    hl::TypeKey(quit);
    EXPECT_EQ(hl::RunProgram([] {
                std::string key;
                varnolib::GetKey(key);
              }),
              hl::kScriptExhausted);
    EXPECT_EQ(hl::RowText(19, 33, 47), "Quit Program  ?");

    hl::Install();
    hl::TypeKey(quit);
    hl::TypeKeys("N");
    EXPECT_EQ(Key(), "N");
    hl::TypeKey(quit);
    hl::TypeKeys("\x1b");
    EXPECT_EQ(Key(), "N");
  }
}

// A program that sets no ferry directory has no ferry file to remove: a file named FERRY (in
// any case) in the current directory stays.
TEST_F(HotKeyTest, ConfirmedQuitWithoutFerryDirectoryDeletesNothing) {
  for (const char* name : {"FERRY", "ferry"}) {
    WriteFile(Host(name), "someone's file");
    varnolib::FerryDir.clear();
    ASSERT_EQ(dos::ChangeDirectory("C:\\"), 0);
    hl::TypeKey(Ext(hl::kAltQ));
    hl::TypeKeys("\r");
    EXPECT_EQ(hl::RunProgram([] {
                std::string key;
                varnolib::GetKey(key);
              }),
              0)
        << name;
    EXPECT_EQ(ReadFile(Host(name)), "someone's file") << name;
    fs::remove(Host(name));
    hl::Install();
  }
}

TEST_F(HotKeyTest, ConfirmedQuitRemovesTheFerryFileAndEnds) {
  fs::create_directories(Host("FERRYDIR"));
  WriteFile(Host("FERRYDIR/FERRY"), Ferry("NEWDISK", "C:\\DATA", "C:\\QV"));
  WriteFile(Host("KEEP.DAT"), "kept");
  varnolib::FerryDir = "C:\\FERRYDIR";
  ASSERT_EQ(dos::Open(8, "C:\\KEEP.DAT", dos::OpenMode::kBinary), 0);
  ASSERT_EQ(dos::WriteAt(8, 4, "+more"), 0);  // buffered until the file is closed
  hl::TypeKey(Ext(hl::kAltQ));
  hl::TypeKeys("\r");
  EXPECT_EQ(hl::RunProgram([] {
              std::string key;
              varnolib::GetKey(key);
            }),
            0);
  EXPECT_FALSE(fs::exists(Host("FERRYDIR/FERRY")));
  EXPECT_FALSE(dos::IsOpen(8));
  EXPECT_EQ(ReadFile(Host("KEEP.DAT")), "kept+more");
  EXPECT_EQ(hl::RowText(19), std::string(80, ' '));
  EXPECT_EQ(platform::Foreground(), varnolib::ColorScheme[7]);
  EXPECT_EQ(platform::Background(), 0);
}

TEST_F(HotKeyTest, OtherKeysPassUnchanged) {
  const std::string keys[] = {Ext(hl::kF1), Ext(hl::kAltX), Ext(hl::kUp), "a", "\r"};
  const std::string expected[] = {Ext(hl::kF1), Ext(hl::kAltX), Ext(hl::kUp), "A", "\r"};
  for (size_t i = 0; i < std::size(keys); ++i) {
    hl::TypeKey(keys[i]);
    EXPECT_EQ(Key(), expected[i]);
  }
  // Handed over directly, an empty key stays empty and nothing is drawn.
  std::string empty;
  varnolib::HotKeyHandler(empty);
  EXPECT_EQ(empty, "");
}

}  // namespace
}  // namespace handoff_test
