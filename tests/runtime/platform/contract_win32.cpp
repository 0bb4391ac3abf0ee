/*
 * Makes the contract's special entries through Win32 file attributes.
 */
#include <windows.h>

#include <filesystem>
#include <string>

#include "contract_fixture.h"

const bool platform_is_posix = false;

void make_read_only(const std::string& name) {
  // Replaces the whole attribute set, so an archive attribute is dropped.
  SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_READONLY);
}

std::string make_hidden_file(const std::string& name) {
  SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_HIDDEN);
  return name;
}

void make_system_entry(const std::string& name) {
  // CREATE_NEW succeeds only for an unused name; closing the handle leaves an empty file.
  const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_SYSTEM, nullptr);
  CloseHandle(file);
}

void make_folder(const std::string& name) {
  CreateDirectoryA(name.c_str(), nullptr);
}
