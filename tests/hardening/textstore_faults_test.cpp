// The text store writer with the n-th open, read, write, flush or close failing (disk full, read
// error, no disk), for every n until the operation makes no more operations of that kind, once
// with the user giving the step up in the disk error box and once with a retry. Afterwards the file
// opens and reads with its header consistent (record count within the file, the free stack's
// entries freed records of the file, no record both free and part of a text), the other text of
// the file is intact, the operation is either complete or has left the file as it was (the old
// text whole at its old start), and every failure is reported: "ABORT" in StatusWord after the
// box, or a retry that completes the operation.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "machine.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "varnolib/files/result_words.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/textstore/text_store.h"

namespace {

using hardening::Machine;
using hardening::OpName;
using hardening::TempDrive;
using platform::dos::FaultOp;

constexpr char kStore[] = "D:\\EXTERNAL.DB";

std::string Pattern(size_t n, char first) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + i % 26));
  return s;
}

int32_t Field(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return static_cast<int32_t>(v);
}

// A fresh machine and screen, and the library's text store settings as every run starts them.
Machine& StartMachine() {
  Machine& machine = hardening::InstallMachine();
  varnolib::InitSharedScreen();
  using namespace varnolib;
  TextFileName.clear();
  TextRecCount = 0;
  TextOwner = 7;
  TextStamp = 99;
  ReplicaSwitch.clear();
  DataFreeSpace = 1e9;
  DataDir = "D:";
  DatabaseFile = "DB";
  StatusWord.clear();
  MessageSwitch.clear();
  return machine;
}

std::string ReadText(int32_t start, const std::string& path = kStore) {
  varnolib::OpenTextFile("CLOSE");
  varnolib::StatusWord = path;
  std::string text;
  varnolib::ReadTextChain(6, text, start);
  return text;
}

int32_t Save(int32_t start, const std::string& text) {
  varnolib::StatusWord = kStore;
  varnolib::WriteTextChain(4, start, text, "");
  return start;
}

// The file as it is before each operation: text B, text A (the one the operation works on), and a
// freed record on the free stack.
struct Store {
  int32_t a = 0;
  int32_t b = 0;
  std::string textA = Pattern(300, 'A');
  std::string textB = Pattern(200, 'a');
  void Build() {
    varnolib::StatusWord = kStore;
    int32_t none = 0;
    varnolib::WriteTextChain(7, none, "", "");
    b = Save(0, textB);
    a = Save(0, textA);
    int32_t c = Save(0, Pattern(100, 'K'));
    varnolib::WriteTextChain(5, c, "", "");
    varnolib::StatusWord.clear();
    varnolib::OpenTextFile("CLOSE");  // the operation opens the file itself
  }
};

// The file stays usable: the next save into it, on a sound disk, reads back, and text B is as it
// was.
void ExpectTheNextSaveReadsBack(const Store& store, const std::string& next) {
  const int32_t start = Save(0, next);
  EXPECT_NE(varnolib::StatusWord, varnolib::kResultAbort);
  EXPECT_EQ(ReadText(start), next);
  EXPECT_EQ(ReadText(store.b), store.textB);
}

// What a check found wrong with the file afterwards ("" when nothing). The free stack may hold
// entries of 0 and entries naming records that are not free (an interrupted pop or free leaves
// them; getting a record skips both), but never a record outside the file, and no record of a
// live text may be marked freed.
std::string HeaderProblem(const std::string& bytes, const std::vector<int32_t>& live) {
  const int64_t records = static_cast<int64_t>(bytes.size() + 149) / 150;
  if (records < 10) return "file shorter than its header";
  const int32_t count = Field(bytes, 0);
  if (count < 10 || count > records) return "record count " + std::to_string(count);
  const int32_t top = Field(bytes, 150);
  if (top < 10 || top > count) return "free stack top " + std::to_string(top);
  for (int32_t r = 11; r <= top; ++r) {
    const int32_t e = Field(bytes, static_cast<size_t>(r - 1) * 150);
    if (e != 0 && (e < 11 || e > count)) return "free stack entry " + std::to_string(e);
  }
  for (int32_t r : live) {
    const size_t at = static_cast<size_t>(r - 1) * 150;
    if (r > count) return "live record " + std::to_string(r) + " beyond the record count";
    if (bytes[at + 12] == '\0') return "live record " + std::to_string(r) + " marked freed";
  }
  return "";
}

