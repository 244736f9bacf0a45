// Joining a stored record's head and tail, and the self repair with every salvage step.
#include "textstore_fixture.h"
#include <memory>
#include <vector>

#include "varnolib/textstore/record_repair.h"

namespace textstore_test {
namespace {

// With the ten layout bytes after it, the marker makes an 11-character trailer, so a tail reads as
// data, marker, layout.
const std::string M = "\xFE";      // marker before the layout
const std::string P = "\xFE\xFE";  // a section-2 group starts
const std::string E = "\xFD\xFD";  // section 2 ends

// The five 16-bit values are the byte lengths of sections 1 to 3 and two zeros, ten bytes in all,
// low byte first: `Lay(1, 2, 0)` begins 01 00 02 00.
std::string Lay(int a, int b, int c) {
  return Le16(a) + Le16(b) + Le16(c) + Le16(0) + Le16(0);
}
// The count-and-character constructor keeps a code of 0 as a real zero byte, where a C string
// literal would end there.
std::string B(int code) {
  return std::string(1, static_cast<char>(code));
}

// The fields are filled by position in the table, so their order must match the rows.
struct JoinCase {
  const char* name;
  std::string head, tail, layout;           // in
  // Salvaged tail bytes are copied and stay in `tailOut`, while a section cut off by its length
  // leaves it: "xyz123" with 3 bytes in section 3 comes back as "xyz".
  std::string headOut, tailOut, layoutOut;  // out
  bool repaired;
};

// A 254-byte first item of a section-2 group (its length byte is the group pair's second
// character, where the salvage starts reading), five one-byte items.
const std::string kData254(254, 'd');
// The salvaged text is one byte longer than its source, because the pair's second byte, 0xFE or
// 254, serves as the length and is then written again: 2 + 255 + 10 + 2 = 269 with five short
// items and the end pair.
const std::string kLongItem = B(254) + kData254;
const std::string kFiveItems = B(1) + "a" + B(1) + "b" + B(1) + "c" + B(1) + "d" + B(1) + "e";

// Expected lengths follow the bytes kept. Section 3 salvage drops 4 of the 40 head characters and
// the first 2 of 20 tail characters, giving 36 + 18 = 54. A section 1 item is a length, a letter,
// the data and the length again, so a last item announcing 5 but holding "cd" is rewritten with 2
// at both ends, and the two items take 5 + 5 = 10 bytes.
std::vector<JoinCase> Cases() {
  const std::string h40 = Pattern(40);
  return {
      {"layout matches", "HEAD", "data" + M + Lay(4, 4, 0), Lay(4, 4, 0), "HEADdata", "data",
       Lay(4, 4, 0), false},
      {"11-character tail always mends", "H", M + Lay(1, 2, 3), Lay(1, 2, 3), "H", "", Lay(1, 2, 3),
       true},
      {"marker 3 before the end gets 7 zeros", "H", "DATA" + M + B(1) + B(0) + B(2), Lay(1, 2, 0),
       "HDATA", "DATA", Lay(1, 2, 0), true},
      {"sections 1 and 2 from the head, 3 from the tail", "aabbZ", "xyz123" + M + Lay(9, 9, 3),
       Lay(2, 2, 0), "aabb123", "xyz", Lay(2, 2, 3), true},
      {"head's rest dropped; section 3 salvaged from nothing", "AAAAABBBBccc", M + Lay(9, 9, 9),
       Lay(5, 4, 0), "AAAAABBBB", "", Lay(5, 4, 0), true},
      {"section 3 salvaged from a 40-character head", h40, M + Lay(0, 0, 50), Lay(0, 0, 0),
       h40.substr(0, 36), "", Lay(0, 0, 36), true},
      {"section 3 salvaged from head and tail", h40, Pattern(20, 'a') + M + Lay(0, 0, 50),
       Lay(0, 0, 0), h40.substr(0, 36) + Pattern(20, 'a').substr(2), Pattern(20, 'a'),
       Lay(0, 0, 54), true},
      {"section 2 from the tail", "abc", "0123456789ABCDEF" + M + Lay(3, 6, 0), Lay(3, 10, 0),
       "abcABCDEF", "0123456789", Lay(3, 6, 0), true},
      {"section 2 salvaged: six whole items and the end", "q" + P + kData254 + kFiveItems + E,
       M + Lay(0, 300, 0), Lay(0, 0, 1), P + kLongItem + kFiveItems + E, "", Lay(0, 269, 0), true},
      {"section 2 salvaged: six items, no end", "q" + P + kData254 + kFiveItems, M + Lay(0, 300, 0),
       Lay(0, 0, 1), P + kLongItem + kFiveItems + Le16(1), "", Lay(0, 269, 0), true},
      {"section 2 salvaged: cut after the third item", "q" + P + kData254 + kFiveItems.substr(0, 5),
       M + Lay(0, 300, 0), Lay(0, 0, 1),
       P + kLongItem + kFiveItems.substr(0, 4) + std::string(3, '\0') + Le16(1), "", Lay(0, 266, 0),
       true},
      {"section 2 salvaged: first item broken, tail group kept", "ab" + P + "cd" + P + "ef",
       "x" + P + "grp" + E + "y" + M + Lay(0, 99, 0), Lay(0, 0, 1),
       "ab" + P + std::string(6, '\0') + Le16(1) + P + "grp" + E, "x" + P + "grp" + E + "y",
       Lay(0, 19, 0), true},
      {"section 2 salvaged: a tail pair without end adds an end pair", "ab" + P + "cd" + P + "ef",
       "x" + P + "grp" + M + Lay(0, 99, 0), Lay(0, 0, 1),
       "ab" + P + std::string(6, '\0') + Le16(1) + E, "x" + P + "grp", Lay(0, 14, 0), true},
      {"section 2 salvaged: nothing found gets no end pair", "",
       "x" + P + "grp" + M + Lay(0, 99, 0), Lay(0, 0, 1), "", "x" + P + "grp", Lay(0, 0, 0), true},
      {"section 1 salvaged from head and tail", B(2) + "Kab" + B(9) + B(1) + "Jc" + B(1),
       B(1) + "Jc" + B(1) + B(2) + "Kab" + B(2) + M + Lay(0, 0, 0), Lay(0, 0, 1),
       B(2) + "Kab" + B(9) + B(1) + "Jc" + B(1) + B(1) + "Jc" + B(1) + B(2) + "Kab" + B(2),
       B(1) + "Jc" + B(1) + B(2) + "Kab" + B(2), Lay(18, 0, 0), true},
      {"section 1 salvaged: last head item cut short", B(2) + "Kab" + B(2) + B(5) + "Jcd",
       M + Lay(0, 0, 0), Lay(0, 0, 1), B(2) + "Kab" + B(2) + B(2) + "Jcd" + B(2), "", Lay(10, 0, 0),
       true},
      {"nothing to salvage", "", M + Lay(0, 0, 0), Lay(0, 0, 1), "", "", Lay(0, 0, 0), true},
      {"no marker at all", "", "xy", Lay(0, 0, 0), "", "", Lay(0, 0, 0), true},
  };
}

TEST_F(TextStoreTest, JoinStoredRecordTable) {
  for (const JoinCase& c : Cases()) {
    // The call changes its arguments in place, so each row works on copies; the third argument
    // must come back untouched.
    std::string head = c.head, tail = c.tail, layout = c.layout, unused = "ignored";
    // A leftover value shows that the switch is also cleared when nothing needs repair.
    varnolib::MessageSwitch = "stale";
    // A key still waiting would end the repair's pause early.
    hl::ClearKeys();
    varnolib::JoinStoredRecord(head, tail, unused, layout);
    EXPECT_TRUE(SameBytes(head, c.headOut)) << c.name;
    EXPECT_TRUE(SameBytes(tail, c.tailOut)) << c.name;
    EXPECT_TRUE(SameBytes(layout, c.layoutOut)) << c.name;
    EXPECT_EQ(varnolib::MessageSwitch, c.repaired ? "REPAIR" : "") << c.name;
    EXPECT_EQ(unused, "ignored");
    if (c.repaired) {
      // Skips the three section lengths (6 bytes); the last two values must be zero after a
      // repair.
      EXPECT_EQ(layout.substr(6), std::string(4, '\0')) << c.name;
    }
  }
}

TEST_F(TextStoreTest, RepairBoxIsShownWhileItWorksAndTheScreenComesBack) {
  // Neighbouring cells hold different letters, so a background put back one cell off would fail
  // the comparison.
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) platform::WriteCell(r, c, 'a' + (r + c) % 26, 0x1E);
  }
  platform::Locate(5, 7);
  // These colours differ from the 0x1E of the cells (14 on 1), so the later colour check can tell
  // the cell's attribute from the colours set before the call.
  platform::SetColors(3, 2);
  const auto before = platform::Screen().cells;
  const double t0 = hl::Now();
  // The incoming layout gives 2 + 2 head bytes, "aabb", and "Z" is dropped; the tail's own layout
  // gives 3 bytes for section 3, "123".
  std::string head = "aabbZ", tail = "xyz123" + M + Lay(9, 9, 3), unused, layout = Lay(2, 2, 0);
  varnolib::JoinStoredRecord(head, tail, unused, layout);
  EXPECT_GE(hl::Now() - t0, 0.75);
  EXPECT_TRUE(platform::Screen().cells == before);
  EXPECT_EQ(platform::CursorRow(), 5);
  EXPECT_EQ(platform::CursorCol(), 7);
  EXPECT_EQ(platform::Foreground(), 14);  // the colours of the cell under the cursor
  EXPECT_EQ(platform::Background(), 1);
  // The window variables keep their values after the box closes, so its place can be checked
  // although the screen is already restored.
  EXPECT_EQ(varnolib::WindowRow, 20);
  EXPECT_EQ(varnolib::WindowCol, 60);
  EXPECT_EQ(varnolib::WindowHeight, 3);
  EXPECT_EQ(varnolib::WindowWidth, 15);

