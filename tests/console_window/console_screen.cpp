// Reads the screen of another program's console into a file, for as long as
// that program runs, and once more after it has ended.
//
//   console_screen PROGRAM.exe SCREEN_FILE
//
// It waits for a process of that file name, attaches to its console and
// writes the screen buffer to SCREEN_FILE whenever it changes: the first line
// gives the buffer's width in columns, then come the rows from the top down
// to the cursor's row, each without its trailing blanks. The file is replaced
// whole, so a reader never meets half a screen. Once the program has ended,
// it writes the last screen, and SCREEN_FILE.ended beside it, and then stays
// attached, so that the window stays on the screen, until SCREEN_FILE.release
// appears or its time is up. It is a program without a console of its own
// and ignores control-C, which reaches every process of the console.
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr DWORD poll_milliseconds = 50;
constexpr DWORD start_wait_milliseconds = 60'000;
constexpr DWORD release_wait_milliseconds = 30'000;

enum ExitStatus { attached = 0, usage = 2, no_program = 3, no_console = 4 };

DWORD process_named(const std::string& name) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32First(snapshot, &entry); more && found == 0;
       more = Process32Next(snapshot, &entry)) {
    if (lstrcmpiA(entry.szExeFile, name.c_str()) == 0) {
      found = entry.th32ProcessID;
    }
  }
  CloseHandle(snapshot);
  return found;
}

// The program may still be starting, and its console with it.
DWORD attach_to(const std::string& name) {
  for (DWORD waited = 0; waited < start_wait_milliseconds;
       waited += poll_milliseconds) {
    const DWORD id = process_named(name);
    if (id != 0 && AttachConsole(id)) return id;
    Sleep(poll_milliseconds);
  }
  return 0;
}

std::string row_text(HANDLE screen, SHORT width, SHORT row) {
  std::string text(static_cast<std::size_t>(width), ' ');
  DWORD count = 0;
  ReadConsoleOutputCharacterA(screen, text.data(), static_cast<DWORD>(width),
                              COORD{0, row}, &count);
  text.resize(count);
  const auto last = text.find_last_not_of(' ');
  text.resize(last == std::string::npos ? 0 : last + 1);
  return text;
}

std::string screen_text(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return {};
  std::string text = "columns " + std::to_string(info.dwSize.X) + "\n";
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    text += row_text(screen, info.dwSize.X, row) + "\n";
  }
  return text;
}

void write_whole(const std::string& path, const std::string& text) {
  const std::string scratch = path + ".new";
  std::ofstream(scratch, std::ios::binary) << text;
  MoveFileExA(scratch.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool file_exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage;
  const std::string program = argv[1];
  const std::string screen_file = argv[2];

  const DWORD id = attach_to(program);
  if (id == 0) return no_program;
  SetConsoleCtrlHandler(nullptr, TRUE);
  const HANDLE screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return no_console;
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return no_program;

  std::string shown;
  bool running = true;
  while (running) {
    running = WaitForSingleObject(process, poll_milliseconds) == WAIT_TIMEOUT;
    const std::string text = screen_text(screen);
    if (text != shown) {
      write_whole(screen_file, text);
      shown = text;
    }
  }
  std::ofstream(screen_file + ".ended");
  for (DWORD waited = 0; waited < release_wait_milliseconds &&
                         !file_exists(screen_file + ".release");
       waited += poll_milliseconds) {
    Sleep(poll_milliseconds);
  }
  return attached;
}
