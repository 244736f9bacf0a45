// A tiny program of the product line: starts the library on the headless stand-in PC, opens a
// window and reports what the screen shows. It exits 0 when the window frame is where expected.
#include <cstdio>

#include "platform/headless.h"
#include "varnolib/varnolib.h"

int main() {
  platform::headless::Install();
  varnolib::InitSharedScreen();
  int16_t row = 5, col = 0, height = 4, width = 20;
  varnolib::PopupWindow(1, row, col, height, width);
  const platform::Cell corner = platform::ReadCell(row, col);
  std::printf("window at row %d, column %d; corner code %d\n", row, col, corner.ch);
  return (row == 5 && col == 30 && corner.ch == 218) ? 0 : 1;
}
