// A plain byte-by-byte model of the converter's reference rewriter, written apart from the
// converter so that it can serve as the oracle for it: the rewriter test and the converter fuzz
// target compare the converter's output and change count with the model's.
//
// The model reads the page one byte at a time with an explicit state for each place in a tag,
// and holds the bytes of a reference value until the value ends; then the name plan is applied
// to them. Each step is a byte outside a tag, or a whole tag from its "<" to its ">" (or the page's
// end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rewriter_model {

// One step: the positions (from 1) of its first and last byte, and the change count and the
// output's length after it.
struct Step {
  int64_t first = 0, last = 0;
  int64_t changes = 0;
  size_t outLength = 0;
};

struct Result {
  std::string out;
  int64_t changes = 0;
  std::vector<Step> steps;  // only when asked for
};

namespace detail {

inline char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline std::string FoldAll(std::string s) {
  for (char& c : s) c = Fold(c);
  return s;
}

inline bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline bool Letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The name plan: the bytes written for the value `collected`, and whether it counts.
struct Plan {
  bool rewritten = false;
  std::string name;
  bool counted = false;
};

inline Plan PlanName(const std::string& collected) {
  Plan plan;
  std::string r = collected;
  const size_t hash = r.find('#');
  if (hash != std::string::npos) r.erase(hash);
  if (r.find(':') != std::string::npos) return plan;
  const std::string last4 = FoldAll(r.size() <= 4 ? r : r.substr(r.size() - 4));
  static const char* const kEndings[] = {".IMG", "JPEG", ".JPG", "PICT",
                                         ".GIF", ".XBM", ".HTM", "HTML"};
  bool listed = false;
  for (const char* e : kEndings) listed = listed || last4 == e;
  if (!listed) return plan;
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
  plan.rewritten = true;
  plan.counted = n != r;
  plan.name = n;
  return plan;
}

enum class State {
  kText,
  kTagName,
  kBeforeName,
  kName,
  kAfterName,
  kBeforeValue,
  kQuoted,
  kUnquoted,
  kAfterQuoted,
};

struct Model {
  std::string_view page;
  Result result;
  State state = State::kText;
  std::string name;   // the attribute's name, folded
  std::string value;  // the value's bytes so far
  char quote = 0;
  bool reference = false;  // the attribute's value is a reference

  size_t size() const { return page.size(); }

  void Found() {
    const Plan plan = PlanName(value);
    if (!plan.rewritten) {
      result.out += value;
      return;
    }
    if (plan.counted) ++result.changes;
    result.out += plan.name;
  }

  void StartName(char c) {
    name = FoldAll(std::string(1, c));
    state = State::kName;
    result.out += c;
  }

  void StartValue() {
    reference = name == "SRC" || name == "LOWSRC" || name == "HREF" || name == "BACKGROUND";
    value.clear();
  }

  // One byte of a tag; false when it ends the tag.
  bool InTag(char c) {
    std::string& out = result.out;
    switch (state) {
      case State::kText:
        break;
      case State::kTagName:
        out += c;
        if (c == '>') return false;
        if (Blank(c) || c == '/') state = State::kBeforeName;
        return true;
      case State::kBeforeName:
        if (c == '>') {
          out += c;
          return false;
        }
        if (Blank(c) || c == '/') {
          out += c;
          return true;
        }
        StartName(c);  // an "=" here is the first byte of a name
        return true;
      case State::kName:
        out += c;
        if (c == '>') return false;
        if (c == '/') state = State::kBeforeName;
        if (Blank(c)) state = State::kAfterName;
        if (c == '=') state = State::kBeforeValue;
        if (state == State::kName) name += Fold(c);
        return true;
      case State::kAfterName:
        if (Blank(c)) {
          out += c;
          return true;
        }
        if (c == '=') {
          out += c;
          state = State::kBeforeValue;
          return true;
        }
        state = State::kBeforeName;
        return InTag(c);
      case State::kBeforeValue:
        if (Blank(c)) {
          out += c;
          return true;
        }
        if (c == '>') {
          out += c;
          return false;
        }
        StartValue();
        if (c == '"' || c == '\'') {
          out += c;
          quote = c;
          state = State::kQuoted;
          return true;
        }
        value += c;
        state = State::kUnquoted;
        return true;
      case State::kQuoted:
        if (c != quote) {
          value += c;
          return true;
        }
        if (reference) {
          Found();
        } else {
          out += value;
        }
        out += c;
        state = State::kAfterQuoted;
        return true;
      case State::kUnquoted:
        if (!Blank(c) && c != '>') {
          value += c;
          return true;
        }
        EndUnquoted();
        state = State::kBeforeName;
        return InTag(c);
      case State::kAfterQuoted:
        state = State::kBeforeName;
        return InTag(c);
    }
    return false;
  }

  void EndUnquoted() {
    if (reference) {
      Found();
    } else {
      result.out += value;
    }
  }

  // The page ends inside a tag.
  void EndOfPage() {
    if (state == State::kQuoted) result.out += value;  // never closed: no reference
    if (state == State::kUnquoted) EndUnquoted();
  }

  void Run(bool noteSteps) {
    size_t i = 0;
    while (i < size()) {
      const size_t first = i;
      const char c = page[i++];
      if (c == '<' && i < size() && Letter(page[i])) {
        result.out += c;
        state = State::kTagName;
        bool open = true;
        while (open && i < size()) open = InTag(page[i++]);
        if (open) EndOfPage();
        state = State::kText;
      } else {
        result.out += c;
      }
      if (noteSteps) {
        result.steps.push_back(Step{static_cast<int64_t>(first) + 1, static_cast<int64_t>(i),
                                    result.changes, result.out.size()});
      }
    }
  }
};

}  // namespace detail

// The bytes the rewriter writes for `page` and the number of references it changes, and, when
// `noteSteps`, its steps.
inline Result Rewrite(std::string_view page, bool noteSteps = false) {
  detail::Model model;
  model.page = page;
  model.Run(noteSteps);
  return model.result;
}

}  // namespace rewriter_model
