// Text store files byte for byte: creating, saving, reusing records through the free stack,
// reading, exporting, switching files, and damaged or failing files.
#include <set>

#include "textstore_fixture.h"
#include "varnolib/textstore/text_store.h"

namespace textstore_test {
namespace {

using varnolib::OpenTextFile;
using varnolib::ReadTextChain;
using varnolib::StatusWord;
using varnolib::TextRecCount;
using varnolib::WriteTextChain;

const std::string kStore = "D:\\STORE.TXT";

std::string Zeros(int records) {
  return std::string(static_cast<size_t>(records) * 150, '\0');
}

TEST_F(TextStoreTest, CreateWritesTwoHeaderRecords) {
  CreateStore(kStore);
  EXPECT_TRUE(SameBytes(ReadHost("STORE.TXT"), HeaderRecord(10) + HeaderRecord(10)));
  EXPECT_EQ(TextRecCount, 10);
  EXPECT_EQ(varnolib::TextFileName, kStore);
}

// The worked sequence on one file: a 300-character text in records 11 to 13, a 100-character
// rewrite that reuses 13 and pushes 12 then 11, a new text that pops 11 then 12, and an empty text
// that frees a chain again.
TEST_F(TextStoreTest, SaveRewriteAndReuseThroughTheFreeStack) {
  CreateStore(kStore);
  const std::string text = Pattern(300);
  const int32_t s = SaveInto(kStore, 0, text, "X");
  EXPECT_EQ(s, 11);
  EXPECT_EQ(StatusWord, kStore);  // a successful save reports nothing
  std::string expected = HeaderRecord(13) + HeaderRecord(10) + Zeros(8) +
                         DataRecord(0, 7, 12, text.substr(0, 132), 1, 'X', 1234567) +
                         DataRecord(0, 7, 13, text.substr(132, 132), 2, 'X', 1234567) +
                         DataRecord(0, 7, 0, text.substr(264), 3, 'X', 1234567);
  ASSERT_TRUE(SameBytes(ReadHost("STORE.TXT"), expected));
  EXPECT_EQ(ReadFrom(kStore, 11), text);

  // Rewrite with 100 characters, no flag (each record keeps its own), a new stamp.
  varnolib::TextStamp = 555;
  const std::string shorter = Pattern(100, 'a');
  const int32_t s2 = SaveInto(kStore, s, shorter);
  EXPECT_EQ(s2, 13);
  expected = HeaderRecord(13) + HeaderRecord(12) + Zeros(8) +
             FreedRecord(12, 12, text.substr(0, 132), 1, 'X', 1234567) +
             FreedRecord(11, 13, text.substr(132, 132), 2, 'X', 1234567) +
             DataRecord(0, 7, 0, shorter, 1, 'X', 555);
  ASSERT_TRUE(SameBytes(ReadHost("STORE.TXT"), expected));
  EXPECT_EQ(ReadFrom(kStore, 13), shorter);

  // A new two-record text pops 11 (the top) and then 12.
  const std::string two = Pattern(200, 'K');
  const int32_t s3 = SaveInto(kStore, 0, two, "Y");
  EXPECT_EQ(s3, 11);
  expected = HeaderRecord(13) + HeaderRecord(10) + Zeros(8) +
             DataRecord(0, 7, 12, two.substr(0, 132), 1, 'Y', 555) +
             DataRecord(0, 7, 0, two.substr(132), 2, 'Y', 555) +
             DataRecord(0, 7, 0, shorter, 1, 'X', 555);
  ASSERT_TRUE(SameBytes(ReadHost("STORE.TXT"), expected));

  // Saving an empty text over the two-record chain frees it: 12 is pushed first.
  const int32_t s4 = SaveInto(kStore, s3, "");
  EXPECT_EQ(s4, 0);
  expected = HeaderRecord(13) + HeaderRecord(12) + Zeros(8) +
             FreedRecord(12, 12, two.substr(0, 132), 1, 'Y', 555) +
             FreedRecord(11, 0, two.substr(132), 2, 'Y', 555) +
             DataRecord(0, 7, 0, shorter, 1, 'X', 555);
  EXPECT_TRUE(SameBytes(ReadHost("STORE.TXT"), expected));
}

TEST_F(TextStoreTest, ReplicaSavesANewChainAndLeavesTheOldOne) {
  CreateStore(kStore);
  const int32_t s = SaveInto(kStore, 0, Pattern(300), "X");
  const std::string before = ReadHost("STORE.TXT");
  varnolib::ReplicaSwitch = "REPLICA";
  const int32_t s2 = SaveInto(kStore, s, Pattern(140, 'b'));
  EXPECT_EQ(s2, 14);
  const std::string after = ReadHost("STORE.TXT");
  EXPECT_EQ(after.substr(150, 12 * 150), before.substr(150, 12 * 150));  // records 2..13
  EXPECT_EQ(GetLe32(after, 0), 15);
  EXPECT_EQ(ReadFrom(kStore, s), Pattern(300));
  EXPECT_EQ(ReadFrom(kStore, s2), Pattern(140, 'b'));
  // Deleting under REPLICA leaves the chain as well.
  varnolib::DatabaseFile = "STORE";
  WriteHost("EXTERNAL.STORE", after);
  int32_t start = s;
  WriteTextChain(5, start, "", "");
  EXPECT_TRUE(SameBytes(ReadHost("EXTERNAL.STORE"), after));
}

TEST_F(TextStoreTest, OperationOneSavesIntoTheExternalFileAndDeleteFreesIt) {
  CreateStore("D:\\EXTERNAL.DB");
  int32_t s = 0;
  WriteTextChain(1, s, Pattern(150), "F");
  EXPECT_EQ(s, 11);
  WriteTextChain(5, s, "", "");
  EXPECT_EQ(s, 11);  // a delete leaves the start alone
  const std::string bytes = ReadHost("EXTERNAL.DB");
  EXPECT_EQ(GetLe32(bytes, 150), 12);              // top of the stack
  EXPECT_EQ(GetLe32(RecordOf(bytes, 11), 0), 12);  // 12 pushed first
  EXPECT_EQ(GetLe32(RecordOf(bytes, 12), 0), 11);
  EXPECT_EQ(GetLe32(RecordOf(bytes, 11), 4), 0);  // owner cleared
  EXPECT_EQ(RecordOf(bytes, 12)[12], '\0');       // freed mark
}

TEST_F(TextStoreTest, AllZeroLayoutTrailerIsRefused) {
  CreateStore("D:\\EXTERNAL.DB");
  const std::string before = ReadHost("EXTERNAL.DB");
  int32_t s = 0;
  hl::TypeKeys("\r");  // ends the error panel at once
  WriteTextChain(1, s, "record data" + std::string(10, '\0'), "");
  EXPECT_EQ(StatusWord, "ABORTSAVE");
  EXPECT_EQ(varnolib::WindowRow, 12);  // the save error panel (code 6)
  EXPECT_EQ(varnolib::WindowHeight, 3);
  EXPECT_EQ(varnolib::WindowWidth, 38);
  EXPECT_EQ(s, 0);
  EXPECT_TRUE(SameBytes(ReadHost("EXTERNAL.DB"), before));
  // Through operation 4 the same text is stored: the check belongs to database texts.
  EXPECT_EQ(SaveInto(kStore, 0, "record data" + std::string(10, '\0')), 11);
}

TEST_F(TextStoreTest, OldChainOfAnotherOwnerIsNeitherReusedNorFreed) {
  CreateStore(kStore);
  varnolib::TextOwner = 1;
  const int32_t theirs = SaveInto(kStore, 0, Pattern(200));  // 11, 12
  varnolib::TextOwner = 2;
  const int32_t mine = SaveInto(kStore, theirs, Pattern(50, 'q'));
  EXPECT_EQ(mine, 13);
  EXPECT_EQ(GetLe32(ReadHost("STORE.TXT"), 150), 10);  // nothing freed
  EXPECT_EQ(ReadFrom(kStore, theirs), Pattern(200));

  // A chain whose second record belongs to someone else: only the first is reused.
  varnolib::TextOwner = 1;
  const int32_t a = SaveInto(kStore, 0, Pattern(264));  // 14 -> 15
  std::string bytes = ReadHost("STORE.TXT");
  bytes.replace(14 * 150 + 4, 4, Le32(9));  // record 15 now owned by 9
  OpenTextFile("CLOSE");
  WriteHost("STORE.TXT", bytes);
  const int32_t b = SaveInto(kStore, a, Pattern(264, 'z'));
  EXPECT_EQ(b, 14);
  EXPECT_EQ(GetLe32(ReadHost("STORE.TXT"), 13 * 150 + 8), 16);  // 14 -> 16
  EXPECT_EQ(ReadFrom(kStore, b), Pattern(264, 'z'));
  EXPECT_EQ(GetLe32(ReadHost("STORE.TXT"), 14 * 150 + 4), 9);  // untouched
}

TEST_F(TextStoreTest, ReadingStartZeroMissingStartAndTrailingBlanks) {
  CreateStore(kStore);
  EXPECT_EQ(ReadFrom(kStore, 0), "");
  // A file whose count is 20: start 5000 does not exist.
  std::string bytes = HeaderRecord(20) + HeaderRecord(10) + Zeros(8);
  for (int r = 11; r <= 20; ++r) bytes += DataRecord(0, 7, 0, "x", 1, ' ', 0);
  bytes.replace(15 * 150 + 12, 10, "   lead   ");  // record 16: blanks before and after
  OpenTextFile("CLOSE");
  WriteHost("STORE.TXT", bytes);
  EXPECT_EQ(ReadFrom(kStore, 5000), "TEXTLINE 5000 DOES NOT EXIST");
  EXPECT_EQ(ReadFrom(kStore, 21), "TEXTLINE 21 DOES NOT EXIST");
  EXPECT_EQ(ReadFrom(kStore, -3), "TEXTLINE-3 DOES NOT EXIST");
  EXPECT_EQ(ReadFrom(kStore, 16), "   lead");
  // Blanks inside a text, at a piece boundary, stay; only the end is trimmed.
  const std::string text = Pattern(131) + "  " + Pattern(10) + "    ";
  const int32_t s = SaveInto(kStore, 0, text);
  EXPECT_EQ(ReadFrom(kStore, s), Pattern(131) + "  " + Pattern(10));
}

TEST_F(TextStoreTest, FileCodesChooseTheirFiles) {
  varnolib::StartDir = "D:\\START";
  fs::create_directories(Host("START"));
  fs::create_directories(Host("XFER"));
  fs::create_directories(Host("MSG"));
  struct Case {
    int16_t code;
    std::string setup;  // which setting to vary
    std::string file;   // host file expected to be opened
  };
  const Case cases[] = {
      {1, "", "EXTERNAL.DB"},
      {1, "IMPORT", "XFER/TRANSFER.TXT"},
      {2, "", "START/MESSAGE.1"},
      {2, "MSGDIR", "MSG/MESSAGE.1"},
      {3, "", "XFER/TRANSFER.TXT"},
      {3, "LETTER", "TRANSFER.TXT"},
      {4, "", "EXTERNAL.OTHER"},
      {5, "", "GENERAL.KVX"},
      {5, "TRANSFER", "XFER/TRANSFER.KVX"},
  };
  for (const Case& c : cases) {
    ResetSettings();
    OpenTextFile("CLOSE");
    if (c.setup == "IMPORT") varnolib::TransferMode = "IMPORT";
    if (c.setup == "MSGDIR") varnolib::MessageDir = "D:\\MSG";
    if (c.setup == "LETTER") varnolib::TransferDir = "D";  // a drive letter gains ":"
    if (c.setup == "TRANSFER") varnolib::DatabaseFile = "TRANSFER";
    const std::string content =
        "code " + std::to_string(c.code) + (c.setup.empty() ? "" : " " + c.setup);
    WriteHost(c.file, HeaderRecord(11) + HeaderRecord(10) + Zeros(8) +
                          DataRecord(0, 7, 0, content, 1, ' ', 0));
    std::string text;
    ReadTextChain(c.code, text, 11);
    EXPECT_EQ(text, content) << c.code << " " << c.setup;
    fs::remove(Host(c.file));
  }
}

TEST_F(TextStoreTest, OpenTextFileSwitchesOnlyWhenTheNameChanges) {
  CreateStore(kStore);
  CreateStore("D:\\OTHER.TXT");
  OpenTextFile(kStore);
  EXPECT_EQ(TextRecCount, 10);
  // The same name again reads nothing: a change on disk is not seen.
  std::string bytes = ReadHost("STORE.TXT");
  bytes.replace(0, 4, Le32(33));
  WriteHost("STORE.TXT", bytes);
  OpenTextFile(kStore);
  EXPECT_EQ(TextRecCount, 10);
  OpenTextFile("");
  EXPECT_EQ(varnolib::TextFileName, kStore);
  // CLOSE closes file 8; the same name then opens it again and reads record 1.
  OpenTextFile("CLOSE");
  EXPECT_FALSE(dos::IsOpen(8));
  EXPECT_EQ(varnolib::TextFileName, "CLOSE");
  OpenTextFile(kStore);
  EXPECT_TRUE(dos::IsOpen(8));
  EXPECT_EQ(TextRecCount, 10);  // cut to the records the file holds (2, at least the header)
  // A missing file is created empty.
  OpenTextFile("D:\\NEW.TXT");
  EXPECT_TRUE(fs::exists(Host("NEW.TXT")));
  EXPECT_EQ(TextRecCount, 0);
  // Switching to another file closes the first.
  OpenTextFile("D:\\OTHER.TXT");
  EXPECT_EQ(varnolib::TextFileName, "D:\\OTHER.TXT");
  EXPECT_EQ(TextRecCount, 10);
}

TEST_F(TextStoreTest, ExportCopiesTheChainToTheEndOfTheTransferFile) {
  CreateStore("D:\\EXTERNAL.DB");
  int32_t first = 0;
  WriteTextChain(1, first, Pattern(20), "a");  // 11: another text before
  int32_t s = 0;
  varnolib::TextStamp = 42;
  WriteTextChain(1, s, Pattern(300, 'c'), "F");  // 12 -> 13 -> 14
  ASSERT_EQ(s, 12);
  fs::create_directories(Host("XFER"));
  CreateStore("D:\\XFER\\TRANSFER.TXT");
  int32_t one = first;
  WriteTextChain(6, one, "", "");
  EXPECT_EQ(one, 11);
  int32_t e = s;
  WriteTextChain(6, e, "", "");
  EXPECT_EQ(e, 12);
  EXPECT_FALSE(dos::IsOpen(7));
  const std::string text = Pattern(300, 'c');
  const std::string expected = HeaderRecord(14) + HeaderRecord(10) + Zeros(8) +
                               DataRecord(0, 7, 0, Pattern(20), 1, 'a', 1234567) +
                               DataRecord(0, 7, 13, text.substr(0, 132), 1, 'F', 42) +
                               DataRecord(0, 7, 14, text.substr(132, 132), 2, 'F', 42) +
                               DataRecord(0, 7, 0, text.substr(264), 3, 'F', 42);
  EXPECT_TRUE(SameBytes(ReadHost("XFER/TRANSFER.TXT"), expected));
  EXPECT_EQ(TextRecCount, 14);
  int32_t none = 0;
  WriteTextChain(6, none, "", "");
  EXPECT_EQ(none, 0);
  EXPECT_TRUE(SameBytes(ReadHost("XFER/TRANSFER.TXT"), expected));
}

// ---- Damaged files ----------------------------------------------------------------------------

// Records 11 -> 12 -> 13 -> 11: a chain that loops back.
std::string LoopingFile() {
  return HeaderRecord(13) + HeaderRecord(10) + Zeros(8) +
         DataRecord(0, 7, 12, Pattern(132, 'a'), 1, ' ', 0) +
         DataRecord(0, 7, 13, Pattern(132, 'b'), 2, ' ', 0) +
         DataRecord(0, 7, 11, Pattern(132, 'c'), 3, ' ', 0);
}

TEST_F(TextStoreTest, LoopingChainReadVisitsEachRecordOnce) {
  WriteHost("STORE.TXT", LoopingFile());
  hl::TypeKeys("\r");  // for the broken-chain panel
  const std::string text = ReadFrom(kStore, 11);
  // The broken-chain panel (code 1) was shown and closed by the key.
  EXPECT_EQ(varnolib::WindowRow, 14);
  EXPECT_EQ(varnolib::WindowHeight, 4);
  EXPECT_EQ(varnolib::WindowWidth, 30);
  EXPECT_EQ(hl::KeysLeft(), 0u);
  EXPECT_EQ(text, Pattern(132, 'a') + Pattern(132, 'b') + Pattern(132, 'c'));

  // A record that names itself as its next, in a file of 5000 records: one piece, not 5000.
  std::string big = HeaderRecord(5000) + HeaderRecord(10) + Zeros(8);
  big += DataRecord(0, 7, 11, Pattern(132, 'd'), 1, ' ', 0);
  big += Zeros(5000 - 11);
  OpenTextFile("CLOSE");
  WriteHost("STORE.TXT", big);
  hl::TypeKeys("\r");
  EXPECT_EQ(ReadFrom(kStore, 11), Pattern(132, 'd'));
  EXPECT_EQ(hl::KeysLeft(), 0u);  // shown as a broken chain

  // A long chain, 11 to 60, whose last record points back to record 30: each piece once.
  std::string longLoop = HeaderRecord(60) + HeaderRecord(10) + Zeros(8);
  std::string expected;
  for (int32_t r = 11; r <= 60; ++r) {
    const std::string piece = Pattern(132, static_cast<char>('A' + r % 20));
    longLoop += DataRecord(0, 7, r == 60 ? 30 : r + 1, piece, 1, ' ', 0);
    expected += piece;
  }
  OpenTextFile("CLOSE");
  WriteHost("STORE.TXT", longLoop);
  hl::TypeKeys("\r");
  EXPECT_EQ(ReadFrom(kStore, 11), expected);
  EXPECT_EQ(hl::KeysLeft(), 0u);
}

TEST_F(TextStoreTest, LoopingChainIsReusedAndFreedOnce) {
  WriteHost("STORE.TXT", LoopingFile());
  // Four pieces over the looping chain: 13, 12, 11 reused once each, then one new record.
  const std::string text = Pattern(500, 'm');
  const int32_t s = SaveInto(kStore, 11, text);
  EXPECT_EQ(s, 13);
  EXPECT_EQ(ReadFrom(kStore, s), text);
  EXPECT_EQ(TextRecCount, 14);
  // Delete of a looping chain frees each record once.
  WriteHost("EXTERNAL.DB", LoopingFile());
  int32_t start = 11;
  WriteTextChain(5, start, "", "");
  const std::string bytes = ReadHost("EXTERNAL.DB");
  EXPECT_EQ(GetLe32(bytes, 150), 13);
  std::set<int32_t> entries;
  for (int r = 11; r <= 13; ++r) entries.insert(GetLe32(RecordOf(bytes, r), 0));
  EXPECT_EQ(entries, (std::set<int32_t>{11, 12, 13}));
}

// An export of a looping chain copies each record once, as reading gives the text once: 11 ->
// 12 -> 11 in a source of 12 records becomes two records in the transfer file, the second the
// end of the copy.
TEST_F(TextStoreTest, LoopingChainIsExportedOnce) {
  WriteHost("EXTERNAL.DB", HeaderRecord(12) + HeaderRecord(10) + Zeros(8) +
                               DataRecord(0, 7, 12, Pattern(132, 'a'), 1, 'F', 5) +
                               DataRecord(0, 7, 11, Pattern(132, 'b'), 2, 'F', 5));
  fs::create_directories(Host("XFER"));
  CreateStore("D:\\XFER\\TRANSFER.TXT");
  int32_t e = 11;
  WriteTextChain(6, e, "", "");
  EXPECT_EQ(e, 11);
  EXPECT_NE(StatusWord, "ABORT");
  EXPECT_TRUE(SameBytes(ReadHost("XFER/TRANSFER.TXT"),
                        HeaderRecord(12) + HeaderRecord(10) + Zeros(8) +
                            DataRecord(0, 7, 12, Pattern(132, 'a'), 1, 'F', 5) +
                            DataRecord(0, 7, 0, Pattern(132, 'b'), 2, 'F', 5)));
}

TEST_F(TextStoreTest, ChainRunningPastTheEndReturnsWhatWasRead) {
  std::string bytes = LoopingFile();
  bytes.replace(12 * 150 + 8, 4, Le32(99999));  // record 13 points far beyond the end
  WriteHost("STORE.TXT", bytes);
  hl::TypeKeys("\r");
  EXPECT_EQ(ReadFrom(kStore, 11), Pattern(132, 'a') + Pattern(132, 'b') + Pattern(132, 'c'));
  EXPECT_EQ(varnolib::WindowRow, 14);
  // A whole chain shows no panel.
  varnolib::WindowRow = 0;
  EXPECT_EQ(ReadFrom(kStore, 12), Pattern(132, 'b') + Pattern(132, 'c'));
  EXPECT_EQ(varnolib::WindowRow, 14);  // 13 still points past the end
  bytes.replace(12 * 150 + 8, 4, Le32(0));
  OpenTextFile("CLOSE");
  WriteHost("STORE.TXT", bytes);
  varnolib::WindowRow = 0;
  EXPECT_EQ(ReadFrom(kStore, 12), Pattern(132, 'b') + Pattern(132, 'c'));
  EXPECT_EQ(varnolib::WindowRow, 0);
}

TEST_F(TextStoreTest, DamagedCountsAndStackEntriesAreCheckedBeforeUse) {
  // Record 1 claims a billion records, record 2 a stack top of a billion, and the one stack
  // entry in record 11 names the header record 2 and record 12 names 5000.
  std::string bytes = HeaderRecord(1000000000) + HeaderRecord(1000000000) + Zeros(8) +
                      DataRecord(2, 0, 0, std::string(1, '\0'), 1, ' ', 0) +
                      DataRecord(5000, 0, 0, std::string(1, '\0'), 1, ' ', 0);
  WriteHost("STORE.TXT", bytes);
  OpenTextFile(kStore);
  EXPECT_EQ(TextRecCount, 12);  // the records the file holds
  EXPECT_EQ(ReadFrom(kStore, 5000), "TEXTLINE 5000 DOES NOT EXIST");
  // The bad entries are popped and skipped; the save extends the file instead.
  const int32_t s = SaveInto(kStore, 0, Pattern(10));
  EXPECT_EQ(s, 13);
  const std::string after = ReadHost("STORE.TXT");
  EXPECT_EQ(GetLe32(after, 0), 13);
  EXPECT_EQ(GetLe32(after, 150), 10);
  EXPECT_EQ(RecordOf(after, 2).substr(4), RecordOf(bytes, 2).substr(4));
  EXPECT_EQ(after.size(), 13u * 150);
}

TEST_F(TextStoreTest, UninitialisedFileNeverGetsDataInItsHeader) {
  // A store file that was never created with operation 7 (length 0).
  const int32_t s = SaveInto(kStore, 0, Pattern(140));
  EXPECT_EQ(s, 11);
  EXPECT_EQ(SaveInto(kStore, s, ""), 0);
  const std::string bytes = ReadHost("STORE.TXT");
  EXPECT_EQ(GetLe32(bytes, 0), 12);
  EXPECT_EQ(GetLe32(bytes, 150), 12);
  EXPECT_EQ(bytes.substr(300, 8 * 150), Zeros(8));
}

// ---- Failing writes ---------------------------------------------------------------------------

// Checks that a text store file describes only what it holds: the count covers the file, the
// stack top lies between 10 and the count, every stack entry is 0 or a data record, and the chain
// from `start` is readable to its end without leaving the count.
void ExpectConsistent(const std::string& bytes, int32_t start, int32_t owner) {
  ASSERT_GE(bytes.size(), 300u);
  const int32_t count = GetLe32(bytes, 0);
  const int32_t top = GetLe32(bytes, 150);
  ASSERT_GE(count, 10);
  if (count > 10) {
    EXPECT_GE(bytes.size(), static_cast<size_t>(count) * 150);
  }
  EXPECT_GE(top, 10);
  EXPECT_LE(top, count);
  for (int32_t r = 11; r <= top; ++r) {
    const int32_t entry = GetLe32(bytes, static_cast<size_t>(r - 1) * 150);
    EXPECT_TRUE(entry == 0 || (entry >= 11 && entry <= count)) << "entry " << entry;
  }
  std::set<int32_t> seen;
  for (int32_t r = start; r != 0;) {
    ASSERT_GE(r, 11);
    ASSERT_LE(r, count);
    ASSERT_TRUE(seen.insert(r).second) << "loop at " << r;
    const std::string rec = bytes.substr(static_cast<size_t>(r - 1) * 150, 150);
    EXPECT_EQ(GetLe32(rec, 4), owner);
    r = GetLe32(rec, 8);
  }
}

// The bytes of a file as it was before a failed operation and as it is after: the same, except
// that records the operation appended and then put back may remain as zero bytes at the end (a
// file does not shrink), which read as the empty records past a file's end read.
::testing::AssertionResult SameOrZeroTail(const std::string& after, const std::string& before) {
  if (after.size() < before.size()) return SameBytes(after, before);
  if (after.find_first_not_of('\0', before.size()) != std::string::npos) {
    return ::testing::AssertionFailure() << "bytes after the old end of the file";
  }
  return SameBytes(after.substr(0, before.size()), before);
}

// Every write of a save over an older chain fails once in turn, given up at the disk error box:
// the save reports "ABORT", hands back the old start, and the file holds exactly what it held
// before. Once the fault lies beyond the save's last write, the whole new text is saved.
TEST_F(TextStoreTest, FailedWriteAtEveryStepLeavesTheOldFile) {
  const std::string oldText = Pattern(264, 'o');
  const std::string newText = Pattern(600, 'n');  // 5 pieces: 2 reused, 1 popped, 2 appended
  int aborted = 0;
  for (long failAt = 1; failAt <= 80; ++failAt) {
    ResetSettings();
    OpenTextFile("CLOSE");
    fs::remove(Host("STORE.TXT"));
    CreateStore(kStore);
    const int32_t spare = SaveInto(kStore, 0, Pattern(10));  // 11, then freed onto the stack
    const int32_t s = SaveInto(kStore, 0, oldText);          // 12 -> 13
    SaveInto(kStore, spare, "");
    ASSERT_EQ(s, 12);
    OpenTextFile("CLOSE");
    const std::string before = ReadHost("STORE.TXT");
    hl::ClearKeys();
    hl::TypeKeys("\x1b");  // gives up at the disk error box
    dos::InjectFault(dos::FaultOp::kWrite, failAt, 61);
    int32_t result = 0;
    const int status = hl::RunProgram([&] { result = SaveInto(kStore, s, newText); });
    dos::ClearFaults();
    ASSERT_EQ(status, -1) << failAt;
    const bool failed = StatusWord == "ABORT";
    const std::string bytes = ReadHost("STORE.TXT");
    ExpectConsistent(bytes, result, 7);
    OpenTextFile("CLOSE");
    const std::string text = ReadFrom(kStore, result);
    if (failed) {
      ++aborted;
      EXPECT_EQ(hl::KeysLeft(), 0u) << failAt;
      EXPECT_EQ(result, s) << failAt;
      EXPECT_EQ(text, oldText) << failAt;
      EXPECT_TRUE(SameOrZeroTail(bytes, before)) << failAt;
    } else {
      EXPECT_EQ(text, newText) << failAt;
      EXPECT_EQ(hl::KeysLeft(), 1u);
      break;  // the fault lies beyond the save's last write
    }
  }
  // The save writes the records 1, 2, 11 (popped), 12 and 13 (reused), 14 and 15 (appended).
  EXPECT_EQ(aborted, 7);
}

// The same with a read error at every step of a save that pops, reuses and frees records: a read
// given up comes before anything is written.
TEST_F(TextStoreTest, FailedReadAtEveryStepLeavesTheOldFile) {
  int aborted = 0;
  for (long failAt = 1; failAt <= 200; ++failAt) {
    ResetSettings();
    OpenTextFile("CLOSE");
    fs::remove(Host("STORE.TXT"));
    CreateStore(kStore);
    const int32_t spare = SaveInto(kStore, 0, Pattern(10));
    const int32_t s = SaveInto(kStore, 0, Pattern(400, 'o'));
    SaveInto(kStore, spare, "");
    OpenTextFile("CLOSE");
    const std::string before = ReadHost("STORE.TXT");
    hl::ClearKeys();
    hl::TypeKeys("\x1b");
    dos::InjectFault(dos::FaultOp::kRead, failAt, 72);
    int32_t result = 0;
    const int status = hl::RunProgram([&] { result = SaveInto(kStore, s, Pattern(150, 'n')); });
    dos::ClearFaults();
    ASSERT_EQ(status, -1) << failAt;
    const bool failed = StatusWord == "ABORT";
    const std::string bytes = ReadHost("STORE.TXT");
    ExpectConsistent(bytes, result, 7);
    OpenTextFile("CLOSE");
    const std::string text = ReadFrom(kStore, result);
    if (!failed) {
      EXPECT_EQ(text, Pattern(150, 'n'));
      break;
    }
    ++aborted;
    EXPECT_EQ(result, s) << failAt;
    EXPECT_EQ(text, Pattern(400, 'o')) << failAt;
    EXPECT_TRUE(SameBytes(bytes, before)) << failAt;
  }
  EXPECT_GT(aborted, 5);
}

TEST_F(TextStoreTest, RetryAfterAWriteErrorCompletesTheSave) {
  CreateStore(kStore);
  hl::TypeKeys("\r");  // RETURN in the disk error box repeats the write
  dos::InjectFault(dos::FaultOp::kWrite, 3, 72);
  int32_t s = 0;
  const int status = hl::RunProgram([&] { s = SaveInto(kStore, 0, Pattern(300)); });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(StatusWord, kStore);
  EXPECT_EQ(ReadFrom(kStore, s), Pattern(300));
  EXPECT_EQ(hl::KeysLeft(), 0u);
}

// The disk space for the records at the end of the file is asked for before anything is
// written: a refusal leaves the file, the start, the record count and the free space as they
// were, whether the text is new or saved over an old one.
TEST_F(TextStoreTest, RefusedDiskSpaceSavesNothing) {
  CreateStore(kStore);
  const int32_t old = SaveInto(kStore, 0, Pattern(140, 'o'));  // 11 -> 12
  const std::string before = ReadHost("STORE.TXT");
  for (const int32_t start : {0, old}) {
    SCOPED_TRACE(start);
    varnolib::DataFreeSpace = 0.35;  // room for two records of 150 bytes
    hl::ClearKeys();
    hl::TypeKeys(" ");  // closes the "Insuficient disk space" box
    int32_t s = start;
    const int status = hl::RunProgram([&] { s = SaveInto(kStore, start, Pattern(700)); });
    EXPECT_EQ(status, -1);
    EXPECT_EQ(StatusWord, "ABORT");
    EXPECT_EQ(hl::KeysLeft(), 0u);
    EXPECT_EQ(s, start);
    EXPECT_EQ(TextRecCount, 12);
    EXPECT_DOUBLE_EQ(varnolib::DataFreeSpace, 0.35);
    EXPECT_TRUE(SameBytes(ReadHost("STORE.TXT"), before));
    EXPECT_EQ(ReadFrom(kStore, old), Pattern(140, 'o'));
  }
  // With the room there, the same save goes through.
  varnolib::DataFreeSpace = 1;
  EXPECT_EQ(ReadFrom(kStore, SaveInto(kStore, old, Pattern(700))), Pattern(700));
  EXPECT_NE(StatusWord, "ABORT");
}

// A delete with each of its writes failing in turn, given up: the text stays whole and the file
// as it was; past its last write the delete frees the chain.
TEST_F(TextStoreTest, FailedWritesWhileFreeingLeaveTheTextWhole) {
  int aborted = 0;
  bool completed = false;
  for (long failAt = 1; failAt <= 30 && !completed; ++failAt) {
    ResetSettings();
    OpenTextFile("CLOSE");
    fs::remove(Host("EXTERNAL.DB"));
    CreateStore("D:\\EXTERNAL.DB");
    int32_t s = 0;
    WriteTextChain(1, s, Pattern(500), "");  // 11 -> 12 -> 13 -> 14
    OpenTextFile("CLOSE");
    const std::string before = ReadHost("EXTERNAL.DB");
    hl::ClearKeys();
    hl::TypeKeys("\x1b");
    dos::InjectFault(dos::FaultOp::kWrite, failAt, 61);
    const int status = hl::RunProgram([&] { WriteTextChain(5, s, "", ""); });
    dos::ClearFaults();
    ASSERT_EQ(status, -1);
    const std::string bytes = ReadHost("EXTERNAL.DB");
    ExpectConsistent(bytes, 0, 7);
    if (StatusWord == "ABORT") {
      ++aborted;
      EXPECT_TRUE(SameBytes(bytes, before)) << failAt;
      EXPECT_EQ(ReadFrom("D:\\EXTERNAL.DB", s), Pattern(500)) << failAt;
    } else {
      completed = true;
      EXPECT_EQ(GetLe32(bytes, 150), 14);  // all four records on the free stack
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_EQ(aborted, 5);  // records 2, 11, 12, 13 and 14
}

TEST_F(TextStoreTest, FailedExportLeavesTheTransferFileConsistent) {
  int aborted = 0;
  bool completed = false;
  for (long failAt = 1; failAt <= 20 && !completed; ++failAt) {
    ResetSettings();
    OpenTextFile("CLOSE");
    fs::remove_all(Host("XFER"));
    fs::remove(Host("EXTERNAL.DB"));
    CreateStore("D:\\EXTERNAL.DB");
    int32_t s = 0;
    WriteTextChain(1, s, Pattern(400), "");
    fs::create_directories(Host("XFER"));
    CreateStore("D:\\XFER\\TRANSFER.TXT");
    hl::ClearKeys();
    hl::TypeKeys("\x1b");
    dos::InjectFault(dos::FaultOp::kWrite, failAt, 61);
    int32_t e = s;
    const int status = hl::RunProgram([&] { WriteTextChain(6, e, "", ""); });
    dos::ClearFaults();
    ASSERT_EQ(status, -1);
    EXPECT_FALSE(dos::IsOpen(7));
    const bool failed = StatusWord == "ABORT";
    const std::string bytes = ReadHost("XFER/TRANSFER.TXT");
    ExpectConsistent(bytes, e, 7);
    OpenTextFile("CLOSE");
    const std::string text = ReadFrom("D:\\XFER\\TRANSFER.TXT", e);
    if (!failed) {
      EXPECT_EQ(text, Pattern(400));
      completed = true;
    } else {
      // Given up: no copy, not even a part of one, and the transfer file as it was.
      ++aborted;
      EXPECT_EQ(e, 0) << failAt;
      EXPECT_TRUE(SameOrZeroTail(bytes, HeaderRecord(10) + HeaderRecord(10))) << failAt;
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(aborted, 3);
}

TEST_F(TextStoreTest, FailedFlushIsReported) {
  CreateStore(kStore);
  hl::TypeKeys("\x1b");
  dos::InjectFault(dos::FaultOp::kFlush, 1, 61);
  int32_t s = 0;
  const int status = hl::RunProgram([&] { s = SaveInto(kStore, 0, Pattern(50)); });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(StatusWord, "ABORT");
  EXPECT_EQ(hl::KeysLeft(), 0u);
}

}  // namespace
}  // namespace textstore_test
