// The style sheet reader: where the references of CSS text stand (a .css file, a <style> block,
// a style="" attribute's value).
//
//  - A comment runs from "/*" to the next "*/" (or the text's end); nothing in it is read.
//  - A string runs from a double or single quote to the next same quote not escaped by a "\"
//    (or to a line end, or the text's end); outside url() and @import it is skipped whole.
//  - url( (u, r, l in either case, not preceded by a letter, digit, "-" or "_") opens a
//    reference: after blanks (space, tab, CR, LF, form feed), a quoted string's bytes between
//    its quotes, or an unquoted run up to a blank or ")". A url( whose string never closes, or
//    whose unquoted run reaches the text's end without ")", has no reference.
//  - @import (any case) followed by blanks and a quoted string: the string's bytes are a
//    reference (@import url(...) is read by the url( rule).
//  - An empty value (url(), url("")) is no reference.
//
// Escapes inside a value are not decoded: the value's bytes are handed over as written.
#pragma once

#include <cstddef>
#include <string_view>

namespace pagemend::site {

// Calls found(from, to) (offsets in `css`) for every reference, in text order.
template <class Found>
void ForEachStyleReference(std::string_view css, Found&& found);

namespace css_detail {

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}
inline bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}
inline bool StartsWithNoCase(std::string_view text, size_t at, std::string_view lower) {
  if (text.size() - at < lower.size()) return false;
  for (size_t k = 0; k < lower.size(); ++k) {
    const char c = text[at + k];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != lower[k]) return false;
  }
  return true;
}
// The end of the string whose quote is at `open`: the position of its closing quote, or npos
// when it does not close.
inline size_t StringEnd(std::string_view css, size_t open) {
  const char quote = css[open];
  for (size_t i = open + 1; i < css.size(); ++i) {
    if (css[i] == '\\') {
      ++i;
    } else if (css[i] == quote) {
      return i;
    } else if (css[i] == '\n' || css[i] == '\r' || css[i] == '\f') {
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

}  // namespace css_detail

template <class Found>
void ForEachStyleReference(std::string_view css, Found&& found) {
  using namespace css_detail;
  const size_t n = css.size();
  size_t i = 0;
  // After url( or @import at `from`: the blanks skipped; a quoted value is handed over and i
  // set after it. False when the value's string never closes (the text ends there).
  const auto quoted = [&](size_t from, size_t& v) {
    v = from;
    while (v < n && IsBlank(css[v])) ++v;
    if (v >= n || (css[v] != '"' && css[v] != '\'')) return true;
    const size_t close = StringEnd(css, v);
    if (close == std::string_view::npos) return false;
    if (close > v + 1) found(v + 1, close);
    i = close + 1;
    v = std::string_view::npos;
    return true;
  };
  while (i < n) {
    const char c = css[i];
    size_t v = 0;  // where an unquoted value starts; npos after a quoted one
    if (c == '/' && i + 1 < n && css[i + 1] == '*') {
      const size_t close = css.find("*/", i + 2);
      i = close == std::string_view::npos ? n : close + 2;
    } else if (c == '"' || c == '\'') {
      const size_t close = StringEnd(css, i);
      i = close == std::string_view::npos ? n : close + 1;
    } else if ((c == 'u' || c == 'U') && StartsWithNoCase(css, i, "url(") &&
               (i == 0 || !IsNameByte(css[i - 1]))) {
      if (!quoted(i + 4, v)) return;
      if (v == std::string_view::npos) continue;
      size_t e = v;
      while (e < n && css[e] != ')' && !IsBlank(css[e])) ++e;
      if (e >= n) return;
      if (e > v) found(v, e);
      i = e;
    } else if (c == '@' && StartsWithNoCase(css, i, "@import") &&
               (i + 7 >= n || !IsNameByte(css[i + 7]))) {
      if (!quoted(i + 7, v)) return;
      if (v != std::string_view::npos) i = v;
    } else {
      ++i;
    }
  }
}

}  // namespace pagemend::site
