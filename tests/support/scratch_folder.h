// A test fixture with a scratch folder of its own, named after the test,
// made before each test and removed after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_files.h"

struct ScratchFolderTest : testing::Test {
  std::filesystem::path folder;

  void SetUp() override {
    folder = make_scratch_folder(
        std::string(testing::UnitTest::GetInstance()
                        ->current_test_info()
                        ->test_suite_name()) +
        "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { remove_scratch_folder(folder); }

  std::string path(const std::string& name) const {
    return (folder / name).string();
  }

  void write_file(const std::string& name, const std::string& bytes) const {
    write_file_bytes(path(name), bytes);
  }

  std::string file_bytes(const std::string& name) const {
    return ::file_bytes(path(name));
  }
};
