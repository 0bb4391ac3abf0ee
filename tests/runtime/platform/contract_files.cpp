// The contract's folder and outside files on a real file system, the same
// on every operating system.
#include <filesystem>
#include <string>

#include "contract_fixture.h"
#include "test_files.h"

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
