// The guest book, a tiny program of the product line: a menu offers to sign the book or to leave;
// signing asks for a name in a field, adds it as a line to GUESTS.TXT in the current directory
// and thanks the guest for three seconds (or until a key). A disk error gets the library's
// standard box: RETURN tries again, any other key gives up. Alt-Q at the menu asks whether to
// quit, as everywhere in the product line.
//
// The program's screens live in this header so that main.cpp and the test share them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/varnolib.h"

namespace guestbook {

inline constexpr int kGuestFile = 1;  // the file number the program uses for GUESTS.TXT

// Adds the name as a line to GUESTS.TXT; false when the user gave up after a disk error.
inline bool AddGuest(const std::string& name) {
  namespace dos = platform::dos;
  for (;;) {
    int error = dos::Open(kGuestFile, "GUESTS.TXT", dos::OpenMode::kAppend);
    if (error == 0) {
      error = dos::Write(kGuestFile, name + varnolib::CrLf);
      const int closed = dos::Close(kGuestFile);
      if (error == 0) error = closed;
    }
    if (error == 0) return true;
    std::string result;
    varnolib::DiskErrorDialog(result, std::string(1, dos::CurrentDrive()) + ":",
                              static_cast<int16_t>(error));
    if (result != "TRYAGAIN") return false;
  }
}

// One visit: the name signed, or "" when the guest left without signing.
inline std::string Visit() {
  platform::SetColors(varnolib::ColorScheme[2], varnolib::DarkScheme[1]);  // ordinary text
  platform::ClearScreen();
  platform::Locate(2, 34);
  platform::Print("THE GUEST BOOK");
  std::string key;
  varnolib::MenuPick("Sign the book,Leave,", "GUEST BOOK", key, "SL");
  if (key != "S") return "";

  // The menu leaves its own colours set, like every routine of the line: set ours again.
  platform::SetColors(varnolib::ColorScheme[2], varnolib::DarkScheme[1]);
  platform::Locate(8, 5);
  platform::Print("Your name:");
  std::string name;
  std::string lastKey;
  int16_t row = 8, length = 30, column = 18, leftMargin = 2, rightMargin = 2;
  varnolib::StatusWord.clear();  // a plain field
  varnolib::EditField(name, lastKey, row, length, column, leftMargin, rightMargin);
  if (varnolib::StatusWord != "CHANGED" || name.empty()) return "";  // ESC, or nothing typed
  if (!AddGuest(name)) return "";

  platform::Locate(12, 5);
  varnolib::PrintHighlighted(4, "Thank you, " + name + ".");
  varnolib::WaitKeyOrTimeout(3.0f);
  return name;
}

}  // namespace guestbook
