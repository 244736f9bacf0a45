// Screen snapshots: the screen model as reviewable text, and its check against an expected file.
#include "platform/snapshot.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/cp437.h"

namespace platform::headless {
namespace {

// Indexed by the halves of an attribute byte. The foreground uses its low four bits and so reaches
// all sixteen names; the background has three bits and reaches only the first eight.
constexpr std::array<std::string_view, 16> kColourNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "grey",          "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white"};

// The cells of a row line start after the row number and a bar: " 5 |".
constexpr size_t kRowPrefix = 4;
// Differing lines past this number are only counted, so one shifted row doesn't bury the message.
constexpr size_t kMaxLinesShown = 10;

std::string_view Glyph(uint8_t code) {
  if (code == 0) return "␀";
  if (code == 255) return "⍽";
  return Cp437Glyph(code);
}

// Handles one- and two-byte sequences only, so cp must stay below 0x800. The highest value
// AppendSymbol passes is 0x183, for i = 255, which becomes the bytes C6 83.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The letter of the i-th attribute met (0-255).
void AppendSymbol(std::string& out, size_t i) {
  if (i < 26) return AppendUtf8(out, U'A' + static_cast<char32_t>(i));
  if (i < 52) return AppendUtf8(out, U'a' + static_cast<char32_t>(i - 26));
  if (i < 62) return AppendUtf8(out, U'0' + static_cast<char32_t>(i - 52));
  char32_t cp = 0xC0 + static_cast<char32_t>(i - 62);
  // The order of the two skips matters, as the second tests the value the first may have raised.
  // For i = 116, 0xF6 becomes 0xF7 and then 0xF8, while i = 115 stops at 0xF6, so no two
  // attributes share a letter.
  if (cp >= 0xD7) ++cp;  // skip the multiplication sign
  if (cp >= 0xF7) ++cp;  // and the division sign
  AppendUtf8(out, cp);
}

// For 0x9E the low half, 14, gives yellow, bits 4-6 give 1, blue, and the top bit adds the
// blinking: "yellow on blue, blinking".
std::string Describe(uint8_t attr) {
  std::string d = std::string(kColourNames[attr & 0x0F]) + " on " +
                  std::string(kColourNames[(attr >> 4) & 0x07]);
  if ((attr & 0x80) != 0) d += ", blinking";
  return d;
}

// The padding to two digits keeps the label at four characters for every row of the screen.
// kRowPrefix and the row number read back in Differences depend on that width.
std::string RowLabel(int row) {
  char label[8];
  std::snprintf(label, sizeof label, "%2d |", row);
  return label;
}

// An area wholly off the screen comes out with its start past its end, for example rows 30-25, and
// the loops in SnapshotText then write no cells for it.
Area Clamp(const Area& a) {
  return Area{std::max(a.top, 1), std::max(a.left, 1), std::min(a.bottom, kRows),
              std::min(a.right, kCols)};
}

// A final newline ends the last line and doesn't open an empty one after it; empty lines in the
// middle are kept.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A line cut into its characters (UTF-8 sequences).
std::vector<std::string_view> Characters(std::string_view line) {
  // The views point into the caller's line, which must outlive them.
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    const auto lead = static_cast<unsigned char>(line[i]);
    size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the line is taken as far as it goes, so substr and the step
    // stay within the line.
    n = std::min(n, line.size() - i);
    out.push_back(line.substr(i, n));
    i += n;
  }
  return out;
}

// The first column of the area a snapshot text shows, from its first line.
int LeftColumn(std::string_view text) {
  int top = 0, bottom = 0, left = 1;
  // sscanf needs a terminated string, which a string_view doesn't promise, hence the copy.
  const std::string first(text.substr(0, text.find('\n')));
  if (std::sscanf(first.c_str(), "screen rows %d-%d, columns %d", &top, &bottom, &left) != 3) {
    return 1;
  }
  return left;
}

