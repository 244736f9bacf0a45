// InitSharedScreen and InitColorScheme.
#include "screen_fixture.h"

#include "platform/dos.h"

namespace screen_test {
namespace {

using namespace varnolib;

TEST_F(ColourScreen, SharedStringsHoldTheirInitialValues) {
  EXPECT_EQ(BoxTopLine, Codes({201}) + Rep(78, 205) + Codes({187}));
  EXPECT_EQ(BoxBottomLine, Codes({200}) + Rep(78, 205) + Codes({188}));
  // One corner, 78 line characters and one corner make 80, the full width of a text row.
  EXPECT_EQ(BoxTopLine.size(), 80u);
  EXPECT_EQ(BoxBottomLine.size(), 80u);
  EXPECT_EQ(PromptEscExit, "Press (ESC KEY) to Exit");
  EXPECT_EQ(PromptAnyKey, "Press (ANY KEY) to continue");
  EXPECT_EQ(PromptEscAbort, "Press ESC key to Abort");
  EXPECT_EQ(EscExitHint, "ESC=Exit");
  EXPECT_EQ(PromptReturn, "Press (RETURN) to continue");
  EXPECT_EQ(ProductName, "Quorvel");
  EXPECT_EQ(ProgramTitle, "Quorvel");
  EXPECT_EQ(ProgramFile, "QV.EXE");
  EXPECT_EQ(MakerName, "Brimwick");
  EXPECT_EQ(CrLf, Codes({13, 10}));
  EXPECT_EQ(EscChar, Codes({27}));
  EXPECT_EQ(CrChar, Codes({13}));
  EXPECT_EQ(ConfigFileName, "QUORVEL.CFG");
}

// The expected path is asked for at run time, so the test passes from whatever directory it is
// started in.
TEST_F(ColourScreen, StartDirIsTheCurrentDriveAndDirectory) {
  std::string expected;
  ASSERT_EQ(platform::dos::CurrentDirectory(0, expected), 0);
  EXPECT_EQ(StartDir, expected);
  // Must be an ASSERT: the next two lines index characters 1 and 2, which a shorter string does
  // not have.
  ASSERT_GE(StartDir.size(), 3u);
  EXPECT_EQ(StartDir[1], ':');
  EXPECT_EQ(StartDir[2], '\\');
}

TEST_F(ColourScreen, SharedArraysAreDimensionedAndEmpty) {
  // Only the size is checked for the two colour tables, since their slots already hold colours by
  // now; ColourSchemeByMode checks the values.
  EXPECT_EQ(ColorScheme.size(), 16u);
  EXPECT_EQ(DarkScheme.size(), 16u);
  EXPECT_EQ(UnpackedItems, std::vector<std::string>(2));
  EXPECT_EQ(DriveLetters, std::vector<std::string>(5));
  EXPECT_EQ(DriveSizes, std::vector<std::string>(5));
  EXPECT_EQ(SelectionMarks, std::vector<std::vector<int16_t>>(4, std::vector<int16_t>(6, 0)));
  EXPECT_EQ(ClipboardLines, std::vector<std::string>(6));
}

TEST_F(ColourScreen, InitSharedScreenDrawsNothing) {
  // The fixture ran it on a fresh screen: every cell is still a grey-on-black blank.
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(hl::RowText(r), std::string(80, ' '));
    EXPECT_EQ(hl::RowAttrs(r, 1, 80), std::string(80, '\x07'));
  }
  EXPECT_EQ(platform::CursorRow(), 1);
  EXPECT_EQ(platform::CursorCol(), 1);
}

struct SchemeCase {
  uint8_t mode;
  bool colour;
};

class ColourSchemeByMode : public ::testing::TestWithParam<SchemeCase> {};

// On a colour mode both tables are equal, while on a mono mode DarkScheme is all black. Code can
// therefore take the foreground from one table and the background from the other and get a
// readable pair on either kind of display.
TEST_P(ColourSchemeByMode, FillsTheTablesOfItsKind) {
  const SchemeCase c = GetParam();
  StartMachine(c.mode);
  const std::vector<int16_t> colour = {0, 1, 15, 14, 14, 4, 0, 7, 8, 4, 14, 0, 0, 0, 0, 0};
  const std::vector<int16_t> mono = {0, 7, 7, 9, 15, 16, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0};
  const std::vector<int16_t> black(16, 0);
  if (c.colour) {
    EXPECT_EQ(ColorScheme, colour);
    EXPECT_EQ(DarkScheme, colour);
    EXPECT_EQ(ColorDisplay, 1);
  } else {
    EXPECT_EQ(ColorScheme, mono);
    EXPECT_EQ(DarkScheme, black);
    EXPECT_EQ(ColorDisplay, 0);
  }
}

// Modes 2, 5, 7 and 15 give the mono tables. The others give colour, even 255, the largest number
// the mode byte can hold.
INSTANTIATE_TEST_SUITE_P(Modes, ColourSchemeByMode,
                         ::testing::Values(SchemeCase{7, false}, SchemeCase{2, false},
                                           SchemeCase{5, false}, SchemeCase{15, false},
                                           SchemeCase{3, true}, SchemeCase{4, true},
                                           SchemeCase{6, true}, SchemeCase{19, true},
                                           SchemeCase{255, true}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST_F(MonoScreen, OrdinaryTextIsGreyOnBlackAndMessageBoxesBlackOnGrey) {
  // The attribute is background * 16 + foreground: 7 on 0 gives 0x07, and the swapped tables in
  // the next line give 0 on 7, which is 0x70.
  EXPECT_EQ(platform::MakeAttr(ColorScheme[2], DarkScheme[1]), 0x07);
  EXPECT_EQ(platform::MakeAttr(DarkScheme[2], ColorScheme[9]), 0x70);
  EXPECT_EQ(ColorScheme[5], 16);  // blinking black, not 15
}

TEST_F(ColourScreen, OrdinaryTextIsWhiteOnBlueAndMessageBoxesWhiteOnRed) {
  EXPECT_EQ(platform::MakeAttr(ColorScheme[2], DarkScheme[1]), 0x1F);
  EXPECT_EQ(platform::MakeAttr(DarkScheme[2], ColorScheme[9]), 0x4F);
}

TEST(InitColorScheme, ReinitialisingOverwritesTheOtherTables) {
  StartMachine(7);
  hl::SetVideoMode(3);
  // The result -1 stands against kExitNarrowScreen in the NarrowMode test, where the program is
  // ended.
  ASSERT_EQ(hl::RunProgram([] { InitColorScheme(); }), -1);
  EXPECT_EQ(ColorDisplay, 1);
  EXPECT_EQ(DarkScheme[2], 15);
  hl::SetVideoMode(7);
  ASSERT_EQ(hl::RunProgram([] { InitColorScheme(); }), -1);
  EXPECT_EQ(ColorDisplay, 0);
  // The colour run left 15 here, so the mono run has to write the zeros of DarkScheme too and not
  // just fill ColorScheme.
  EXPECT_EQ(DarkScheme[2], 0);
  EXPECT_EQ(ColorScheme[3], 9);
}

class NarrowMode : public ::testing::TestWithParam<int> {};

// Modes 0 and 1 have 40 columns. Screen, cursor, colours and StartDir get recognisable values
// first, so that a change made before the exit would show.
TEST_P(NarrowMode, EndsTheProgramSilentlyBeforeAnythingIsSet) {
  hl::Install();
  ResetScreenGlobals();
  FillPattern();
  platform::Locate(7, 9);
  platform::SetColors(14, 2);
  const Snapshot before = TakeSnapshot();
  // Emptied so that the size of 16 found afterwards proves the arrays were dimensioned before the
  // width check ended the program.
  ColorScheme.clear();
  DarkScheme.clear();
  StartDir = "untouched";
  hl::SetVideoMode(static_cast<uint8_t>(GetParam()));
  EXPECT_EQ(hl::RunProgram([] { InitSharedScreen(); }), kExitNarrowScreen);
  // A zero code could not be told from a normal end of the program.
  EXPECT_NE(kExitNarrowScreen, 0);
  EXPECT_TRUE(TakeSnapshot() == before);
  EXPECT_EQ(platform::CursorRow(), 7);
  EXPECT_EQ(platform::CursorCol(), 9);
  EXPECT_EQ(platform::Foreground(), 14);
  EXPECT_EQ(platform::Background(), 2);
  EXPECT_EQ(StartDir, "untouched");                     // the end came before step 5
  EXPECT_EQ(ColorScheme, std::vector<int16_t>(16, 0));  // arrays dimensioned, no slots filled
  EXPECT_EQ(hl::Beeps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, NarrowMode, ::testing::Values(0, 1),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

}  // namespace
}  // namespace screen_test
