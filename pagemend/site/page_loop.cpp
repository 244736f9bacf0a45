// A page of a site run through the converter's loop (see page_loop.h).
#include "pagemend/site/page_loop.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/dos.h"

namespace pagemend::site {

int RunPage(page_io::PageSource& source, int64_t length, page_io::PageOutput* output,
            TagRewriter& rewriter, bool& readFailed) {
  readFailed = false;
  try {
    Converter c;
    c.pageLength = length;
    c.rewriter = &rewriter;
    c.page.Start(kPageWindow, 1);
    c.page.source = &source;
    c.page.failuresToCaller = true;
    c.writer.Use(c.output, output != nullptr ? kPageOutput : 1);
    c.writer.SetOutput(output);
    if (output == nullptr) c.writer.SetFile(0);
    conversion::RunSteps(c, c.pageLength);
    c.page.Emit(c.writer, c.readPos + 1);
    c.writer.Finish();
  } catch (const page_io::ReadFailed& failed) {
    readFailed = true;
    return failed.error;
  } catch (const page_io::WriteFailed& failed) {
    return failed.error;
  } catch (const std::bad_alloc&) {
    // A tag or a style block too long for the memory there is.
    readFailed = true;
    return platform::dos::kOutOfMemory;
  }
  return 0;
}

int TextSource::ReadView(int64_t from, size_t count, const char*& data, size_t& got) {
  got = std::min(count, text_.size() - position_);
  position_ += got;
  data = text_.data() + from;
  return 0;
}

int FileSource::ReadView(int64_t from, size_t count, const char*& data, size_t& got) {
  // The bytes before `from` go; those from there on move to the buffer's start.
  const size_t drop = static_cast<size_t>(from - start_);
  held_ -= drop;
  if (held_ > 0 && drop > 0) std::memmove(bytes_.data(), bytes_.data() + drop, held_);
  start_ = from;
  if (bytes_.size() < held_ + count) bytes_.resize(held_ + count);
  got = 0;
  while (got < count) {
    size_t n = 0;
    if (int e = file_.Read(bytes_.data() + held_ + got, count - got, n); e != 0) return e;
    if (n == 0) break;
    got += n;
  }
  held_ += got;
  data = bytes_.data();
  return 0;
}

}  // namespace pagemend::site
