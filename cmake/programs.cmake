# Compiler settings shared by every target, and the way a program is made.

add_compile_options(-Wall -Wextra)
# Each function and object in a section of its own, so that the link of a
# stand-alone program leaves out what it never calls.
add_compile_options(-ffunction-sections -fdata-sections)

# A console program (or, with WINDOWLESS, a program with no console and no
# window) built on the runtime (or the variant RUNTIME names), as one
# stand-alone file.
function(add_runtime_program name)
  cmake_parse_arguments(PARSE_ARGV 1 program "WINDOWLESS" "RUNTIME" "SOURCES")
  if(NOT program_RUNTIME)
    set(program_RUNTIME runtime)
  endif()
  add_executable(${name} ${program_SOURCES})
  target_link_libraries(${name} PRIVATE ${program_RUNTIME})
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