// The records of the chain at start, as the file holds them.
std::vector<int32_t> Chain(const std::string& bytes, int32_t start) {
  std::vector<int32_t> out;
  std::set<int32_t> seen;
  for (int32_t r = start; r != 0 && seen.insert(r).second;) {
    const size_t at = static_cast<size_t>(r - 1) * 150;
    if (r < 11 || at + 150 > bytes.size()) break;
    out.push_back(r);
    r = Field(bytes, at + 8);
  }
  return out;
}

struct Operation {
  const char* name;
  // Runs the operation on the built store; the start it hands back.
  std::function<int32_t(const Store&)> run;
  // The text that the operation stores at that start when it is complete ("" for a delete).
  std::string wanted;
  // The start it hands back when it is given up.
  std::function<int32_t(const Store&)> startIfGivenUp;
};

struct Tally {
  long runs = 0;
  long failing = 0;
};

// The bytes of the file before a failed operation and after it: the same, except that records
// the operation appended and then put back may remain as zero bytes at the end (a file does not
// shrink), which read like the empty records past a file's end.
bool SameOrZeroTail(const std::string& after, const std::string& before) {
  return after.size() >= before.size() && after.compare(0, before.size(), before) == 0 &&
         after.find_first_not_of('\0', before.size()) == std::string::npos;
}

