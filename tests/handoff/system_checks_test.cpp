// The memory report, the low-memory warning and the printer error box: texts, geometry, keys.
#include <string>

#include "handoff_fixture.h"

namespace handoff_test {
namespace {

using varnolib::ColorScheme;
using varnolib::DarkScheme;

class SystemChecksTest : public HandoffTest {};

TEST_F(SystemChecksTest, MemoryReportRoundsToThousandsAndShowsTheWindow) {
  struct Case {
    platform::MemoryFigures figures;
    std::string far, near, stack;
  };
  // Far and near memory show in whole thousands, the stack with one decimal that is dropped when
  // zero: 511,600 bytes give 512 k, 499 give 0 k, 2,460 give 2.5 k and 4,049 give 4 k. A thousand
  // is 1,000 bytes: 65,535 shows as 66 k, where units of 1,024 would give 64 k.
  const Case cases[] = {
      {{511'600, 20'000, 2'460}, "FAR MEMORY  = 512 k", "NEAR MEMORY = 20 k", "STACK = 2.5 k"},
      {{499, 1'500, 4'049}, "FAR MEMORY  = 0 k", "NEAR MEMORY = 2 k", "STACK = 4 k"},
      {{2'147'483'647, 65'535, 8'388'608},
       "FAR MEMORY  = 2147484 k",
       "NEAR MEMORY = 66 k",
       "STACK = 8388.6 k"},
      {{2'147'483'647, 65'535, 2'147'483'647},  // a stack without a limit keeps its decimal too
       "FAR MEMORY  = 2147484 k",
       "NEAR MEMORY = 66 k",
       "STACK = 2147483.6 k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.far);
    hl::Install();
    hl::SetMemoryFigures(c.figures);
    // No key is queued, so the report is still waiting when the script runs out and the program is
    // ended there. That leaves its window on the screen for the checks below.
    EXPECT_EQ(hl::RunProgram([] { varnolib::MemoryReport(); }), hl::kScriptExhausted);
    // The column range includes both ends: a text of n characters from column 31 ends at column 30
    // + n. Whatever stands after it is not compared.
    EXPECT_EQ(hl::RowText(17, 31, 30 + static_cast<int>(c.far.size())), c.far);
    EXPECT_EQ(hl::RowText(18, 31, 30 + static_cast<int>(c.near.size())), c.near);
    EXPECT_EQ(hl::RowText(19, 31, 30 + static_cast<int>(c.stack.size())), c.stack);
  }
  // The window: rows 15-21, columns 28-52; the hint on the bottom edge.
  EXPECT_EQ(hl::CellAt(15, 28).ch, 218);
  // These cells come from the last case of the loop, as nothing has been installed since.
  EXPECT_EQ(hl::CellAt(15, 52).ch, 191);
  EXPECT_EQ(hl::CellAt(21, 28).ch, 192);
  EXPECT_EQ(hl::CellAt(21, 52).ch, 217);
  EXPECT_EQ(hl::RowText(21, 32, 41), " ESC=Exit ");
  EXPECT_EQ(hl::CellAt(21, 32).attr, Attr(DarkScheme[2], ColorScheme[6]));
  EXPECT_EQ(hl::CellAt(17, 31).attr, Attr(DarkScheme[7], ColorScheme[6]));

  // Any key closes it and puts the screen back.
  hl::Install();
  const auto before = platform::Screen().cells;
  hl::TypeKeys(" ");
  // -1 means that the body returned by itself, in contrast to kScriptExhausted above: the one key
  // was enough.
  EXPECT_EQ(hl::RunProgram([] { varnolib::MemoryReport(); }), -1);
  EXPECT_TRUE(platform::Screen().cells == before);
}

TEST_F(SystemChecksTest, LowMemoryWarning) {
  struct Case {
    const char* name;
    float limit;
    platform::MemoryFigures figures;
    std::string result;
  };
  // The limit counts thousands of bytes, and near and far memory must each be above it; equality
  // fails too. 90,000 bytes fail at 90 and pass at 89.5; in units of 1,024 they would be 87.9 and
  // fail there as well.
  const Case cases[] = {
      {"near below the limit", 100, {150'000, 90'000, 4'000}, "FAIL"},
      {"far below the limit", 100, {90'000, 150'000, 4'000}, "FAIL"},
      {"limit equal to near", 90, {150'000, 90'000, 4'000}, "FAIL"},
      {"enough of both", 89.5f, {150'000, 90'000, 4'000}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hl::Install();
    hl::SetMemoryFigures(c.figures);
    platform::Locate(3, 7);
    const auto before = platform::Screen().cells;
    // A value that differs from both answers shows that the routine clears the result itself when
    // memory suffices.
    std::string result = "stale";
    // The key is queued in every case; where no warning appears it must still be there afterwards.
    hl::TypeKeys("q");
    EXPECT_EQ(hl::RunProgram([&] { varnolib::LowMemoryWarning(c.limit, result); }), -1);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(hl::KeysLeft(), c.result.empty() ? 1u : 0u);  // the warning consumed the key
    EXPECT_TRUE(platform::Screen().cells == before);
    EXPECT_EQ(platform::CursorRow(), 3);
    EXPECT_EQ(platform::CursorCol(), 7);
  }
}

TEST_F(SystemChecksTest, LowMemoryWarningWindowAndTimeout) {
  hl::SetMemoryFigures({150'000, 90'000, 4'000});
  std::string result;
  // Seen while it waits: the headless clock runs out the 4 seconds with no key.
  const double start = hl::Now();
  float limit = 100;
  // No key is typed, so only the elapsed time can end the wait, and the result must be the same as
  // after a key.
  EXPECT_EQ(hl::RunProgram([&] {
              varnolib::LowMemoryWarning(limit, result);
              EXPECT_GE(hl::Now() - start, 4.0);
            }),
            -1);
  EXPECT_EQ(result, "FAIL");

  // The window while it waits (2,000 bytes of near memory is below the limit of 2.5).
  platform::InstallBackend(
      std::make_unique<SnapshotBackend>("k", platform::MemoryFigures{150'000, 2'000, 4'000}));
  limit = 2.5f;
  EXPECT_EQ(hl::RunProgram([&] { varnolib::LowMemoryWarning(limit, result); }), -1);
  // ASSERT stops the test here, because taking the first shot of an empty list would be undefined.
  ASSERT_EQ(Shots().size(), 1u);
  const platform::ScreenState& shot = Shots()[0];
  EXPECT_EQ(shot.at(10, 21).ch, 218);  // rows 10-17, columns 21-58
  EXPECT_EQ(shot.at(10, 58).ch, 191);
  EXPECT_EQ(shot.at(17, 21).ch, 192);
  EXPECT_EQ(shot.at(17, 58).ch, 217);
  EXPECT_EQ(ShotText(shot, 10, 35, 45), "( WARNING )");
  EXPECT_EQ(ShotText(shot, 17, 35, 44), " ESC=Exit ");
  EXPECT_EQ(ShotText(shot, 12, 24, 51), "System has less than 2.5k of");
  EXPECT_EQ(ShotText(shot, 13, 24, 53), "memory available and may crash");
  EXPECT_EQ(ShotText(shot, 14, 24, 53), "at any time. Run SETUP.EXE and");
  EXPECT_EQ(ShotText(shot, 15, 24, 39), "adjust settings.");
  EXPECT_EQ(shot.at(12, 24).attr, Attr(DarkScheme[2], ColorScheme[9]));
}

TEST_F(SystemChecksTest, PrinterErrorBox) {
  struct Case {
    int16_t number;
    std::string text;
  };
  // 24, 25 and 68 share one text, and 53 has none: the box still opens then, with an empty first
  // row.
  const Case cases[] = {{24, "Printer not running."}, {25, "Printer not running."},
                        {68, "Printer not running."}, {27, "Out of paper."},
                        {57, "Printer error."},       {53, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    platform::InstallBackend(std::make_unique<SnapshotBackend>("\r", platform::MemoryFigures{}));
    varnolib::PrinterErrorNumber = c.number;
    std::string result = "stale";
    EXPECT_EQ(hl::RunProgram([&] { varnolib::PrinterErrorBox(result); }), -1);
    EXPECT_EQ(result, "");
    ASSERT_FALSE(Shots().empty());
    const platform::ScreenState& shot = Shots().back();
    EXPECT_EQ(shot.at(20, 2).ch, 218);  // rows 20-24, columns 2-43
    EXPECT_EQ(shot.at(20, 43).ch, 191);
    EXPECT_EQ(shot.at(24, 2).ch, 192);
    EXPECT_EQ(ShotText(shot, 20, 15, 31), "( PRINTER ERROR )");
    // Padding to the full 36 columns, 5 to 40, also proves that nothing else stands on the row;
    // for number 53 it must be all blanks.
    EXPECT_EQ(ShotText(shot, 21, 5, 40), c.text + std::string(36 - c.text.size(), ' '));
    EXPECT_EQ(ShotText(shot, 22, 5, 40), "Resolve and press RETURN to continue");
    EXPECT_EQ(ShotText(shot, 23, 5, 39), "or press ESC key to abort printing.");
    EXPECT_EQ(shot.at(22, 5).attr, Attr(DarkScheme[2], ColorScheme[9]));
  }
  // Only RETURN answers ""; the box is closed again and the bell rang twice.
  for (const char* key : {"\x1b", " ", "a", "N"}) {
    hl::Install();
    const auto before = platform::Screen().cells;
    varnolib::PrinterErrorNumber = 27;
    std::string result;
    hl::TypeKeys(key);
    EXPECT_EQ(hl::RunProgram([&] { varnolib::PrinterErrorBox(result); }), -1);
    // The key is reported by its code, since ESC has no visible character.
    EXPECT_EQ(result, "ABORT") << static_cast<int>(key[0]);
    EXPECT_EQ(hl::Beeps(), 2);
    EXPECT_TRUE(platform::Screen().cells == before);
  }
}

}  // namespace
}  // namespace handoff_test
