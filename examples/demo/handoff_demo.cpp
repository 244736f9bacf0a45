// Section of the sample program for the hand-off kit: the memory report (also on F3 anywhere)
// and a text printed wrapped between two columns.
#include <cstdint>
#include <string>

#include "examples/demo/demo.h"
#include "platform/platform.h"
#include "varnolib/handoff/system_checks.h"
#include "varnolib/handoff/text_layout.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace {

using varnolib::ColorScheme;
using varnolib::DarkScheme;

void Ordinary() {
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
}

void MemoryAndWrappedText() {
  varnolib::ClearScreen();
  varnolib::PaintRows(1, 25, 0);
  Ordinary();
  platform::Locate(2, 3);
  varnolib::PrintHighlighted(4, "Wrapped text and the memory report");
  Ordinary();

  // A paragraph between columns 10 and 45, broken at blanks; the first line starts at the
  // cursor, the others at the left column.
  std::string text =
      "The hand-off kit prints long explanations between two columns, breaking them at blanks. "
      "Press F3 at any key prompt of a program to see how much memory is free; the report "
      "below is the same window.";
  platform::Locate(4, 10);
  varnolib::PrintWrapped(0, text, 10, 45);

  platform::Locate(12, 3);
  platform::Print("Press (ANY KEY) for the memory report, then any key to close it.");
  std::string key;
  varnolib::GetKey(key);
  varnolib::MemoryReport();
  Ordinary();
}

const demo::DemoRegistration kHandoff(72, "Memory report, wrapped text", MemoryAndWrappedText);

}  // namespace