// One operation with the n-th `op` failing, for n = 1, 2, ... until the operation makes fewer
// operations of that kind. `retry`: RETURN in the first box. Before each operation the text store
// file open is another one, so that the operation switches files (closing that one first).
Tally Sweep(const Operation& operation, FaultOp op, int error, bool retry) {
  Tally tally;
  for (long n = 1;; ++n) {
    SCOPED_TRACE(std::string(operation.name) + ": " + OpName(op) + " #" + std::to_string(n) +
                 " error " + std::to_string(error) + (retry ? ", retry" : ", give up"));
    TempDrive disk('D');
    Machine& machine = StartMachine();
    Store store;
    store.Build();
    EXPECT_EQ(ReadText(store.a), store.textA);
    const std::string before = disk.Read("EXTERNAL.DB");
    // Another text store file is the open one: the operation closes it to open its own.
    varnolib::StatusWord = "D:\\OTHER.DB";
    std::string unused;
    varnolib::ReadTextChain(6, unused, 11);
    EXPECT_TRUE(platform::dos::IsOpen(varnolib::kTextFileNumber));
    // RETURN repeats the failed step; any other key gives it up.
    hardening::Type(retry ? "\rxxxxxxxx" : "xxxxxxxx");
    varnolib::StatusWord.clear();
    int32_t start = 0;
    const int status = hardening::Run([&] {
      platform::dos::InjectFault(op, n, error);
      start = operation.run(store);
    });
    const bool fired = platform::dos::OperationCount(op) >= n;
    const bool aborted = varnolib::StatusWord == varnolib::kResultAbort;
    const bool boxShown = machine.Showed("Disk (") || machine.Showed("Floppy disk not in drive");
    platform::dos::ClearFaults();
    varnolib::OpenTextFile("CLOSE");
    platform::dos::CloseAll();
    ++tally.runs;
    EXPECT_EQ(status, -1);  // the writer never ends the program

    const std::string bytes = disk.Read("EXTERNAL.DB");
    std::vector<int32_t> live = Chain(bytes, store.b);
    const std::string textNow = ReadText(start);
    const size_t firstOfA = static_cast<size_t>(store.a - 1) * 150;
    const bool aFreed = bytes.size() >= firstOfA + 150 && Field(bytes, firstOfA + 4) == 0 &&
                        bytes[firstOfA + 12] == '\0';
    // A delete is complete once the text's first record (freed last) is freed.
    const bool complete = operation.wanted.empty() ? aFreed : textNow == operation.wanted;
    const bool oldIntact = ReadText(store.a) == store.textA;
    if (!operation.wanted.empty() && complete) {
      for (int32_t r : Chain(bytes, start)) live.push_back(r);
    } else if (oldIntact) {
      for (int32_t r : Chain(bytes, store.a)) live.push_back(r);
    }
    EXPECT_EQ(HeaderProblem(bytes, live), "");
    EXPECT_EQ(ReadText(store.b), store.textB);
    EXPECT_TRUE(complete || oldIntact) << "text now: " << textNow.size() << " characters";
    if (aborted) {
      // Given up: nothing of the operation is left, and the caller keeps the old start.
      EXPECT_TRUE(oldIntact);
      EXPECT_TRUE(SameOrZeroTail(bytes, before));
      EXPECT_EQ(start, operation.startIfGivenUp(store));
    }
    ExpectTheNextSaveReadsBack(store, Pattern(280, 'q'));
    if (!fired) {
      EXPECT_FALSE(aborted);
      EXPECT_TRUE(complete);
      break;
    }
    ++tally.failing;
    if (op == FaultOp::kClose) {
      // The file closed is the one switched away from, with nothing of it left to write (every
      // operation puts its writes on the disk before it returns): its failing close is no
      // failure of this operation.
      EXPECT_FALSE(aborted);
      EXPECT_FALSE(boxShown);
      EXPECT_TRUE(complete);
    } else {
      EXPECT_TRUE(boxShown);
      // Given up in the box: "ABORT". Not given up: the retry saved everything.
      if (!retry) {
        EXPECT_TRUE(aborted);
      }
      if (!aborted) {
        EXPECT_TRUE(retry);
        EXPECT_TRUE(complete);
      }
    }
    if (n >= 2000) {
      ADD_FAILURE() << "no end to the operations";
      break;
    }
  }
  return tally;
}

TEST(TextStoreFaults, EveryFailingFileOperationLeavesAReadableFileAndIsReported) {
  auto oldStart = [](const Store& s) { return s.a; };
  auto noStart = [](const Store&) { return 0; };
  const std::vector<Operation> operations = {
      {"save longer", [](const Store& s) { return Save(s.a, Pattern(500, 'N')); },
       Pattern(500, 'N'), oldStart},
      {"save shorter", [](const Store& s) { return Save(s.a, Pattern(40, 'S')); }, Pattern(40, 'S'),
       oldStart},
      {"save new", [](const Store&) { return Save(0, Pattern(150, 'Z')); }, Pattern(150, 'Z'),
       noStart},
      {"delete",
       [](const Store& s) {
         int32_t start = s.a;
         varnolib::WriteTextChain(5, start, "", "");
         return 0;
       },
       "", noStart},
  };
  const FaultOp ops[] = {FaultOp::kOpen, FaultOp::kRead, FaultOp::kWrite, FaultOp::kFlush,
                         FaultOp::kClose};
  const int errors[] = {61, 72, 71};
  for (const Operation& operation : operations) {
    for (FaultOp op : ops) {
      for (int error : errors) {
        for (bool retry : {false, true}) {
          const Tally t = Sweep(operation, op, error, retry);
          // Every row makes its fault happen at least once.
          EXPECT_GT(t.failing, 0) << operation.name << " " << OpName(op) << " error " << error;
          std::printf("text store sweep %-12s %-5s error %d %-7s: %ld runs, %ld failing\n",
                      operation.name, OpName(op), error, retry ? "retry" : "give-up", t.runs,
                      t.failing);
        }
      }
    }
  }
}

