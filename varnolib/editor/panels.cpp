#include "varnolib/editor/panels.h"

namespace varnolib {

void EditorPanels(const int16_t& code, const std::string& text, const int16_t& row,
                  int16_t& width) {
  (void)code;
  (void)text;
  (void)row;
  (void)width;
}

void SelectText(std::string& key, int16_t& cursorRow, int16_t& cursorColumn, int16_t& StartRow,
                int16_t& LastRow, int16_t& FirstColumn, int16_t& LastColumn,
                std::vector<std::string>& ClipboardLines,
                std::vector<std::vector<int16_t>>& SelectionMarks) {
  (void)key, (void)cursorRow, (void)cursorColumn, (void)StartRow, (void)LastRow;
  (void)FirstColumn, (void)LastColumn, (void)ClipboardLines, (void)SelectionMarks;
}

void ClipboardOps(int16_t& code, std::vector<std::vector<int16_t>>& SelectionMarks,
                  std::vector<std::string>& ClipboardLines) {
  (void)code, (void)SelectionMarks, (void)ClipboardLines;
}

void PasteText(std::string& key, int16_t& cursorRow, int16_t& cursorColumn, int16_t& StartRow,
               int16_t& LastRow, int16_t& FirstColumn, int16_t& LastColumn,
               std::vector<std::string>& ClipboardLines,
               std::vector<std::vector<int16_t>>& SelectionMarks) {
  (void)key, (void)cursorRow, (void)cursorColumn, (void)StartRow, (void)LastRow;
  (void)FirstColumn, (void)LastColumn, (void)ClipboardLines, (void)SelectionMarks;
}

}  // namespace varnolib
