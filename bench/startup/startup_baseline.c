/* The least a console program can do: READS block reads of standard input
   and WRITES block writes of standard output, 128 bytes each, and exit.

     startup_baseline READS WRITES */
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  char block[128] = {0};
  int reads = argc > 2 ? atoi(argv[1]) : 0;
  int writes = argc > 2 ? atoi(argv[2]) : 0;
  for (int i = 0; i < reads; ++i) {
    if (read(0, block, sizeof block) < 0) return 1;
  }
  for (int i = 0; i < writes; ++i) {
    if (write(1, block, sizeof block) < 0) return 1;
  }
  return 0;
}