// Creating an empty file (operation 7) and exporting a text into the transfer file (operation 6)
// with the n-th operation failing, given up in the box: "ABORT", and afterwards the file takes a
// save on a sound disk and reads it back; an export that was not given up copies the whole text,
// and the source file is never changed.
TEST(TextStoreFaults, CreateAndExportFailuresAreReportedAndLeaveUsableFiles) {
  const char* const kTransfer = "D:\\XFER\\TRANSFER.TXT";
  for (bool exporting : {false, true}) {
    for (FaultOp op : {FaultOp::kOpen, FaultOp::kRead, FaultOp::kWrite, FaultOp::kFlush}) {
      for (int error : {61, 72, 71}) {
        long n = 1;
        for (;; ++n) {
          SCOPED_TRACE(std::string(exporting ? "export" : "create") + ": " + OpName(op) + " #" +
                       std::to_string(n) + " error " + std::to_string(error));
          TempDrive disk('D');
          Machine& machine = StartMachine();
          varnolib::ExportDir = "D:\\XFER";
          ASSERT_EQ(platform::dos::MakeDirectory("D:\\XFER"), 0);
          Store store;
          store.Build();
          if (exporting) {
            varnolib::StatusWord = kTransfer;
            int32_t none = 0;
            varnolib::WriteTextChain(7, none, "", "");
            varnolib::OpenTextFile("CLOSE");
          }
          const std::string sourceBefore = disk.Read("EXTERNAL.DB");
          hardening::Type("xxxxxxxx");
          varnolib::StatusWord = kTransfer;
          int32_t start = exporting ? store.a : 0;
          const int status = hardening::Run([&] {
            platform::dos::InjectFault(op, n, error);
            varnolib::WriteTextChain(exporting ? 6 : 7, start, "", "");
          });
          const bool fired = platform::dos::OperationCount(op) >= n;
          const bool aborted = varnolib::StatusWord == varnolib::kResultAbort;
          platform::dos::ClearFaults();
          varnolib::OpenTextFile("CLOSE");
          platform::dos::CloseAll();
          EXPECT_EQ(status, -1);
          EXPECT_EQ(disk.Read("EXTERNAL.DB"), sourceBefore);
          if (fired) {
            EXPECT_TRUE(aborted);
            EXPECT_TRUE(machine.Showed("Disk (") || machine.Showed("Floppy disk not in drive"));
          } else {
            EXPECT_FALSE(aborted);
          }
          if (exporting && !aborted) {
            EXPECT_EQ(ReadText(start, kTransfer), store.textA);
          }
          // The transfer file takes a save on a sound disk and reads it back.
          const std::string next = Pattern(290, 'r');
          varnolib::StatusWord = kTransfer;
          int32_t nextStart = 0;
          varnolib::WriteTextChain(4, nextStart, next, "");
          EXPECT_NE(varnolib::StatusWord, varnolib::kResultAbort);
          EXPECT_EQ(ReadText(nextStart, kTransfer), next);
          if (!fired) break;
          ASSERT_LT(n, 500);
        }
        std::printf("text store sweep %-12s %-5s error %d give-up: %ld runs, %ld failing\n",
                    exporting ? "export" : "create", OpName(op), error, n, n - 1);
      }
    }
  }
}

}  // namespace

