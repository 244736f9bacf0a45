// Help panels, selection and clipboard around the field editor.
//
// Like the editor they work on screen cells: a selection is up to four cell ranges of one row
// each (SelectionMarks), the clipboard holds the characters read from them (ClipboardLines), and
// a paste pours those characters into blank cells at the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnolib {

// Panel code 1: broken text chain (text = record number; width out 30); 2: file size mismatch
// (row = .STR size, width = .DAT size); 3: full-screen key reference
// titled by text; 4: clipboard keys, 5: editing keys (row = editor cursor row); 6: record save
// error (width out 38).
void EditorPanels(const int16_t& code, const std::string& text, const int32_t& row, int32_t& width);

// Selection mode, started with the Ctrl key in key (Ctrl-Home, Ctrl-End, Ctrl-Left, Ctrl-Right)
// at the editor's cursor cell. Puts the cursor back at (cursorRow, cursorColumn).
void SelectText(std::string& key, int16_t& cursorRow, int16_t& cursorColumn, int16_t& StartRow,
                int16_t& LastRow, int16_t& FirstColumn, int16_t& LastColumn,
                std::vector<std::string>& ClipboardLines,
                std::vector<std::vector<int16_t>>& SelectionMarks);

// Code 1: copy the marked cells into ClipboardLines; codes 2 and 3: remove the highlight when it
// is still on screen.
void ClipboardOps(int16_t& code, std::vector<std::vector<int16_t>>& SelectionMarks,
                  std::vector<std::string>& ClipboardLines);

// Pours the clipboard's words into the blank cells at (cursorRow, cursorColumn), wrapping onto
// the next rows of the field, and puts the cursor back there.
void PasteText(std::string& key, int16_t& cursorRow, int16_t& cursorColumn, int16_t& StartRow,
               int16_t& LastRow, int16_t& FirstColumn, int16_t& LastColumn,
               std::vector<std::string>& ClipboardLines,
               std::vector<std::vector<int16_t>>& SelectionMarks);

}  // namespace varnolib
