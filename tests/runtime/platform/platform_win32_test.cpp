// What only the Windows platform layer has: pipes that break, the program's
// own file under any name, bytes that are no name, files under reserved
// device names, a delete while another program shares deleting, and a line
// read that control-C interrupts (through platform_win32_child).
// The codes and file rules it shares with every layer are the platform
// contract's (tests/runtime/platform).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "platform.h"
#include "scratch_folder.h"

using namespace runtime;

namespace {

namespace fs = std::filesystem;

using PlatformWin32Test = ScratchFolderTest;

TEST_F(PlatformWin32Test, ABrokenPipeIsTheEndOfInput) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  const auto reader = reinterpret_cast<PlatformHandle>(read_end);
  const auto writer = reinterpret_cast<PlatformHandle>(write_end);
  EXPECT_EQ(platform_device_kind(reader), DeviceKind::pipe);
  EXPECT_EQ(platform_write(writer, "ab", 2).error, 0);
  EXPECT_EQ(platform_close(writer), 0);

  char bytes[platform_block_limit];
  const auto first = platform_read(reader, bytes, sizeof bytes);
  EXPECT_EQ(first.count, 2u);
  EXPECT_EQ(first.error, 0);
  const auto second = platform_read(reader, bytes, sizeof bytes);
  EXPECT_EQ(second.count, 0u);
  EXPECT_EQ(second.error, 0);
  EXPECT_EQ(platform_close(reader), 0);
}

TEST(PlatformWin32, TheProgramKnowsItsFileAndWhereItIsLoaded) {
  EXPECT_TRUE(platform_program_path().ends_with("\\platform_win32_tests.exe"))
      << platform_program_path();
  EXPECT_EQ(platform_load_address(),
            reinterpret_cast<CodeAddress>(GetModuleHandleA(nullptr)));
}

struct ChildRun {
  DWORD exit_code;
  std::string output;
};

fs::path child_beside_tests() {
  std::wstring own(MAX_PATH, L'\0');
  own.resize(GetModuleFileNameW(nullptr, own.data(), MAX_PATH));
  return fs::path(own).parent_path() / L"platform_win32_child.exe";
}