// Column ranges "31, 33-35" of the differing characters of two row lines.
std::string DifferingColumns(const std::vector<size_t>& positions, int left) {
  std::string out;
  // Positions must be ascending. With left = 1, the positions 34, 36, 37, 38 lose the four
  // characters of the prefix and give "31, 33-35".
  for (size_t i = 0; i < positions.size();) {
    size_t j = i;
    while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    const int from = left + static_cast<int>(positions[i] - kRowPrefix);
    const int to = left + static_cast<int>(positions[j] - kRowPrefix);
    out += std::to_string(from);
    if (to != from) out += "-" + std::to_string(to);
    i = j + 1;
  }
  return out;
}

// One differing line: where it is, expected above actual, marks under the differing characters.
std::string ShowDifference(const std::string& where, const std::string* expected,
                           const std::string* actual, bool rowLine, int left) {
  std::string out = "  " + where;
  if (expected != nullptr && actual != nullptr) {
    const auto e = Characters(*expected);
    const auto a = Characters(*actual);
    std::string marks;
    std::vector<size_t> cells;
    for (size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
      // Characters past the end of the shorter line count as differing.
      const bool differs = i >= e.size() || i >= a.size() || e[i] != a[i];
      marks += differs ? '^' : ' ';
      // Leaves out the row label and the closing bar, which are no screen columns. A full row has
      // 4 + 80 + 1 characters, so its cells are positions 4 to 83. Differences elsewhere still get
      // their marks.
      const bool cell = i >= kRowPrefix && i + 1 < std::min(e.size(), a.size());
      if (differs && cell) cells.push_back(i);
    }
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    if (rowLine && !cells.empty()) {
      out += cells.size() == 1 ? ", column " : ", columns ";
      out += DifferingColumns(cells, left);
    }
    // The blanks before the marks are as wide as "    expected ", which puts each mark under its
    // character.
    out += ":\n    expected " + *expected + "\n    actual   " + *actual + "\n             " +
           marks + "\n";
  } else {
    out += ":\n    expected " + (expected != nullptr ? *expected : std::string("(no line)")) +
           "\n    actual   " + (actual != nullptr ? *actual : std::string("(no line)")) + "\n";
  }
  return out;
}

std::string Differences(const std::string& expected, std::string_view actual) {
  const auto e = Lines(expected);
  const auto a = Lines(actual);
  const int left = LeftColumn(actual);
  std::string out;
  std::string section = "area and cursor";
  size_t shown = 0, more = 0;
  // Lines are paired by index alone, so a line added or missing on one side makes the later ones
  // compare against their neighbours.
  for (size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    const std::string* el = i < e.size() ? &e[i] : nullptr;
    const std::string* al = i < a.size() ? &a[i] : nullptr;
    const std::string& line = al != nullptr ? *al : *el;
    const bool title = line == "text" || line == "colours" || line == "legend";
    // Must come before the test for equal lines: titles usually match, and skipping them first
    // would leave later rows under the wrong section.
    if (title) section = line;
    if (el != nullptr && al != nullptr && *el == *al) continue;
    if (shown == kMaxLinesShown) {
      ++more;
      continue;
    }
    ++shown;
    // Only a row line has screen columns to report; the legend and the first line go without.
    const bool rowLine = !title && (section == "text" || section == "colours") &&
                         line.size() > kRowPrefix && line[kRowPrefix - 1] == '|';
    std::string where = section;
    if (rowLine) where += " row " + std::to_string(std::atoi(line.substr(0, 2).c_str()));
    out += ShowDifference(where, el, al, rowLine, left);
  }
  if (more > 0) out += "  ... and " + std::to_string(more) + " more differing lines\n";
  return out;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A checkout that turned line ends into CR LF still matches.
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone one stays and counts as a difference.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain.push_back(text[i]);
  }
  text = std::move(plain);
  return true;
}

