// Result words, shared words and file settings, and the system queries.
#include "varnolib/files/result_words.h"

#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/files/paths.h"
#include "varnolib/guard_internal.h"
#include "varnolib/screen/shared_screen.h"

namespace varnolib {

// Set to kNoMessage to keep CheckPath and FindFile from showing their boxes; their results stay
// the same.
std::string MessageSwitch;
std::string StatusWord;
std::string WindowsActive;

std::string DataDir;
std::string RunMode;
std::string FloppyTable;
std::string FloppyCount;
// Index into DriveLetters, from 1 to 4; 0 when the data directory is not on a listed floppy drive.
int16_t DataDriveSlot = 0;
int16_t DiskSetNumber = 1;
std::string DataDriveLetter;

// The table has fixed positions: character 0 is the count, 1 to 4 are the drive letters, and
// four-character sizes follow from 5, 9, 13 and 17. DataDir must be set before the call, because
// the data drive is derived from it at the end.
void ParseFloppyTable(const std::string& table) {
  detail::Guarded([&] {
    FloppyTable = table;
    // A start beyond the end of the text would make substr throw, so a short table yields empty
    // fields instead.
    auto part = [&table](size_t from, size_t count) {
      return from < table.size() ? table.substr(from, count) : std::string();
    };
    FloppyCount = part(0, 1);
    if (DriveLetters.size() < 5) DriveLetters.resize(5);
    if (DriveSizes.size() < 5) DriveSizes.resize(5);
    for (size_t i = 1; i <= 4; ++i) {
      std::string letter = part(i, 1);
      // A blank marks an unused place and is stored as empty, so that FloppyIndex cannot match it.
      DriveLetters[i] = letter == " " ? std::string() : letter;
      std::string size = part(4 * i + 1, 4);
      DriveSizes[i] = size == "MEG1" ? "1 MEG+" : size;
    }
    DataDriveLetter = DataDir.substr(0, 1);
    // Has to follow the loop, since FloppyIndex searches the letters filled in there.
    FloppyIndex(DataDriveLetter, DataDriveSlot);
    DiskSetNumber = 1;
  });
}

namespace {

// The two values have different units: value1 is the free space in thousands of bytes, value2 the
// whole size in bytes. With 2 sectors of 512 bytes per cluster and 1000 free clusters, value1 is
// 1024. Both are zeroed first, so a failure leaves 0.
void DiskSpaceQuery(std::string& text, const std::string& drive, double& value1, double& value2) {
  value1 = 0;
  value2 = 0;
  if (drive.empty()) {
    text = "BAD DRIVE";
    return;
  }
  char letter = drive[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  platform::dos::DiskFree figures;
  // Letters outside A..Z are no drive (the interface's letter 0 would mean the current one).
  // AX = 0xFFFF in the sectors-per-cluster register is function 36h's "no such drive".
  if (letter < 'A' || letter > 'Z' || platform::dos::DiskSpace(letter, figures) != 0 ||
      figures.sectorsPerCluster == 0xFFFF) {
    text = "FAIL";
    return;
  }
  const double sectors = figures.sectorsPerCluster;
  const double bytes = figures.bytesPerSector;
  value1 = sectors * bytes * static_cast<double>(figures.freeClusters) / 1000.0;
  // The size of the whole disk in bytes (wide arithmetic, so large disks cannot overflow it).
  value2 = sectors * bytes * static_cast<double>(figures.totalClusters);
  text = "OK";
}

}  // namespace

// The code decides which arguments carry the answer, and the others keep their contents. For code
// 7 text is input as well: it names the file to measure and is overwritten only by FAIL. A code
// without a case changes nothing.
void SystemQuery(const int16_t& code, std::string& text, const std::string& drive, double& value1,
                 double& value2) {
  detail::Guarded([&] {
    switch (code) {
      case 1: {
        platform::dos::Version v = platform::dos::DosVersion();
        text = std::to_string(v.major) + "." + std::to_string(v.minor);
        break;
      }
      case 2:
        DiskSpaceQuery(text, drive, value1, value2);
        break;
      case 3:
        value1 = platform::MemorySizeKb();
        break;
      case 5:
        platform::Restart();
        break;
      case 6: {
        const uint8_t status = platform::PrinterStatus();
        // The whole byte is compared, so a status that differs in a single bit from the three
        // values ends as UNKNOWN ERROR.
        if (status == 0x90) {
          text = "OK";
        } else if (status == 0x98) {
          text = "PRINTER NOT ON";
        } else if (status == 3) {
          text = "PRINTER PROBLEM";
        } else {
          text = "UNKNOWN ERROR";
        }
        break;
      }
      case 7: {
        // Looks for a free file number from 1 to 255. Reaching 256 means that none is free, and
        // the test below then fails before Open is called.
        int number = 1;
        while (number <= 255 && platform::dos::IsOpen(number)) ++number;
        int64_t length = 0;
        if (number > 255 ||
            platform::dos::Open(number, text, platform::dos::OpenMode::kInput) != 0) {
          text = "FAIL";
          value1 = 0;
          break;
        }
        // A length that cannot be read is reported as 0 without FAIL, and the file is still
        // closed.
        if (platform::dos::Length(number, length) != 0) length = 0;
        platform::dos::Close(number);
        value1 = static_cast<double>(length);
        break;
      }
      case 8: {
        int mode = 0;
        // AL 0 after AX=160Ah: Windows answered, and CX holds its mode.
        if ((platform::Multiplex160A() & 0xFF) == 0) {
          mode = static_cast<int16_t>(platform::Multiplex160ACx());
        }
        // The second query is made only when the first gave no positive mode. The cast to 16 bits
        // matters here, as a CX of 0x8000 or more turns negative.
        if (mode <= 0 && platform::Multiplex4680() == 0) mode = 1;
        WindowsActive = mode != 0 ? "Y" : "N";
        break;
      }
      default:
        break;
    }
  });
}

}  // namespace varnolib