  // Mending the end waits half a second; a key ends the wait early.
  const double t1 = hl::Now();
  // Only 3 bytes follow the marker; seven zeros complete them to `Lay(1, 2, 0)`, which equals the
  // incoming layout. The upper limit of 0.6 seconds shows that the longer pause of the previous
  // repair is not added.
  head = "H", tail = "DATA" + M + B(1) + B(0) + B(2), layout = Lay(1, 2, 0);
  varnolib::JoinStoredRecord(head, tail, unused, layout);
  EXPECT_GE(hl::Now() - t1, 0.5);
  EXPECT_LT(hl::Now() - t1, 0.6);
  const double t2 = hl::Now();
  hl::TypeKeyAt(t2 + 0.1, "k");
  head = "H", tail = "DATA" + M + B(1) + B(0) + B(2), layout = Lay(1, 2, 0);
  varnolib::JoinStoredRecord(head, tail, unused, layout);
  EXPECT_LT(hl::Now() - t2, 0.2);
  // Without a repair nothing is drawn and no time passes.
  const double t3 = hl::Now();
  head = "HEAD", tail = "data" + M + Lay(4, 4, 0), layout = Lay(4, 4, 0);
  varnolib::JoinStoredRecord(head, tail, unused, layout);
  EXPECT_LT(hl::Now() - t3, 0.01);
}

