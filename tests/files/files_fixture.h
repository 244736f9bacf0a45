// Real temporary folders mapped as drives, a snapshot backend and fresh shared state.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dos/temp_drive.h"
#include "files/snapshot_backend.h"
#include "platform/dos.h"
#include "platform/snapshot.h"
#include "varnolib/varnolib.h"

namespace testing_support {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = &InstallSnapshotBackend();
    varnolib::InitSharedScreen();
    platform::dos::CloseAll();
    platform::dos::ClearFaults();
    platform::dos::ClearDiskSpaceOverrides();
    platform::dos::ClearDrives();
    tmp.Dir("c/WORK");
    tmp.Dir("c/Data/Sub");
    platform::dos::MapDrive('C', (tmp / "c").string());
    ASSERT_EQ(platform::dos::SelectDrive('C'), 0);
    ASSERT_EQ(platform::dos::ChangeDirectory("C:\\WORK"), 0);
    varnolib::StartDir = "C:\\WORK";
    varnolib::MessageSwitch.clear();
    varnolib::StatusWord.clear();
    varnolib::WindowsActive.clear();
    varnolib::DriveLetters.assign(5, std::string());
    varnolib::DriveSizes.assign(5, std::string());
  }
  void TearDown() override {
    platform::dos::CloseAll();
    platform::dos::ClearFaults();
    platform::dos::ClearDiskSpaceOverrides();
    platform::headless::Install();
  }

  void Key(const std::string& key, std::function<void()> before = {}) {
    ui->keys.push_back({key, std::move(before)});
  }
  static std::string Cwd() {
    std::string d;
    if (platform::dos::CurrentDirectory(0, d) != 0) return "(error)";
    return d;
  }
  // The snapshots that show a frame corner at (row, col).
  std::vector<Snapshot> WithBoxAt(int row, int col) const {
    std::vector<Snapshot> out;
    for (const auto& s : ui->snapshots) {
      if (s.Ch(row, col) == 218) out.push_back(s);
    }
    return out;
  }
  // Whether any snapshot shows a frame corner anywhere on the screen.
  bool AnyBox() const {
    for (const auto& s : ui->snapshots) {
      for (int r = 1; r <= platform::kRows; ++r) {
        if (FrameColumn(s, r) != 0) return true;
      }
    }
    return false;
  }
  // The message-box attribute: DarkScheme[2] on ColorScheme[9].
  static uint8_t MessageAttr() {
    return platform::MakeAttr(varnolib::DarkScheme[2], varnolib::ColorScheme[9]);
  }

  TempFolder tmp;
  SnapshotBackend* ui = nullptr;
};

}  // namespace testing_support
