# Compiler settings shared by every target, and the way a program is made.

add_compile_options(-Wall -Wextra)
# Each function and object in a section of its own, so that the link of a
# stand-alone program leaves out what it never calls.
add_compile_options(-ffunction-sections -fdata-sections)

# The real-number text relies on the 80-bit extended format of the x87 unit.
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
  message(FATAL_ERROR "These programs are built for x86 only")
endif()

# A console program (or, with WINDOWLESS, a program with no console and no
# window) built on the runtime, as one stand-alone file.
function(add_runtime_program name)
  cmake_parse_arguments(PARSE_ARGV 1 program "WINDOWLESS" "" "SOURCES")
  add_executable(${name} ${program_SOURCES})
  target_link_libraries(${name} PRIVATE runtime)
  if(program_WINDOWLESS)
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  target_link_options(${name} PRIVATE -Wl,--gc-sections)
  if(STATIC_PROGRAMS)
    target_link_options(${name} PRIVATE -static)
  endif()
endfunction()

# Adds every folder below the current one that holds a CMakeLists.txt: one
# folder for each part of the system, in tests/ and bench/.
function(add_part_folders)
  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(folder ${folders})
    if(EXISTS ${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()
