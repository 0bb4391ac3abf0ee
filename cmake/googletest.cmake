# GoogleTest as the targets GTest::gtest and GTest::gtest_main (and
# GTest::gmock, GTest::gmock_main). The cross builds compile it from the
# sources the system's package installs; the Windows build runs the tests
# under Wine (wine.cmake). The native build uses the package.
if(CMAKE_CROSSCOMPILING)
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest
      EXCLUDE_FROM_ALL SYSTEM)
    foreach(library gtest gtest_main gmock gmock_main)
      target_compile_options(${library} PRIVATE -w)
    endforeach()
    if(WIN32)
      include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
    endif()
  endif()
else()
  find_package(GTest REQUIRED)
endif()
