// Wrapped printing and fixed-width fields.
#include "varnolib/handoff/text_layout.h"

#include "platform/platform.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"

namespace varnolib {

void PrintWrapped(const int16_t& maxLines, std::string& text, const int16_t& left,
                  const int16_t& right) {
  detail::Guarded([&] {
    const int width = right - left + 1;
    int lines = 0;
    for (;;) {
      if (lines > 0) platform::Locate(platform::CursorRow(), left);
      const int n = static_cast<int>(text.size());
      const int room = right - platform::CursorCol() + 1;
      if (lines == 0 && room >= n) {
        platform::Print(text);
        platform::NewLine();
        return;
      }
      if (lines > 0 && width > n) {
        platform::Print(text);
        return;
      }
      // Break at the last blank that still fits; the blank itself is printed nowhere.
      const int k = lines == 0 ? room : width;
      int blank = 0;
      for (int i = k; i >= 1; --i) {
        if (text[static_cast<size_t>(i - 1)] == ' ') {
          blank = i;
          break;
        }
      }
      if (blank == 0) return;  // a word longer than the room left
      platform::Print(std::string_view(text).substr(0, static_cast<size_t>(blank - 1)));
      ++lines;
      text.erase(0, static_cast<size_t>(blank));
      if (maxLines != 0 && lines == maxLines) return;
      platform::NewLine();
    }
  });
}

namespace {

// Cuts the first `length` characters of source into piece. False when source was used up.
bool CutOne(int16_t length, std::string& piece, std::string& source) {
  if (length >= static_cast<int>(source.size())) {
    piece = source;
    return false;
  }
  if (length > 0) {
    piece = source.substr(0, static_cast<size_t>(length));
    source.erase(0, static_cast<size_t>(length));
  }
  return true;
}

}  // namespace

void CutFields(const int16_t& length1, const int16_t& length2, const int16_t& length3,
               std::string& piece1, std::string& piece2, std::string& piece3, std::string& piece4,
               std::string& source) {
  detail::Guarded([&] {
    piece1.clear();
    piece2.clear();
    piece3.clear();
    piece4.clear();
    if (!CutOne(length1, piece1, source)) return;
    if (!CutOne(length2, piece2, source)) return;
    if (!CutOne(length3, piece3, source)) return;
    piece4 = source;
  });
}

}  // namespace varnolib
