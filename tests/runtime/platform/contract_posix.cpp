#include <sys/stat.h>

#include <filesystem>

#include "contract_fixture.h"
#include "test_files.h"

const bool platform_is_posix = true;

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
  chmod(name.c_str(), 0444);
}

std::string make_hidden_file(const std::string& name) {
  const std::string hidden = "." + name;
  std::filesystem::rename(name, hidden);
  return hidden;
}

void make_system_entry(const std::string& name) {
  std::filesystem::create_symlink("there", name);
}

void make_folder(const std::string& name) {
  std::filesystem::create_directory(name);
}
