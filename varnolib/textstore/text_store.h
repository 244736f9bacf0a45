// Text store files: texts kept as chains of fixed 150-byte records.
//
// A text store file is a random-access file of 150-byte records (all integers 32-bit
// little-endian signed, record numbers from 1):
//
//   offset 0   slot   record 1: TextRecCount; record 2: top of the free stack; records 11 and
//                     up: one entry of the free stack, whatever the record itself holds
//   offset 4   owner  TextOwner of the text the record belongs to; 0 in a freed record
//   offset 8   next   number of the text's next record; 0 in the last one
//   offset 12  piece  132 characters of text, padded with blanks; a first character 0 marks a
//                     freed record
//   offset 144 piece number (1 for the first record of a text, 2 for the second, ...)
//   offset 145 flag character given by the writer
//   offset 146 stamp  TextStamp at the time of writing
//
// Records 1 to 10 are the header; data records start at 11. The free stack's top is record 2's
// slot (10 when empty); the entry pushed first lives in record 11's slot, the next in record 12's.
// Exactly one text store file is open at a time, always as file number 8.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// ---- Record layout ---------------------------------------------------------------------------
inline constexpr int kTextRecordLength = 150;
inline constexpr int kTextPieceLength = 132;
inline constexpr int kTextSlotOffset = 0;
inline constexpr int kTextOwnerOffset = 4;
inline constexpr int kTextNextOffset = 8;
inline constexpr int kTextPieceOffset = 12;
inline constexpr int kTextPieceNumberOffset = 144;
inline constexpr int kTextFlagOffset = 145;
inline constexpr int kTextStampOffset = 146;
// Records 1..10 are the header; the first data record and the empty stack's top.
inline constexpr int32_t kTextHeaderRecords = 10;
inline constexpr int32_t kTextFirstDataRecord = 11;
// File numbers: the open text store file and the export source.
inline constexpr int kTextFileNumber = 8;
inline constexpr int kExportSourceNumber = 7;

// ---- Shared state ----------------------------------------------------------------------------
extern std::string TextFileName;       // name of the open text store file ("" at start)
extern int32_t TextRecCount;           // highest record number in use in the open file
extern std::string TextRecord;         // the 150-byte record buffer every record passes through
extern int32_t TextOwner;              // owner written into (and required of) the records of a text
extern int32_t TextStamp;              // stamp written into every record saved
extern std::string ReplicaSwitch;      // "REPLICA": a save writes a new chain, the old one stays
extern double DataFreeSpace;           // free space of the data disk in thousands of bytes
extern std::string DatabaseFile;       // name (extension of "EXTERNAL.") of the open database
extern std::string OtherDatabaseFile;  // the second database (file code 4)
extern std::string DatabaseTitle;      // the open database's title, for messages
extern std::string MessageDir;         // folder of "MESSAGE.1" (StartDir when empty)
extern std::string TransferDir;        // folder (or drive letter) of the transfer files
extern std::string ExportDir;          // folder of the transfer file an export writes to

// Makes `name` the open text store file (file number 8). Nothing happens when name is empty or
// already open; "CLOSE" closes the file. A missing file is created empty.
void OpenTextFile(const std::string& name);

// Reads the text whose chain starts at record `start` (0 = no text) from the file chosen by
// `code`: 1 the database's external texts (the transfer file while TransferMode is "IMPORT"),
// 2 the message texts "MESSAGE.1", 3 "TRANSFER.TXT", 4 the other database's external texts,
// 5 the packed text lines (".KVX"), 6 the path held in StatusWord. Trailing blanks are removed.
// A chain never visits a record twice: one that loops back is cut there (panel 1 is shown, as
// for a chain that runs past the end).
void ReadTextChain(const int16_t& code, std::string& text, const int32_t& start);

// Saves, deletes or exports a text, or creates an empty file.
//   operation 1 save into the database's external text file; 4 save into the file whose path is
//     in StatusWord; 5 delete the text; 6 export it into the transfer file; 7 create an empty
//     file at the path in StatusWord.
//   start (in/out): first record of the text; after a save the first record of the new chain
//     (0 for an empty text); after an export the first record of the copy.
//   text: the text to save (not changed).
//   flag: its first character goes into every record written; "" keeps each record's own.
// Failures leave "ABORTSAVE" (a database text with an all-zero layout) or "ABORT" (the disk
// refused a read or a write, or the file could not be extended) in StatusWord. A save or delete
// either completes or leaves the file as it was: the records it needs at the end of the file are
// asked for (CheckDiskSpace) before anything is written, and after a write error given up in the
// disk error box the records written are given their old bytes back (start keeps the old text's
// first record). Only when putting them back fails too, and is given up as well, may the file
// hold neither text whole; it is then closed. An export given up leaves the transfer file as it
// was and start 0.
// A damaged old chain is followed only as far as it is the text's own: it ends at a record met
// twice and at a record whose piece number does not follow its predecessor's (a chain that runs
// into another text's records), so that a save or delete never reuses or frees another text's
// records. An export copies a looping chain once, cut where reading cuts it.
void WriteTextChain(const int16_t& operation, int32_t& start, const std::string& text,
                    const std::string& flag);

}  // namespace varnolib
