// The name plan: what becomes of one reference (the bytes of an SRC, LOWSRC, HREF or BACKGROUND
// value, without its quotes) in the converted page.
//
//  1. A fragment (from the first "#" on) is cut off.
//  2. A reference that holds a ":" before its fragment (a scheme or a drive) is left as it is.
//  3. So is one whose last four characters, folded to capitals (a-z only), are none of
//     ReferenceEndings (an empty or very short reference has no ending).
//  4. Otherwise the path goes: everything up to the last "/" before the final character.
//  5. The base name is taken from the first character on, up to the first "." and at most 8
//     characters long.
//  6. The extension is the rest from the first "." at or after where the base name stopped (the
//     final character is not looked at), cut to 4 characters with its dot; ".JPEG" (capitals
//     only) becomes ".JPG". No such "." leaves the name without an extension.
//  7. The reference counts as a change when the new name differs from the reference after steps 1
//     and 4: dropping a path or a fragment alone is no change.
//
// A reference that gets a new name (rules 4 to 7, also one whose name stays the same) is written
// back as that name in its own quoting; the converter shows the change count after each one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pagemend {

// The endings (last four characters, folded to capitals) that make a reference eligible.
inline constexpr std::array<std::string_view, 8> ReferenceEndings = {
    ".IMG", "JPEG", ".JPG", "PICT", ".GIF", ".XBM", ".HTM", "HTML"};

struct NamePlan {
  bool rewritten = false;  // false: the reference stays as it is
  std::string newName;     // what stands between the quotes when rewritten
  bool counted = false;    // whether the change count grows
};

NamePlan RewriteReference(std::string_view reference);

// The same plan without a string, for the converter's loop: the new name is at most
// kLongestName bytes long.
inline constexpr size_t kLongestName = 12;
struct ShortName {
  std::array<char, kLongestName> bytes;
  size_t size = 0;
  bool counted = false;
  std::string_view view() const { return {bytes.data(), size}; }
};
// False when the reference stays as it is. `readable` (at least the reference's size) bytes may
// be read from reference.data() on: where more than the reference is there, the searches in it
// are quicker.
bool RewriteReference(std::string_view reference, size_t readable, ShortName& name);
inline bool RewriteReference(std::string_view reference, ShortName& name) {
  return RewriteReference(reference, reference.size(), name);
}

// The same plan for a reference too long to keep whole, fed in pieces in order: it keeps only what
// the plan needs of it (where the fragment begins, whether a ":" comes before it, the last four
// bytes before it, and the first bytes of the part after the last "/" and of its extension).
// Finish gives what RewriteReference gives for the whole reference.
class ReferenceDigest {
 public:
  void Feed(const char* p, size_t n);
  bool Finish(ShortName& name) const;

 private:
  // The name part after a "/" (or from the reference's start).
  struct Part {
    int64_t start = 0;                // the position of its first byte in the reference
    std::array<char, 8> base{};       // the base name: up to the first "." and 8 bytes at most
    size_t s = 0;                     // its length
    bool baseDone = false;            // a "." or the 8th byte ended it
    int64_t dot = -1;                 // the first "." at or after s (from start), -1 when none
    std::array<char, 5> extension{};  // the first bytes from that dot on
    size_t extensionBytes = 0;
  };
  void Add(char c);

  int64_t size_ = 0;  // bytes before the fragment
  bool cut_ = false;  // the fragment's "#" was met: the rest does not count
  bool colon_ = false;
  std::array<char, 4> last_{};  // the last four bytes before the fragment, the latest at the end
  Part part_;
};

// A name plan other than the one above, handed to the converter: what a reference becomes.
class ReferenceNamer {
 public:
  virtual ~ReferenceNamer() = default;
  // False when the reference stays as it is; otherwise `name` receives what takes its place (its
  // bytes stay valid until the next call) and `counted` whether the change count grows. Called
  // from the worker threads too, at once: it must not change shared state.
  virtual bool Name(std::string_view reference, std::string_view& name, bool& counted) const = 0;
};

}  // namespace pagemend
