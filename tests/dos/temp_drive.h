// A real temporary host folder for tests, removed again at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"

namespace testing_support {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "varno-dos-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = fs::canonical(made);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& rel) const { return path_ / rel; }

  // Creates a file (and its folders) with the given content.
  fs::path File(const std::string& rel, const std::string& content = "") const {
    fs::path p = path_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  fs::path Dir(const std::string& rel) const {
    fs::path p = path_ / rel;
    fs::create_directories(p);
    return p;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path path_;
};

// A test on drive C: mapped to a fresh temporary folder, with the file layer's files, faults and
// disk-space overrides cleared before and after.
class DriveCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clear();
    platform::dos::ClearDrives();
    platform::dos::MapDrive('C', tmp.path().string());
    ASSERT_EQ(platform::dos::SelectDrive('C'), 0);
    ASSERT_EQ(platform::dos::ChangeDirectory("C:\\"), 0);
  }
  void TearDown() override { Clear(); }
  TempFolder tmp;

 private:
  static void Clear() {
    platform::dos::CloseAll();
    platform::dos::ClearFaults();
    platform::dos::ClearDiskSpaceOverrides();
  }
};

}  // namespace testing_support
