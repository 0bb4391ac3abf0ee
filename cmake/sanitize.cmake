# The sanitizer build (preset "sanitize"): AddressSanitizer and
# UndefinedBehaviorSanitizer on every target, built with clang so that the
# libFuzzer targets under tests/ link against the same instrumented code.
# The preset includes this file right after project().
#
# Any report ends the process with a failure, so one report fails its test.
# The programs still load their own x87 setting (invalid operation, division
# by zero and overflow unmasked) and install their own fault handler: nothing
# here masks a floating-point fault or takes a signal from them. The test
# preset's ASAN_OPTIONS keep the sanitizer's signal handlers out of the way.
set(SANITIZE ON)

set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(${sanitizer_flags} -fno-omit-frame-pointer)
add_link_options(${sanitizer_flags})

# Coverage for libFuzzer in every library a fuzz target links.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
