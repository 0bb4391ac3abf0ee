# GoogleTest as the targets GTest::gtest and GTest::gtest_main (and
# GTest::gmock, GTest::gmock_main). The cross build compiles it from the
# sources the system's package installs, and runs the tests under Wine
# (wine.cmake); the native build uses the package.
if(CMAKE_CROSSCOMPILING)
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest
      EXCLUDE_FROM_ALL SYSTEM)
    foreach(library gtest gtest_main gmock gmock_main)
      target_compile_options(${library} PRIVATE -w)
    endforeach()
    include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
