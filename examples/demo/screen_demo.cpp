// Sections of the sample program for the screen kit: colour slots, pop-up windows, double boxes,
// highlighted words, the WAIT marker, the yes/no chooser and the quit window.
#include <cstdint>
#include <string>

#include "examples/demo/demo.h"
#include "platform/platform.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace {

using varnolib::ColorScheme;
using varnolib::DarkScheme;

// Colours stay set until the next change, so sections call this again after printing samples or
// boxes in other pairs.
void Ordinary() {
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
}

// A blank screen in ordinary text with a title on row 2.
void StartSection(const std::string& title) {
  varnolib::ClearScreen();
  varnolib::PaintRows(1, 25, 0);  // keeps the colours of the cell at the cursor
  Ordinary();
  platform::Locate(2, 3);
  varnolib::PrintHighlighted(4, title);
  // Set again after the highlighted title, so that each section starts in ordinary colours.
  Ordinary();
}

// Prints in the current colours and does not blank the row first. A text that replaces another
// must be at least as long, as on row 22 of PopupWindows, where 51 characters cover the earlier
// 31.
void At(int row, int col, const std::string& text) {
  platform::Locate(row, col);
  platform::Print(text);
}

// "Press (ANY KEY) to continue" on row 24, then one key.
void AnyKey() {
  Ordinary();
  At(24, 3, varnolib::PromptAnyKey);
  std::string key;
  varnolib::GetKey(key);
}

std::string Number(int n) {
  return std::to_string(n);
}

void ColourSchemes() {
  StartSection(varnolib::ColorDisplay ? "Colour scheme (colour screen, video mode " +
                                            Number(platform::VideoMode()) + ")"
                                      : "Monochrome scheme (monochrome screen, video mode " +
                                            Number(platform::VideoMode()) + ")");
  At(4, 3, "Slot  ColorScheme  DarkScheme  As text on slot 1      As panel under slot 2");
  for (int k = 1; k <= 10; ++k) {
    const int row = 4 + k;
    // The previous pass ended in the panel colours of its slot, which would otherwise colour the
    // numbers of this row.
    Ordinary();
    At(row, 4, (k < 10 ? " " : "") + Number(k));
    At(row, 12, Number(ColorScheme[k]));
    At(row, 25, Number(DarkScheme[k]));
    platform::SetColors(ColorScheme[k], DarkScheme[1]);
    At(row, 35, " Sample text ");
    // Here slot k is the background, where the sample before used it as the text colour.
    platform::SetColors(DarkScheme[2], ColorScheme[k]);
    At(row, 58, " Sample panel ");
  }
  Ordinary();
  At(16, 3, "The recurring pairs:");
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
  At(17, 5, " Ordinary screen text ");
  platform::SetColors(DarkScheme[2], ColorScheme[9]);
  At(18, 5, " Message and error boxes ");
  platform::SetColors(DarkScheme[2], ColorScheme[6]);
  At(19, 5, " Panels ");
  platform::SetColors(ColorScheme[2], DarkScheme[9]);
  At(20, 5, " White on red, or grey on black ");
  Ordinary();
  At(22, 3,
     varnolib::ColorDisplay ? "Start the program with NO_COLOR=1 to see the monochrome scheme."
                            : "Start the program without NO_COLOR to see the colour scheme.");
  AnyKey();
}

void PopupWindows() {
  StartSection("Pop-up window");
  // The filled rows 4 to 20 reach above and below the window, which opens at row 8 with height 5,
  // so it is plain to see that the covered text returns.
  for (int row = 4; row <= 20; ++row) {
    At(row, 3, "This text lies under the window. Row " + Number(row) + " of the screen, kept.");
  }
  Ordinary();
  At(22, 3, "Press a key to open the window.");
  std::string key;
  varnolib::GetKey(key);
  // PopupWindow takes no colour arguments, so the pair for the box is set before it opens.
  platform::SetColors(DarkScheme[2], ColorScheme[9]);
  int16_t row = 8;
  // Has to be a variable: the texts inside are placed at col + 3 after the call, which only falls
  // within the window if the call has replaced the 0 by the real column.
  int16_t col = 0;  // centred
  int16_t height = 5;
  int16_t width = 40;
  varnolib::PopupWindow(1, row, col, height, width);
  At(row + 1, col + 3, "The window saved what it covers.");
  At(row + 2, col + 3, "Press a key to close it again.");
  platform::Locate(row + 3, col + 3);
  varnolib::GetKey(key);
  varnolib::PopupWindow(2, row, col, height, width);
  Ordinary();
  At(22, 3, "The window is closed and the text under it is back.");
  AnyKey();
}

