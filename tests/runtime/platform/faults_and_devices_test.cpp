// The Windows layer's faults, device kinds, standard handles and refused
// writes, which no program run reaches: each is asked of the layer directly.
#include <gtest/gtest.h>
#include <windows.h>

#include <csetjmp>
#include <filesystem>
#include <string>

#include "platform.h"
#include "scratch_folder.h"

using namespace runtime;

namespace {

namespace fs = std::filesystem;

Fault handled_fault = Fault::other;
CodeAddress handled_address = 0;

void record_fault(Fault fault, CodeAddress address) {
  handled_fault = fault;
  handled_address = address;
}

// The layer's unhandled-exception filter, as installed for a handler that
// records the fault instead of ending the program.
LPTOP_LEVEL_EXCEPTION_FILTER installed_filter() {
  platform_install_fault_handler(record_fault);
  return SetUnhandledExceptionFilter(nullptr);
}

std::jmp_buf after_fault;

// Leaves the raise that called it, which has nothing to unwind.
void record_fault_and_go_back(Fault fault, CodeAddress address) {
  record_fault(fault, address);
  std::longjmp(after_fault, 1);
}

TEST(PlatformWin32Faults, EachExceptionIsItsFaultAtItsAddress) {
  const struct {
    DWORD code;
    Fault fault;
  } cases[] = {
      {EXCEPTION_ACCESS_VIOLATION, Fault::access_violation},
      {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, Fault::array_bounds_exceeded},
      {EXCEPTION_FLT_DENORMAL_OPERAND, Fault::float_denormal_operand},
      {EXCEPTION_FLT_DIVIDE_BY_ZERO, Fault::float_divide_by_zero},
      {EXCEPTION_FLT_INEXACT_RESULT, Fault::float_inexact_result},
      {EXCEPTION_FLT_INVALID_OPERATION, Fault::float_invalid_operation},
      {EXCEPTION_FLT_OVERFLOW, Fault::float_overflow},
      {EXCEPTION_FLT_STACK_CHECK, Fault::float_stack_check},
      {EXCEPTION_FLT_UNDERFLOW, Fault::float_underflow},
      {EXCEPTION_INT_DIVIDE_BY_ZERO, Fault::integer_divide_by_zero},
      {EXCEPTION_INT_OVERFLOW, Fault::integer_overflow},
      {EXCEPTION_PRIV_INSTRUCTION, Fault::privileged_instruction},
      {EXCEPTION_STACK_OVERFLOW, Fault::stack_overflow},
      {STATUS_CONTROL_C_EXIT, Fault::control_c_exit},
      {EXCEPTION_ILLEGAL_INSTRUCTION, Fault::other},
      {EXCEPTION_BREAKPOINT, Fault::other},
  };
  const auto filter = installed_filter();
  ASSERT_NE(filter, nullptr);
  for (const auto& row : cases) {
    EXCEPTION_RECORD record{};
    record.ExceptionCode = row.code;
    record.ExceptionAddress = reinterpret_cast<void*>(0x401000 + row.code % 64);
    CONTEXT context{};
    EXCEPTION_POINTERS pointers{&record, &context};
    handled_fault = Fault::access_violation;
    handled_address = 0;
    EXPECT_EQ(filter(&pointers), EXCEPTION_EXECUTE_HANDLER) << row.code;
    EXPECT_EQ(handled_fault, row.fault) << std::hex << row.code;
    EXPECT_EQ(handled_address,
              reinterpret_cast<CodeAddress>(record.ExceptionAddress));
  }
}

// The software format's overflow, raised by the program itself.
TEST(PlatformWin32Faults, ARaisedFaultGoesToTheHandler) {
  platform_install_fault_handler(record_fault_and_go_back);
  SetUnhandledExceptionFilter(nullptr);
  handled_fault = Fault::other;
  if (setjmp(after_fault) == 0) {
    platform_raise_fault(Fault::float_overflow, 0x401234);
  }
  EXPECT_EQ(handled_fault, Fault::float_overflow);
  EXPECT_EQ(handled_address, CodeAddress{0x401234});
}

using PlatformWin32Devices = ScratchFolderTest;

TEST_F(PlatformWin32Devices, EachHandleIsOfItsKind) {
  const auto file = (folder / "file.txt").string();
  write_file_bytes(file, "text");
  const auto disk = platform_open_for_reading(file);
  // The layer opens no device for reading: the system opens it here.
  const HANDLE device = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_EQ(disk.error, 0);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);

  EXPECT_EQ(platform_device_kind(disk.handle), DeviceKind::disk);
  EXPECT_EQ(platform_device_kind(reinterpret_cast<PlatformHandle>(device)),
            DeviceKind::character);
  EXPECT_EQ(platform_device_kind(reinterpret_cast<PlatformHandle>(write_end)),
            DeviceKind::pipe);
  EXPECT_EQ(platform_device_kind(reinterpret_cast<PlatformHandle>(event)),
            DeviceKind::unknown);

  for (const HANDLE handle : {device, read_end, write_end, event}) {
    CloseHandle(handle);
  }
  EXPECT_EQ(platform_close(disk.handle), 0);
}

TEST_F(PlatformWin32Devices, AWriteRefusedAtOnceHasWrittenNothing) {
  const auto file = (folder / "file.txt").string();
  write_file_bytes(file, "text");
  const auto reading = platform_open_for_reading(file);
  ASSERT_EQ(reading.error, 0);
  const auto written = platform_write(reading.handle, "more", 4);
  EXPECT_EQ(written.count, 0u);
  EXPECT_EQ(written.error, io_code::access_denied);
  EXPECT_EQ(platform_close(reading.handle), 0);
  EXPECT_EQ(::file_bytes(file), "text");
}

// A process started without a standard stream has a null handle for it, or
// an invalid one: either is the invalid handle's error, with no handle.
TEST(PlatformWin32Streams, AMissingStandardStreamIsAnInvalidHandle) {
  const struct {
    DWORD which;
    HandleResult (*open)();
  } streams[] = {
      {STD_INPUT_HANDLE, platform_standard_input},
      {STD_OUTPUT_HANDLE, platform_standard_output},
  };
  for (const auto& stream : streams) {
    const HANDLE kept = GetStdHandle(stream.which);
    for (const HANDLE missing : {HANDLE{nullptr}, INVALID_HANDLE_VALUE}) {
      SetStdHandle(stream.which, missing);
      const auto opened = stream.open();
      EXPECT_EQ(opened.handle, 0u);
      EXPECT_EQ(opened.error, io_code::invalid_handle);
    }
    SetStdHandle(stream.which, kept);
    EXPECT_EQ(stream.open().handle, reinterpret_cast<PlatformHandle>(kept));
  }
}

}  // namespace
