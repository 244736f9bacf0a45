// The converter's loop over the page (see conversion.h).
#include "pagemend/conversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "pagemend/byte_search.h"

namespace pagemend {

ConverterTuning Tuning;

namespace conversion {
namespace {

// Puts `name` in the place of the reference at positions from .. to - 1.
inline void PutName(Converter& c, int64_t from, int64_t to, const char* name, size_t size) {
  c.page.Emit(c.writer, from);
  c.writer.Put(name, size);
  c.page.pending = to;
}

// The reference at positions from .. to - 1 gets its new name, if it has one.
inline void Rename(Converter& c, int64_t from, int64_t to) {
  const size_t size = static_cast<size_t>(to - from);
  if (c.namer != nullptr) {
    std::string_view name;
    bool counted = false;
    if (!c.namer->Name({c.page.At(from), size}, name, counted)) return;
    c.changesDue = true;
    if (counted) {
      ++c.changeCount;
    } else if (name == std::string_view(c.page.At(from), size)) {
      return;
    }
    PutName(c, from, to, name.data(), name.size());
    return;
  }
  ShortName name;
  const size_t readable = static_cast<size_t>(c.page.End() - from);
  if (!RewriteReference({c.page.At(from), size}, readable, name)) return;
  c.changesDue = true;
  if (name.counted) {
    ++c.changeCount;
  } else if (name.size == size) {
    // The name is the reference's name part, and that is all of the reference: the page's bytes
    // stay as they are.
    return;
  }
  PutName(c, from, to, name.bytes.data(), name.size);
}

// The tag at y, whole in view (`n` bytes of it readable), read once more to tell the sink of its
// references as each gets its name.
void TellAndRename(Converter& c, int64_t y, size_t n, bool ends) {
  const char* const p = c.page.At(y);
  const std::string_view tag(p + 1, tag_reader::TagNameLength(p, n));
  tag_reader::ReadTag(p, n, ends,
                      [&](size_t nameFrom, size_t nameTo, size_t from, size_t to, char quote) {
                        FoundReference found;
                        found.tag = tag;
                        found.attribute = std::string_view(p + nameFrom, nameTo - nameFrom);
                        found.value = std::string_view(p + from, to - from);
                        found.valueOffset = y - 1 + static_cast<int64_t>(from);
                        found.quote = quote;
                        c.sink->Found(found);
                        Rename(c, y + static_cast<int64_t>(from), y + static_cast<int64_t>(to));
                      });
}

// The step of the tag whose "<" is at y (c.readPos is y - 1).
void ConvertTag(Converter& c, int64_t y) {
  // The references are acted on once the whole tag is in view: noted while it is read, or, for a
  // tag with more than kNoted of them, found again.
  constexpr size_t kNoted = 16;
  struct Value {
    uint32_t from, to;
  };
  for (;;) {
    const size_t n = static_cast<size_t>(c.page.End() - y);
    const bool ends = c.page.End() > c.pageLength;
    std::array<Value, kNoted> values;
    size_t count = 0;
    const char* const p = c.page.At(y);
    const size_t length = tag_reader::ReadTag(
        p, n, ends, [&values, &count](size_t, size_t, size_t from, size_t to, char) {
          if (count < kNoted) {
            values[count] = Value{static_cast<uint32_t>(from), static_cast<uint32_t>(to)};
          }
          ++count;
        });
    if (length != tag_reader::kMore) {
      if (c.sink != nullptr) {
        if (count > 0) TellAndRename(c, y, n, ends);
      } else if (count <= kNoted && n <= UINT32_MAX) {
        for (size_t k = 0; k < count; ++k) Rename(c, y + values[k].from, y + values[k].to);
      } else {
        tag_reader::ReadTag(p, n, ends, [&c, y](size_t, size_t, size_t from, size_t to, char) {
          Rename(c, y + static_cast<int64_t>(from), y + static_cast<int64_t>(to));
        });
      }
      c.readPos = y + static_cast<int64_t>(length) - 1;
      return;
    }
    // The tag goes on past the window: a window from its "<" on, twice as long.
    c.page.Refill(
        c.writer,
        c.page.End() + std::max<int64_t>(static_cast<int64_t>(c.page.chunk), c.page.End() - y),
        c.readPos + 1, c.pageLength);
  }
}

}  // namespace

void RunSteps(Converter& c, int64_t stop) {
  stop = std::min(stop, c.pageLength);
  while (c.readPos < stop) {
    const int64_t x = c.readPos + 1;
    if (x + 1 >= c.page.End() && c.page.End() <= c.pageLength) {
      c.page.Refill(c.writer, x + 2, c.readPos + 1, c.pageLength);
    }
    if (x == c.pageLength) {
      c.readPos = x;  // the last byte: a "<" there opens no tag
      break;
    }
    // The positions up to `last` have the byte after them in view.
    const int64_t last = std::min(stop, c.page.End() - 2);
    const char* open = byte_search::FindTagOpen(c.page.At(x), static_cast<size_t>(last - x + 1));
    if (open == nullptr) {
      c.readPos = last;
      continue;
    }
    const int64_t y = x + (open - c.page.At(x));
    c.readPos = y - 1;
    ConvertTag(c, y);
  }
}

}  // namespace conversion
}  // namespace pagemend
