// The plain backend: keys from a pipe, screens as text.
#include "platform/plain.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/headless.h"
#include "platform/platform.h"

namespace platform {
namespace {

class PlainBackendTest : public ::testing::Test {
 protected:
  void Start(const std::string& input, bool closeInput = true) {
    ASSERT_EQ(pipe(in_), 0);
    ASSERT_EQ(write(in_[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    if (closeInput) {
      close(in_[1]);
      in_[1] = -1;
    }
    out_ = std::tmpfile();
    ASSERT_NE(out_, nullptr);
    InstallBackend(MakePlainBackend(in_[0], fileno(out_)));
  }
  void TearDown() override {
    headless::Install();
    if (in_[0] >= 0) close(in_[0]);
    if (in_[1] >= 0) close(in_[1]);
    if (out_ != nullptr) std::fclose(out_);
  }
  std::string Transcript() {
    std::string text;
    std::rewind(out_);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out_)) > 0) text.append(buf, n);
    return text;
  }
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
  Print("\xc9\xcd\xbb");
  WaitKey();
  EXPECT_EQ(Transcript(), "=== screen 1 ===\n" + Rows("HELLO", 24) + "=== screen 2 ===\n" +
                              Rows("HELLO\n\n    ╔═╗", 22));
}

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
    Print(std::to_string(i));
    ASSERT_EQ(ReadKeyNoWait(), "");
  }
  // Polling without changing the screen: the key comes after about a second.
  const auto idle = std::chrono::steady_clock::now();
  std::string key;
  while (key.empty() && std::chrono::steady_clock::now() - idle < std::chrono::seconds(5)) {
    key = ReadKeyNoWait();
  }
  EXPECT_EQ(key, "K");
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

TEST(PlainScreenText, TrimsTrailingBlanksAndKeepsEveryRow) {
  ScreenState screen;
  screen.at(1, 1).ch = 201;
  screen.at(1, 2).ch = 'x';
  screen.at(1, 3).ch = 255;  // shown as a blank, trimmed too
  screen.at(25, 80).ch = 'z';
  const std::string text = PlainScreenText(screen);
  EXPECT_EQ(text, "╔x\n" + std::string(23, '\n') + std::string(79, ' ') + "z\n");
}

TEST(PlainScreenText, CharacterInItsBackgroundColourShowsNothing) {
  ScreenState screen;
  const std::string typed = "secret";
  for (size_t i = 0; i < typed.size(); ++i) {
    screen.at(3, static_cast<int>(i) + 1) = Cell{static_cast<uint8_t>(typed[i]), 0x11};
  }
  screen.at(3, 8) = Cell{'v', 0x19};  // bright blue on blue shows
  const std::string text = PlainScreenText(screen);
  EXPECT_EQ(text, "\n\n" + std::string(7, ' ') + "v\n" + std::string(22, '\n'));
}

}  // namespace
}  // namespace platform
