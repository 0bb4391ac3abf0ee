# The coverage build (preset "coverage"): gcc's --coverage on every target.
# The preset includes this file right after project().
#
# A program ends through platform_exit, which leaves at once, past the exit
# handlers that would write the program's counts. In this build every program
# that links the real platform layer has platform_exit wrapped by the one in
# tests/support/coverage_exit.cpp, which writes them first; the product's
# sources are the same as in every other build.
#
# The Windows build (preset "win32-coverage") makes GoogleTest from source,
# whose own project() calls would include this file again.
include_guard(GLOBAL)
add_compile_options(--coverage)
add_link_options(--coverage)

# The name the linker knows runtime::platform_exit(std::int32_t) by.
set(platform_exit_symbol _ZN7runtime13platform_exitEi)

function(wrap_platform_exit_for_coverage)
  add_library(coverage_exit OBJECT
    ${PROJECT_SOURCE_DIR}/tests/support/coverage_exit.cpp)
  # As an object, not an archive member, so that it links whatever the order.
  target_link_libraries(runtime_platform INTERFACE
    $<TARGET_OBJECTS:coverage_exit> -Wl,--wrap=${platform_exit_symbol})
endfunction()

# runtime_platform exists only once every folder has been read.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
  CALL wrap_platform_exit_for_coverage)
