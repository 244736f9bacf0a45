// File-name validation, extensions and underscore ends.
#include <gtest/gtest.h>

#include "files/files_fixture.h"

using namespace varnolib;
using testing_support::Box;
using testing_support::BoxAt;
using testing_support::FilesTest;

namespace {

// Runs three string helpers over tables of inputs and expected outputs. ValidateFileName changes
// the name in place, reports "" or "ABORT", and for most refusals shows a box whose right edge
// stays fixed. SplitExtension and UnderscoreEnds work on strings alone, so their tests do without
// the fixture. Outputs are preset to "stale" where they are separate variables, which exposes a
// result that was never written.
TEST_F(FilesTest, ValidateFileNameTable) {
  const char* kName = "FILENAME NOT VALID";
  const char* kExt = "EXTENSION NOT VALID";
  // Mode 1 takes a whole file name, mode 2 an extension. Device names are refused when they stand
  // alone, in either case for "NUL" or "prn" but in capitals only for "CLOCK$"; with an extension,
  // as in "NUL.TXT", they pass.
  struct Case {
    int16_t mode;
    const char* name;
    const char* result;
    // Outer blanks go even when the name is refused. An accepted name also loses one final dot,
    // and in mode 2 a leading one.
    const char* nameAfter;
    const char* box;  // the message shown, "" when none
  } cases[] = {
      {1, "README.TXT", "", "README.TXT", ""},
      {1, "C:\\DATA\\README.TXT", "", "C:\\DATA\\README.TXT", ""},
      {1, "LONGFILENAME.TXT", "ABORT", "LONGFILENAME.TXT", kName},
      {1, "DATA.HTML", "ABORT", "DATA.HTML", kName},
      {1, "A.B", "", "A.B", ""},
      {1, "NUL", "ABORT", "NUL", kName},
      {1, "prn", "ABORT", "prn", kName},
      {1, "Com", "ABORT", "Com", kName},
      {1, "C:\\DEV\\LPT", "ABORT", "C:\\DEV\\LPT", kName},
      {1, "NUL.TXT", "", "NUL.TXT", ""},
      {1, "COM1", "", "COM1", ""},
      {1, "AUXX", "", "AUXX", ""},
      {1, "CLOCK$", "ABORT", "CLOCK$", kName},
      {1, "clock$", "", "clock$", ""},
      {1, "CLOCK$.TXT", "", "CLOCK$.TXT", ""},
      {1, "MY FILE.TXT", "ABORT", "MY FILE.TXT", kName},
      {1, "MY_FILE.TXT", "", "MY_FILE.TXT", ""},
      {1, "FILE.T+T", "ABORT", "FILE.T+T", kName},
      {1, "^_$%'-@{.}~`", "", "^_$%'-@{.}~`", ""},
      {1, "!#()&", "", "!#()&", ""},
      {1, "A.B.C", "ABORT", "A.B.C", kName},  // the dot inside the base
      {1, "FILE.", "", "FILE", ""},
      {1, "FILE..", "", "FILE.", ""},  // one dot goes here, the other in SplitExtension
      {1, ".", "ABORT", ".", kName},
      {1, "", "ABORT", "", kName},
      {1, "   ", "ABORT", "", kName},
      {1, ".PROFILE", "ABORT", ".PROFILE", kName},
      {1, "C:\\DATA\\", "ABORT", "C:\\DATA\\", kName},
      {1, "README.TXT   ", "", "README.TXT", ""},
      {1,
       "\x81"
       "BER.TXT",
       "ABORT",
       "\x81"
       "BER.TXT",
       kName},
      {2, ".TXT", "", "TXT", ""},
      {2, "TXT", "", "TXT", ""},
      {2, "HTML", "ABORT", "HTML", kExt},
      {2, ".", "ABORT", ".", kExt},
      {2, "T*T", "ABORT", "T*T", ""},  // a refused character of an extension: no box
      {2, "A ", "", "A", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " [" + c.name + "]");
    ui->snapshots.clear();
    std::string name = c.name;
    std::string result = "stale";
    ValidateFileName(c.mode, name, result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(name, c.nameAfter);
    const std::string box = c.box;
    if (box.empty()) {
      EXPECT_FALSE(AnyBox());
      continue;
    }
    // The 18 letters of kName start the box at 74 - 18 = 56 with width 22, so it ends at 56 + 22 -
    // 1 = 77. The longer kExt starts one column earlier and ends in the same place.
    const int left = 74 - static_cast<int>(box.size());
    auto shots = WithBoxAt(20, left);
    ASSERT_FALSE(shots.empty());
    Box b = BoxAt(shots.front(), 20, left);
    EXPECT_EQ(b.width, static_cast<int>(box.size()) + 4);
    EXPECT_EQ(b.height, 3);
    EXPECT_EQ(b.col + b.width - 1, 77);
    EXPECT_EQ(shots.front().Text(21, left + 2, left + 1 + int(box.size())), box);
    EXPECT_EQ(shots.front().Attr(21, left + 2), MessageAttr());
  }
}

// The last dot divides the name. A final dot is also removed from the name itself, but a lone "."
// is kept as the base. With a leading dot as the only one, the base is empty and the extension is
// cut to three letters, unlike "LONGEXT" after "X.".
TEST(SplitExtension, Examples) {
  struct Case {
    const char* name;
    const char* base;
    const char* ext;
    const char* nameAfter;
  } cases[] = {
      {"README.TXT", "README", "TXT", "README.TXT"},
      {"ARCHIVE.TAR.GZ", "ARCHIVE.TAR", "GZ", "ARCHIVE.TAR.GZ"},
      {"NOTES", "NOTES", "", "NOTES"},
      {".PROFILE", "", "PRO", ".PROFILE"},
      {"LETTER.", "LETTER", "", "LETTER"},
      {"X.LONGEXT", "X", "LONGEXT", "X.LONGEXT"},
      {"A", "A", "", "A"},
      {".", ".", "", "."},
      {"A.", "A", "", "A"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string name = c.name, base = "stale", ext = "stale";
    SplitExtension(name, base, ext);
    EXPECT_EQ(base, c.base) << c.name;
    EXPECT_EQ(ext, c.ext) << c.name;
    EXPECT_EQ(name, c.nameAfter) << c.name;
  }
}

// Blanks are trimmed before the outer underscores turn into blanks. In the other order " _X "
// would lose the blank it is meant to keep.
TEST(UnderscoreEnds, Examples) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"_TOP_", " TOP "}, {"_", " "}, {"  a_b  ", "a_b"}, {"   ", ""}, {"__", "  "},
               {" _X ", " X"},     {"", ""}};
  for (const Case& c : cases) {
    std::string t = c.in;
    UnderscoreEnds(t);
    EXPECT_EQ(t, c.out) << "[" << c.in << "]";
  }
}

}  // namespace
