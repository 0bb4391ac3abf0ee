// Files of a test's own making, written and read back byte for byte.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

inline void write_file_bytes(const std::filesystem::path& path,
                             const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A new, empty folder under the temporary folder that no other run (another
// test process, another build's tests) can share: the name is drawn until
// the folder is created by this call.
inline std::filesystem::path make_scratch_folder(const std::string& prefix) {
  std::random_device device;
  std::mt19937_64 draw(
      device() ^
      static_cast<std::uint64_t>(
          std::chrono::steady_clock::now().time_since_epoch().count()));
  for (;;) {
    auto folder = std::filesystem::temp_directory_path() /
                  (prefix + "_" + std::to_string(draw()));
    if (std::filesystem::create_directory(folder)) return folder;
  }
}

// Removes a scratch folder and all it holds. On Windows a read-only entry
// cannot be removed until it is normal again, and the folder is named by its
// verbatim path, in which a name the system takes for a device (aux.dpr) is
// the file.
inline void remove_scratch_folder(const std::filesystem::path& folder) {
  if (!std::filesystem::exists(folder)) return;
#ifdef _WIN32
  const std::filesystem::path verbatim =
      L"\\\\?\\" + std::filesystem::absolute(folder).wstring();
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(verbatim)) {
    SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(verbatim);
#else
  std::filesystem::remove_all(folder);
#endif
}
