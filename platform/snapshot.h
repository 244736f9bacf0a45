// Screen snapshots for tests: the 80x25 screen (or a rectangle of it) written out as text with its
// colours beside it, compared with an expected file kept beside the test.
//
// The snapshot text reads well in a diff. For a whole screen:
//
//   screen rows 1-25, columns 1-80; cursor at row 10, column 31, hidden
//   text
//    1 |╔══════════════ ... ═══╗|       one line per row, each cell its code-page-437 glyph in
//    2 |║ Quorvel        ... ║|         UTF-8 between two bars (so trailing blanks stay visible)
//   ...
//   colours
//    1 |AAAAAAAAAAAAAAA ... AAA|        one letter per cell, in the same columns as the text
//   ...
//   legend
//    A  1F  white on blue               letter, attribute byte in hex, colours in words
//    B  4F  white on red
//    C  9E  yellow on blue, blinking
//
// Every cell is written as its own glyph, so that no two different screens give the same text:
// the glyphs of codes 1-31 and 127 are the PC's picture characters, and the two codes a PC shows
// as empty cells besides the blank get marks of their own: 0 is "␀", 255 (the frame cell of prompt
// items) is "⍽". Colour letters are given in the order the attributes first appear, row by row:
// A-Z, a-z, 0-9, then letters from U+00C0 on for screens of more than 62 attributes.
//
// In a GoogleTest test (any framework will do: the check hands back a flag and a message):
//
//   const auto check = hl::MatchSnapshot(hl::Beside(__FILE__, "snapshots/menu.txt"));
//   EXPECT_TRUE(check) << check.message;
//
// With the environment variable VARNO_UPDATE_SNAPSHOTS=1 every check writes its expected file
// anew (folders created as needed) and passes, so that the new files can be reviewed in a diff
// before they are committed. Otherwise a missing file or a difference fails with a message that
// names the file and shows each differing line, expected above actual, with marks under the cells
// that differ and the screen columns they are in.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::headless {

// A rectangle of the screen, rows and columns inclusive; clamped to the screen.
struct Area {
  int top = 1;
  int left = 1;
  int bottom = kRows;
  int right = kCols;
};

// The snapshot text of a screen (or of an area of it), as described above.
std::string SnapshotText(const ScreenState& screen, const Area& area = {});
// The snapshot text of the screen as it is now.
std::string SnapshotText(const Area& area = {});

// The outcome of a check: ok, or why not (the differing rows). In update mode ok, with a note when
// the file was written.
struct SnapshotCheck {
  bool ok = false;
  std::string message;
  explicit operator bool() const { return ok; }
};

// Compares the screen as it is now (or an area of it) with the expected file.
SnapshotCheck MatchSnapshot(const std::string& expectedFile, const Area& area = {});
// Compares a screen kept earlier (by a test backend, say) with the expected file.
SnapshotCheck MatchSnapshot(const ScreenState& screen, const std::string& expectedFile,
                            const Area& area = {});
// Compares snapshot text with the expected file; the check the two above make.
SnapshotCheck MatchSnapshotText(std::string_view actual, const std::string& expectedFile);

// A file beside a source file: Beside(__FILE__, "snapshots/menu.txt") is the path of
// snapshots/menu.txt in the folder of the test's source.
std::string Beside(std::string_view sourceFile, std::string_view name);

// True when VARNO_UPDATE_SNAPSHOTS is set to something other than "" or "0".
bool UpdatingSnapshots();

}  // namespace platform::headless
