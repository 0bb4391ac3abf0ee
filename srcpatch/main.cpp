// srcpatch: makes every Pascal program source of the current folder a console
// program that waits for Enter before it ends. No window, no console: a
// failure shows the report box and ends the run with exit code 1.
#include "converter.h"

int main() {
  srcpatch::run_srcpatch();
}