// Runs the child with its standard output on a pipe, and its input on the
// null device, which its replaced read never reads. A child that has not
// ended within a time far longer than any of its waits is ended, with exit
// code 1.
ChildRun run_child(const fs::path& program, const std::wstring& mode) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE output_read = nullptr;
  HANDLE output_write = nullptr;
  EXPECT_TRUE(CreatePipe(&output_read, &output_write, &inherited, 0));
  SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
  const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ,
                                   &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = input;
  start.hStdOutput = output_write;
  start.hStdError = output_write;
  std::wstring command = L"\"" + program.wstring() + L"\" " + mode;
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(CreateProcessW(program.c_str(), command.data(), nullptr, nullptr,
                             TRUE, 0, nullptr, nullptr, &start, &process));
  CloseHandle(output_write);
  CloseHandle(input);
  if (WaitForSingleObject(process.hProcess, 20000) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  ChildRun run{1, {}};
  char block[256];
  DWORD count = 0;
  while (ReadFile(output_read, block, sizeof block, &count, nullptr) &&
         count > 0) {
    run.output.append(block, count);
  }
  CloseHandle(output_read);
  GetExitCodeProcess(process.hProcess, &run.exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

// Control-C ends the program with 217 however the interrupted read returned
// before the handler came, and when it comes before the read waits; the end
// of input without it is a normal end.
TEST(PlatformWin32, AReadThatControlCInterruptsEndsWith217) {
  struct Row {
    const wchar_t* answer;
    DWORD exit_code;
    const char* output;
  };
  const Row rows[] = {
      {L"failed", 217, "Runtime error 217 at [0-9A-F]{8}\r\n"},
      {L"empty", 217, "Runtime error 217 at [0-9A-F]{8}\r\n"},
      {L"end", 0, ""},
      {L"late", 217, "Runtime error 217 at [0-9A-F]{8}\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(fs::path(row.answer).string());
    const auto run = run_child(child_beside_tests(), row.answer);
    EXPECT_EQ(run.exit_code, row.exit_code);
    EXPECT_TRUE(std::regex_match(run.output, std::regex(row.output)))
        << run.output;
  }
}

// Runs the child's long write into a pipe that is read only once it is full
// and the child waits in its write; then, when pressed is set, a byte on the
// child's input presses control-C, and the pipe is read once the child's
// standard error tells that the press is made. Gives the bytes the pipe
// held at the press.
std::size_t run_writer(bool pressed, ChildRun& run) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE output_read = nullptr;
  HANDLE output_write = nullptr;
  HANDLE input_read = nullptr;
  HANDLE input_write = nullptr;
  HANDLE error_read = nullptr;
  HANDLE error_write = nullptr;
  EXPECT_TRUE(CreatePipe(&output_read, &output_write, &inherited, 4096));
  EXPECT_TRUE(CreatePipe(&input_read, &input_write, &inherited, 0));
  EXPECT_TRUE(CreatePipe(&error_read, &error_write, &inherited, 0));
  SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(error_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = input_read;
  start.hStdOutput = output_write;
  start.hStdError = error_write;
  const auto program = child_beside_tests();
  std::wstring command = L"\"" + program.wstring() + L"\" write";
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(CreateProcessW(program.c_str(), command.data(), nullptr, nullptr,
                             TRUE, 0, nullptr, nullptr, &start, &process));
  CloseHandle(output_write);
  CloseHandle(input_read);
  CloseHandle(error_write);
  // Full: what the pipe holds no longer grows.
  DWORD held = 0;
  for (DWORD before = 1; pressed && held != before;) {
    before = held;
    Sleep(300);
    PeekNamedPipe(output_read, nullptr, 0, nullptr, &held, nullptr);
  }
  DWORD count = 0;
  char block[4096];
  if (pressed) {
    WriteFile(input_write, "c", 1, &count, nullptr);
    ReadFile(error_read, block, sizeof block, &count, nullptr);
  }
  CloseHandle(input_write);
  CloseHandle(error_read);
  while (ReadFile(output_read, block, sizeof block, &count, nullptr) &&
         count > 0) {
    run.output.append(block, count);
  }
  CloseHandle(output_read);
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &run.exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return held;
}

// Control-C while the child waits in a write to a full pipe: the block it
// waited with is written once, then the run-time error line; the output is
// a start of the whole line in whole blocks.
TEST(PlatformWin32, AWriteThatControlCInterruptsIsWrittenOnce) {
  ChildRun whole{1, {}};
  run_writer(false, whole);
  ASSERT_EQ(whole.exit_code, 0u);
  ChildRun run{1, {}};
  const auto held = run_writer(true, run);
  EXPECT_EQ(run.exit_code, 217u);
  std::smatch line;
  ASSERT_TRUE(std::regex_search(
      run.output, line, std::regex("Runtime error 217 at [0-9A-F]{8}\r\n$")));
  const auto start = static_cast<std::size_t>(line.position(0));
  EXPECT_EQ(run.output.substr(0, start), whole.output.substr(0, start));
  EXPECT_EQ(start % 128, 0u);
  // The pipe may count the waiting block among what it holds (Wine does).
  EXPECT_GE(start, held);
  EXPECT_LE(start, held + 128);
}

// The path, and so the module name a report shows, of a program whose name
// no ANSI code page holds.
TEST_F(PlatformWin32Test, TheProgramKnowsItsFileUnderAnyName) {
  const fs::path copy =
      folder / L"\u041f\u0440\u0438\u0432\u0435\u0442\U0001F600.exe";
  ASSERT_TRUE(CopyFileW(child_beside_tests().c_str(), copy.c_str(), TRUE));
  const auto run = run_child(copy, L"path");
  EXPECT_EQ(run.exit_code, 0u);
  const auto expected = copy.u8string();
  EXPECT_EQ(run.output, std::string(expected.begin(), expected.end()));
}

// Bytes that are no UTF-8 name no file: not even the one whose name holds
// the replacement character a lenient conversion would make of them.
TEST_F(PlatformWin32Test, ANameThatIsNoUtf8NamesNoFile) {
  write_file_bytes(folder / L"\uFFFD.dpr", "replacement");
  const auto name = (folder / "").string() + "\xFF.dpr";
  EXPECT_EQ(platform_open_for_reading(name).error,
            static_cast<std::int32_t>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(platform_delete(name),
            static_cast<std::int32_t>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(::file_bytes(folder / L"\uFFFD.dpr"), "replacement");
}

// A file under a reserved device name, which a Linux folder or a \\?\ path
// can hold, opens no device in its place: a port (aux, COM1, LPT1, PRN), the
// console, the null device, in any letter case and with any extension. Where
// the system takes the name for its device (Wine and Windows 10 do) it is
// refused as no file on a disk; elsewhere it opens the file. Either way the
// file is left as it was.
TEST_F(PlatformWin32Test, AReservedDeviceNameOpensNoDevice) {
  for (const char* name : {"aux.dpr", "COM1.dpr", "lpt1.dpr", "PRN.dpr",
                           "Con.dpr", "NUL.dpr", "nul.bak.dpr"}) {
    SCOPED_TRACE(name);
    const fs::path verbatim = L"\\\\?\\" + (folder / name).wstring();
    write_file_bytes(verbatim, "program X;");
    const auto opened = platform_open_for_reading(path(name));
    if (opened.error == 0) {
      ASSERT_EQ(platform_device_kind(opened.handle), DeviceKind::disk);
      char bytes[platform_block_limit];
      const auto read = platform_read(opened.handle, bytes, sizeof bytes);
      EXPECT_EQ(std::string(bytes, read.count), "program X;");
      EXPECT_EQ(platform_close(opened.handle), 0);
    } else {
      EXPECT_EQ(opened.error, io_code::access_denied);
    }
    EXPECT_EQ(::file_bytes(verbatim), "program X;");
  }
}

// A program that holds the source sharing even its deletion (an indexer, a
// scanner), or that asks for its attributes alone, which takes part in no
// sharing at all, does not stop the delete. Where the system deletes with
// POSIX semantics the name is free at once and the rename goes through;
// where it does not (Wine here), the rename is refused with 183, and once the
// holder lets go the converted text is still whole under its scratch name.
TEST_F(PlatformWin32Test, ADeleteWhileAnotherProgramHoldsTheSource) {
  struct Holder {
    DWORD access;
    DWORD sharing;
  };
  for (const auto holder_kind :
       {Holder{GENERIC_READ,
               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
        Holder{FILE_READ_ATTRIBUTES, 0}}) {
    SCOPED_TRACE(holder_kind.access);
    write_file("held.dpr", "source");
    write_file("out.txt", "converted");
    const HANDLE holder =
        CreateFileA(path("held.dpr").c_str(), holder_kind.access,
                    holder_kind.sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform_delete(path("held.dpr")), 0);
    const auto renamed = platform_rename(path("out.txt"), path("held.dpr"));
    CloseHandle(holder);
    if (renamed == 0) {
      EXPECT_EQ(file_bytes("held.dpr"), "converted");
    } else {
      EXPECT_EQ(renamed, io_code::already_exists);
      EXPECT_FALSE(fs::exists(path("held.dpr")));
      EXPECT_EQ(file_bytes("out.txt"), "converted");
    }
    fs::remove(path("held.dpr"));
    fs::remove(path("out.txt"));
  }
}

}  // namespace
