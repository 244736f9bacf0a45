#include "varnolib/textstore/text_store.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/dos.h"
#include "varnolib/editor/edit_field.h"
#include "varnolib/editor/panels.h"
#include "varnolib/files/disk_errors.h"
#include "varnolib/files/result_words.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/shared_screen.h"

namespace varnolib {

std::string TextFileName;
int32_t TextRecCount = 0;
std::string TextRecord(kTextRecordLength, '\0');
int32_t TextOwner = 0;
int32_t TextStamp = 0;
std::string ReplicaSwitch;
double DataFreeSpace = 0;
std::string DatabaseFile;
std::string OtherDatabaseFile;
std::string DatabaseTitle;
std::string MessageDir;
std::string TransferDir;
std::string ExportDir;

namespace {

namespace dos = platform::dos;

// Records physically present in the open text store file (its length in records). A record
// number read from the file is used only when it lies inside the file.
int64_t openFileRecords = 0;

int32_t GetField(const std::string& record, int offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | static_cast<uint8_t>(record[offset + i]);
  }
  return static_cast<int32_t>(value);
}

void PutField(std::string& record, int offset, int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    record[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
}

// A number as the library prints it in texts: one leading blank, or the minus sign.
std::string NumberText(int32_t value) {
  std::string text = value < 0 ? "" : " ";
  text += std::to_string(value);
  return text;
}

// The drive a path lies on, as the disk error box names it.
std::string DriveOf(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') {
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
  }
  return std::string(1, dos::CurrentDrive());
}

// Shows the disk error box for a failed step; true when the user wants the step repeated.
bool RetryAfter(int error, const std::string& path) {
  std::string result;
  const int16_t number = static_cast<int16_t>(error);
  DiskErrorDialog(result, DriveOf(path), number);
  return result == kResultTryAgain;
}

// Reads record n of an open file into `buffer` (always 150 bytes afterwards). false when the
// user gave the step up in the disk error box.
bool ReadRecordOf(int file, int64_t n, std::string& buffer, const std::string& path) {
  for (;;) {
    const int error = dos::ReadRecord(file, n, buffer);
    buffer.resize(kTextRecordLength, '\0');  // also after a failed read: the buffer keeps its size
    if (error == 0) return true;
    if (!RetryAfter(error, path)) return false;
  }
}

// A write given up in the disk error box leaves bytes unwritten, and the file layer keeps a
// failed write-back's error with the open file. The text file is therefore closed at the end of
// the operation, so the next operation opens it afresh from what is on the disk.
bool writeGivenUp = false;

void DropFailedFile(int file) {
  if (file == kTextFileNumber) writeGivenUp = true;
}

// Closes the text store file; the next OpenTextFile opens it afresh.
void CloseTextFile() {
  dos::Close(kTextFileNumber);
  TextFileName.clear();
  openFileRecords = 0;
}

bool WriteRecordOf(int file, int64_t n, const std::string& buffer, const std::string& path) {
  for (;;) {
    const int error = dos::WriteRecord(file, n, buffer);
    if (error == 0) return true;
    if (!RetryAfter(error, path)) {
      DropFailedFile(file);
      return false;
    }
  }
}

// A save or a delete changes records all over the file (the old chain from its end, the free
// stack, the header), so a write error half-way, or a disk too full for the records the text
// needs, would leave neither the old text nor the new one. Such an operation is therefore worked
// out in memory first: while a batch is open, the records it writes are kept here (the bytes the
// operation gives them) and reads see them, and each record's bytes as the disk held them are
// kept beside. Only when the whole operation is known are the records written, and after a
// failure given up in the disk error box the disk's old bytes are put back.
struct Batch {
  bool open = false;
  std::map<int32_t, std::string> written;   // record -> the bytes the operation gives it
  std::map<int32_t, std::string> original;  // record -> its bytes on the disk before
  // The record read from the disk last (nearly every record written was just read), so that
  // its old bytes need no second read; only the records written are kept, not all those read.
  int32_t lastRead = 0;
  std::string lastReadBytes;
};
Batch batch;

bool ReadText(int32_t n) {
  if (batch.open) {
    const auto it = batch.written.find(n);
    if (it != batch.written.end()) {
      TextRecord = it->second;
      return true;
    }
  }
  if (!ReadRecordOf(kTextFileNumber, n, TextRecord, TextFileName)) return false;
  if (batch.open) {
    batch.lastRead = n;
    batch.lastReadBytes = TextRecord;
  }
  return true;
}

bool WriteText(int32_t n) {
  if (batch.open) {
    if (!batch.original.contains(n)) {
      std::string before;
      if (batch.lastRead == n) {
        before = batch.lastReadBytes;
      } else if (!ReadRecordOf(kTextFileNumber, n, before, TextFileName)) {
        return false;
      }
      batch.original.emplace(n, std::move(before));
    }
    batch.written[n] = TextRecord;
  } else if (!WriteRecordOf(kTextFileNumber, n, TextRecord, TextFileName)) {
    return false;
  }
  openFileRecords = std::max<int64_t>(openFileRecords, n);
  return true;
}

bool SetSlot(int32_t n, int32_t value) {
  if (!ReadText(n)) return false;
  PutField(TextRecord, kTextSlotOffset, value);
  return WriteText(n);
}

int32_t DataRecordLimit() {
  return std::max(TextRecCount, kTextHeaderRecords);
}

// A record number that may be read as part of a chain: inside the record count and inside the
// file (header records 1 to 10 always exist logically).
bool ChainRecordExists(int32_t n) {
  if (n < 1 || n > TextRecCount) return false;
  return n <= kTextHeaderRecords || n <= openFileRecords;
}

// A record that may be reused, freed or pushed: a data record of the open file.
bool DataRecordExists(int32_t n) {
  return n >= kTextFirstDataRecord && n <= TextRecCount && n <= openFileRecords;
}

bool TextFileIsOpen() {
  return !TextFileName.empty() && TextFileName != "CLOSE" && dos::IsOpen(kTextFileNumber);
}

std::string TransferPath() {
  std::string dir = TransferDir;
  if (dir.size() == 1) dir += ":";
  return dir;
}

std::string ExternalTextFile(const std::string& database) {
  return DataDir + "\\EXTERNAL." + database;
}

// The file of a file code; "" for codes that name no file.
std::string FileForCode(int16_t code) {
  switch (code) {
    case 1:
      if (TransferMode == "IMPORT") return TransferPath() + "\\TRANSFER.TXT";
      return ExternalTextFile(DatabaseFile);
    case 2:
      return (MessageDir.empty() ? StartDir : MessageDir) + "\\MESSAGE.1";
    case 3:
      return TransferPath() + "\\TRANSFER.TXT";
    case 4:
      return ExternalTextFile(OtherDatabaseFile);
    case 5:
      if (DatabaseFile == "TRANSFER") return TransferPath() + "\\TRANSFER.KVX";
      return DataDir + "\\GENERAL.KVX";
    case 6:
      return StatusWord;
    default:
      return "";
  }
}

// The records a chain read has visited. A short chain is checked against its few records; a
// long one gets one bit per record of the file (record numbers are checked to lie within the
// file's count before they are visited), which costs far less per piece than a hash set.
class VisitedRecords {
 public:
  // `count`: the highest record number that may be visited.
  explicit VisitedRecords(int32_t count) : count_(count) {}

