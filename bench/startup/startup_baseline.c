/* The least a console program can do: READS block reads of standard input
   and WRITES block writes of standard output, 128 bytes each, and exit;
   through read and write on Linux, ReadFile and WriteFile on Windows, as
   the programs' platform layer makes them.

     startup_baseline READS WRITES */
#include <stdlib.h>

#if defined(_WIN32)
#include <windows.h>

static int read_block(char* block, unsigned size) {
  DWORD count;
  return ReadFile(GetStdHandle(STD_INPUT_HANDLE), block, size, &count, NULL)
             ? 0
             : -1;
}

static int write_block(const char* block, unsigned size) {
  DWORD count;
  return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), block, size, &count, NULL)
             ? 0
             : -1;
}
#else
#include <unistd.h>

static int read_block(char* block, unsigned size) {
  return read(0, block, size) < 0 ? -1 : 0;
}

static int write_block(const char* block, unsigned size) {
  return write(1, block, size) < 0 ? -1 : 0;
}
#endif

int main(int argc, char** argv) {
  char block[128] = {0};
  int reads = argc > 2 ? atoi(argv[1]) : 0;
  int writes = argc > 2 ? atoi(argv[2]) : 0;
  for (int i = 0; i < reads; ++i) {
    if (read_block(block, sizeof block) < 0) return 1;
  }
  for (int i = 0; i < writes; ++i) {
    if (write_block(block, sizeof block) < 0) return 1;
  }
  return 0;
}
