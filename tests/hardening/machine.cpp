/*
 * Drives the program under test with scripted keys on a virtual clock, and gives it a temporary
 * host folder as its drive. Typed keys queue in the installed Machine; the program's polls and
 * waits take them, move the clock on and record the screen on the way. An ending program, or one
 * that runs out of script, leaves by a ProgramEnded exception, which Run turns into a status. A
 * machine must be installed before keys are typed, and the drive mapped before a converter run
 * starts.
 */
#include "machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pagemend/converter.h"
#include "platform/dos.h"
#include "platform/headless.h"

namespace hardening {

namespace fs = std::filesystem;

namespace {
// Not an owner: InstallMachine hands the machine itself to the platform and keeps this pointer so
// that Type and TypeAt can reach its queue.
Machine* current = nullptr;
}

std::string Machine::ReadKeyNoWait() {
  Snap();
  // Runs before the queue is looked at, so a key the hook adds can be taken by this same poll.
  if (onPoll) onPoll();
  if (!keys.empty() && keys.front().when <= now) {
    idlePolls_ = 0;
    return Take();
  }
  now += platform::headless::kPollStep;
  // Only polls with an empty queue count as idle. While a key is still to come, each poll just
  // moves the clock a step nearer to it.
  if (keys.empty() && ++idlePolls_ > platform::headless::kMaxIdlePolls) {
    throw platform::headless::ProgramEnded{platform::headless::kScriptExhausted};
  }
  return {};
}

std::string Machine::WaitKey() {
  Snap();
  if (keys.empty()) throw platform::headless::ProgramEnded{platform::headless::kScriptExhausted};
  // Jumps straight to the key's time; max keeps the clock from running backwards for a key queued
  // with time 0.
  now = std::max(now, keys.front().when);
  idlePolls_ = 0;
  return Take();
}

void Machine::End(int status) {
  Snap();
  throw platform::headless::ProgramEnded{status};
}

bool Machine::Showed(const std::string& text) const {
  return std::any_of(screens.begin(), screens.end(),
                     [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

void Machine::Snap() {
  const platform::ScreenState& s = platform::Screen();
  if (s.version == lastVersion_) return;
  lastVersion_ = s.version;
  std::string text;
  text.reserve(platform::kRows * (platform::kCols + 1));
  for (int row = 1; row <= platform::kRows; ++row) {
    for (int col = 1; col <= platform::kCols; ++col)
      text.push_back(static_cast<char>(s.at(row, col).ch));
    text.push_back('\n');
  }
  // A new version with the same characters, such as a change of colour alone, adds no second copy.
  if (screens.empty() || screens.back() != text) screens.push_back(std::move(text));
}

std::string Machine::Take() {
  std::string key = std::move(keys.front().key);
  keys.pop_front();
  return key;
}

Machine& InstallMachine() {
  auto machine = std::make_unique<Machine>();
  current = machine.get();
  platform::InstallBackend(std::move(machine));
  return *current;
}

Machine& StartConverterRun(const TempDrive& disk, const std::string& page) {
  // Writing the page also creates WEB, which the change of directory below needs. That path names
  // drive C, so the disk must be mapped as C.
  disk.Write("WEB/PAGE.HTM", page);
  Machine& machine = InstallMachine();
  Type("Y");
  TypeAt(platform::headless::kStartTime + 1000.0, "N");
  pagemend::Tuning = pagemend::ConverterTuning{};
  EXPECT_EQ(platform::dos::ChangeDirectory("C:\\WEB"), 0);
  return machine;
}

void Type(const std::string& bytes) {
  for (char c : bytes) current->keys.push_back({0.0, std::string(1, c)});
}

void TypeAt(double when, const std::string& key) {
  // Keys leave in queue order, not by time: one queued behind a later key waits for it.
  current->keys.push_back({when, key});
}

int Run(const std::function<void()>& body) {
  return platform::headless::RunProgram(body);
}

int RunWithHeadroom(size_t headroom, const std::function<void()>& prepare,
                    const std::function<int()>& body) {
  // The child inherits a copy of any pending stdio output and could print it a second time.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      if (platform::headless::RunProgram(prepare) != -1) _exit(96);
    } catch (...) {
      _exit(98);
    }
    // The address space in use: the first figure of /proc/self/statm, in pages.
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    if (pages <= 0) _exit(99);
    // Measured after prepare, so its memory is not charged to the headroom: 5000 pages of 4096
    // bytes give 20,480,000 in use, and the limit is that plus headroom.
    const auto used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{used + headroom, used + headroom};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(99);
    int found = 96;
    try {
      // Clamping keeps 96 and up free for the other outcomes: a body returning 200 is reported as
      // 95.
      if (platform::headless::RunProgram([&] { found = std::clamp(body(), 0, 95); }) != -1) {
        found = 96;
      }
    } catch (...) {
      found = 97;  // an exception the body let out
    }
    // _exit leaves without unwinding the stack copied from the parent, so the child does not
    // remove the parent's TempDrive folder.
    _exit(found);
  }
  int raw = 0;
  if (pid < 0 || waitpid(pid, &raw, 0) != pid) return -1;
  if (WIFSIGNALED(raw)) return 100 + WTERMSIG(raw);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TempDrive::TempDrive(char letter) {
  std::string pattern = (fs::temp_directory_path() / "varno-hardening-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  root_ = made != nullptr ? made : "";
  // This state is shared by the process, so only one TempDrive should live at a time.
  platform::dos::CloseAll();
  platform::dos::ClearFaults();
  platform::dos::ClearDrives();
  platform::dos::MapDrive(letter, root_);
  platform::dos::SelectDrive(letter);
}

TempDrive::~TempDrive() {
  platform::dos::CloseAll();
  platform::dos::ClearFaults();
  platform::dos::ClearDrives();
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ignored);
}

void TempDrive::Write(const std::string& relative, const std::string& bytes) const {
  fs::create_directories(fs::path(Host(relative)).parent_path());
  std::ofstream out(Host(relative), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDrive::Read(const std::string& relative) const {
  // A missing file reads as an empty string; Exists tells the two apart.
  std::ifstream in(Host(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDrive::Exists(const std::string& relative) const {
  return fs::exists(Host(relative));
}

std::vector<std::string> TempDrive::List(const std::string& relative) const {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list instead of an exception.
  for (const auto& e : fs::directory_iterator(Host(relative), ec)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

const char* OpName(platform::dos::FaultOp op) {
  using platform::dos::FaultOp;
  switch (op) {
    case FaultOp::kOpen:
      return "open";
    case FaultOp::kRead:
      return "read";
    case FaultOp::kWrite:
      return "write";
    case FaultOp::kFlush:
      return "flush";
    case FaultOp::kClose:
      return "close";
    case FaultOp::kRename:
      return "rename";
    case FaultOp::kLink:
      return "link";
    case FaultOp::kLookup:
      return "lookup";
    case FaultOp::kThread:
      return "thread";
  }
  return "?";
}

PhotoPage::PhotoPage(int lines, int every) {
  for (int i = 0; i < lines; ++i) {
    if (i % every != 0) {
      const std::string text = "<p>" + std::to_string(i) + " some words of plain text here</p>\r\n";
      original += text;
      converted += text;
      continue;
    }
    original += "<p>" + std::to_string(i) + " <IMG SRC=\"pictures/Photograph.JPEG\"></p>\r\n";
    converted += "<p>" + std::to_string(i) + " <IMG SRC=\"Photogra.JPG\"></p>\r\n";
  }
}

}  // namespace hardening