  // false when `record` (1 to the count) was visited before.
  bool FirstVisit(int32_t record) {
    if (bits_.empty()) {
      if (std::find(few_.begin(), few_.end(), record) != few_.end()) return false;
      few_.push_back(record);
      if (few_.size() > kFew) {
        bits_.assign(static_cast<size_t>(std::max(count_, record)) + 1, false);
        for (int32_t r : few_) bits_[static_cast<size_t>(r)] = true;
      }
      return true;
    }
    if (bits_[static_cast<size_t>(record)]) return false;
    bits_[static_cast<size_t>(record)] = true;
    return true;
  }

 private:
  static constexpr size_t kFew = 32;
  int32_t count_;
  std::vector<int32_t> few_;
  std::vector<bool> bits_;
};

void ShowBrokenChain(int32_t record) {
  int32_t width = 0;
  EditorPanels(1, std::to_string(record), 0, width);
}

// The piece number a record holds (1 for a text's first record).
uint8_t PieceNumberOf(const std::string& record) {
  return static_cast<uint8_t>(record[kTextPieceNumberOffset]);
}

// The record numbers of the old chain starting at s, in chain order, as far as they belong to
// TextOwner. A damaged chain ends at the first record met twice (a loop), and at a record whose
// piece number is not the one after its predecessor's: such a chain has run into another text's
// records (a text of the same owner), which must be neither reused nor freed. false when a read
// was given up.
bool CollectChain(int32_t s, std::vector<int32_t>& chain) {
  chain.clear();
  if (s > TextRecCount || !DataRecordExists(s)) return true;
  if (!ReadText(s)) return false;
  if (GetField(TextRecord, kTextOwnerOffset) != TextOwner) return true;
  VisitedRecords seen(TextRecCount);
  seen.FirstVisit(s);
  int32_t record = s;
  for (;;) {
    chain.push_back(record);
    const int32_t next = GetField(TextRecord, kTextNextOffset);
    if (next == 0 || next > TextRecCount || !DataRecordExists(next) || !seen.FirstVisit(next)) {
      return true;
    }
    // Piece numbers are one byte and wrap after 255 pieces, as the writer stores them.
    const auto expected = static_cast<uint8_t>(PieceNumberOf(TextRecord) + 1);
    if (!ReadText(next)) return false;
    if (GetField(TextRecord, kTextOwnerOffset) != TextOwner) return true;
    if (PieceNumberOf(TextRecord) != expected) return true;
    record = next;
  }
}

// The top of the free stack from record 2, limited to the records the file holds.
bool ReadStackTop(int32_t& top) {
  if (!ReadText(2)) return false;
  top = std::clamp(GetField(TextRecord, kTextSlotOffset), kTextHeaderRecords, DataRecordLimit());
  return true;
}

// Frees the collected records, from the end of the list: each goes onto the free stack (unless
// it is already there) and is marked freed. false when a write was given up; record 2 then
// holds the top as far as the stack was written.
bool FreeRecords(const std::vector<int32_t>& records) {
  if (records.empty()) return true;
  int32_t top = kTextHeaderRecords;
  if (!ReadStackTop(top)) return false;
  std::unordered_set<int32_t> entries;
  for (int32_t r = kTextFirstDataRecord; r <= top; ++r) {
    if (!ReadText(r)) return false;
    entries.insert(GetField(TextRecord, kTextSlotOffset));
  }
  bool ok = true;
  for (auto it = records.rbegin(); it != records.rend() && ok; ++it) {
    const int32_t freed = *it;
    if (entries.count(freed) != 0) continue;
    // With the stack holding every data record already (only a damaged stack can), the record
    // is marked freed without a stack entry rather than written past the file's records.
    if (top + 1 <= DataRecordLimit()) {
      if (!SetSlot(top + 1, freed)) {
        ok = false;
        break;
      }
      ++top;
      entries.insert(freed);
    }
    if (!ReadText(freed)) {
      ok = false;
      break;
    }
    PutField(TextRecord, kTextOwnerOffset, 0);
    TextRecord.replace(kTextPieceOffset, kTextPieceLength,
                       '\0' + TextRecord.substr(kTextPieceOffset, kTextPieceLength - 1));
    if (!WriteText(freed)) ok = false;
  }
  if (!SetSlot(2, top)) return false;
  return ok;
}

enum class Source { kOldChain, kFreeStack, kEndOfFile, kAbort };

// Pops free-stack entries until one names a usable record; 0 when the stack runs empty.
bool PopFreeRecord(const std::unordered_set<int32_t>& used, int32_t& record) {
  record = 0;
  int32_t top = kTextHeaderRecords;
  if (!ReadStackTop(top)) return false;
  while (top >= kTextFirstDataRecord) {
    if (!ReadText(top)) return false;
    const int32_t entry = GetField(TextRecord, kTextSlotOffset);
    PutField(TextRecord, kTextSlotOffset, 0);
    if (!WriteText(top)) return false;
    --top;
    if (!SetSlot(2, top)) return false;
    if (entry != 0 && DataRecordExists(entry) && used.count(entry) == 0) {
      record = entry;
      return true;
    }
  }
  return true;
}

// Gets a record for the next piece: the old chain from its end, then the free stack, then the
// end of the file. Records from the stack or the end are checked for really being free (their
// piece starts with character 0); the record is left in TextRecord.
Source GetRecord(std::vector<int32_t>& oldChain, const std::unordered_set<int32_t>& used,
                 int32_t& record) {
  if (!oldChain.empty()) {
    record = oldChain.back();
    oldChain.pop_back();
    return ReadText(record) ? Source::kOldChain : Source::kAbort;
  }
  for (;;) {
    if (!PopFreeRecord(used, record)) return Source::kAbort;
    if (record == 0) break;
    if (!ReadText(record)) return Source::kAbort;
    if (TextRecord[kTextPieceOffset] == '\0') return Source::kFreeStack;
  }
  for (;;) {
    std::string answer;
    CheckDiskSpace(2, static_cast<double>(kTextRecordLength), DataFreeSpace, answer);
    if (answer == kResultAbort) return Source::kAbort;
    record = DataRecordLimit() + 1;
    if (!ReadText(record)) return Source::kAbort;
    if (TextRecord[kTextPieceOffset] == '\0') return Source::kEndOfFile;
    // Not really free (left behind by an earlier interrupted save): count it as in use.
    const int32_t counted = TextRecCount;
    TextRecCount = record;
    if (!SetSlot(1, TextRecCount)) {
      TextRecCount = counted;
      return Source::kAbort;
    }
  }
}

void Abort() {
  StatusWord = kResultAbort;
}

// Puts the buffered writes of an operation on the disk, so that a failure there is reported too.
bool FlushFile(int file, const std::string& path) {
  for (;;) {
    const int error = dos::Flush(file);
    if (error == 0) return true;
    if (!RetryAfter(error, path)) {
      DropFailedFile(file);
      return false;
    }
  }
}

// What an operation changes in memory besides the records: put back when its batch is not
// written.
struct Counters {
  int32_t recCount = 0;
  int64_t fileRecords = 0;
  double freeSpace = 0;
};

Counters OpenBatch() {
  batch = Batch{};
  batch.open = true;
  return {TextRecCount, openFileRecords, DataFreeSpace};
}

// Forgets the batch without writing anything: the file and the counters are as before it.
void DropBatch(const Counters& before) {
  batch = Batch{};
  TextRecCount = before.recCount;
  openFileRecords = before.fileRecords;
  DataFreeSpace = before.freeSpace;
}

// Closes file 8 and opens it afresh (an error of a failed write-back stays with the open file,
// so a repeated write needs a new one). false when the open was given up in the disk error box.
bool ReopenTextFile() {
  dos::Close(kTextFileNumber);  // its error is the one being dealt with already
  for (;;) {
    const int error =
        dos::Open(kTextFileNumber, TextFileName, dos::OpenMode::kRandom, kTextRecordLength);
    if (error == 0) return true;
    if (!RetryAfter(error, TextFileName)) return false;
  }
}

// Writes every record of the batch, in record order, and puts them on the disk; 0 or the error.
int WriteBatch() {
  for (const auto& [n, bytes] : batch.written) {
    TextRecord = bytes;
    if (const int error = dos::WriteRecord(kTextFileNumber, n, TextRecord); error != 0) {
      return error;
    }
  }
  return dos::Flush(kTextFileNumber);
}

// Gives every record the batch wrote its old bytes back. Only the bytes the file holds now are
// written: a record the file did not hold before reads as zero bytes, and its old bytes are
// zero bytes, so where a new record reached the disk it is overwritten with them and where it
// did not nothing is written (the file does not grow on a disk that is full). 0 or the error.
int PutBackBatch() {
  int64_t length = 0;
  dos::Length(kTextFileNumber, length);
  for (auto it = batch.written.rbegin(); it != batch.written.rend(); ++it) {
    const int64_t at = static_cast<int64_t>(it->first - 1) * kTextRecordLength;
    if (at >= length) continue;
    const std::string_view before = batch.original.at(it->first);
    const auto count = static_cast<size_t>(std::min<int64_t>(kTextRecordLength, length - at));
    if (const int error = dos::WriteAt(kTextFileNumber, at, before.substr(0, count)); error != 0) {
      return error;
    }
  }
  return dos::Flush(kTextFileNumber);
}

// Writes the batch. A failure shows the disk error box: RETURN writes the whole batch again
// into the file opened afresh; any other key gives the operation up, and the records' old bytes
// are put back, so that the file holds exactly what it held before (the old text with its start
// record, chain and free stack). The put-back is itself repeated with RETURN in the box of its
// own failure. When that too is given up (or the file cannot be opened again), the records put
// back before the failure hold their old bytes and the others whatever of the new bytes reached
// the disk: the old chain, the header and the free stack may then be mixed, so that the file may
// hold neither this text whole, while the file's other texts keep their pieces and chains (the
// records of theirs written for the free stack change only in their slot field, and are
// written whole). The operation is reported as given up like any other, and the file is closed
// so that the next operation reads what the disk holds. true when the batch was written.
bool WriteOutBatch(const Counters& before) {
  batch.open = false;
  if (batch.written.empty()) {
    batch = Batch{};
    return true;
  }
  for (;;) {
    const int error = WriteBatch();
    if (error == 0) {
      batch = Batch{};
      return true;
    }
    if (!RetryAfter(error, TextFileName) || !ReopenTextFile()) break;
  }
  bool restored = false;
  while (!restored && ReopenTextFile()) {
    const int error = PutBackBatch();
    restored = error == 0;
    if (!restored && !RetryAfter(error, TextFileName)) break;
  }
  if (!restored) {
    batch = Batch{};
    CloseTextFile();
    return false;
  }
  DropBatch(before);
  int64_t length = 0;
  dos::Length(kTextFileNumber, length);
  openFileRecords = std::max<int64_t>(openFileRecords, length / kTextRecordLength);
  return false;
}

void Save(int16_t operation, int32_t& start, const std::string& text, const std::string& flag) {
  const std::string file = operation == 1 ? ExternalTextFile(DatabaseFile) : StatusWord;
  if (operation == 1 && text.size() >= 10 &&
      std::all_of(text.end() - 10, text.end(), [](char c) { return c == '\0'; })) {
    int32_t width = 0;
    EditorPanels(6, "", 0, width);
    StatusWord = "ABORTSAVE";
    return;
  }
  const bool overOldChain = start != 0 && ReplicaSwitch != "REPLICA";
  if (overOldChain) {
    OpenTextFile(file);
    if (!TextFileIsOpen()) return Abort();
  } else if (text.empty()) {
    start = 0;  // nothing to free and nothing to write
    return;
  } else if (start == 0 || !TextFileIsOpen()) {
    // With REPLICA the text store file already open is written, normally the one the text was
    // read from.
    OpenTextFile(file);
  }
  if (!TextFileIsOpen()) return Abort();

  // Everything is worked out in the batch first; a step given up (a read, or the disk space for
  // a record at the end of the file) leaves the file and the start untouched.
  const int32_t oldStart = start;
  const Counters before = OpenBatch();
  auto giveUp = [&] {
    DropBatch(before);
    start = oldStart;
    Abort();
  };
  std::vector<int32_t> oldChain;
  if (overOldChain && !CollectChain(start, oldChain)) return giveUp();
  if (text.empty()) {
    start = 0;
    if (!FreeRecords(oldChain)) return giveUp();
  } else {
    std::unordered_set<int32_t> used;
    int32_t previous = 0;
    int32_t pieceNumber = 1;
    for (size_t position = 0; position < text.size(); position += kTextPieceLength) {
      std::string piece = text.substr(position, kTextPieceLength);
      piece.resize(kTextPieceLength, ' ');
      int32_t record = 0;
      const Source source = GetRecord(oldChain, used, record);
      if (source == Source::kAbort) return giveUp();
      PutField(TextRecord, kTextOwnerOffset, TextOwner);
      PutField(TextRecord, kTextNextOffset, 0);
      TextRecord.replace(kTextPieceOffset, kTextPieceLength, piece);
      TextRecord[kTextPieceNumberOffset] = static_cast<char>(pieceNumber & 0xFF);
      if (!flag.empty()) TextRecord[kTextFlagOffset] = flag[0];
      PutField(TextRecord, kTextStampOffset, TextStamp);
      if (!WriteText(record)) return giveUp();
      if (source == Source::kEndOfFile) {
        TextRecCount = record;
        if (!SetSlot(1, TextRecCount)) return giveUp();
      }
      if (previous != 0) {
        if (!ReadText(previous)) return giveUp();
        PutField(TextRecord, kTextNextOffset, record);
        if (!WriteText(previous)) return giveUp();
      }
      if (pieceNumber == 1) start = record;
      used.insert(record);
      previous = record;
      ++pieceNumber;
    }
    if (!FreeRecords(oldChain)) return giveUp();
  }
  if (!WriteOutBatch(before)) {
    start = oldStart;
    Abort();
  }
}

void Delete(int32_t start) {
  if (start == 0 || ReplicaSwitch == "REPLICA") return;
  OpenTextFile(ExternalTextFile(DatabaseFile));
  if (!TextFileIsOpen()) return Abort();
  const Counters before = OpenBatch();
  std::vector<int32_t> chain;
  if (!CollectChain(start, chain) || !FreeRecords(chain)) {
    DropBatch(before);
    return Abort();
  }
  if (!WriteOutBatch(before)) Abort();
}

void Create() {
  if (StatusWord.empty()) return Abort();
  OpenTextFile(StatusWord);
  if (!TextFileIsOpen()) return Abort();
  if (!SetSlot(1, kTextHeaderRecords)) return Abort();
  TextRecCount = kTextHeaderRecords;
  if (!SetSlot(2, kTextHeaderRecords)) Abort();
}

// Opens the export source, the database's external text file, as file 7. false when the open
// was given up in the disk error box.
bool OpenExportSource(const std::string& path) {
  if (dos::IsOpen(kExportSourceNumber)) dos::Close(kExportSourceNumber);
  for (;;) {
    const int error =
        dos::Open(kExportSourceNumber, path, dos::OpenMode::kRandom, kTextRecordLength);
    if (error == 0) return true;
    if (!RetryAfter(error, path)) return false;
  }
}

// Copies the chain at `start` of the source to the end of the transfer file. The copy is worked
// out in a batch and written as a whole, so that a step given up leaves the transfer file as it
// was. A damaged source chain is cut where reading would cut it: at a next field outside the
// source, and at the first record met twice.
void Export(int32_t& start) {
  if (start == 0) return;
  OpenTextFile(ExportDir + "\\TRANSFER.TXT");
  if (!TextFileIsOpen()) return Abort();
  const std::string sourcePath = ExternalTextFile(DatabaseFile);
  if (!OpenExportSource(sourcePath)) return Abort();
  int64_t sourceLength = 0;
  dos::Length(kExportSourceNumber, sourceLength);
  const int64_t sourceRecords = (sourceLength + kTextRecordLength - 1) / kTextRecordLength;
  // Source records pass through TextRecord like every other; a copy is kept while the target
  // record is read into it.
  bool ok = ReadRecordOf(kExportSourceNumber, 1, TextRecord, sourcePath);
  const int32_t sourceCount = ok ? GetField(TextRecord, kTextSlotOffset) : 0;
  auto sourceExists = [&](int32_t n) { return n >= 1 && n <= sourceCount && n <= sourceRecords; };

  const Counters before = OpenBatch();
  VisitedRecords visited(sourceCount);
  std::string source;
  int32_t first = 0;
  int32_t current = start;
  bool more = ok && sourceExists(current);
  if (more) visited.FirstVisit(current);
  while (more) {
    if (!ReadRecordOf(kExportSourceNumber, current, TextRecord, sourcePath)) {
      ok = false;
      break;
    }
    source = TextRecord;
    const int32_t target = DataRecordLimit() + 1;
    const int32_t sourceNext = GetField(source, kTextNextOffset);
    more = sourceExists(sourceNext) && visited.FirstVisit(sourceNext);
    if (!ReadText(target)) {
      ok = false;
      break;
    }
    PutField(TextRecord, kTextOwnerOffset, GetField(source, kTextOwnerOffset));
    PutField(TextRecord, kTextNextOffset, more ? target + 1 : 0);
    TextRecord.replace(kTextPieceOffset, kTextPieceLength,
                       source.substr(kTextPieceOffset, kTextPieceLength));
    TextRecord[kTextPieceNumberOffset] = source[kTextPieceNumberOffset];
    TextRecord[kTextFlagOffset] = source[kTextFlagOffset];
    PutField(TextRecord, kTextStampOffset, GetField(source, kTextStampOffset));
    if (!WriteText(target)) {
      ok = false;
      break;
    }
    TextRecCount = target;
    if (first == 0) first = target;
    current = sourceNext;
  }
  dos::Close(kExportSourceNumber);
  if (ok && first != 0) ok = SetSlot(1, TextRecCount);
  // A copy given up is no copy: start names none.
  if (!ok) {
    DropBatch(before);
    start = 0;
    return Abort();
  }
  if (!WriteOutBatch(before)) {
    start = 0;
    return Abort();
  }
  start = first;
}

// After an exception in an operation (an allocation refused): the operation's batch is
// forgotten and the text store file (and an export's source) closed, so that the next operation
// opens it afresh and works from what the disk holds; the failure is reported with "ABORT".
void Failed() {
  batch = Batch{};
  writeGivenUp = false;
  if (dos::IsOpen(kExportSourceNumber)) dos::Close(kExportSourceNumber);
  CloseTextFile();
  StatusWord = kResultAbort;
}

}  // namespace

