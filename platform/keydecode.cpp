// The key sequence table and the decoder it drives.
#include "platform/keydecode.h"

#include <algorithm>
#include <utility>

#include "platform/cp437.h"
#include "platform/scan_codes.h"

namespace platform {
namespace {

using KS = KeySequence;

using namespace scan;
constexpr const uint8_t (&kF)[12] = kFunctionKeys;
constexpr const uint8_t (&kShiftF)[12] = kShiftFunctionKeys;
constexpr const uint8_t (&kCtrlF)[12] = kCtrlFunctionKeys;
constexpr const uint8_t (&kAltF)[12] = kAltFunctionKeys;

KS Fn(std::string_view bytes, int n, KS::Modifiers mods) {
  return KS{bytes, true, kF[n - 1], kShiftF[n - 1], kCtrlF[n - 1], kAltF[n - 1], mods};
}

const std::vector<KeySequence> kTable = [] {
  // Navigation keys: scan code, Shift form (the PC gives the plain key), Ctrl form, Alt form.
  const KS up{"\x1b[A", true, kUp, kUp, kCtrlUp, kAltUp, KS::kCsiFinal};
  const KS down{"\x1b[B", true, kDown, kDown, kCtrlDown, kAltDown, KS::kCsiFinal};
  const KS right{"\x1b[C", true, kRight, kRight, kCtrlRight, kAltRight, KS::kCsiFinal};
  const KS left{"\x1b[D", true, kLeft, kLeft, kCtrlLeft, kAltLeft, KS::kCsiFinal};
  const KS home{"\x1b[H", true, kHome, kHome, kCtrlHome, kAltHome, KS::kCsiFinal};
  const KS end{"\x1b[F", true, kEnd, kEnd, kCtrlEnd, kAltEnd, KS::kCsiFinal};
  const auto as = [](KS k, std::string_view bytes, KS::Modifiers mods) {
    k.bytes = bytes;
    k.modifiers = mods;
    return k;
  };
  return std::vector<KeySequence>{
      // Control bytes that stand for another key: DEL is Backspace, LF is RETURN.
      {"\x08", false, 8},
      {"\x7f", false, 8},
      {"\t", false, 9},
      {"\r", false, 13},
      {"\n", false, 13},
      // Cursor keys: CSI (normal mode), SS3 (application mode), rxvt's Shift and Ctrl forms.
      up,
      down,
      right,
      left,
      home,
      end,
      as(up, "\x1bOA", KS::kSs3),
      as(down, "\x1bOB", KS::kSs3),
      as(right, "\x1bOC", KS::kSs3),
      as(left, "\x1bOD", KS::kSs3),
      as(home, "\x1bOH", KS::kSs3),
      as(end, "\x1bOF", KS::kSs3),
      as(up, "\x1b[a", KS::kFixed),
      as(down, "\x1b[b", KS::kFixed),
      as(right, "\x1b[c", KS::kFixed),
      as(left, "\x1b[d", KS::kFixed),
      {"\x1bOa", true, kCtrlUp},
      {"\x1bOb", true, kCtrlDown},
      {"\x1bOc", true, kCtrlRight},
      {"\x1bOd", true, kCtrlLeft},
      // Editing keypad, VT220 style (tmux, screen, the Linux console; 7 and 8 are rxvt's).
      as(home, "\x1b[1~", KS::kTilde),
      {"\x1b[2~", true, kIns, kIns, kCtrlIns, kAltIns, KS::kTilde},
      {"\x1b[3~", true, kDel, kDel, kCtrlDel, kAltDel, KS::kTilde},
      as(end, "\x1b[4~", KS::kTilde),
      {"\x1b[5~", true, kPgUp, kPgUp, kCtrlPgUp, kAltPgUp, KS::kTilde},
      {"\x1b[6~", true, kPgDn, kPgDn, kCtrlPgDn, kAltPgDn, KS::kTilde},
      as(home, "\x1b[7~", KS::kTilde),
      as(end, "\x1b[8~", KS::kTilde),
      // Function keys: SS3 (xterm, VTE), VT220 numbers (rxvt, screen), the Linux console's ESC [ [.
      Fn("\x1bOP", 1, KS::kSs3),
      Fn("\x1bOQ", 2, KS::kSs3),
      Fn("\x1bOR", 3, KS::kSs3),
      Fn("\x1bOS", 4, KS::kSs3),
      Fn("\x1b[11~", 1, KS::kTilde),
      Fn("\x1b[12~", 2, KS::kTilde),
      Fn("\x1b[13~", 3, KS::kTilde),
      Fn("\x1b[14~", 4, KS::kTilde),
      Fn("\x1b[15~", 5, KS::kTilde),
      Fn("\x1b[17~", 6, KS::kTilde),
      Fn("\x1b[18~", 7, KS::kTilde),
      Fn("\x1b[19~", 8, KS::kTilde),
      Fn("\x1b[20~", 9, KS::kTilde),
      Fn("\x1b[21~", 10, KS::kTilde),
      Fn("\x1b[23~", 11, KS::kTilde),
      Fn("\x1b[24~", 12, KS::kTilde),
      Fn("\x1b[[A", 1, KS::kFixed),
      Fn("\x1b[[B", 2, KS::kFixed),
      Fn("\x1b[[C", 3, KS::kFixed),
      Fn("\x1b[[D", 4, KS::kFixed),
      Fn("\x1b[[E", 5, KS::kFixed),
      // rxvt and the Linux console number Shift-F3..F10 on from 25 (Shift-F1 and Shift-F2 are
      // the F11 and F12 numbers); rxvt's ^ forms add Ctrl, and the PC gives Ctrl over Shift.
      {"\x1b[25~", true, kShiftF[2]},
      {"\x1b[26~", true, kShiftF[3]},
      {"\x1b[28~", true, kShiftF[4]},
      {"\x1b[29~", true, kShiftF[5]},
      {"\x1b[31~", true, kShiftF[6]},
      {"\x1b[32~", true, kShiftF[7]},
      {"\x1b[33~", true, kShiftF[8]},
      {"\x1b[34~", true, kShiftF[9]},
      {"\x1b[25^", true, kCtrlF[2]},
      {"\x1b[26^", true, kCtrlF[3]},
      {"\x1b[28^", true, kCtrlF[4]},
      {"\x1b[29^", true, kCtrlF[5]},
      {"\x1b[31^", true, kCtrlF[6]},
      {"\x1b[32^", true, kCtrlF[7]},
      {"\x1b[33^", true, kCtrlF[8]},
      {"\x1b[34^", true, kCtrlF[9]},
      // Shift-Tab (the Linux console sends ESC Tab); the keypad's Enter in application mode.
      {"\x1b[Z", true, kShiftTab},
      {"\x1b\t", true, kShiftTab},
      {"\x1bOM", false, 13},
  };
}();

// The table with every modifier variant and the Alt forms of letters and digits, sorted by
// bytes so that a prefix finds all the sequences it begins.
class Expanded {
 public:
  Expanded() {
    for (const KS& k : kTable) {
      Add(std::string(k.bytes), k.extended, k.code);
      if (!k.extended || k.modifiers == KS::kFixed) continue;
      const std::string_view b = k.bytes;
      for (int m = 2; m <= 16; ++m) {
        const int bits = m - 1;
        // The PC gives Alt over Ctrl (Ctrl+Alt+Left is Alt-Left) and Ctrl over Shift.
        uint8_t code = k.code;
        if ((bits & 10) && k.alt) {
          code = k.alt;
        } else if (bits & 4) {
          code = k.ctrl ? k.ctrl : k.code;
        } else if (bits & 1) {
          code = k.shift ? k.shift : k.code;
        }
        const std::string ms = std::to_string(m);
        const char last = b.back();
        if (k.modifiers == KS::kCsiFinal || k.modifiers == KS::kSs3) {
          Add("\x1b[1;" + ms + last, true, code);
        }
        if (k.modifiers == KS::kSs3) Add("\x1bO" + ms + last, true, code);
        if (k.modifiers == KS::kTilde) {
          const std::string head(b.substr(0, b.size() - 1));
          Add(head + ";" + ms + "~", true, code);
        }
      }
      if (k.modifiers == KS::kTilde) {
        const std::string head(b.substr(0, b.size() - 1));
        Add(head + "$", true, k.shift ? k.shift : k.code);
        Add(head + "^", true, k.ctrl ? k.ctrl : k.code);
        Add(head + "@", true, k.ctrl ? k.ctrl : k.code);
      }
    }
    // Alt with a letter (ESC prefix): the scan codes of the letter keys by keyboard row.
    const std::pair<std::string_view, uint8_t> rows[] = {
        {"QWERTYUIOP", kAltQ}, {"ASDFGHJKL", kAltA}, {"ZXCVBNM", kAltZ}};
    for (const auto& [letters, first] : rows) {
      for (size_t i = 0; i < letters.size(); ++i) {
        const uint8_t scan = static_cast<uint8_t>(first + i);
        const char upper = letters[i];
        Add(std::string{'\x1b', upper}, true, scan);
        Add(std::string{'\x1b', static_cast<char>(upper - 'A' + 'a')}, true, scan);
      }
    }
    // Alt with a digit: Alt-1 120 ... Alt-9 128, Alt-0 129.
    for (int d = 1; d <= 9; ++d)
      Add(std::string{'\x1b', static_cast<char>('0' + d)}, true,
          static_cast<uint8_t>(kAlt1 - 1 + d));
    Add("\x1b"
        "0",
        true, kAlt0);
    // Alt with the two keys right of the digits.
    Add("\x1b-", true, kAltMinus);
    Add("\x1b=", true, kAltEquals);
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Keep the first of equal sequences (the table's own entry before a generated one).
    entries_.erase(std::unique(entries_.begin(), entries_.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   entries_.end());
  }

  const std::string* Exact(std::string_view s) const {
    auto it = Lower(s);
    return (it != entries_.end() && it->first == s) ? &it->second : nullptr;
  }
  // True when some sequence is longer than s and begins with it.
  bool ProperPrefix(std::string_view s) const {
    for (auto it = Lower(s); it != entries_.end(); ++it) {
      if (it->first.compare(0, s.size(), s) != 0) return false;
      if (it->first.size() > s.size()) return true;
    }
    return false;
  }
  // Length of the longest sequence that begins s (0: none).
  size_t LongestExact(std::string_view s) const {
    for (size_t len = std::min(s.size(), maxLen_); len > 0; --len) {
      if (Exact(s.substr(0, len))) return len;
    }
    return 0;
  }

 private:
  void Add(std::string bytes, bool extended, uint8_t code) {
    maxLen_ = std::max(maxLen_, bytes.size());
    std::string key = extended ? std::string{'\0', static_cast<char>(code)}
                               : std::string(1, static_cast<char>(code));
    entries_.emplace_back(std::move(bytes), std::move(key));
  }
  std::vector<std::pair<std::string, std::string>>::const_iterator Lower(std::string_view s) const {
    return std::lower_bound(entries_.begin(), entries_.end(), s,
                            [](const auto& e, std::string_view v) { return e.first < v; });
  }

  std::vector<std::pair<std::string, std::string>> entries_;
  size_t maxLen_ = 0;
};

const Expanded& Table() {
  static const Expanded table;
  return table;
}

// Unknown escape sequences longer than this are skipped up to their final byte without being
// kept.
constexpr size_t kMaxSequence = 32;

bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

int Utf8Length(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

char32_t Utf8Value(std::string_view s) {
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  if (s.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (s.size() == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// The parameter bytes of an escape sequence (CSI: 0x20-0x3F but '$'; SS3: digits and ';').
bool IsSequenceParameter(bool ss3, char byte) {
  const auto x = static_cast<unsigned char>(byte);
  if (ss3) return (x >= '0' && x <= '9') || x == ';';
  return x >= 0x20 && x <= 0x3F && x != '$';
}

// A byte that ends an escape sequence and belongs to it ('$' ends rxvt's Shift forms).
bool IsSequenceFinal(char byte) {
  const auto x = static_cast<unsigned char>(byte);
  return (x >= 0x40 && x <= 0x7E) || x == '$';
}

// Decodes as much of the pending bytes as is settled; with `settle` nothing is left waiting.
void Process(KeyDecoder& d, std::vector<std::string>& keys, bool settle) {
  const Expanded& table = Table();
  std::string& p = d.pending;
  size_t pos = 0;
  while (pos < p.size()) {
    const std::string_view rest(p.data() + pos, p.size() - pos);
    const unsigned char b = static_cast<unsigned char>(rest[0]);

    if (d.skipping) {
      // Drop the rest of an over-long sequence by the same rule that ends a sequence that
      // arrives whole: parameter bytes are dropped, a final byte ends the sequence and goes
      // with it, any other byte breaks the sequence off and is decoded on its own.
      size_t i = 0;
      while (i < rest.size() && IsSequenceParameter(d.skippingSs3, rest[i])) ++i;
      if (i == rest.size()) {
        pos = p.size();
        break;
      }
      pos += IsSequenceFinal(rest[i]) ? i + 1 : i;
      d.skipping = false;
      continue;
    }

    if (b >= 0x20 && b < 0x7F) {  // printable: no sequence starts with one
      keys.emplace_back(1, static_cast<char>(b));
      ++pos;
      continue;
    }

    if (!settle && table.ProperPrefix(rest)) break;  // a longer sequence may still come
    const size_t known = table.LongestExact(rest);
    // "ESC O" alone is Alt-O; followed by more it opens an SS3 sequence.
    if (known > 0 && !(known == 2 && rest[1] == 'O' && rest.size() > 2)) {
      keys.push_back(*table.Exact(rest.substr(0, known)));
      pos += known;
      continue;
    }

    if (b == 0x1b) {
      if (rest.size() == 1) {
        if (!settle) break;
        keys.emplace_back(1, '\x1b');  // a lone ESC
        ++pos;
        continue;
      }
      const unsigned char c = static_cast<unsigned char>(rest[1]);
      if (c == '[' || c == 'O') {
        // An escape sequence the table does not name: find its end and drop it whole.
        size_t i = 2;
        if (c == '[' && rest.size() > 2 && rest[2] == '[') {
          // The Linux console's ESC [ [ form takes exactly one more byte.
          if (rest.size() < 4) {
            if (!settle) break;
            pos = p.size();
            break;
          }
          pos += 4;
          continue;
        }
        const bool ss3 = c == 'O';
        while (i < rest.size() && IsSequenceParameter(ss3, rest[i])) ++i;
        if (i == rest.size()) {
          if (!settle) {
            if (rest.size() > kMaxSequence) {
              d.skipping = true;
              d.skippingSs3 = ss3;
              pos = p.size();
            }
            break;
          }
          pos = p.size();  // cut short: dropped
          break;
        }
        if (IsSequenceFinal(rest[i])) {
          pos += i + 1;  // the final byte belongs to the sequence
        } else {
          pos += i;  // another byte broke the sequence off: it is decoded on its own
        }
        continue;
      }
      if (c == 0x1b || c < 0x20 || c == 0x7F || c >= 0x80) {
        keys.emplace_back(1, '\x1b');  // ESC, then that byte as a key of its own
        ++pos;
        continue;
      }
      pos += 2;  // Alt with a character that has no PC key form
      continue;
    }

    if (b >= 0x80) {
      const int n = Utf8Length(b);
      if (n > 0) {
        size_t have = 1;
        while (have < static_cast<size_t>(n) && have < rest.size() &&
               IsContinuation(static_cast<unsigned char>(rest[have]))) {
          ++have;
        }
        if (have == static_cast<size_t>(n)) {
          const int code = Cp437FromCodePoint(Utf8Value(rest.substr(0, have)));
          if (code >= 0) keys.emplace_back(1, static_cast<char>(code));
          pos += have;
          continue;
        }
        if (have == rest.size() && !settle) break;  // the rest of the character may come
      }
      // 8-bit meta: the high bit is Alt.
      const char low = static_cast<char>(b & 0x7F);
      if (const std::string* key = table.Exact(std::string{'\x1b', low})) keys.push_back(*key);
      ++pos;
      continue;
    }

    if (b != 0) keys.emplace_back(1, static_cast<char>(b));  // control codes as themselves
    ++pos;
  }
  p.erase(0, pos);
}

}  // namespace

const std::vector<KeySequence>& KeySequences() {
  return kTable;
}

void DecodeKeyBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<std::string>& keys) {
  decoder.pending.append(bytes);
  Process(decoder, keys, false);
}

void DecodeKeyTimeout(KeyDecoder& decoder, std::vector<std::string>& keys) {
  Process(decoder, keys, true);
  decoder.skipping = false;
}

bool DecoderWaiting(const KeyDecoder& decoder) {
  return !decoder.pending.empty();
}

std::vector<std::string> DecodeAllKeys(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  DecodeKeyBytes(decoder, bytes, keys);
  DecodeKeyTimeout(decoder, keys);
  return keys;
}

}  // namespace platform
