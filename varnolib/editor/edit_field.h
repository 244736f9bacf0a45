// The field editor: one text field edited in place in the screen cells.
//
// The screen is the edit buffer. While a field is open its text lives only in the character cells
// of its rows; every editing key reads the cells it needs and writes new characters into them, and
// a save rebuilds the text from the cells row by row. The caller picks the behaviour by putting a
// mode word into StatusWord before the call ("DATA...", "SEARCH", "FILENAME", "PASSWORD",
// "EDITOR", "MASSMOVE" or anything else for a plain field) and finds "", "CHANGED" or "ABORT"
// there afterwards.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// ---- Shared settings of the field editor -------------------------------------------------------
extern std::string FieldLabel;     // label shown at a field's start in DATA modes and "SEARCH"
extern int16_t FieldLabelOn;       // the label is shown only while this is above 0
extern int16_t MaskPasswords;      // 1 = hide what is typed in a "PASSWORD" field
extern std::string ExtendRequest;  // "EXTEND" after F2; never cleared by the editor
extern std::string TransferMode;   // while not empty, Alt-V, PgUp and PgDn leave a field
// 1 once a key that can change the text was pressed in the field being (or last) edited; set
// back to 0 when a new edit starts. Survives the restore key.
extern int16_t FieldTouched;

// Edits one field and returns at a save, an abort or a leave-the-field key.
//   Text         in: the text (may be line-list text); out: see the save and plain exits
//   LastKey      out: the key that ended the edit (character 27 after Alt-X in a one-row field)
//   StartRow     in/out: first row (0 = cursor row)
//   FieldLength  in/out: number of cells (DATA modes may widen it, up to 200)
//   StartColumn  in/out: first column (0 = cursor column); out: first editable column
//   LeftMargin   in: free columns left of rows after the first (below 2 counts as 2); out: 2
//   RightMargin  in: free columns on the right (below 2 counts as 2); out: 2
void EditField(std::string& Text, std::string& LastKey, int16_t& StartRow, int16_t& FieldLength,
               int16_t& StartColumn, int16_t& LeftMargin, int16_t& RightMargin);

// Prints Pattern again and again on the cursor row while the cursor column is below Limit (cut
// to 80 first), then puts the cursor in column Limit. A two-character pattern starts in an odd
// column.
void FillToColumn(int16_t& Limit, const std::string& Pattern);

// The code of a key: 0 for "", the character's code for a one-character key, the scan code
// (second character) for an extended key.
void KeyCode(const std::string& key, int16_t& code);

}  // namespace varnolib
