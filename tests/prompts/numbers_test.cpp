// Number field, menu numbers and the value helpers, on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "support/scripted_backend.h"
#include "platform/platform.h"
#include "varnolib/files/result_words.h"
#include "varnolib/varnolib.h"

namespace {

namespace headless = platform::headless;
using headless::Ext;

const std::string kEsc(1, '\x1b');
const std::string kCr(1, '\r');
const std::string kBs(1, '\b');

class Numbers : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Install();
    varnolib::InitSharedScreen();
    platform::SetColors(15, 1);
    platform::ClearScreen();
    varnolib::MenuPage = 1;
    varnolib::MessageSwitch.clear();
  }
  // Runs a number field at row 10, column 20.
  static std::string Field(int16_t largest, std::string& value, const std::string& noAuto = "") {
    platform::Locate(10, 20);
    std::string key = "unset";
    varnolib::NumberField(largest, key, value, noAuto);
    return key;
  }
};

TEST_F(Numbers, FullValidFieldIsAcceptedAtOnce) {
  headless::TypeKeys("250");
  std::string value;
  EXPECT_EQ(Field(250, value), kCr);
  EXPECT_EQ(value, "250");
  EXPECT_EQ(headless::RowText(10, 20, 24), "(250)");
  EXPECT_FALSE(platform::CursorVisible());
  EXPECT_LT(headless::Now() - headless::kStartTime, 0.1);
  EXPECT_EQ(headless::Beeps(), 0);
}

TEST_F(Numbers, EmptyFieldAndEscape) {
  headless::TypeKeys("x" + kEsc);  // a letter is ignored without a beep
  std::string value = "   ";
  EXPECT_EQ(Field(250, value), kEsc);
  EXPECT_EQ(headless::RowText(10, 20, 24), "(   )");
  EXPECT_EQ(headless::RowAttrs(10, 20, 24), std::string(5, '\x1f'));
  EXPECT_EQ(value, "");
  EXPECT_EQ(headless::Beeps(), 0);
}

TEST_F(Numbers, ReturnOnAnEmptyFieldBeeps) {
  headless::TypeKeys(kCr + kEsc);
  std::string value;
  EXPECT_EQ(Field(250, value), kEsc);
  EXPECT_EQ(headless::Beeps(), 1);
}

TEST_F(Numbers, TooLargeValueIsShownAndRefused) {
  const double t0 = headless::kStartTime;
  headless::TypeKeys("260");
  headless::TypeKeyAt(t0 + 1.0, kCr);   // refused: still too large
  headless::TypeKeyAt(t0 + 2.0, kBs);   // back to 26
  headless::TypeKeyAt(t0 + 2.1, kEsc);  // before the automatic accept
  std::string value;
  EXPECT_EQ(Field(250, value), kEsc);
  EXPECT_EQ(value, "26");
  EXPECT_EQ(headless::Beeps(), 2);  // the pop-up after "0" and after RETURN
  EXPECT_EQ(headless::RowText(10, 20, 24), "(26 )");
  // The pop-up saved and restored the 16 cells under the field.
  EXPECT_EQ(varnolib::WindowRow, 11);
  EXPECT_EQ(varnolib::WindowCol, 19);
  EXPECT_EQ(varnolib::WindowWidth, 16);
  EXPECT_EQ(headless::RowText(11, 19, 34), std::string(16, ' '));
  EXPECT_EQ(headless::RowAttrs(11, 19, 34), std::string(16, '\x1f'));
}

TEST_F(Numbers, TooLargeValueIsHandedBackAsTyped) {
  headless::TypeKeys("260");
  headless::TypeKeyAt(headless::kStartTime + 1.0, kEsc);
  std::string value;
  EXPECT_EQ(Field(250, value), kEsc);
  EXPECT_EQ(value, "260");
  EXPECT_EQ(headless::RowText(10, 20, 24), "(260)");
}

