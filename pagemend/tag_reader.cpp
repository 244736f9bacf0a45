// The tag reader over a whole page (see tag_reader.h).
#include "pagemend/tag_reader.h"

#include "pagemend/byte_search.h"

namespace pagemend {

// Walks the page from tag to tag and hands each reference to `found` at once, as views into the
// bytes of `page`, which must outlive any use of them.
void ForEachReference(std::string_view page,
                      const std::function<void(const FoundReference&)>& found) {
  const char* const p = page.data();
  const size_t n = page.size();
  size_t at = 0;
  while (n - at >= 2) {
    const char* open = byte_search::FindTagOpen(p + at, n - at - 1);
    if (open == nullptr) break;
    const size_t tag = static_cast<size_t>(open - p);
    const std::string_view name(open + 1, tag_reader::TagNameLength(open, n - tag));
    const size_t length = tag_reader::ReadTag(
        open, n - tag, true,
        [&](size_t nameFrom, size_t nameTo, size_t valueFrom, size_t valueTo, char quote) {
          FoundReference ref;
          ref.tag = name;
          ref.attribute = std::string_view(open + nameFrom, nameTo - nameFrom);
          ref.value = std::string_view(open + valueFrom, valueTo - valueFrom);
          ref.valueOffset = static_cast<int64_t>(tag + valueFrom);
          ref.quote = quote;
          found(ref);
        });
    // With `ends` true ReadTag never returns kMore, so the length is at most n - tag and n - at
    // cannot wrap below zero.
    at = tag + length;
  }
}

}  // namespace pagemend
