// The converter's loop over the page (see conversion.h).
#include "pagemend/conversion.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "pagemend/byte_search.h"
#include "pagemend/converter.h"
#include "pagemend/failures.h"
#include "pagemend/page_io.h"
#include "pagemend/progress.h"
#include "pagemend/reference_rules.h"
#include "pagemend/tag_reader.h"
#include "platform/dos.h"

namespace pagemend::conversion {

std::vector<char> ownOutput;

namespace {

using page_io::page;
using page_io::writer;

// The reference at positions from .. to - 1 gets its new name, if it has one.
inline void Rename(int64_t from, int64_t to) {
  ShortName name;
  const size_t size = static_cast<size_t>(to - from);
  const size_t readable = static_cast<size_t>(page.End() - from);
  if (!ShortenReference({page.At(from), size}, readable, name)) return;
  progress::changesDue = true;
  if (name.counted) {
    ++ChangeCount;
  } else if (name.size == size) {
    // The name is the reference's name part, and that is all of the reference: the page's bytes
    // stay as they are.
    return;
  }
  page.Emit(from);
  writer.Put(name.bytes.data(), name.size);
  page.pending = to;
}

// The step of the tag whose "<" is at y (ReadPos is y - 1).
void ConvertTag(int64_t y) {
  // The references are acted on once the whole tag is in view: noted while it is read, or, for a
  // tag with more than kNoted of them, found again.
  constexpr size_t kNoted = 16;
  struct Value {
    uint32_t from, to;
  };
  for (;;) {
    const size_t n = static_cast<size_t>(page.End() - y);
    const bool ends = page.End() > PageLength;
    std::array<Value, kNoted> values;
    size_t count = 0;
    const char* const p = page.At(y);
    const size_t length = tag_reader::ReadTag(
        p, n, ends, [&values, &count](size_t, size_t, size_t from, size_t to, char) {
          if (count < kNoted) {
            values[count] = Value{static_cast<uint32_t>(from), static_cast<uint32_t>(to)};
          }
          ++count;
        });
    if (length != tag_reader::kMore) {
      if (count <= kNoted && n <= UINT32_MAX) {
        for (size_t k = 0; k < count; ++k) Rename(y + values[k].from, y + values[k].to);
      } else {
        tag_reader::ReadTag(p, n, ends, [y](size_t, size_t, size_t from, size_t to, char) {
          Rename(y + static_cast<int64_t>(from), y + static_cast<int64_t>(to));
        });
      }
      ReadPos = y + static_cast<int64_t>(length) - 1;
      return;
    }
    // The tag goes on past the window: a window from its "<" on, twice as long.
    page.Refill(page.End() + std::max<int64_t>(static_cast<int64_t>(page.chunk), page.End() - y));
  }
}

}  // namespace

void RunSteps(int64_t stop) {
  stop = std::min(stop, PageLength);
  while (ReadPos < stop) {
    const int64_t x = ReadPos + 1;
    if (x + 1 >= page.End() && page.End() <= PageLength) page.Refill(x + 2);
    if (x == PageLength) {
      ReadPos = x;  // the last byte: a "<" there opens no tag
      break;
    }
    // The positions up to `last` have the byte after them in view.
    const int64_t last = std::min(stop, page.End() - 2);
    const char* open = byte_search::FindTagOpen(page.At(x), static_cast<size_t>(last - x + 1));
    if (open == nullptr) {
      ReadPos = last;
      continue;
    }
    const int64_t y = x + (open - page.At(x));
    ReadPos = y - 1;
    ConvertTag(y);
  }
}

void Stretches(int64_t until) {
  const int64_t stretch = static_cast<int64_t>(std::max<size_t>(Tuning.bytesPerPoll, 1));
  if (const int error = platform::dos::Seek(kPageFile, ReadPos); error != 0) {
    FileFailure(FileStep::kRead, "the page", error);
  }
  page.Start(Tuning.readBuffer, ReadPos + 1);
  writer.Use(ownOutput, Tuning.writeBuffer);
  while (ReadPos < until && ReadPos < PageLength) {
    progress::PollForQuit();
    if (ReadPos >= PageLength) break;
    RunSteps(std::min(ReadPos + stretch, until));
    progress::ShowProgress();
  }
  page.Emit(ReadPos + 1);
  writer.Drain();
}

}  // namespace pagemend::conversion