void DoubleBoxes() {
  StartSection("Double boxes");
  int16_t row = 4;
  varnolib::DrawDoubleBox(3, row, "");
  At(5, 4, "A full-width double box of three inner rows.");
  int16_t col = 20;
  // The text that follows goes one row below and three columns right of the box's corner: row 11
  // and column 20 give row 12 and column 23.
  varnolib::DrawDoubleBoxAt(4, 11, "", col, 40);
  At(12, 23, "A box at column 20, 40 wide.");
  platform::Locate(18, 1);
  varnolib::DrawDoubleRule();
  At(19, 3, "Above: the double rule across the screen.");
  AnyKey();
}

void HighlightedWord() {
  StartSection("Highlighted word");
  platform::Locate(5, 3);
  platform::Print("Key names and warnings stand out: press ");
  // No Locate comes between the pieces of the sentence; each one carries on where the cursor was
  // left, so their order matters.
  varnolib::PrintHighlighted(4, "RETURN");
  platform::Print(" to go on, or ");
  varnolib::PrintHighlighted(4, "ESC");
  platform::Print(" to stop.");
  platform::Locate(7, 3);
  platform::Print("A warning in the same colour: ");
  varnolib::PrintHighlighted(4, "NUMBER TOO LARGE");
  AnyKey();
}

void WaitMarkerSection() {
  StartSection("The WAIT marker");
  At(5, 3, "For about two seconds the program is busy:");
  // The text before it takes columns 3 to 44, so the marker at column 47 leaves two columns free.
  platform::Locate(5, 47);
  varnolib::WaitMarker("ON");
  varnolib::WaitKeyOrTimeout(2.0f);
  // Each ON needs its OFF, which puts back the text that the marker covered.
  varnolib::WaitMarker("OFF");
  At(7, 3, "Done: the marker is gone and the text under it is back.");
  AnyKey();
}

void YesNoChooser() {
  StartSection("The yes/no chooser");
  At(5, 3, "Y, N, the left and right arrows or RETURN choose; ESC and space leave.");
  At(7, 3, "Do you like what you see? ");
  // Goes in as the preset choice and comes back as the answer, which may also be ESC or a space.
  std::string answer = "Y";
  int16_t arrowMode = 0;
  std::string arrow;
  varnolib::ChooseYesNo(answer, arrowMode, arrow);
  // ESC and space would not be readable on the screen, so a copy carries a word for them; Y and N
  // are shown as they come.
  std::string shown = answer;
  if (answer == varnolib::EscChar) shown = "ESC";
  if (answer == " ") shown = "space";
  At(9, 3, "Answer: " + shown);
  AnyKey();
}

void QuitWindow() {
  StartSection("The quit window");
  At(5, 3, "Answer Y to end the sample program here, N to come back to the menu.");
  std::string answer = "N";
  std::string name = "DEMO";
  int16_t row = 10;
  varnolib::ConfirmQuit(answer, name, row);
  // Only an exact Y ends the program; after any other answer the section carries on and returns to
  // its caller.
  if (answer == "Y") platform::EndProgram(0);
  Ordinary();
  At(20, 3, "Not quitting.");
  AnyKey();
}

// Nothing uses these objects by name; constructing them at program start is what hands the
// sections over. C++ does not fix the construction order between source files, so no section
// should depend on it.
const demo::DemoRegistration kSchemes(10, "Colour and monochrome schemes", ColourSchemes);
const demo::DemoRegistration kPopup(20, "Pop-up window", PopupWindows);
const demo::DemoRegistration kBoxes(30, "Double boxes", DoubleBoxes);
const demo::DemoRegistration kHighlight(40, "Highlighted word", HighlightedWord);
const demo::DemoRegistration kWait(50, "WAIT marker", WaitMarkerSection);
const demo::DemoRegistration kChooser(60, "Yes/no chooser", YesNoChooser);
const demo::DemoRegistration kQuit(70, "Quit window", QuitWindow);

}  // namespace
