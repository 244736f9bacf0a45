// A plain byte-by-byte model of the converter's reference rewriter, positions from 1, written
// apart from the converter so that it can serve as the oracle for it: the rewriter test and the
// converter fuzz target compare the converter's output and change count with the model's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rewriter_model {

// One pass of the byte loop: the positions of its first and last byte, and the change count and
// the output's length after it.
struct Pass {
  int64_t first = 0, last = 0;
  int64_t changes = 0;
  size_t outLength = 0;
};

struct Result {
  std::string out;
  int64_t changes = 0;
  std::vector<Pass> passes;  // only when asked for
};

namespace detail {

inline char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline std::string FoldAll(std::string s) {
  for (char& c : s) c = Fold(c);
  return s;
}

struct Model {
  std::string_view page;
  int64_t pos = 0;  // last byte consumed
  Result result;

  int64_t size() const { return static_cast<int64_t>(page.size()); }
  char At(int64_t p) const { return page[static_cast<size_t>(p - 1)]; }

  void Rewrite(const std::string& collected) {
    std::string& out = result.out;
    std::string r = collected;
    const size_t hash = r.find('#');
    if (hash != std::string::npos) r.erase(hash);
    if (r.find(':') != std::string::npos) {
      out += collected + '"';
      return;
    }
    const std::string last4 = FoldAll(r.size() <= 4 ? r : r.substr(r.size() - 4));
    static const char* const kEndings[] = {".IMG", "JPEG", ".JPG", "PICT",
                                           ".GIF", ".XBM", ".HTM", "HTML"};
    bool listed = false;
    for (const char* e : kEndings) listed = listed || last4 == e;
    if (!listed) {
      out += collected + '"';
      return;
    }
    // Path: a "/" from the last character but one back to the first.
    for (int64_t i = static_cast<int64_t>(r.size()) - 2; i >= 0; --i) {
      if (r[static_cast<size_t>(i)] == '/') {
        r = r.substr(static_cast<size_t>(i) + 1);
        break;
      }
    }
    std::string n;
    size_t s = 0;
    while (s < r.size() && r[s] != '.' && n.size() < 8) n += r[s++];
    if (s < r.size()) {
      for (size_t j = s; j + 1 < r.size(); ++j) {
        if (r[j] != '.') continue;
        std::string e = r.substr(j);
        if (e.size() > 4) e = e == ".JPEG" ? ".JPG" : e.substr(0, 4);
        n += e;
        break;
      }
    }
    if (n != r) ++result.changes;
    out += n + '"';
  }

  void Collect() {
    std::string r;
    for (;;) {
      if (pos + 1 >= size()) {
        result.out += r;  // still open at the last byte but one: kept as it was
        return;
      }
      const char b = At(++pos);
      if (b == '"') {
        Rewrite(r);
        return;
      }
      r += b;
    }
  }

  void CopyToQuote() {
    while (pos < size()) {
      const char b = At(++pos);
      result.out += b;
      if (b == '"') {
        Collect();
        return;
      }
    }
  }

  void Run(bool notePasses) {
    while (pos < size()) {
      const int64_t first = pos + 1;
      Pass();
      if (notePasses) {
        result.passes.push_back(
            rewriter_model::Pass{first, pos, result.changes, result.out.size()});
      }
    }
  }

  void Pass() {
    std::string& out = result.out;
    const char b = At(++pos);
    out += b;
    if (b != '<' || pos + 4 >= size()) return;
    const std::string g1(page.substr(static_cast<size_t>(pos), 3));
    out += g1;
    pos += 3;
    if (FoldAll(g1) == "IMG") {
      CopyToQuote();
      return;
    }
    if (pos + 3 > size()) return;
    const std::string g2(page.substr(static_cast<size_t>(pos), 3));
    if (FoldAll(g1 + g2) == "A HREF") {
      out += g2;
      pos += 3;
      CopyToQuote();
    }
  }
};

}  // namespace detail

// The bytes the rewriter writes for `page` and the number of references it changes, and, when
// `notePasses`, its passes.
inline Result Rewrite(std::string_view page, bool notePasses = false) {
  detail::Model model;
  model.page = page;
  model.Run(notePasses);
  return model.result;
}

}  // namespace rewriter_model