void OpenTextFile(const std::string& name) {
  detail::Guarded(
      [&] {
        if (name.empty() || name == TextFileName) return;
        TextFileName = name;
        if (name == "CLOSE") {
          dos::Close(kTextFileNumber);
          return;
        }
        if (dos::IsOpen(kTextFileNumber)) dos::Close(kTextFileNumber);
        for (;;) {
          const int error =
              dos::Open(kTextFileNumber, name, dos::OpenMode::kRandom, kTextRecordLength);
          if (error == 0) break;
          if (!RetryAfter(error, name)) {
            // Nothing is open: the next call with this name tries again.
            TextFileName.clear();
            TextRecCount = 0;
            openFileRecords = 0;
            return;
          }
        }
        int64_t length = 0;
        dos::Length(kTextFileNumber, length);
        openFileRecords = (length + kTextRecordLength - 1) / kTextRecordLength;
        TextRecCount = 0;
        if (!ReadText(1)) {
          // Without its header the file cannot be used safely: leave nothing open.
          CloseTextFile();
          return;
        }
        // A count beyond the records the file holds (a damaged header) is cut to them, so that no
        // record outside the file is ever read or counted as in use.
        TextRecCount = std::min<int64_t>(GetField(TextRecord, kTextSlotOffset),
                                         std::max<int64_t>(openFileRecords, kTextHeaderRecords));
      },
      [&] { Failed(); });
}

