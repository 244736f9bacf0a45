/*
 * Puts a record together from its head and tail, and rebuilds it when the layout stored in the
 * tail differs from the one the caller expects. A rebuild cuts whole sections off the front of the
 * head and the back of the tail by their recorded lengths; the section in which the halves fail to
 * meet goes to one of the Salvage functions, which recognise usable parts by their form. The
 * sections are then joined in order and the layout is made anew from their sizes. The shared
 * MessageSwitch both reports the repair and keeps the box from opening twice.
 */
#include "varnolib/textstore/record_repair.h"

#include <cstdint>

#include "platform/platform.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"
#include "varnolib/textstore/message_texts.h"

namespace varnolib {

namespace {

constexpr char kMarker = static_cast<char>(254);
const std::string kPair(2, static_cast<char>(254));
const std::string kEndPair(2, static_cast<char>(253));

uint8_t ByteAt(const std::string& s, size_t position) {  // position from 1
  return static_cast<uint8_t>(s[position - 1]);
}

// The i-th 16-bit little-endian number of a layout (missing bytes count as 0).
int16_t LayoutNumber(const std::string& layout, size_t i) {
  // A stored value of 32768 or more comes back negative, and the length > 0 tests of the callers
  // then treat it as no length.
  uint16_t v = 0;
  if (2 * i < layout.size()) v = static_cast<uint8_t>(layout[2 * i]);
  if (2 * i + 1 < layout.size())
    v |= static_cast<uint16_t>(static_cast<uint8_t>(layout[2 * i + 1]) << 8);
  return static_cast<int16_t>(v);
}

std::string Le16(size_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// The "SELF REPAIR" box of one call: shown at most once, remembering what it must put back.
struct RepairBox {
  // Stays true after Close, unlike `open`, so that the end of a rebuild still knows there are
  // colours to put back.
  bool shown = false;
  bool open = false;
  double shownAt = 0;
  int row = 1;
  int col = 1;
  int16_t fg = 0;
  int16_t bg = 0;

  void Show() {
    // JoinStoredRecord empties MessageSwitch on entry, so only its first Show gets past this line.
    // A second one would overwrite the saved cursor and colours with those of the box.
    if (MessageSwitch == "REPAIR") return;
    MessageSwitch = "REPAIR";
    shown = open = true;
    shownAt = platform::Clock();
    row = platform::CursorRow();
    col = platform::CursorCol();
    ReadCellColors(fg, bg);
    platform::SetColors(DarkScheme[2], ColorScheme[9]);
    int16_t top = 20, left = 60, height = 3, width = 15;
    PopupWindow(1, top, left, height, width);
    platform::Locate(21, 62);
    platform::Print("SELF REPAIR");
  }

  void Close() {
    if (!open) return;
    open = false;
    int16_t z0 = 0, z1 = 0, z2 = 0, z3 = 0;
    PopupWindow(2, z0, z1, z2, z3);
    platform::Locate(row, col);
  }
};

// An empty section means "not obtained yet"; the later steps of JoinStoredRecord choose their work
// by that.
struct Sections {
  std::string one;
  std::string two;
  std::string three;
};

void SalvageSectionThree(const std::string& head, const std::string& tail, Sections& s) {
  // Section three is kept in units of 18 bytes, counted from the front of the head and from the
  // back of the tail; the incomplete unit at the break is dropped. A head of 40 and a tail of 50
  // bytes give 36 each.
  if (head.size() > 17) s.three = head.substr(0, 18 * (head.size() / 18));
  if (tail.size() > 17) {
    const size_t n = 18 * (tail.size() / 18);
    s.three += tail.substr(tail.size() - n);
  }
}

void SalvageSectionTwo(const std::string& head, const std::string& tail, Sections& s) {
  if (!head.empty()) {
    // Search positions 2, 4, ... while a pair occurs at or after them: the first and the last of
    // those positions.
    const size_t lastPair = head.rfind(kPair);  // from 0
    const size_t lastPairPosition = lastPair == std::string::npos ? 0 : lastPair + 1;
    if (lastPairPosition >= 2) {
      const size_t first = 2;
      const size_t last = lastPairPosition - lastPairPosition % 2;
      if (first < last) s.two = head.substr(0, last - first);
      // Items of the last group: length byte L, then L bytes; six of them.
      const size_t begin = last + 1;
      size_t i = begin;  // position of the next length byte
      size_t reached = begin - 1;
      int count = 0;
      for (;;) {
        // The count goes up before an item is read, so leaving the loop at 4 means three whole
        // items; 7 means all six, and 8 that the closing two characters were there too.
        ++count;
        if (count == 7) {
          if (i + 1 <= head.size()) {  // room for the group's closing two characters
            reached = i + 1;
            count = 8;
          }
          break;
        }
        if (i > head.size()) break;
        const size_t length = ByteAt(head, i);
        if (i + length > head.size()) break;
        i += length + 1;
        reached = i - 1;
      }
      if (count > 2) s.two += kPair + head.substr(begin - 1, reached - begin + 1);
      // Each missing item is replaced by a zero length byte: with the count at 4, three of them
      // fill the group up to six before the closing number.
      if (count < 8) s.two += std::string(static_cast<size_t>(7 - count), '\0') + Le16(1);
    }
  }
  const size_t pair = tail.find(kPair);
  if (pair != std::string::npos) {
    const size_t endPair = tail.find(kEndPair, pair + 2);
    // Taken from the first pair through the closing pair. Without a closing pair the tail gives
    // nothing, and the next line closes what came from the head.
    if (endPair != std::string::npos) s.two += tail.substr(pair, endPair + 2 - pair);
    if (!s.two.empty() && !s.two.ends_with(kEndPair)) s.two += kEndPair;
  }
}

// An item of section one is a length byte, one more byte, that many characters, and the length
// byte again. The length at both ends lets the head be walked forwards and the tail backwards.
void SalvageSectionOne(const std::string& head, const std::string& tail, Sections& s) {
  if (head.size() >= 3) {
    size_t i = 1;
    for (;;) {
      const size_t length = ByteAt(head, i);
      if (i + 1 > head.size()) break;
      if (i + length + 1 > head.size()) {
        // The last item is cut short: keep what there is of it, with fresh length bytes.
        const size_t r = head.size() - i - 1;
        const char rByte = static_cast<char>(r);
        s.one = head.substr(0, i - 1) + rByte + head[i] + head.substr(head.size() - r) + rByte;
        break;
      }
      i += length + 1;
      // The closing length is written from the opening one, so an item that lacks only its last
      // byte is still kept whole.
      s.one = head.substr(0, i) + static_cast<char>(length);
      if (i + 2 > head.size()) break;
      i += 2;
    }
  }
  if (tail.size() >= 3) {
    std::string part;
    size_t i = 1;
    for (;;) {
      // i counts from the end of the tail, 1 being its last character, which is the closing length
      // of the last item.
      const size_t length = ByteAt(tail, tail.size() - i + 1);
      if (i + length + 1 > tail.size()) break;
      i += length + 1;
      // The opening length is written anew in the same way. An item whose beginning is not in the
      // tail ends the walk and is left out.
      part = static_cast<char>(length) + tail.substr(tail.size() - i);
      if (i + 2 > tail.size()) break;
      i += 2;
    }
    s.one += part;
  }
}

}  // namespace

void JoinStoredRecord(std::string& head, std::string& tail, std::string& unused,
                      std::string& layout) {
  detail::Guarded([&] {
    (void)unused;
    MessageSwitch.clear();
    RepairBox box;
    bool closedEarly = false;
    const size_t n = tail.size();
    if (!(n > 11 && tail[n - 11] == kMarker)) {
      box.Show();
      // Mend the end: the first marker among the last 11 characters gets exactly 10 after it.
      const size_t from = n > 10 ? n - 10 : 1;  // positions from 1
      for (size_t l = from; l <= n; ++l) {
        if (tail[l - 1] == kMarker) {
          // With 30 characters and the marker at 24, six follow it and four zero bytes are added.
          // A tail that had lost only zero bytes at its end then matches the layout and needs no
          // rebuild.
          tail.append(l + 10 - n, '\0');
          break;
        }
      }
      WaitUntil(0.5, box.shownAt);
      box.Close();
      closedEarly = true;
    }

    // The last 11 characters count as marker and layout, whether the marker is there or not.
    const std::string found = tail.size() >= 10 ? tail.substr(tail.size() - 10) : tail;
    tail.erase(tail.size() >= 11 ? tail.size() - 11 : 0);
    if (found == layout) {
      head += tail;
      return;
    }

    box.Show();
    const int16_t l1 = LayoutNumber(layout, 0);
    const int16_t l2 = LayoutNumber(layout, 1);
    const int16_t f2 = LayoutNumber(found, 1);
    const int16_t f3 = LayoutNumber(found, 2);
    Sections s;
    // All or nothing: a source that is too short is left uncut and the section stays empty, which
    // sends it to the later steps.
    auto takeFront = [&](std::string& from, int16_t length, std::string& into) {
      if (length > 0 && from.size() >= static_cast<size_t>(length)) {
        into = from.substr(0, static_cast<size_t>(length));
        from.erase(0, static_cast<size_t>(length));
      }
    };
    auto takeBack = [&](std::string& from, int16_t length, std::string& into) {
      if (length > 0 && from.size() >= static_cast<size_t>(length)) {
        into = from.substr(from.size() - static_cast<size_t>(length));
        from.erase(from.size() - static_cast<size_t>(length));
      }
    };
    auto shorterThan = [](const std::string& s, int16_t length) {
      return length > 0 && s.size() < static_cast<size_t>(length);
    };

    // The head is cut by the expected lengths, the tail by those it carries. Say l1 is 10, l2 and
    // f2 are 20, f3 is 36, the head has 25 characters and the tail 41: section one takes 10,
    // section three takes 36, and section two is salvaged from the remaining 15 and 5.
    takeFront(head, l1, s.one);
    takeFront(head, l2, s.two);
    bool done = false;
    takeBack(tail, f3, s.three);
    if (s.three.empty() && shorterThan(tail, f3)) {
      SalvageSectionThree(head, tail, s);
      done = true;
    }
    if (!done && s.two.empty()) {
      takeBack(tail, f2, s.two);
      if (shorterThan(tail, f2)) {
        SalvageSectionTwo(head, tail, s);
        done = true;
      }
    }
    if (!done && s.one.empty()) SalvageSectionOne(head, tail, s);

    // Worked out from the sections as they are now, so that the caller's layout fits the record
    // handed back in head.
    layout = Le16(s.one.size()) + Le16(s.two.size()) + Le16(s.three.size()) + Le16(0) + Le16(0);
    box.Close();
    if (box.shown) platform::SetColors(box.fg, box.bg);
    head = s.one + s.two + s.three;
    // If the end of the tail was mended first, the wait has already taken place there.
    if (!closedEarly) WaitUntil(0.75, box.shownAt);
  });
}

}  // namespace varnolib