TEST_F(Numbers, TooLargePopupBesideAFieldOnTheBottomRow) {
  headless::TypeKeys("9");
  headless::TypeKeyAt(headless::kStartTime + 1.0, kEsc);
  platform::Locate(24, 10);
  std::string key, value;
  varnolib::NumberField(5, key, value, "");
  EXPECT_EQ(varnolib::WindowRow, 24);
  EXPECT_EQ(varnolib::WindowCol, 16);
  EXPECT_EQ(value, "9");
}

// Where the pop-up shows and in which colours, seen while it waits: under the field one column
// to the left, beside it on the bottom rows, never right of column 64.
TEST_F(Numbers, TooLargePopupPlaceAndColours) {
  struct Case {
    uint8_t mode;
    int row0, col0;
    int row, col;
    uint8_t attr;
  };
  const Case cases[] = {
      {3, 10, 20, 11, 19, 0x0E},  // yellow on black
      {3, 24, 10, 24, 16, 0x0E},  // bottom row: beside the field
      {3, 5, 70, 6, 64, 0x0E},    // the column is at most 64
      {3, 24, 60, 24, 59, 0x0E},  // the window never covers row 25
      {7, 10, 20, 11, 19, 0x7F},  // monochrome: bright on grey
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row0) + "," + std::to_string(c.col0));
    headless::Install();
    headless::SetVideoMode(c.mode);
    varnolib::InitSharedScreen();
    platform::SetColors(7, 0);
    platform::ClearScreen();
    headless::TypeKeys("9");
    std::string text, attrs;
    bool cursorShown = true;
    headless::TypeAction([&] {
      text = headless::RowText(c.row, c.col, c.col + 15);
      attrs = headless::RowAttrs(c.row, c.col, c.col + 15);
      cursorShown = platform::CursorVisible();
    });
    headless::TypeKeyAt(headless::kStartTime + 5.0, kEsc);
    platform::Locate(c.row0, c.col0);
    std::string key, value;
    varnolib::NumberField(5, key, value, "");
    EXPECT_EQ(text, "NUMBER TOO LARGE");
    EXPECT_EQ(attrs, std::string(16, static_cast<char>(c.attr)));
    EXPECT_FALSE(cursorShown);
    EXPECT_EQ(key, kEsc);
    EXPECT_EQ(headless::Beeps(), 1);
  }
}

TEST_F(Numbers, ValidValueIsAcceptedAfterAPause) {
  std::string value = "7";
  EXPECT_EQ(Field(250, value), kCr);
  EXPECT_EQ(value, "7");
  const double waited = headless::Now() - headless::kStartTime;
  EXPECT_GT(waited, 1.2);
  EXPECT_LT(waited, 1.3);
}

TEST_F(Numbers, NoAutoWaitsForReturn) {
  headless::TypeKeyAt(headless::kStartTime + 5.0, kCr);
  std::string value = "7";
  EXPECT_EQ(Field(250, value, "Y"), kCr);
  EXPECT_EQ(value, "7");
  EXPECT_GE(headless::Now() - headless::kStartTime, 5.0);
}