namespace {

// A save over a three-record text that the disk refuses part-way, given up: the user is told
// ("ABORT") and the file holds the old text exactly, at its old start: a write error given up
// after some records were written (they are put back), a failed flush (its bytes lost), and a
// disk too full for the records at the end of the file (nothing is written).
TEST(TextStoreFaults, GivenUpSaveKeepsTheOldTextOrTheWholeNewOne) {
  struct Case {
    const char* what;
    FaultOp op;
    long n;
    double freeSpace;  // thousands of bytes
  } cases[] = {
      {"write error after the first record", FaultOp::kWrite, 2, 1e9},
      {"write error at the last record", FaultOp::kWrite, 10, 1e9},
      {"failed flush", FaultOp::kFlush, 1, 1e9},
      {"disk full at the space check", FaultOp::kWrite, 1000, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive disk('D');
    Machine& machine = StartMachine();
    Store store;
    store.Build();
    const std::string before = disk.Read("EXTERNAL.DB");
    varnolib::DataFreeSpace = c.freeSpace;
    hardening::Type("x");  // gives the failed step up in its box
    platform::dos::InjectFault(c.op, c.n, 61);
    // Seven pieces: the old chain's three records, the one on the free stack and three appended
    // (records 1, 2, 11 and 13 to 19 written).
    const std::string longer = Pattern(900, 'N');
    const int32_t start = Save(store.a, longer);
    const bool fired = platform::dos::OperationCount(c.op) >= c.n;
    platform::dos::ClearFaults();
    EXPECT_EQ(varnolib::StatusWord, varnolib::kResultAbort);
    EXPECT_TRUE(fired || c.freeSpace < 1);
    EXPECT_TRUE(machine.Showed(c.freeSpace < 1 ? "Insuficient disk space" : "Disk (D ) full."));
    EXPECT_EQ(start, store.a);
    EXPECT_EQ(ReadText(store.a), store.textA);
    EXPECT_EQ(ReadText(store.b), store.textB);
    varnolib::OpenTextFile("CLOSE");
    EXPECT_TRUE(SameOrZeroTail(disk.Read("EXTERNAL.DB"), before));
    // The file is sound: the save, repeated on a sound disk, stores the whole new text.
    varnolib::DataFreeSpace = 1e9;
    EXPECT_EQ(ReadText(Save(store.a, longer)), longer);
  }
}

// The put-back failing too, given up in its own box: "ABORT", and the file is closed, so that the
// next operation reads what the disk holds; the file's other text is never touched, and the next
// save on a sound disk works.
TEST(TextStoreFaults, FailedPutBackIsReportedAndTheFileRecovers) {
  TempDrive disk('D');
  StartMachine();
  Store store;
  store.Build();
  hardening::Type("xx");
  platform::dos::InjectFault(FaultOp::kWrite, 3, 61);  // the save's third record
  platform::dos::InjectFault(FaultOp::kFlush, 1, 61);  // the put-back's flush
  Save(store.a, Pattern(500, 'N'));
  platform::dos::ClearFaults();
  EXPECT_EQ(varnolib::StatusWord, varnolib::kResultAbort);
  EXPECT_FALSE(platform::dos::IsOpen(varnolib::kTextFileNumber));
  EXPECT_EQ(ReadText(store.b), store.textB);
  ExpectTheNextSaveReadsBack(store, Pattern(300, 'P'));
}

}  // namespace

namespace {

// After a failed flush, given up in the box, the next save into the same file on a sound disk
// works: the failed file is not kept open with its error.
TEST(TextStoreFaults, SaveAfterAFailedFlushWorks) {
  TempDrive disk('D');
  StartMachine();
  Store store;
  store.Build();
  hardening::Type("xxxx");
  platform::dos::InjectFault(FaultOp::kFlush, 1, 61);
  Save(0, Pattern(200, 'F'));
  EXPECT_EQ(varnolib::StatusWord, varnolib::kResultAbort);
  platform::dos::ClearFaults();
  ExpectTheNextSaveReadsBack(store, Pattern(150, 'G'));
}

}  // namespace

namespace {

// A real host write error: the process's file size limit lets the file grow by one record only,
// so the host refuses the writes of a five-record text (as a full disk does). The save is
// reported and given up; the file keeps its other text, and once the disk takes writes again the
// next save into it works.
TEST(TextStoreFaults, HostRefusingTheWritesIsReportedAndTheFileRecovers) {
  TempDrive disk('D');
  Machine& machine = StartMachine();
  Store store;
  store.Build();
  hardening::Type("xxxxxxxx");
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = disk.Read("EXTERNAL.DB").size() + 150;
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  varnolib::StatusWord = kStore;
  int32_t start = 0;
  varnolib::WriteTextChain(4, start, Pattern(600, 'L'), "");
  const std::string word = varnolib::StatusWord;
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(word, varnolib::kResultAbort);
  EXPECT_TRUE(machine.Showed("Disk (D ) full."));
  EXPECT_EQ(ReadText(store.b), store.textB);
  EXPECT_EQ(ReadText(store.a), store.textA);
  ExpectTheNextSaveReadsBack(store, Pattern(400, 'M'));
}

}  // namespace

namespace {

std::string Le32(int32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)));
  return out;
}

