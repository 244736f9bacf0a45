// Sample program sections: prompt lines with the selection bar, the pop-up menu, the number field
// and menu numbers.
#include <cstdint>
#include <string>

#include "examples/demo/demo.h"
#include "platform/platform.h"
#include "varnolib/files/result_words.h"
#include "varnolib/varnolib.h"

namespace {

// Five demo screens for keyboard prompts and windows. A section draws its title with Heading, puts
// instructions on fixed rows with Say, then calls the library and mostly prints what came back in
// the arguments, with Describe making keys readable. The prompt-line and window sections run until
// ESC comes back; the others end with WaitForAKey so the result can be read. The constants at the
// end hand each section over with a number and a title.
const std::string kEsc(1, '\x1b');
const std::string kMarker(1, '\xff');

// A key as a person reads it.
std::string Describe(const std::string& key) {
  if (key.empty()) return "(none)";
  if (key == "\r") return "RETURN";
  if (key == kEsc) return "ESC";
  if (key == " ") return "SPACE";
  if (key.size() == 2 && key[0] == '\0') {
    // The cast keeps codes above 127 positive where char is signed: byte 0x85 gives 133, not -123.
    const int scan = static_cast<uint8_t>(key[1]);
    if (scan == 9) return "TAB (code 0, 9)";
    return "extended key, scan code " + std::to_string(scan);
  }
  return "\"" + key + "\"";
}

void Heading(const std::string& title) {
  varnolib::ClearScreen();
  varnolib::PaintRows(1, 25, 0);
  platform::SetCursorVisible(false);
  platform::Locate(2, 3);
  varnolib::PrintHighlighted(4, title);
}

// Blanks the row first, so a short result can replace a longer one when the loop in
// PromptLineSection writes rows 15 to 17 again.
void Say(int row, const std::string& text) {
  platform::Locate(row, 1);
  varnolib::BlankRows(1);
  platform::Locate(row, 3);
  platform::Print(text);
}

void WaitForAKey(int row) {
  platform::Locate(row, 3);
  platform::Print(varnolib::PromptAnyKey);
  std::string key;
  varnolib::GetKey(key);
}

void PromptLineSection() {
  Heading("Prompt lines and on-screen selection");
  Say(4, "Move the bar with the arrows, TAB and Shift-TAB; RETURN picks the item.");
  Say(5, "Or type the key an item names. ESC, typed or picked, leaves this section.");
  platform::Locate(8, 1);
  // SelectOnScreen is told rows 8 and 11 but gets none of these items, so the lines must be on the
  // screen before it is called.
  varnolib::PrintPromptLine("^ALT-S^=Save and Exit,^ESC^=Abort,^F5^=HELP,");
  platform::Locate(9, 1);
  varnolib::PrintPromptLine("(S) SELECT OTHER,^F2^=More space,Delete,Quit,");
  platform::Locate(11, 1);
  varnolib::PrintPromptLine("^RETURN^=Accept,^TAB^=Next field,^DEL^=Remove,");
  // Kept outside the loop so the item under the bar carries over to the next round, while key and
  // raw start empty each time.
  std::string current;
  for (;;) {
    std::string key, raw;
    varnolib::SelectOnScreen(8, 11, key, raw, "H", "Y", 1, 1, 80, "ON", "", current, "", "N", "",
                             "", "", kMarker);
    Say(15, "Key handed back: " + Describe(key));
    Say(16, "Last key read:   " + Describe(raw));
    Say(17, "Item under the bar: \"" + current + "\"");
    // Testing key and not raw lets an ESC item picked with RETURN end the loop, as a typed ESC
    // does.
    if (key == kEsc) break;
  }
}

void MenuSection() {
  Heading("Pop-up menu");
  Say(4, "Pick a line with the bar and RETURN, or type its first letter (O, S, P or Q).");
  Say(5, "Other letters are refused; ESC closes the menu.");
  std::string key;
  varnolib::MenuPick("Open a file,Save the file,Print the page,Quit,", "File", key, "OSPQ");
  Say(8, "The menu gave: " + Describe(key));
  WaitForAKey(10);
}

void NumberFieldSection() {
  Heading("Number field");
  Say(4, "Type a number from 1 to 250. Three digits are taken at once; a shorter valid");
  Say(5, "number is taken after a moment without a key. Try 260 to see the warning;");
  Say(6, "Backspace or the left arrow removes a digit, ESC leaves the field.");
  Say(8, "Quantity: ");
  platform::Locate(8, 13);
  std::string key, value;
  varnolib::NumberField(250, key, value, "");
  Say(10, "Key: " + Describe(key) + ", value \"" + value + "\"");

  Say(12, "The same field, now waiting for RETURN: ");
  platform::Locate(12, 43);
  std::string again;
  varnolib::NumberField(250, key, again, "Y");
  Say(14, "Key: " + Describe(key) + ", value \"" + again + "\"");
  WaitForAKey(16);
}

void MenuNumberSection() {
  Heading("Menu numbers");
  for (int i = 1; i <= 15; ++i) {
    // Items 1 to 8 fill rows 4 to 11 at column 5; item 9 gives (9 - 1) % 8 = 0, so it starts again
    // on row 4, at column 40.
    const int row = 4 + (i - 1) % 8;
    const int col = i <= 8 ? 5 : 40;
    platform::Locate(row, col);
    platform::Print((i < 10 ? " " : "") + std::to_string(i) + ". Menu item " + std::to_string(i));
  }
  Say(14, "Type the number of an item. After 1 a second digit may follow (10 to 15);");
  Say(15, "RETURN then takes 1. ESC or space at that prompt gives up.");
  platform::Locate(18, 1);
  std::string key;
  int16_t number = 0;
  // Cleared first because it is shared: a value left from earlier would be reported on row 21 as
  // what ended this prompt.
  varnolib::MessageSwitch.clear();
  varnolib::MenuNumber(key, number, 15, 1);
  Say(20, "Key: " + Describe(key) + ", item number " + std::to_string(number));
  if (!varnolib::MessageSwitch.empty()) {
    Say(21, "The prompt was ended by " + Describe(varnolib::MessageSwitch));
  }
  WaitForAKey(23);
}

void WindowSection() {
  Heading("Titled window and message panel");
  varnolib::OpenBottomPanel("Y");
  platform::Print("Message panel");
  varnolib::SetStyleColor(1, 1);
  platform::Locate(21, 3);
  platform::Print("The panel of rows 19 to 24, with the ESC item on its top row.");
  // Column 0 asks for centring, and width 10 is less than the 24-character title. The texts below
  // are placed from row and col after the call, so they rely on it writing the real position back.
  int16_t row = 6, col = 0, height = 7, width = 10;
  int16_t titleFg = varnolib::ColorScheme[4], titleBg = varnolib::ColorScheme[9];
  int16_t frameFg = varnolib::ColorScheme[2], frameBg = varnolib::ColorScheme[9];
  varnolib::OpenTitledWindow(row, col, height, width, " A titled pop-up window ", "Y", titleFg,
                             titleBg, frameFg, frameBg);
  platform::Locate(row + 2, col + 3);
  platform::Print("Its width grew to fit");
  platform::Locate(row + 3, col + 3);
  platform::Print("the title. ESC closes.");
  std::string key;
  while (key != kEsc) varnolib::GetKey(key);
  int16_t zero = 0, zeroCol = 0, zeroHeight = 0, zeroWidth = 0;
  // Mode 2 closes the window; the zeros show that its position and size need not be handed in
  // again.
  varnolib::PopupWindow(2, zero, zeroCol, zeroHeight, zeroWidth);
}

const demo::DemoRegistration kPromptLine(30, "Prompt line and selection bar", PromptLineSection);
const demo::DemoRegistration kMenu(31, "Pop-up menu", MenuSection);
const demo::DemoRegistration kNumberField(32, "Number field", NumberFieldSection);
const demo::DemoRegistration kMenuNumber(33, "Menu numbers", MenuNumberSection);
const demo::DemoRegistration kWindow(34, "Titled window and panel", WindowSection);

}  // namespace
