// The key decoder: terminal byte sequences to PC key forms.
#include "platform/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// An extended key is two bytes, NUL and then the scan code. The braced list keeps the NUL, which
// would end a plain C string at once; the cast lets codes above 127, such as 147, into a char.
std::string Ext(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}
std::string K(char c) {
  return std::string(1, c);
}

// An empty keys list means that the bytes must be swallowed without giving a key; what only labels
// a failure.
struct Case {
  const char* what;
  std::string bytes;
  std::vector<std::string> keys;
};

// Bytes as terminals send them, and the keys they must give.
const std::vector<Case>& Cases() {
  // Some literals are split because a hex escape takes in every hex digit after it: "\x1ba" would
  // be one escape, not ESC and a. NUL is built with a count, since a literal would give an empty
  // string. In the xterm forms the number after the semicolon is 1 plus Shift 1, Alt 2, Ctrl 4 and
  // Meta 8: 5 is Ctrl, 7 is Ctrl+Alt, and 13 is Ctrl+Meta, for which the Alt form is expected.
  static const std::vector<Case> cases = {
      {"printable", "aZ~ ", {K('a'), K('Z'), K('~'), K(' ')}},
      {"Ctrl-A and Ctrl-Y", "\x01\x19", {K(1), K(25)}},
      {"Backspace as 8 and as DEL", std::string("\x08\x7f"), {K(8), K(8)}},
      {"Tab", "\t", {K(9)}},
      {"RETURN as CR and LF", "\r\n", {K(13), K(13)}},
      {"lone ESC", "\x1b", {K(27)}},
      {"ESC ESC", "\x1b\x1b", {K(27), K(27)}},
      {"ESC then an arrow", "\x1b\x1b[A", {K(27), Ext(72)}},
      {"ESC then RETURN", "\x1b\r", {K(27), K(13)}},
      {"arrows, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {Ext(72), Ext(80), Ext(77), Ext(75)}},
      {"arrows, application mode",
       "\x1bOA\x1bOB\x1bOC\x1bOD",
       {Ext(72), Ext(80), Ext(77), Ext(75)}},
      {"Home and End, xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {Ext(71), Ext(79), Ext(71), Ext(79)}},
      {"Home and End, VT220, tmux, Linux", "\x1b[1~\x1b[4~", {Ext(71), Ext(79)}},
      {"Home and End, rxvt", "\x1b[7~\x1b[8~", {Ext(71), Ext(79)}},
      {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {Ext(82), Ext(83), Ext(73), Ext(81)}},
      {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Ext(59), Ext(60), Ext(61), Ext(62)}},
      {"F1-F4 rxvt", "\x1b[11~\x1b[14~", {Ext(59), Ext(62)}},
      {"F1-F5 Linux console", "\x1b[[A\x1b[[E", {Ext(59), Ext(63)}},
      {"F5-F10",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {Ext(63), Ext(64), Ext(65), Ext(66), Ext(67), Ext(68)}},
      {"Shift-Tab", "\x1b[Z", {Ext(15)}},
      {"Ctrl-arrows, Ctrl-Home, Ctrl-End, xterm",
       "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F",
       {Ext(115), Ext(116), Ext(119), Ext(117)}},
      {"Ctrl-Home and Ctrl-End, tilde forms", "\x1b[1;5~\x1b[4;5~", {Ext(119), Ext(117)}},
      {"Ctrl-arrows, rxvt", "\x1bOd\x1bOc", {Ext(115), Ext(116)}},
      {"Ctrl-Home and Ctrl-End, rxvt", "\x1b[7^\x1b[8^", {Ext(119), Ext(117)}},
      {"Shift-arrows give the arrows", "\x1b[1;2A\x1b[d", {Ext(72), Ext(75)}},
      {"Shift-, Ctrl-, Alt-F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {Ext(84), Ext(94), Ext(104)}},
      {"modifier in SS3 form", "\x1bO5P", {Ext(94)}},
      {"Alt-F5, Ctrl-Del", "\x1b[15;3~\x1b[3;5~", {Ext(108), Ext(147)}},
      {"Alt letters by ESC prefix",
       "\x1bq\x1bQ\x1bp\x1b"
       "a\x1bl\x1bz\x1bm",
       {Ext(16), Ext(16), Ext(25), Ext(30), Ext(38), Ext(44), Ext(50)}},
      {"Alt-O alone", "\x1bo\x1bO", {Ext(24), Ext(24)}},
      {"Alt digits",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       {Ext(120), Ext(128), Ext(129)}},
      {"8-bit meta letters and digits", "\xf1\xe1\xb1", {Ext(16), Ext(30), Ext(120)}},
      {"8-bit meta on a UTF-8 lead byte", "\xc3x", {Ext(46), K('x')}},
      {"UTF-8 characters in code page 437",
       "\xc3\xa9\xe2\x94\x80\xc2\xbd",
       {K('\x82'), K('\xc4'), K('\xab')}},
      {"UTF-8 character without a code",
       "\xe2\x82\xac"
       "a",
       {K('a')}},
      {"unknown CSI dropped whole",
       "\x1b[99q"
       "a",
       {K('a')}},
      {"terminal report dropped whole",
       "\x1b[?1;2c"
       "b",
       {K('b')}},
      {"bracketed paste marker", "\x1b[200~x\x1b[201~", {K('x')}},
      {"unknown SS3 dropped whole",
       "\x1bOx"
       "c",
       {K('c')}},
      {"unknown Linux console form",
       "\x1b[[Z"
       "d",
       {K('d')}},
      {"Alt with punctuation has no key",
       "\x1b,"
       "e",
       {K('e')}},
      {"sequence cut short", "\x1b[1;", {}},
      {"NUL", std::string(1, '\0'), {}},
      {"over-long unknown sequence", "\x1b[" + std::string(100, '1') + "m" + "z", {K('z')}},
      {"a high byte breaks off an over-long sequence",
       "\x1b[" + std::string(100, '9') + "\xda",
       {Ext(44)}},
      {"ESC breaks off an over-long sequence",
       "\x1b[" + std::string(100, '9') + "\x1b" + "a",
       {Ext(30)}},
      {"Shift-Tab, Linux console", "\x1b\t", {Ext(15)}},
      {"Ctrl+Alt+arrows give the Alt form",
       "\x1b[1;7A\x1b[1;7D\x1b[1;8C\x1b[1;7H",
       {Ext(152), Ext(155), Ext(157), Ext(151)}},
      {"Ctrl+Alt+F1 and Ctrl+Meta+Del give the Alt form",
       "\x1b[1;7P\x1b[3;13~",
       {Ext(104), Ext(163)}},
      {"Shift-F3..F10, rxvt and Linux console",
       "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
       {Ext(86), Ext(87), Ext(88), Ext(89), Ext(90), Ext(91), Ext(92), Ext(93)}},
      {"Ctrl-Shift-F3..F10, rxvt: the Ctrl forms",
       "\x1b[25^\x1b[26^\x1b[28^\x1b[29^\x1b[31^\x1b[32^\x1b[33^\x1b[34^",
       {Ext(96), Ext(97), Ext(98), Ext(99), Ext(100), Ext(101), Ext(102), Ext(103)}},
      {"Alt-Minus and Alt-Equal", "\x1b-\x1b=", {Ext(130), Ext(131)}},
      {"8-bit meta minus and equals", "\xad\xbd", {Ext(130), Ext(131)}},
      {"ESC then Alt-Minus", "\x1b\x1b-", {K(27), Ext(130)}},
      {"keys in a row", "ab\x1b[Bc\r", {K('a'), K('b'), Ext(80), K('c'), K(13)}},
  };
  return cases;
}

// Lone ESC and the cut-short sequence are in the table too, so DecodeAllKeys has to settle what is
// still pending when the bytes end.
TEST(KeyDecoder, DecodesEveryCaseWhole) {
  for (const Case& c : Cases()) EXPECT_EQ(DecodeAllKeys(c.bytes), c.keys) << c.what;
}

// Cuts each sequence at every byte boundary, as a slow line might deliver it; the keys must be the
// same as when the bytes come in one piece.
TEST(KeyDecoder, DecodesEveryCaseByteByByte) {
  for (const Case& c : Cases()) {
    KeyDecoder d;
    std::vector<std::string> keys;
    // The view covers one byte of a loop variable, so the decoder has to keep its own copy of
    // whatever it still needs after the call.
    for (char b : c.bytes) DecodeKeyBytes(d, std::string_view(&b, 1), keys);
    // Needed for cases that end in the middle of a sequence: a final ESC gives its key only here.
    DecodeKeyTimeout(d, keys);
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

// The three pieces join to ESC [ 1 ; 5 C, which is Ctrl-Right, code 116. No key may come out
// before the final C, and afterwards the decoder must be idle again.
TEST(KeyDecoder, WaitsForTheRestOfASplitSequence) {
  KeyDecoder d;
  std::vector<std::string> keys;
  DecodeKeyBytes(d, "\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(DecoderWaiting(d));
  DecodeKeyBytes(d, "[1;", keys);
  EXPECT_TRUE(keys.empty());
  DecodeKeyBytes(d, "5C", keys);
  EXPECT_EQ(keys, std::vector<std::string>{Ext(116)});
  EXPECT_FALSE(DecoderWaiting(d));
}

TEST(KeyDecoder, LoneEscIsSettledOnlyByTheDelay) {
  KeyDecoder d;
  std::vector<std::string> keys;
  DecodeKeyBytes(d, "\x1b", keys);
  EXPECT_TRUE(keys.empty());
  // Stands for the delay running out; the decoder is told of it by this call, so the test needs no
  // real waiting.
  DecodeKeyTimeout(d, keys);
  EXPECT_EQ(keys, std::vector<std::string>{K(27)});
  // A byte after the delay is a key of its own, not an Alt form.
  DecodeKeyBytes(d, "x", keys);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(keys, (std::vector<std::string>{K(27), K('x')}));
}

// The unfinished ESC [ 2 is dropped as a whole: neither ESC nor the characters [ and 2 may turn up
// as typed keys.
TEST(KeyDecoder, SequenceCutShortByTheDelayLeaksNothing) {
  KeyDecoder d;
  std::vector<std::string> keys;
  DecodeKeyBytes(d, "\x1b[2", keys);
  DecodeKeyTimeout(d, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_FALSE(DecoderWaiting(d));
}

// Takes its input from the decoder's own table, so an entry added there is checked here without a
// new case, along with its Ctrl form where it has one.
TEST(KeyDecoder, EveryTableEntryAndModifierVariantGivesAKey) {
  for (const KeySequence& k : KeySequences()) {
    const std::string expected =
        k.extended ? Ext(k.code) : std::string(1, static_cast<char>(k.code));
    EXPECT_EQ(DecodeAllKeys(k.bytes), std::vector<std::string>{expected})
        << "sequence " << std::string(k.bytes.substr(1));
    // Plain one-byte keys and fixed sequences take no modifier, so there is no Ctrl form to build.
    if (!k.extended || k.modifiers == KeySequence::kFixed) continue;
    const std::string head(k.bytes.substr(0, k.bytes.size() - 1));
    const char last = k.bytes.back();
    // A tilde entry gets the modifier before its tilde: ESC [ 3 ~ becomes ESC [ 3 ; 5 ~. Any other
    // entry keeps just its last letter, so ESC O P becomes ESC [ 1 ; 5 P, in CSI form even though
    // the entry is SS3.
    const std::string ctrl =
        k.modifiers == KeySequence::kTilde ? head + ";5~" : "\x1b[1;5" + std::string(1, last);
    // A ctrl of 0 means that the key has no Ctrl code of its own, and the plain code is expected.
    const std::string ctrlKey = Ext(k.ctrl ? k.ctrl : k.code);
    EXPECT_EQ(DecodeAllKeys(ctrl), std::vector<std::string>{ctrlKey})
        << "Ctrl form of " << std::string(k.bytes.substr(1));
  }
}

TEST(KeyDecoder, ArbitraryBytesNeverLeaveTheDecoderStuck) {
  // Every two-byte combination after ESC and after CSI settles to nothing pending.
  for (int a = 0; a < 256; ++a) {
    // The second byte moves in steps of 7, giving 37 values for each of the 256 first bytes; with
    // three prefixes that makes 28416 sequences.
    for (int b = 0; b < 256; b += 7) {
      for (const std::string prefix : {"\x1b", "\x1b[", "\x1bO"}) {
        // A fresh decoder for each sequence, so that one left waiting cannot affect the next.
        KeyDecoder d;
        std::vector<std::string> keys;
        // Adding chars to a std::string keeps a zero byte, so NUL is tried in both places.
        const std::string bytes = prefix + static_cast<char>(a) + static_cast<char>(b);
        DecodeKeyBytes(d, bytes, keys);
        DecodeKeyTimeout(d, keys);
        // ASSERT stops at the first failure instead of repeating it for thousands of sequences.
        ASSERT_FALSE(DecoderWaiting(d));
        for (const std::string& key : keys) {
          // The two legal shapes of a key, as K and Ext build them: a single byte, or NUL and a
          // scan code.
          ASSERT_TRUE(key.size() == 1 || (key.size() == 2 && key[0] == '\0'));
        }
      }
    }
  }
}

}  // namespace
}  // namespace platform