bool WriteFile(const std::string& path, std::string_view text) {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // The error code keeps a failure from throwing; it shows up below when the file can't be opened.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes what is still buffered, so a failure at that point is seen by the check that
  // follows.
  out.close();
  return !out.fail();
}

}  // namespace

std::string SnapshotText(const ScreenState& screen, const Area& area) {
  const Area a = Clamp(area);
  std::string out = "screen rows " + std::to_string(a.top) + "-" + std::to_string(a.bottom) +
                    ", columns " + std::to_string(a.left) + "-" + std::to_string(a.right) +
                    "; cursor at row " + std::to_string(screen.cursorRow) + ", column " +
                    std::to_string(screen.cursorCol) +
                    (screen.cursorVisible ? ", shown\n" : ", hidden\n");
  // Maps an attribute to its index in attrs, with -1 for one not met yet.
  std::array<int, 256> letter;
  letter.fill(-1);
  std::vector<uint8_t> attrs;
  // Collected in the same pass as the text and appended after it, since both sections come from
  // one walk over the cells.
  std::string colours;
  out += "text\n";
  for (int r = a.top; r <= a.bottom; ++r) {
    out += RowLabel(r);
    colours += RowLabel(r);
    for (int c = a.left; c <= a.right; ++c) {
      const Cell& cell = screen.at(r, c);
      out += Glyph(cell.ch);
      if (letter[cell.attr] < 0) {
        letter[cell.attr] = static_cast<int>(attrs.size());
        attrs.push_back(cell.attr);
      }
      AppendSymbol(colours, static_cast<size_t>(letter[cell.attr]));
    }
    out += "|\n";
    colours += "|\n";
  }
  out += "colours\n" + colours + "legend\n";
  // Runs in the order of first appearance, so index i yields the same letter here as in the
  // colours section.
  for (size_t i = 0; i < attrs.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", attrs[i]);
    out += " ";
    AppendSymbol(out, i);
    out += "  " + std::string(hex) + "  " + Describe(attrs[i]) + "\n";
  }
  return out;
}

std::string SnapshotText(const Area& area) {
  return SnapshotText(Screen(), area);
}

SnapshotCheck MatchSnapshot(const std::string& expectedFile, const Area& area) {
  return MatchSnapshotText(SnapshotText(area), expectedFile);
}

SnapshotCheck MatchSnapshot(const ScreenState& screen, const std::string& expectedFile,
                            const Area& area) {
  return MatchSnapshotText(SnapshotText(screen, area), expectedFile);
}

SnapshotCheck MatchSnapshotText(std::string_view actual, const std::string& expectedFile) {
  std::string expected;
  const bool found = ReadFile(expectedFile, expected);
  // Comes before the update check, so a file that already matches is not rewritten and the message
  // stays empty.
  if (found && expected == actual) return {true, {}};
  if (UpdatingSnapshots()) {
    if (!WriteFile(expectedFile, actual)) return {false, "cannot write " + expectedFile + "\n"};
    return {true, "wrote " + expectedFile + "\n"};
  }
  if (!found) {
    return {false, "no expected screen in " + expectedFile +
                       " (VARNO_UPDATE_SNAPSHOTS=1 writes it); the screen is:\n" +
                       std::string(actual)};
  }
  return {false, "the screen differs from " + expectedFile +
                     " (VARNO_UPDATE_SNAPSHOTS=1 writes it anew):\n" +
                     Differences(expected, actual)};
}

std::string Beside(std::string_view sourceFile, std::string_view name) {
  // A source path without a folder gives an empty parent, and the result is then just the name. An
  // absolute name replaces the folder altogether.
  const std::filesystem::path folder = std::filesystem::path(sourceFile).parent_path();
  return (folder / std::filesystem::path(name)).string();
}

bool UpdatingSnapshots() {
  // Read afresh on each call, so a change to the environment applies from the next check on.
  const char* v = std::getenv("VARNO_UPDATE_SNAPSHOTS");
  return v != nullptr && *v != '\0' && std::string_view(v) != "0";
}

}  // namespace platform::headless
