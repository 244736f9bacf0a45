// A page of a site run through the converter's loop (conversion.h): read through the window from
// a page source, its tags handed to a TagRewriter, written through the converter's writer. So a
// page takes the memory of the window and the writer's buffer, whatever its length (a tag, or a
// <style> block's text, is held whole).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pagemend/conversion.h"
#include "pagemend/page_io.h"
#include "platform/host_tree.h"

namespace pagemend::site {

// The window and writer buffer sizes of a site page (bytes): pages are converted on every worker
// at once, so each takes little.
inline constexpr size_t kPageWindow = 256 * 1024;
inline constexpr size_t kPageOutput = 256 * 1024;

// Runs the page of `length` bytes from `source` through the loop; the converted bytes go to
// `output` (null: they are dropped, the rewriter only told of the references). 0, or the DOS
// error of a failed read (readFailed set) or write (readFailed clear).
int RunPage(page_io::PageSource& source, int64_t length, page_io::PageOutput* output,
            TagRewriter& rewriter, bool& readFailed);

// Bytes held in memory as a page source.
class TextSource : public page_io::PageSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  int ReadView(int64_t from, size_t count, const char*& data, size_t& got) override;

 private:
  std::string_view text_;
  size_t position_ = 0;
};

// A host file read in pieces as a page source: the bytes from the view's start on are kept in one
// buffer, the new ones read after them.
class FileSource : public page_io::PageSource {
 public:
  explicit FileSource(platform::host_tree::FileReader& file) : file_(file) {}
  int ReadView(int64_t from, size_t count, const char*& data, size_t& got) override;

 private:
  platform::host_tree::FileReader& file_;
  std::vector<char> bytes_;
  int64_t start_ = 0;  // the file position of bytes_[0]
  size_t held_ = 0;    // bytes_ holds the file's bytes from start_ up to start_ + held_
};

// Collects the converted bytes in a string.
class TextOutput : public page_io::PageOutput {
 public:
  explicit TextOutput(std::string& text) : text_(text) {}
  int Write(const char* p, size_t n) override {
    text_.append(p, n);
    return 0;
  }

 private:
  std::string& text_;
};

}  // namespace pagemend::site
