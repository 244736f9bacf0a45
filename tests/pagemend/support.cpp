/*
 * Feeds a program under test from a queue of scripted keys and a virtual clock, and keeps a copy
 * of each changed screen. Type and TypeAt fill the queue, the backend's two key reads drain it and
 * move the clock, and the frame searches look through what was recorded on the way. These helpers
 * reach the recorder through one file-level pointer, so InstallRecorder has to run before them.
 * TempDisk works apart from that, but it resets the global DOS drive state when it is made and
 * when it is destroyed.
 */
#include "support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "platform/dos.h"
#include "platform/headless.h"

namespace pagemend_test {

namespace fs = std::filesystem;

std::string RecordingBackend::ReadKeyNoWait() {
  Snap();
  if (onPoll) onPoll();
  // Type queues its keys at time 0.0, which is already past on a clock starting at 36000, so they
  // are due at the first poll.
  if (!keys.empty() && keys.front().when <= now) {
    idlePolls = 0;
    return Take();
  }
  // An empty poll costs one virtual millisecond, so a key set for 36000.5 is reached after about
  // 500 polls. Idle polls count only while the queue is empty, which ends a program that would
  // poll for ever with status 250.
  now += 0.001;
  if (keys.empty() && ++idlePolls > 20'000'000) throw platform::headless::ProgramEnded{250};
  return {};
}

std::string RecordingBackend::WaitKey() {
  Snap();
  if (onWaitKey) onWaitKey();
  if (keys.empty()) throw platform::headless::ProgramEnded{250};
  // Jumps to the key's time instead of waiting; a key already due leaves the clock alone, so time
  // never runs backwards here.
  if (keys.front().when > now) now = keys.front().when;
  idlePolls = 0;
  return Take();
}

void RecordingBackend::End(int status) {
  Snap();
  throw platform::headless::ProgramEnded{status};
}

void RecordingBackend::Snap() {
  const platform::ScreenState& s = platform::Screen();
  if (s.version == lastVersion) return;
  lastVersion = s.version;
  frames.push_back(s);
}

std::string RecordingBackend::Take() {
  std::string key = std::move(keys.front().key);
  keys.pop_front();
  return key;
}

namespace {
RecordingBackend* current = nullptr;
}

RecordingBackend& InstallRecorder() {
  auto backend = std::make_unique<RecordingBackend>();
  current = backend.get();
  platform::InstallBackend(std::move(backend));
  return *current;
}

RecordingBackend& Recorder() {
  return *current;
}

void Type(const std::string& bytes) {
  for (char c : bytes) current->keys.push_back({0.0, std::string(1, c)});
}
// Keys are appended, not sorted, and only the front one is looked at, so times must be queued in
// ascending order.
void TypeAt(double when, const std::string& key) {
  current->keys.push_back({when, key});
}

std::string RowText(const platform::ScreenState& s, int row, int fromCol, int toCol) {
  std::string out;
  for (int c = fromCol; c <= toCol; ++c) out.push_back(static_cast<char>(s.at(row, c).ch));
  return out;
}
std::string RowText(const platform::ScreenState& s, int row) {
  return RowText(s, row, 1, 80);
}

const platform::ScreenState* FindFrame(
    const std::function<bool(const platform::ScreenState&)>& pred) {
  for (const auto& f : current->frames) {
    // The pointer leads into the frames vector, so recording another frame can invalidate it.
    if (pred(f)) return &f;
  }
  return nullptr;
}

const platform::ScreenState* FrameWith(int row, int col, const std::string& text, int attr) {
  // Inclusive end: five characters at column 10 end at column 14.
  const int last = col + static_cast<int>(text.size()) - 1;
  if (last > platform::kCols) return nullptr;
  return FindFrame([&](const platform::ScreenState& s) {
    if (RowText(s, row, col, last) != text) return false;
    if (attr < 0) return true;
    for (int c = col; c <= last; ++c) {
      if (s.at(row, c).attr != attr) return false;
    }
    return true;
  });
}

TempDisk::TempDisk() {
  // mkdtemp replaces the six X's in place, so it needs this writable string.
  std::string tmpl = (fs::temp_directory_path() / "pagemend-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  root_ = made ? made : "";
  platform::dos::ClearDrives();
  platform::dos::ClearFaults();
  platform::dos::MapDrive('C', root_);
  platform::dos::SelectDrive('C');
  platform::dos::ChangeDirectory("C:\\");
}

TempDisk::~TempDisk() {
  platform::dos::CloseAll();
  platform::dos::ClearFaults();
  platform::dos::ClearDrives();
  std::error_code ec;
  // The error_code form reports failure without throwing a filesystem error out of the destructor.
  fs::remove_all(root_, ec);
}

void TempDisk::MakeDir(const std::string& relative) const {
  fs::create_directories(Host(relative));
}

void TempDisk::Write(const std::string& relative, const std::string& bytes) const {
  std::ofstream out(Host(relative), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDisk::Read(const std::string& relative) const {
  std::ifstream in(Host(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDisk::Exists(const std::string& relative) const {
  return fs::exists(Host(relative));
}

std::vector<std::string> TempDisk::List(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(relative.empty() ? root_ : Host(relative))) {
    names.push_back(e.path().filename().string());
  }
  // directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

int RunCode(const std::function<void()>& body) {
  return platform::headless::RunProgram(body);
}

}  // namespace pagemend_test
