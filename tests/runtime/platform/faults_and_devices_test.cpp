// The Windows layer's fault handler, device kinds, standard handles and
// refused writes, which no program run reaches: each is asked of the layer
// directly.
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

// The handler gets the exception's fault and address. Which fault each
// exception is, the exceptions raised in a program show
// (tests/runtime/frame/faults.sh); the control-C exit, which Wine never hands
// to a filter when it is raised, is the one handed over here.
TEST(PlatformWin32Faults, AnExceptionGoesToTheHandlerAtItsAddress) {
  const auto filter = installed_filter();
  ASSERT_NE(filter, nullptr);
  EXCEPTION_RECORD record{};
  record.ExceptionCode = STATUS_CONTROL_C_EXIT;
  record.ExceptionAddress = reinterpret_cast<void*>(0x401234);
  CONTEXT context{};
  EXCEPTION_POINTERS pointers{&record, &context};
  EXPECT_EQ(filter(&pointers), EXCEPTION_EXECUTE_HANDLER);
  EXPECT_EQ(handled_fault, Fault::control_c_exit);
  EXPECT_EQ(handled_address, CodeAddress{0x401234});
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
