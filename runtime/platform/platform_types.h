// The platform's vocabulary: the types and constants its functions take
// and give, which every layer and every program may use. The functions
// themselves are in platform.h, for the runtime's layers alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "error_numbers.h"

namespace runtime {

// An open file or standard stream, as the platform knows it.
using PlatformHandle = std::intptr_t;

// An address of the program's code, as a fault or a check reports it.
using CodeAddress = std::uintptr_t;

enum class DeviceKind { character, disk, pipe, unknown };

struct HandleResult {
  PlatformHandle handle;
  std::int32_t error;
};

struct TransferResult {
  std::uint32_t count;
  std::int32_t error;
};

// The line end of every text the system writes, on every platform.
inline constexpr std::string_view line_end = "\r\n";

// The most bytes one block read or write hands across; the text channels
// never ask for more.
inline constexpr std::uint32_t platform_block_limit = 128;

enum class CreateMode {
  create_or_empty,  // a file that exists is emptied
  create_new,       // a file that exists is left alone: error 80
};

// Folder entry attributes, as the folder search reports them.
namespace file_attribute {
inline constexpr std::uint32_t read_only = 0x01;
inline constexpr std::uint32_t hidden = 0x02;
inline constexpr std::uint32_t system = 0x04;
inline constexpr std::uint32_t volume_label = 0x08;
inline constexpr std::uint32_t directory = 0x10;
inline constexpr std::uint32_t archive = 0x20;
}  // namespace file_attribute

// An entry with any of the special attributes is admitted only when the
// filter names that attribute; read-only and archive entries always are.
inline bool admitted_by_filter(std::uint32_t attributes, std::uint32_t filter) {
  constexpr std::uint32_t special =
      file_attribute::hidden | file_attribute::system |
      file_attribute::volume_label | file_attribute::directory;
  return (attributes & special & ~filter) == 0;
}

struct FolderEntry {
  std::string name;  // without any folder part
  std::uint32_t attributes;
};

struct FolderSearch {
  PlatformHandle handle;
  std::string pattern;
  std::uint32_t filter;
};

// The faults the platform can deliver, one for each row the runtime maps.
enum class Fault {
  access_violation,
  array_bounds_exceeded,
  float_denormal_operand,
  float_divide_by_zero,
  float_inexact_result,
  float_invalid_operation,
  float_overflow,
  float_stack_check,
  float_underflow,
  integer_divide_by_zero,
  integer_overflow,
  privileged_instruction,
  stack_overflow,
  control_c_exit,
  other,
};

// Called for a fault that nothing else took, with the address of the
// faulting instruction; it does not return.
using FaultHandler = void (*)(Fault fault, CodeAddress address);

}  // namespace runtime