// A backend whose first keyboard poll records the screen: the repair box is seen while the
// mending of a tail's end waits for its half second.
class CapturingBackend : public platform::Backend {
 public:
  // The caller owns the string, which must outlive the polling of this backend.
  explicit CapturingBackend(std::string* row21) : row21_(row21) {}
  void Present(const platform::ScreenState&, bool) override {}
  std::string ReadKeyNoWait() override {
    // An empty string marks the first poll; later polls must not overwrite the row, since the box
    // may be gone by then.
    if (row21_->empty()) {
      for (int c = 1; c <= 80; ++c)
        row21_->push_back(static_cast<char>(platform::Screen().at(21, c).ch));
    }
    // Time moves only here, so a wait that polls for keys ends after about 50 polls per half
    // second; without this step it would never end.
    clock_ += 0.01;
    return "";
  }
  std::string WaitKey() override { return "\r"; }
  void DiscardKeys() override {}
  double Clock() override { return clock_; }
  void Beep() override {}
  uint8_t VideoMode() override { return 3; }
  // Throwing keeps the test process alive and still honours `noreturn`.
  [[noreturn]] void End(int status) override { throw hl::ProgramEnded{status}; }

 private:
  std::string* row21_;
  double clock_ = 1000.0;
};

TEST_F(TextStoreTest, RepairBoxShowsItsWord) {
  std::string row21;
  platform::InstallBackend(std::make_unique<CapturingBackend>(&row21));
  std::string head = "H", tail = "DATA" + M + B(1) + B(0) + B(2), unused, layout = Lay(1, 2, 0);
  varnolib::JoinStoredRecord(head, tail, unused, layout);
  // Stops here if the row was not captured, since the indexing below needs all 80 characters.
  ASSERT_EQ(row21.size(), 80u);
  // The string counts from 0 and the screen from 1, so index 61 is column 62, two columns inside
  // the window's left edge.
  EXPECT_EQ(row21.substr(61, 11), "SELF REPAIR");
  // Where `char` is signed, 179 would compare as -77 without the cast.
  EXPECT_EQ(static_cast<uint8_t>(row21[59]), 179);   // the window's left edge at column 60
  EXPECT_EQ(platform::Screen().at(21, 62).ch, ' ');  // gone again
  hl::Install();
}

}  // namespace
}  // namespace textstore_test
