// The plain backend: keys from a pipe, screens as text.
#include "platform/plain.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

namespace platform {
namespace {

// A pipe plays standard input and a temporary file the output. The backend is installed for the
// whole process, so each test has to put the headless one back when it ends.
class PlainBackendTest : public ::testing::Test {
 protected:
  // The input is written before anything reads the pipe, so it must fit the pipe's buffer or the
  // write would block. With closeInput the backend meets the end of input after the last byte;
  // without it the pipe stays open and merely falls silent.
  void Start(const std::string& input, bool closeInput = true) {
    ASSERT_EQ(pipe(in_), 0);
    ASSERT_EQ(write(in_[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    if (closeInput) {
      close(in_[1]);
      // Marks the end as closed, so that TearDown does not close the descriptor a second time.
      in_[1] = -1;
    }
    out_ = std::tmpfile();
    ASSERT_NE(out_, nullptr);
    InstallBackend(MakePlainBackend(in_[0], fileno(out_)));
  }
  void TearDown() override {
    // Comes before the closing, so that the plain backend is not left installed on closed
    // descriptors.
    headless::Install();
    if (in_[0] >= 0) close(in_[0]);
    if (in_[1] >= 0) close(in_[1]);
    if (out_ != nullptr) std::fclose(out_);
  }
  std::string Transcript() {
    std::string text;
    // The backend writes through the same open file, so its offset stands at the end of the
    // output; without going back to the start nothing would be read.
    std::rewind(out_);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out_)) > 0) text.append(buf, n);
    return text;
  }
  // A screen is 25 rows, each ended by a line feed: "HELLO" with 24 blank rows, or a text of three
  // rows with 22.
  static std::string Rows(const std::string& first, int blankRows) {
    return first + "\n" + std::string(static_cast<size_t>(blankRows), '\n');
  }
  int in_[2] = {-1, -1};
  FILE* out_ = nullptr;
};

TEST_F(PlainBackendTest, WaitsGetTheKeysInOrderThenEscAtTheEnd) {
  Start("Y\x1b[An");
  EXPECT_EQ(WaitKey(), "Y");
  EXPECT_EQ(WaitKey(), headless::Ext(headless::kUp));
  EXPECT_EQ(WaitKey(), "n");
  // The pipe is empty and closed by now, so this ESC and the next are made up by the backend.
  EXPECT_EQ(WaitKey(), "\x1b");
  EXPECT_EQ(WaitKey(), "\x1b");
}

TEST_F(PlainBackendTest, ScreenIsWrittenAtAWaitWhenItChanged) {
  Start("abc");
  Locate(1, 1);
  Print("HELLO   ");
  WaitKey();
  WaitKey();  // unchanged: not written again
  Locate(3, 5);
  // Codes 201, 205 and 187, which the transcript shows as UTF-8 box characters after four blanks,
  // since printing starts in column 5.
  Print("\xc9\xcd\xbb");
  WaitKey();
  EXPECT_EQ(Transcript(), "=== screen 1 ===\n" + Rows("HELLO", 24) + "=== screen 2 ===\n" +
                              Rows("HELLO\n\n    ╔═╗", 22));
}

// Piped answers are all there from the start, so dropping them as typed-ahead keys would lose the
// reply meant for a later question.
TEST_F(PlainBackendTest, DiscardingKeysKeepsTheUnreadInput) {
  Start("Q");
  DiscardKeys();
  EXPECT_EQ(WaitKey(), "Q");
}

TEST_F(PlainBackendTest, BusyPollsSeeNoKeyButIdlePollingGetsOne) {
  Start("K", false);
  const auto start = std::chrono::steady_clock::now();
  // Drawing a progress count while polling: no key for a good while.
  for (int i = 0; std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500); ++i) {
    Locate(1, 1);
    // A new number each time changes the screen, which keeps the idle time from building up even
    // though 1.5 seconds is longer than the wait for an idle poll.
    Print(std::to_string(i));
    ASSERT_EQ(ReadKeyNoWait(), "");
  }
  // Polling without changing the screen: the key comes after about a second.
  const auto idle = std::chrono::steady_clock::now();
  std::string key;
  // The five-second limit makes a key that never comes a failure and not a hang.
  while (key.empty() && std::chrono::steady_clock::now() - idle < std::chrono::seconds(5)) {
    key = ReadKeyNoWait();
  }
  EXPECT_EQ(key, "K");
  // Slightly under a second, because the last screen change came just before idle was taken.
  EXPECT_GE(std::chrono::steady_clock::now() - idle, std::chrono::milliseconds(900));
  // The screen the key answers was written first.
  EXPECT_NE(Transcript().find("=== screen 1 ==="), std::string::npos);
}

TEST_F(PlainBackendTest, WaitingOnAtTheEndOfInputEndsTheProgram) {
  EXPECT_EXIT(
      {
        Start("");
        for (int i = 0; i < kEscapesAtEnd; ++i) {
          if (WaitKey() != "\x1b") _exit(98);
        }
        std::fprintf(stderr, "twenty\n");
        WaitKey();
        _exit(97);
      },
      ::testing::ExitedWithCode(kInputExhausted), "twenty\n.*input has ended");
}

TEST_F(PlainBackendTest, OnlyAStandInEscCountsAsTheInputRunningOut) {
  Start("Y\n\x1b\n");
  EXPECT_EQ(WaitKey(), "Y");
  EXPECT_EQ(WaitKey(), "\x1b");  // ESC on a line of its own: an answer
  EXPECT_FALSE(InputRanOut());
  EXPECT_EQ(WaitKey(), "\x1b");  // the stand-in
  // Both ESC keys look the same to the caller; this flag is what tells a real answer from the end
  // of the input.
  EXPECT_TRUE(InputRanOut());
}

TEST_F(PlainBackendTest, EndingForWantOfInputIsReportedOnce) {
  EXPECT_EXIT(
      {
        Start("");
        WaitKey();
        EndProgram(kInputExhausted);
      },
      ::testing::ExitedWithCode(kInputExhausted), "input has ended before the program was done");
}

std::string Keys(PlainKeys& reader, const std::string& bytes, bool byteByByte) {
  std::vector<std::string> keys;
  if (byteByByte) {
    for (char b : bytes) reader.Feed(std::string_view(&b, 1), keys);
  } else {
    reader.Feed(bytes, keys);
  }
  // Releases what is still held at the end, such as an ESC or a CR whose next byte never came.
  reader.Settle(keys);
  std::string all;  // keys joined by '|' (no key below holds one)
  for (const std::string& k : keys) all += (all.empty() ? "" : "|") + k;
  return all;
}

TEST(PlainKeys, LinesOfAnswers) {
  // An extended key holds a NUL byte, so the cases and the joined result are std::string and are
  // compared by length, not up to the first NUL.
  const std::string up = headless::Ext(headless::kUp);
  const struct {
    const char* what;
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"no line end", "Y", "Y"},
      {"LF ends the line", "Y\n", "Y"},
      {"CR LF ends the line", "Y\r\n", "Y"},
      {"two lines", "Y\nY\n", "Y|Y"},
      {"one line, two keys", "YN\n", "Y|N"},
      {"yes(1)", "y\ny\ny\n", "y|y|y"},
      {"an empty line is RETURN", "\n", "\r"},
      {"an empty CR LF line is RETURN", "\r\n", "\r"},
      {"empty lines between answers", "Y\n\nN\n", "Y|\r|N"},
      {"a lone CR is RETURN", "\r", "\r"},
      {"a lone CR within a line", "Y\rN\n", "Y|\r|N"},
      {"a lone CR, then CR LF", "\r\r\n", "\r"},
      {"ESC on its line is ESC, not Alt with the next line", "\x1b\nY\n", "\x1b|Y"},
      {"ESC CR LF", "\x1b\r\n", "\x1b"},
      {"an arrow on its line", "\x1b[A\n", up},
      {"a sequence cut short by the line end", "\x1b[1\nN", "N"},
  };
  // Each way of feeding gets its own reader, as a reader carries the state of its line from one
  // call to the next.
  for (const auto& c : cases) {
    PlainKeys whole;
    EXPECT_EQ(Keys(whole, c.bytes, false), c.keys) << c.what;
    PlainKeys bytewise;
    EXPECT_EQ(Keys(bytewise, c.bytes, true), c.keys) << c.what << ", byte by byte";
  }
}