// One 150-byte record: slot, owner, next, piece (padded with blanks), piece number, flag, stamp.
std::string Record(int32_t owner, int32_t next, const std::string& piece, int number) {
  std::string padded = piece;
  padded.resize(132, ' ');
  return Le32(0) + Le32(owner) + Le32(next) + padded + static_cast<char>(number) + ' ' + Le32(0);
}

// Damaged stores, each with text A's chain starting at record 11 and text B (owner 7 as well)
// whole on its own; A's chain runs into B's records. Deleting A, or saving over it, must leave B
// as it reads now: the chain is cut at the first record whose piece number does not follow.
TEST(TextStoreFaults, ChainRunningIntoAnotherTextLeavesThatText) {
  const std::string a1 = Pattern(132, 'A'), a2 = Pattern(132, 'B');
  const std::string b1 = Pattern(132, 'a'), b2 = Pattern(132, 'b'), b3 = Pattern(40, 'c');
  struct Damage {
    const char* what;
    int32_t aLast;   // the record A's last record (12) points at
    int32_t bStart;  // B's first record
  } damages[] = {
      {"A's end points at B's first record", 13, 13},
      {"A's end points at B's second record", 14, 13},
  };
  struct Step {
    const char* what;
    std::string text;  // "" deletes A
  } steps[] = {
      {"delete", ""}, {"save shorter", Pattern(20, 'S')}, {"save longer", Pattern(700, 'L')}};
  for (const Damage& d : damages) {
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(d.what) + ", " + step.what);
      TempDrive disk('D');
      StartMachine();
      std::string bytes = Le32(15) + std::string(146, '\0') + Le32(10) + std::string(146, '\0') +
                          std::string(8 * 150, '\0');
      bytes += Record(7, 12, a1, 1) + Record(7, d.aLast, a2, 2);
      bytes += Record(7, 14, b1, 1) + Record(7, 15, b2, 2) + Record(7, 0, b3, 3);
      disk.Write("EXTERNAL.DB", bytes);
      const std::string textB = ReadText(d.bStart);
      ASSERT_EQ(textB, b1 + b2 + b3);
      int32_t start = 11;
      varnolib::StatusWord.clear();
      if (step.text.empty()) {
        varnolib::WriteTextChain(5, start, "", "");
      } else {
        start = Save(start, step.text);
        EXPECT_EQ(ReadText(start), step.text);
      }
      EXPECT_NE(varnolib::StatusWord, varnolib::kResultAbort);
      EXPECT_EQ(ReadText(d.bStart), textB);
      // The store's header stays sound and B's records are nowhere on the free stack.
      const std::string after = disk.Read("EXTERNAL.DB");
      std::vector<int32_t> live = Chain(after, d.bStart);
      if (!step.text.empty()) {
        for (int32_t r : Chain(after, start)) live.push_back(r);
      }
      EXPECT_EQ(HeaderProblem(after, live), "");
      const int32_t top = Field(after, 150);
      for (int32_t r = 11; r <= top; ++r) {
        const int32_t entry = Field(after, static_cast<size_t>(r - 1) * 150);
        EXPECT_TRUE(entry < 13 || entry > 15) << "B's record " << entry << " freed";
      }
    }
  }
}

}  // namespace
