// The site's readers and lists on arbitrary bytes: the page reader and the style sheet reader
// hand over spans inside the text, in order and apart from one another; the manifest and name
// table readers take any text without a crash; a field written escaped reads back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pagemend/site/page_reader.h"
#include "pagemend/site/table.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckSpans(std::string_view text, bool page) {
  size_t last = 0;
  const auto each = [&](const pagemend::site::Span& span) {
    Check(span.from <= span.to && span.to <= text.size() && span.from >= last);
    last = span.to;
  };
  page ? pagemend::site::ForEachPageReference(text, each)
       : pagemend::site::ForEachSheetReference(text, each);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckSpans(text, true);
  CheckSpans(text, false);
  std::string back;
  Check(pagemend::site::Unescaped(pagemend::site::Escaped(text), back) && back == text);
  std::vector<pagemend::site::TableLine> lines;
  pagemend::site::ReadNameTable(text, lines);
  pagemend::site::Manifest manifest;
  pagemend::site::ReadManifest(text, manifest);
  return 0;
}
