// The sample program: a menu of the library's facilities, one section each (see demo.h).
//
// The main menu is a pop-up menu of the library's facilities; each leads to its sections (a
// second menu when there are several) and comes back to the menu. ESC ends the program.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "examples/demo/demo.h"
#include "platform/platform.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/selection.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace demo {

std::vector<Section>& Sections() {
  static std::vector<Section> sections;
  return sections;
}

}  // namespace demo

namespace {

// The tour's facilities, in the order of the main menu, and the titles of the sections each one
// leads to. A section whose title is in no group goes to "More".
struct Group {
  const char* title;
  std::vector<std::string> sections;
};

const std::vector<Group>& Groups() {
  static const std::vector<Group> groups = {
      {"Windows and boxes",
       {"Colour and monochrome schemes", "Pop-up window", "Double boxes", "Highlighted word",
        "WAIT marker"}},
      {"Chooser and quit window", {"Yes/no chooser", "Quit window"}},
      {"Prompt lines and selection",
       {"Prompt line and selection bar", "Pop-up menu", "Titled window and panel"}},
      {"Number input", {"Number field", "Menu numbers"}},
      {"Field editor", {"Field editor"}},
      {"Drive selection", {"Drive selection (floppies)"}},
      {"Path creation", {"Path creation"}},
      {"Memory report (F3)", {"Memory report, wrapped text"}},
      {"Text store and message files", {"Text store and message files"}},
  };
  return groups;
}

// The key that picks item i (0-based) of a menu: 1-9, then A, B, ...
char ItemKey(size_t i) {
  return static_cast<char>(i < 9 ? '1' + i : 'A' + (i - 9));
}

// The screen behind the menus: the library's title in a double box and a line of help.
void DrawBackground(const std::string& heading) {
  using varnolib::ColorScheme;
  using varnolib::DarkScheme;
  varnolib::ClearScreen();
  varnolib::PaintRows(1, 25, 0);
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
  int16_t row = 1;
  varnolib::DrawDoubleBox(1, row, "");
  int16_t column = 0;
  int16_t left = 1;
  platform::Locate(2, 1);
  varnolib::CenterText(1, varnolib::MakerName + " " + varnolib::ProductName + " program library",
                       column, left, 80);
  platform::Locate(5, 4);
  varnolib::PrintHighlighted(4, heading);
  platform::Locate(23, 4);
  platform::Print("Pick with the item's key, or the arrows and ");
  varnolib::PrintHighlighted(4, "RETURN");
  platform::Print(". ");
  varnolib::PrintHighlighted(4, "ESC");
  platform::Print(" goes back.");
  platform::Locate(24, 4);
  platform::Print("ESC on the first menu ends the tour; ");
  varnolib::PrintHighlighted(4, "F3");
  platform::Print(" shows the memory report.");
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
}

// A MenuPick menu of titles; the index picked, or -1 for ESC. MenuPick also hands back keys
// longer than one character: F3 after the memory report it showed, and any other extended key.
// Those are no choice; the menu is shown again.
int Pick(const std::string& heading, const std::string& title,
         const std::vector<std::string>& titles) {
  std::string items;
  std::string keys;
  for (size_t i = 0; i < titles.size(); ++i) {
    items += std::string("^") + ItemKey(i) + "^ " + titles[i] + ",";
    keys += ItemKey(i);
  }
  for (;;) {
    DrawBackground(heading);
    std::string key;
    varnolib::MenuPick(items, title, key, keys);
    if (key.size() != 1) continue;
    const size_t at = keys.find(key[0]);
    return at == std::string::npos ? -1 : static_cast<int>(at);
  }
}

void Run(const demo::Section& section) {
  platform::SetCursorVisible(true);
  platform::SetColors(varnolib::ColorScheme[2], varnolib::DarkScheme[1]);
  section.run();
}

}  // namespace

int main() {
  platform::StartForUser();
  varnolib::InitSharedScreen();

  auto sections = demo::Sections();
  std::stable_sort(
      sections.begin(), sections.end(),
      [](const demo::Section& a, const demo::Section& b) { return a.order < b.order; });
  if (sections.empty()) platform::EndProgram(0);

  // The groups that have sections in this build, then "More" for the rest.
  std::vector<std::string> groupTitles;
  std::vector<std::vector<const demo::Section*>> members;
  std::vector<bool> placed(sections.size(), false);
  for (const Group& group : Groups()) {
    std::vector<const demo::Section*> found;
    for (const std::string& title : group.sections) {
      for (size_t i = 0; i < sections.size(); ++i) {
        if (!placed[i] && sections[i].title == title) {
          found.push_back(&sections[i]);
          placed[i] = true;
        }
      }
    }
    if (found.empty()) continue;
    groupTitles.push_back(group.title);
    members.push_back(found);
  }
  std::vector<const demo::Section*> more;
  for (size_t i = 0; i < sections.size(); ++i) {
    if (!placed[i]) more.push_back(&sections[i]);
  }
  if (!more.empty()) {
    groupTitles.push_back("More");
    members.push_back(more);
  }

  for (;;) {
    const int group = Pick("Sample program", " TOUR OF THE LIBRARY ", groupTitles);
    if (group < 0) platform::EndProgram(0);
    const auto& list = members[static_cast<size_t>(group)];
    if (list.size() == 1) {
      Run(*list.front());
      continue;
    }
    std::vector<std::string> titles;
    for (const demo::Section* section : list) titles.push_back(section->title);
    for (;;) {
      const int pick = Pick("Sample program: " + groupTitles[static_cast<size_t>(group)],
                            " " + groupTitles[static_cast<size_t>(group)] + " ", titles);
      if (pick < 0) break;
      Run(*list[static_cast<size_t>(pick)]);
    }
  }
}
