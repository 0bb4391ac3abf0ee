/*
 * Makes the contract's special entries by POSIX means: permission bits, a leading dot and a
 * symbolic link.
 */
#include <sys/stat.h>

#include <filesystem>

#include "contract_fixture.h"

const bool platform_is_posix = true;

void make_read_only(const std::string& name) {
  chmod(name.c_str(), 0444);
}

std::string make_hidden_file(const std::string& name) {
  const std::string hidden = "." + name;
  std::filesystem::rename(name, hidden);
  return hidden;
}

void make_system_entry(const std::string& name) {
  // The link's target need not exist, as creating a link does not check it.
  std::filesystem::create_symlink("there", name);
}

void make_folder(const std::string& name) {
  std::filesystem::create_directory(name);
}
