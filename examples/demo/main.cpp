// The sample program: a menu of the library's facilities, one section each (see demo.h).
//
// Keys: the section's number or letter, or the arrows and RETURN; ESC ends the program.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "examples/demo/demo.h"
#include "platform/platform.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace demo {

std::vector<Section>& Sections() {
  static std::vector<Section> sections;
  return sections;
}

}  // namespace demo

namespace {

constexpr int kFirstRow = 5;  // row of the first menu item
constexpr int kMaxItems = 16;

// The key that picks item i (0-based): 1-9, then A, B, ...
char ItemKey(size_t i) {
  return static_cast<char>(i < 9 ? '1' + i : 'A' + (i - 9));
}

void DrawItem(const demo::Section& section, size_t i, bool current) {
  using varnolib::ColorScheme;
  using varnolib::DarkScheme;
  if (current) {
    platform::SetColors(DarkScheme[2], ColorScheme[9]);
  } else {
    platform::SetColors(ColorScheme[2], DarkScheme[1]);
  }
  std::string text = std::string("  ") + ItemKey(i) + "  " + section.title;
  text.resize(36, ' ');
  platform::Locate(kFirstRow + static_cast<int>(i), 22);
  platform::Print(text);
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
}

void DrawMenu(const std::vector<demo::Section>& sections, size_t current) {
  using varnolib::ColorScheme;
  using varnolib::DarkScheme;
  varnolib::ClearScreen();
  varnolib::PaintRows(1, 25, 0);  // keeps the colours of the cell at the cursor
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
  int16_t row = 1;
  varnolib::DrawDoubleBox(1, row, "");
  int16_t column = 0;
  int16_t left = 1;
  platform::Locate(2, 1);
  varnolib::CenterText(1, varnolib::MakerName + " " + varnolib::ProductName + " program library",
                       column, left, 80);
  platform::Locate(kFirstRow - 1, 22);
  varnolib::PrintHighlighted(4, "Sample program");
  for (size_t i = 0; i < sections.size(); ++i) DrawItem(sections[i], i, i == current);
  platform::Locate(23, 4);
  platform::Print("Press ");
  varnolib::PrintHighlighted(4, "1");
  platform::Print("-");
  varnolib::PrintHighlighted(4, std::string(1, ItemKey(sections.size() - 1)));
  platform::Print(" or the arrows and ");
  varnolib::PrintHighlighted(4, "RETURN");
  platform::Print(" to see a section, ");
  varnolib::PrintHighlighted(4, "ESC");
  platform::Print(" to end.");
  platform::SetCursorVisible(false);
}

}  // namespace

int main() {
  platform::StartForUser();
  varnolib::InitSharedScreen();

  auto sections = demo::Sections();
  std::stable_sort(
      sections.begin(), sections.end(),
      [](const demo::Section& a, const demo::Section& b) { return a.order < b.order; });
  if (sections.size() > kMaxItems) sections.resize(kMaxItems);
  if (sections.empty()) platform::EndProgram(0);

  size_t current = 0;
  for (;;) {
    DrawMenu(sections, current);
    std::string key;
    for (;;) {
      varnolib::GetKey(key);
      if (key == varnolib::EscChar) platform::EndProgram(0);
      size_t pick = sections.size();
      if (key.size() == 1) {
        for (size_t i = 0; i < sections.size(); ++i) {
          if (key[0] == ItemKey(i)) pick = i;
        }
        if (key == varnolib::CrChar) pick = current;
      } else if (key.size() == 2 && (key[1] == 72 || key[1] == 80)) {  // up, down
        const size_t next = key[1] == 72 ? (current + sections.size() - 1) % sections.size()
                                         : (current + 1) % sections.size();
        DrawItem(sections[current], current, false);
        DrawItem(sections[next], next, true);
        current = next;
        continue;
      }
      if (pick == sections.size()) {
        platform::Beep();
        continue;
      }
      current = pick;
      break;
    }
    platform::SetCursorVisible(true);
    platform::SetColors(varnolib::ColorScheme[2], varnolib::DarkScheme[1]);
    sections[current].run();
  }
}
