#include <windows.h>

#include <filesystem>
#include <string>

#include "contract_fixture.h"
#include "test_files.h"

const bool platform_is_posix = false;

namespace {

std::filesystem::path start_folder;
std::filesystem::path fresh_folder;

}  // namespace

void enter_fresh_folder() {
  start_folder = std::filesystem::current_path();
  fresh_folder = make_scratch_folder("contract");
  std::filesystem::current_path(fresh_folder);
}

void leave_fresh_folder() {
  std::filesystem::current_path(start_folder);
  remove_scratch_folder(fresh_folder);
}

void make_file_outside(const std::string& name, const std::string& bytes) {
  write_file_bytes(std::u8string(name.begin(), name.end()), bytes);
}

void make_read_only(const std::string& name) {
  SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_READONLY);
}

std::string make_hidden_file(const std::string& name) {
  SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_HIDDEN);
  return name;
}

void make_system_entry(const std::string& name) {
  const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_SYSTEM, nullptr);
  CloseHandle(file);
}

void make_folder(const std::string& name) {
  CreateDirectoryA(name.c_str(), nullptr);
}
