// Part 2.2: pop-up windows, framed boxes and screen helpers.
#include "varnolib/screen/windows.h"

namespace varnolib {

int16_t WindowRow = 0, WindowCol = 0, WindowHeight = 0, WindowWidth = 0;
std::vector<std::string> WindowChars, WindowAttrs;

void PopupWindow(const int16_t&, int16_t&, int16_t&, int16_t&, int16_t&) {}
void DrawDoubleBox(const int16_t&, int16_t&, const std::string&) {}
void DrawDoubleBoxAt(const int16_t&, const int16_t&, const std::string&, int16_t&,
                     const int16_t&) {}
void DrawDoubleRule() {}
void BlankRows(const int16_t&) {}
void BlankBoxRows(const int16_t&) {}
void PaintRows(const int16_t&, const int16_t&, const int16_t&) {}
void CenterText(const int16_t&, const std::string&, int16_t&, int16_t&, const int16_t&) {}
void ClearScreen() {}
void ReadCellColors(int16_t&, int16_t&) {}
void ReadTextColors(int16_t&, int16_t&) {}
void PrintHighlighted(const int16_t&, const std::string&) {}
void SetStyleColor(const int16_t&, const int16_t&) {}
void WaitKeyOrTimeout(const float&) {}
void PrintLineList(const std::string&, const int16_t&, const int16_t&, const int16_t&,
                   const int16_t&, int16_t&, const std::string&) {}

}  // namespace varnolib
