// Shared set-up of the hand-off tests: a fresh headless PC with the shared screen state, a real
// temporary host folder mapped as drive C: (current, at its root), and the shared words of the
// library back at their start values.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/scripted_backend.h"
#include "varnolib/varnolib.h"

namespace handoff_test {

namespace fs = std::filesystem;
namespace hl = platform::headless;
namespace dos = platform::dos;

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// n bytes that differ from position to position, so a misplaced block shows.
inline std::string Pattern(size_t n, int seed = 0) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251 + seed) % 256);
  return s;
}

// A ferry file: three 16-bit little-endian length-prefixed strings.
inline std::string Ferry(const std::string& word, const std::string& dataDir,
                         const std::string& mainDir) {
  std::string out;
  for (const std::string* s : {&word, &dataDir, &mainDir}) {
    out += static_cast<char>(s->size() & 0xFF);
    out += static_cast<char>((s->size() >> 8) & 0xFF);
    out += *s;
  }
  return out;
}

// The attribute the library draws with for a foreground and background slot value.
inline uint8_t Attr(int fg, int bg) {
  return platform::MakeAttr(fg, bg);
}

// A backend that takes a picture of the screen each time the program looks at the keyboard, so
// that a window can be inspected while it waits for its key or its timeout. Keys are the bytes
// of a script; a wait with no key left ends the program like the headless backend does.
inline std::vector<platform::ScreenState>& Shots() {
  static std::vector<platform::ScreenState> shots;
  return shots;
}

class SnapshotBackend final : public testing_support::ScriptedBackend {
 public:
  SnapshotBackend(std::string keys, platform::MemoryFigures memory)
      : ScriptedBackend(std::move(keys)), memory_(memory) {
    Shots().clear();
  }
  std::string ReadKeyNoWait() override {
    Shots().push_back(platform::Screen());
    return ScriptedBackend::ReadKeyNoWait();
  }
  std::string WaitKey() override {
    Shots().push_back(platform::Screen());
    return ScriptedBackend::WaitKey();
  }
  platform::MemoryFigures Memory() override { return memory_; }

 private:
  platform::MemoryFigures memory_;
};

// The characters of columns from..to of a row of a picture.
inline std::string ShotText(const platform::ScreenState& shot, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out.push_back(static_cast<char>(shot.at(row, c).ch));
  return out;
}

class HandoffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "varno-handoff-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    unsetenv("VARNO_NO_SHELL");
    hl::Install();
    hl::SetVideoMode(3);
    ASSERT_EQ(hl::RunProgram([] { varnolib::InitSharedScreen(); }), -1);
    varnolib::WindowRow = varnolib::WindowCol = varnolib::WindowHeight = varnolib::WindowWidth = 0;
    varnolib::WindowChars.clear();
    varnolib::WindowAttrs.clear();
    dos::CloseAll();
    dos::ClearFaults();
    dos::ClearDiskSpaceOverrides();
    dos::ClearDrives();
    dos::MapDrive('C', root_.string());
    ASSERT_EQ(dos::SelectDrive('C'), 0);
    ASSERT_EQ(dos::ChangeDirectory("C:\\"), 0);
    varnolib::StartDir = "C:\\";
    varnolib::DataDir.clear();
    varnolib::StatusWord.clear();
    varnolib::MessageSwitch.clear();
    varnolib::WindowsActive.clear();
    varnolib::RunMode.clear();
    varnolib::CopyMethod.clear();
    varnolib::FerryDir.clear();
    varnolib::FerryWord.clear();
    varnolib::MainProgramDir.clear();
    varnolib::MainInFerryDir.clear();
    varnolib::PrinterErrorNumber = 0;
  }
  void TearDown() override {
    unsetenv("VARNO_NO_SHELL");
    dos::CloseAll();
    dos::ClearFaults();
    dos::ClearDiskSpaceOverrides();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Host path of a name under drive C:'s folder.
  fs::path Host(const std::string& rel) const { return root_ / rel; }

  fs::path root_;
};

// What happened to a piece of code run in a child process.
struct ChildOutcome {
  enum Kind { kReturned, kEnded, kOther } kind = kOther;
  int status = 0;  // EndProgram's status (kEnded) or the process's exit status (kOther)
};

// Runs code that may replace the process (exec) in a forked child, under RunProgram there.
inline ChildOutcome RunInChild(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int status = hl::RunProgram(body);
    if (status == -1) _exit(200);
    _exit(status == hl::kScriptExhausted ? 199 : 100 + std::min(status, 98));
  }
  ChildOutcome out;
  int wstatus = 0;
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus)) return out;
  const int code = WEXITSTATUS(wstatus);
  if (code == 200) {
    out.kind = ChildOutcome::kReturned;
  } else if (code >= 100 && code < 200) {
    out.kind = ChildOutcome::kEnded;
    out.status = code == 199 ? hl::kScriptExhausted : code - 100;
  } else {
    out.status = code;
  }
  return out;
}

// A stand-in main program: a shell script that writes its working folder (and its first
// argument) into the file `report` and exits with status 7.
inline void MakeMainProgram(const fs::path& file, const fs::path& report) {
  WriteFile(file, "#!/bin/sh\npwd -P > '" + report.string() + "'\nexit 7\n");
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace handoff_test
