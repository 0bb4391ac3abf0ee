// The coverage build's platform_exit (cmake/coverage.cmake links it in with
// the linker's --wrap): writes the program's coverage counts, which the real
// platform_exit would skip, then ends the program through it.
#include <cstdint>

extern "C" {

void __gcov_dump();

[[noreturn]] void __real__ZN7runtime13platform_exitEi(std::int32_t code);

[[noreturn]] void __wrap__ZN7runtime13platform_exitEi(std::int32_t code) {
  __gcov_dump();
  __real__ZN7runtime13platform_exitEi(code);
}
}