TEST_F(Numbers, EditingKeys) {
  struct Case {
    std::vector<std::string> keys;
    int16_t largest;
    std::string value, key, shown;
    int beeps;
    std::string noAuto = "";
  };
  const std::vector<Case> cases = {
      {{"1", "2", Ext(75), "5", "0"}, 250, "150", kCr, "(150)", 0},  // left arrow = Backspace
      {{"1", Ext(72), "9", "9"}, 250, "199", kCr, "(199)", 0},       // other arrows ignored
      // A full field drops its last digit for the new one.
      {{"2", "4", "9", "8", kCr}, 250, "248", kCr, "(248)", 0, "Y"},
      {{"3"}, 9, "3", kCr, "(3)", 0},              // one digit fills the field
      {{"0", kCr, "5"}, 9, "5", kCr, "(5)", 1},    // 0 is shown, RETURN on it beeps
      {{"0", "0", kEsc}, 9, "0", kEsc, "(0)", 0},  // the new digit replaces the old
      {{"4", "2", kCr}, 250, "42", kCr, "(42 )", 0},
      {{kBs, kBs, "8", kEsc}, 250, "8", kEsc, "(8  )", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SetUp();
    for (const std::string& k : c.keys) headless::TypeKey(k);
    std::string value;
    EXPECT_EQ(Field(c.largest, value, c.noAuto), c.key);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(headless::RowText(10, 20, 19 + static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(headless::Beeps(), c.beeps);
  }
}

TEST_F(Numbers, MenuNumberKeys) {
  struct Case {
    std::string keyIn;
    std::vector<std::string> keys;
    int16_t highest;
    std::string key;
    int16_t number;
    int beeps;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", {"7"}, 15, "7", 7, 0, "-"},
      {"", {"1", "3"}, 15, "13", 13, 0, ""},
      {"", {"1", kCr}, 15, "1", 1, 0, ""},
      {"", {"1", "6", "5"}, 15, "15", 15, 1, ""},  // 16 is above 15
      {"", {"1", "a"}, 15, "0", 1, 0, "A"},        // a printable key ends the prompt
      {"", {"1", "/"}, 15, "0", 1, 0, "/"},
      {"", {"1", " "}, 15, kEsc, 1, 0, ""},
      {"", {"1", Ext(59), kEsc}, 15, kEsc, 1, 1, ""},
      {"", {"0"}, 15, "0", 1, 0, "-"},
      {"", {"x"}, 15, "X", 0, 0, "-"},
      {"", {kCr}, 15, kCr, 0, 0, "-"},
      {"", {Ext(72)}, 15, Ext(72), 0, 0, "-"},
      {"", {"7"}, 5, "7", 7, 0, "-"},  // not above 5 + 2
      {"", {"8", "3"}, 5, "3", 3, 1, "-"},
      {"", {"1"}, 5, "1", 1, 0, "-"},  // below 9 items no second digit can follow
      {"1", {"4"}, 15, "14", 14, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyIn + "/" + std::to_string(c.highest) + " -> " + c.key);
    SetUp();
    varnolib::MessageSwitch = "-";
    platform::Locate(12, 30);
    for (const std::string& k : c.keys) headless::TypeKey(k);
    std::string key = c.keyIn;
    int16_t number = -1;
    varnolib::MenuNumber(key, number, c.highest, 1);
    EXPECT_EQ(key, c.key);
    if (c.key != kEsc) {
      EXPECT_EQ(number, c.number);
    }
    EXPECT_EQ(headless::Beeps(), c.beeps);
    EXPECT_EQ(varnolib::MessageSwitch, c.message);
    EXPECT_EQ(headless::KeysLeft(), 0u);
  }
}

// A keyboard whose keys were all typed before the program reads them, as a burst typed in one
// go arrives: DiscardKeys drops whatever is still waiting, as the PC's does.
class TypedAheadKeyboard final : public testing_support::ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;
  void DiscardKeys() override { keys_.clear(); }
};

// "12" typed in one burst is item 12: the second-digit prompt takes the 2 already waiting.
TEST_F(Numbers, MenuNumberKeepsTheSecondDigitTypedAhead) {
  for (const char* burst : {"12", "1\r", "1a"}) {
    SCOPED_TRACE(burst);
    platform::InstallBackend(std::make_unique<TypedAheadKeyboard>(burst));
    ASSERT_EQ(headless::RunProgram([] { varnolib::InitSharedScreen(); }), -1);
    platform::Locate(12, 30);
    std::string key;
    int16_t number = 0;
    ASSERT_EQ(headless::RunProgram([&] { varnolib::MenuNumber(key, number, 15, 1); }), -1);
    EXPECT_EQ(number, burst[1] == '2' ? 12 : 1);
    EXPECT_EQ(key, burst[1] == '2' ? "12" : burst[1] == '\r' ? "1" : "0");
  }
}

TEST_F(Numbers, SecondDigitPrompt) {
  platform::Locate(12, 30);
  platform::Print("menu text");
  platform::Locate(12, 30);
  headless::TypeKeys("1");
  std::string key;
  int16_t number = 0;
  const int status = headless::RunProgram([&] { varnolib::MenuNumber(key, number, 15, 2); });
  ASSERT_EQ(status, headless::kScriptExhausted);  // ended while the prompt waited
  EXPECT_EQ(headless::RowText(12, 1, 27), " (1_) Enter second number. ");
  EXPECT_EQ(headless::RowAttrs(12, 1, 27), std::string(27, '\x0e'));
  EXPECT_EQ(headless::RowText(12, 28, 80), std::string(53, ' '));
  EXPECT_EQ(headless::RowText(13), std::string(80, ' '));

  // The prompt goes away and the colours of the row come back.
  SetUp();
  platform::Locate(12, 30);
  headless::TypeKeys("1" + kCr);
  varnolib::MenuNumber(key, number, 15, 1);
  EXPECT_EQ(headless::RowText(12), std::string(80, ' '));
  EXPECT_EQ(platform::Foreground(), 15);
  EXPECT_EQ(platform::Background(), 1);
}

TEST(ValueHelpers, DigitToItem) {
  struct Case {
    int16_t page;
    std::string key;
    int16_t item;
  };
  const Case cases[] = {
      {3, "4", 24}, {2, "3", 13}, {1, "9", 9},  {2, "0", 10},    {3, Ext(59), 0},
      {1, "A", 0},  {1, "", 0},   {2, "12", 0}, {2, "125", 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    varnolib::MenuPage = c.page;
    int16_t item = -1;
    varnolib::DigitToItem(c.key, item);
    EXPECT_EQ(item, c.item);
  }
  varnolib::MenuPage = 1;
}

TEST(ValueHelpers, RoundTo) {
  struct Case {
    double value;
    int16_t decimals;
    double expected;
  };
  const Case cases[] = {
      {2.125, 2, 2.12},
      {2.375, 2, 2.38},
      {2.7, 0, 2.0},
      {-2.7, 0, -2.0},
      {0.5, 0, 0.0},
      {3.0, 2, 3.0},
      {1.25, 1, 1.2},  // half to even
      {-1.125, 2, -1.12},
      {2.0625, 3, 2.062},  // factor above 100: the fraction alone is rounded
      {25000000.125, 2, 25000000.12},
      {-25000000.125, 2, -25000000.12},  // would pass 32 bits scaled
      {1234.5678, 9, 1234.5678},
      {126.0, -1, 126.0},
      {126.4, -1, 130.0},
      {2.5, 400, 2.5},
      {2.5, -400, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + "/" + std::to_string(c.decimals));
    double v = c.value;
    varnolib::RoundTo(v, c.decimals);
    EXPECT_DOUBLE_EQ(v, c.expected);
  }
}

TEST(ValueHelpers, SplitInThree) {
  struct Case {
    int16_t total, first, second, third, rest;
  };
  const Case cases[] = {
      {600, 254, 254, 92, 0}, {0, 0, 0, 0, 0},         {254, 254, 0, 0, 0},
      {255, 254, 1, 0, 0},    {762, 254, 254, 254, 0}, {800, 254, 254, 254, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    int16_t a = -1, b = -1, d = -1, total = c.total;
    varnolib::SplitInThree(a, b, d, total);
    EXPECT_EQ(a, c.first);
    EXPECT_EQ(b, c.second);
    EXPECT_EQ(d, c.third);
    EXPECT_EQ(total, c.rest);
  }
}

TEST(ValueHelpers, BalanceWidth) {
  struct Case {
    size_t length;
    int16_t width, newWidth, lines;
  };
  const Case cases[] = {
      {85, 40, 43, 2}, {90, 40, 40, 3}, {30, 40, 40, 1}, {0, 40, 40, 1},
      {40, 40, 41, 1}, {80, 40, 41, 2}, {81, 40, 41, 2}, {5, 0, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + "/" + std::to_string(c.width));
    int16_t width = c.width, lines = -1;
    varnolib::BalanceWidth(std::string(c.length, 'x'), width, lines);
    EXPECT_EQ(width, c.newWidth);
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
