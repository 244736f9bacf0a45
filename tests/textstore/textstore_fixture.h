// Shared set-up of the text store tests: a fresh headless PC with the shared screen state, a
// temporary host folder mapped as drive D:, the text store's shared settings reset, and helpers
// to build and read the exact bytes of text store files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos.h"
#include "platform/headless.h"
#include "varnolib/editor/edit_field.h"
#include "varnolib/files/result_words.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"
#include "varnolib/textstore/text_store.h"

namespace textstore_test {

namespace fs = std::filesystem;
namespace hl = platform::headless;
namespace dos = platform::dos;

inline std::string Le32(int32_t value) {
  std::string out(4, '\0');
  auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}
inline std::string Le16(int value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
inline int32_t GetLe32(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return static_cast<int32_t>(v);
}

// A header record: only the slot is set.
inline std::string HeaderRecord(int32_t slot) {
  return Le32(slot) + std::string(146, '\0');
}

// A data record with every field given; the piece is padded with blanks to 132.
inline std::string DataRecord(int32_t slot, int32_t owner, int32_t next, std::string piece,
                              int pieceNumber, char flag, int32_t stamp) {
  piece.resize(132, ' ');
  return Le32(slot) + Le32(owner) + Le32(next) + piece + static_cast<char>(pieceNumber) + flag +
         Le32(stamp);
}

// A freed record: owner 0, piece = character 0 + the first 131 characters of the old piece.
inline std::string FreedRecord(int32_t slot, int32_t next, std::string oldPiece, int pieceNumber,
                               char flag, int32_t stamp) {
  oldPiece.resize(132, ' ');
  return Le32(slot) + Le32(0) + Le32(next) + '\0' + oldPiece.substr(0, 131) +
         static_cast<char>(pieceNumber) + flag + Le32(stamp);
}

// n distinct printable characters (no trailing blank).
inline std::string Pattern(size_t n, char first = 'A') {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + i % 26));
  return s;
}

// Compares file bytes and names the first record and offset that differ, instead of printing
// both files.
inline ::testing::AssertionResult SameBytes(const std::string& actual,
                                            const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  auto show = [](const std::string& s, size_t at) {
    std::string out;
    for (size_t k = at; k < s.size() && k < at + 8; ++k) {
      out += std::to_string(static_cast<uint8_t>(s[k])) + " ";
    }
    return out;
  };
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " and " << expected.size()
         << "; first difference in record " << i / 150 + 1 << " at offset " << i % 150
         << ": actual [" << show(actual, i) << "] expected [" << show(expected, i) << "]";
}

class TextStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Install();
    varnolib::InitSharedScreen();
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("varno_textstore_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    dos::CloseAll();
    dos::ClearDrives();
    dos::MapDrive('D', dir_.string());
    dos::SelectDrive('D');
    dos::ClearFaults();
    ResetSettings();
  }
  void TearDown() override {
    dos::ClearFaults();
    varnolib::OpenTextFile("CLOSE");
    dos::CloseAll();
    fs::remove_all(dir_);
  }

  static void ResetSettings() {
    using namespace varnolib;
    TextFileName.clear();
    TextRecCount = 0;
    TextOwner = 7;
    TextStamp = 1234567;
    ReplicaSwitch.clear();
    DataFreeSpace = 1e9;
    DataDir = "D:";
    DatabaseFile = "DB";
    OtherDatabaseFile = "OTHER";
    DatabaseTitle = "Test base";
    MessageDir.clear();
    TransferDir = "D:\\XFER";
    ExportDir = "D:\\XFER";
    TransferMode.clear();
    StatusWord.clear();
    MessageSwitch.clear();
    WindowRow = WindowCol = 0;
  }

  fs::path Host(const std::string& name) const { return dir_ / name; }
  std::string ReadHost(const std::string& name) const {
    std::ifstream in(Host(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteHost(const std::string& name, const std::string& bytes) const {
    fs::create_directories(Host(name).parent_path());
    std::ofstream out(Host(name), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Record n (from 1) of a host file's bytes.
  static std::string RecordOf(const std::string& bytes, int n) {
    return bytes.substr(static_cast<size_t>(n - 1) * 150, 150);
  }

  // Creates an empty text store file with operation 7.
  void CreateStore(const std::string& dosPath) {
    varnolib::StatusWord = dosPath;
    int32_t s = 0;
    varnolib::WriteTextChain(7, s, "", "");
    varnolib::StatusWord.clear();
  }
  // Saves with operation 4 into a file, returning the start record.
  int32_t SaveInto(const std::string& dosPath, int32_t s, const std::string& text,
                   const std::string& flag = "") {
    varnolib::StatusWord = dosPath;
    varnolib::WriteTextChain(4, s, text, flag);
    return s;
  }
  std::string ReadFrom(const std::string& dosPath, int32_t start) {
    varnolib::StatusWord = dosPath;
    std::string text;
    varnolib::ReadTextChain(6, text, start);
    return text;
  }

  fs::path dir_;
};

}  // namespace textstore_test