void ReadTextChain(const int16_t& code, std::string& text, const int32_t& start) {
  detail::Guarded(
      [&] {
        MessageSwitch.clear();
        text.clear();
        if (start != 0) {
          const std::string file = FileForCode(code);
          if (file.empty() && code != 6) return;
          OpenTextFile(file);
          if (!TextFileIsOpen() || start > TextRecCount || !ChainRecordExists(start)) {
            text = "TEXTLINE" + NumberText(start) + " DOES NOT EXIST";
          } else {
            // A chain visits each record once: a damaged chain that loops back to a record already
            // read is cut there, like one that runs past the end.
            VisitedRecords visited(TextRecCount);
            int32_t record = start;
            for (;;) {
              if (!ChainRecordExists(record) || !visited.FirstVisit(record)) {
                ShowBrokenChain(record);
                break;
              }
              if (!ReadText(record)) break;
              text.append(TextRecord, kTextPieceOffset, kTextPieceLength);
              record = GetField(TextRecord, kTextNextOffset);
              if (record == 0) break;
            }
          }
        }
        const size_t end = text.find_last_not_of(' ');
        text.erase(end == std::string::npos ? 0 : end + 1);
      },
      [&] {
        text.clear();
        text.shrink_to_fit();
        Failed();
      });
}

void WriteTextChain(const int16_t& operation, int32_t& start, const std::string& text,
                    const std::string& flag) {
  // An operation given up hands back the start it was given (an export: none).
  const int32_t given = start;
  detail::Guarded(
      [&] {
        switch (operation) {
          case 1:
          case 4:
            Save(operation, start, text, flag);  // written and flushed as one batch
            return;
          case 5:
            Delete(start);
            return;
          case 6:
          case 7:
            break;
          default:
            return;
        }
        writeGivenUp = false;
        if (operation == 6) {
          Export(start);
        } else {
          Create();
        }
        if (!writeGivenUp && TextFileIsOpen() && !FlushFile(kTextFileNumber, TextFileName)) Abort();
        if (writeGivenUp) {
          CloseTextFile();
          writeGivenUp = false;
        }
      },
      [&] {
        start = operation == 6 ? 0 : given;
        Failed();
      });
}

}  // namespace varnolib