TEST(PlainKeys, ACrWaitsForItsLineFeedUntilSettled) {
  PlainKeys reader;
  std::vector<std::string> keys;
  reader.Feed("Y\r", keys);
  EXPECT_EQ(keys, std::vector<std::string>{"Y"});
  EXPECT_TRUE(reader.Waiting());
  // The LF completes the CR LF that ends the line of Y, so no key is added. The next CR starts on
  // an empty line and becomes RETURN only through Settle.
  reader.Feed("\n", keys);
  EXPECT_FALSE(reader.Waiting());
  reader.Feed("\r", keys);
  reader.Settle(keys);  // no LF came in time: RETURN
  EXPECT_EQ(keys, (std::vector<std::string>{"Y", "\r"}));
  EXPECT_FALSE(reader.Waiting());
}

TEST(PlainScreenText, TrimsTrailingBlanksAndKeepsEveryRow) {
  ScreenState screen;
  screen.at(1, 1).ch = 201;
  screen.at(1, 2).ch = 'x';
  screen.at(1, 3).ch = 255;  // shown as a blank, trimmed too
  screen.at(25, 80).ch = 'z';
  const std::string text = PlainScreenText(screen);
  // Row 1 ends with its own line feed, rows 2 to 24 give the 23 empty lines, and row 25 keeps its
  // 79 leading blanks because only trailing ones are trimmed.
  EXPECT_EQ(text, "╔x\n" + std::string(23, '\n') + std::string(79, ' ') + "z\n");
}

TEST(PlainScreenText, CharacterInItsBackgroundColourShowsNothing) {
  ScreenState screen;
  const std::string typed = "secret";
  for (size_t i = 0; i < typed.size(); ++i) {
    // 0x11 is colour 1 on background 1, the way a masked password field is drawn; the text must
    // not reach the transcript.
    screen.at(3, static_cast<int>(i) + 1) = Cell{static_cast<uint8_t>(typed[i]), 0x11};
  }
  screen.at(3, 8) = Cell{'v', 0x19};  // bright blue on blue shows
  const std::string text = PlainScreenText(screen);
  // Seven blanks stand before v: six hidden letters and the untouched column 7.
  EXPECT_EQ(text, "\n\n" + std::string(7, ' ') + "v\n" + std::string(22, '\n'));
}

}  // namespace
}  // namespace platform
