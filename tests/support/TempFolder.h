// A fresh scratch folder for one test, removed with everything in it when the object goes.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace testsupport {

// The name carries the process id and the running test's name, so a folder left by a crashed
// run says whose it was; mkdtemp's random tail keeps tests run side by side (ctest -j, one
// process a test) and a later process that happens to get the same id from ever sharing one.
class TempFolder {
 public:
  explicit TempFolder(std::string_view what) {
    std::string name = "lotwhirl-";
    name.append(what).append("-").append(std::to_string(::getpid()));
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
      std::string testName = test->test_suite_name();
      testName.append(".").append(test->name());
      std::replace_if(testName.begin(), testName.end(), [](char c) { return c == '/' || c == ' '; }, '_');
      name.append("-").append(testName, 0, 120);
    }
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder like " + pattern);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  operator const std::filesystem::path&() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
