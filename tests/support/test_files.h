// Files of a test's own making, written and read back byte for byte.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline void write_file_bytes(const std::filesystem::path& path,
                             const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
