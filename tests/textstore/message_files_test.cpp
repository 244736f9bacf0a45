// Message files: sections and keys read by byte position.
#include <vector>

#include "textstore_fixture.h"
#include "varnolib/textstore/message_files.h"

namespace textstore_test {
namespace {

using varnolib::ReadMessageValue;

const char kSample[] =
    "' settings of the sample\r\n"
    "wrong]way[General]\r\n"
    "[General]\r\n"
    "NameLong=Beta\r\n"
    "Name = Alpha \r\n"
    "Path=C:\\A=B\r\n"
    "'[Hidden]\r\n"
    "key=small\r\n"
    "\r\n"
    "  [ Other ]\r\n"
    "MESSAGE1 text \"\"Line one\r\n"
    "Line two\"\" trailing\r\n"
    "Plain\r\n"
    "NoEquals\r\n"
    "MESSAGE2 \"\"only one pair\r\n"
    "[Last]\r\n"
    "LastKey=  end value";

// A text with each carriage return and line feed replaced by `lineEnd`.
std::string WithLineEnds(std::string text, const std::string& lineEnd) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.replace(at, 2, lineEnd);
    at += lineEnd.size();
  }
  return text;
}

class MessageFilesTest : public TextStoreTest {
 protected:
  void SetUp() override {
    TextStoreTest::SetUp();
    WriteHost("MSG/SAMPLE.MSG", kSample);
  }
  std::string Value(std::string section, const std::string& key,
                    const std::string& file = "SAMPLE.MSG") {
    std::string value = "unchanged";
    ReadMessageValue("D:\\MSG", file, section, key, value);
    return value;
  }
};

// Every case with the file's lines ended by carriage return and line feed, by a line feed alone,
// and by both in turn.
TEST_F(MessageFilesTest, SectionAndKeyTable) {
  struct Case {
    std::string section, key, value;
  };
  const Case cases[] = {
      {"General", "NameLong", "Beta"},
      {"general", "Name", "Beta"},     // a prefix finds the longer key on an earlier line
      {"GENERAL", "Name ", "Alpha"},   // trimmed value
      {"General", "Path", "C:\\A=B"},  // everything after the first "="
      {"General", "key", "small"},     // a commented "[" does not end the section
      {"General", "KEY", ""},          // keys keep their letter case
      {"Hidden", "key", ""},           // "'[" starts no header
      {"other", "MESSAGE1", "Line one\r\nLine two"},
      {"OTHER", "Plain", ""},  // no "="
      {"Other", "NoEquals", ""},
      {"Other", "MESSAGE2", ""},         // one pair of quotes only
      {"Other", "Name", ""},             // keys of another section are not seen
      {"Last", "LastKey", "end value"},  // the last section runs to the end of the file
      {"Missing", "Name", ""},
  };
  std::string mixed = kSample;
  for (size_t at = mixed.find("\r\n"), n = 0; at != std::string::npos;
       at = mixed.find("\r\n", at + 1), ++n) {
    if (n % 2 == 1) mixed.erase(at, 1);
  }
  const struct {
    const char* name;
    std::string file;
    std::string lineEnd;  // the line end inside a message text (its second line)
  } files[] = {
      {"CR LF", kSample, "\r\n"},
      {"LF", WithLineEnds(kSample, "\n"), "\n"},
      {"mixed", mixed, mixed.find("Line one\r\n") != std::string::npos ? "\r\n" : "\n"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    WriteHost("MSG/SAMPLE.MSG", f.file);
    for (const Case& c : cases) {
      EXPECT_EQ(Value(c.section, c.key), WithLineEnds(c.value, f.lineEnd))
          << c.section << " / " << c.key;
    }
  }
  EXPECT_FALSE(dos::IsOpen(1));
}

TEST_F(MessageFilesTest, SectionNameIsTurnedIntoCapitals) {
  std::string section = "gEnEral";
  std::string value;
  ReadMessageValue("D:\\MSG", "SAMPLE.MSG", section, "Path", value);
  EXPECT_EQ(section, "GENERAL");
  EXPECT_EQ(value, "C:\\A=B");
}

TEST_F(MessageFilesTest, MissingFileShowsNothingAndKeepsTheValue) {
  const auto before = platform::Screen().cells;
  EXPECT_EQ(Value("General", "Name", "NONE.MSG"), "unchanged");
  EXPECT_TRUE(platform::Screen().cells == before);
  EXPECT_EQ(varnolib::MessageSwitch, "");  // the silenced check used the switch up
  EXPECT_EQ(Value("General", "Name"), "Beta");
  EXPECT_EQ(varnolib::MessageSwitch, "");  // also when the file was found
  std::string value = "kept";
  std::string section = "General";
  ReadMessageValue("", "SAMPLE.MSG", section, "Name", value);
  EXPECT_EQ(value, "kept");
}

TEST_F(MessageFilesTest, SectionAsTheLastLineHasNoBody) {
  WriteHost("MSG/TAIL.MSG", "a=1\r\n[Tail]\r\n");
  EXPECT_EQ(Value("Tail", "a", "TAIL.MSG"), "");
  WriteHost("MSG/TAIL2.MSG", "a=1\r\n[Tail]");
  EXPECT_EQ(Value("Tail", "a", "TAIL2.MSG"), "");
}

TEST_F(MessageFilesTest, BodyPositionsCountBytesFromOne) {
  struct Case {
    std::string section;
    int64_t start, end;
  };
  const struct {
    std::string file;
    std::vector<Case> cases;
  } files[] = {
      {"[A]\r\nx=1\r\n  [B]\r\n", {{"a", 6, 12}, {"B", 18, 0}, {"C", 0, 0}}},
      {"[A]\nx=1\n  [B]\n", {{"a", 5, 10}, {"B", 15, 0}, {"C", 0, 0}}},
  };
  for (const auto& f : files) {
    WriteHost("MSG/POS.MSG", f.file);
    ASSERT_EQ(dos::Open(20, "D:\\MSG\\POS.MSG", dos::OpenMode::kBinary), 0);
    for (const Case& c : f.cases) {
      std::string section = c.section;
      int64_t start = -1, end = -1;
      varnolib::FindMessageSection(20, section, start, end);
      EXPECT_EQ(start, c.start) << c.section;
      EXPECT_EQ(end, c.end) << c.section;
    }
    const Case& a = f.cases[0];
    std::string value;
    varnolib::FindMessageKey(20, a.start, a.end, "x", value);
    EXPECT_EQ(value, "1");
    varnolib::FindMessageKey(20, 0, a.end, "x", value);
    EXPECT_EQ(value, "");
    dos::Close(20);
  }
}

// Headers, keys and quote pairs that straddle the reader's block boundaries are found: the
// section is moved across the first 64 KB boundary one byte at a time.
TEST_F(MessageFilesTest, EntriesAcrossBlockBoundaries) {
  for (int shift = 0; shift < 24; ++shift) {
    std::string text = "[Fill]\r\n";
    while (text.size() < 65536 - 12 + static_cast<size_t>(shift)) text += "f=1\r\n";
    text.resize(65536 - 12 + static_cast<size_t>(shift), 'f');
    text += "\r\n[Target]\r\nMESSAGE9 \"\"across\r\nlines\"\"\r\nkey=found\r\n[End]\r\n";
    WriteHost("MSG/BIG.MSG", text);
    EXPECT_EQ(Value("target", "key", "BIG.MSG"), "found") << shift;
    EXPECT_EQ(Value("target", "MESSAGE9", "BIG.MSG"), "across\r\nlines") << shift;
  }
}

}  // namespace
}  // namespace textstore_test
