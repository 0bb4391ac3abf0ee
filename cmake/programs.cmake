# Compiler settings shared by every target, and the way a program is made.

add_compile_options(-Wall -Wextra)
# Each function and object in a section of its own, so that the link of a
# stand-alone program leaves out what it never calls. Not objects on
# Windows: MinGW's GCC gives every zero-initialised object of its own section
# room in the file (.data$NAME), tripbook's tables 328 KB of zeros.
add_compile_options(-ffunction-sections)
if(NOT WIN32)
  add_compile_options(-fdata-sections)
endif()
# No time of the link in a Windows program's header: one commit links to the
# same bytes.
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_program.cmake)
endif()

# What the release says of itself, each read from the one file that states
# it: the licence's name, its copyright line and in it the year and the
# holders from LICENSE, the maintainer from the newest entry of CHANGELOG. A
# program's --version and --help, its Windows version resource and the
# packages take them from here.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES
    "^([^\n]*) License\n\n(Copyright \\(c\\) ([^\n]*))\n")
  message(FATAL_ERROR "LICENSE does not begin with its name and copyright")
endif()
set(licence_name "${CMAKE_MATCH_1}")
set(licence_copyright "${CMAKE_MATCH_2}")
set(copyright_holders "${CMAKE_MATCH_3}")
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG maintainer REGEX "^ -- "
  LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- (.+ <([^>]+)>)  .*$" "\\1;\\2" maintainer
  "${maintainer}")
list(GET maintainer 1 report_address)
list(GET maintainer 0 maintainer)

# The line that the NAME section of a program's manual page gives after the
# name: what its --help says it does.
function(program_summary name result)
  get_target_property(source_folder ${name}_core SOURCE_DIR)
  set(prefix "^${name} \\\\- ")
  file(STRINGS ${source_folder}/${name}.1.in line REGEX "${prefix}"
    LIMIT_COUNT 1)
  string(REGEX REPLACE "${prefix}" "" line "${line}")
  set(${result} "${line}" PARENT_SCOPE)
endfunction()

# A console program (or, with WINDOWLESS, a program with no console and no
# window) built on the runtime (or the variant RUNTIME names) and its
# platform, as one stand-alone file. Without SOURCES it is one of the
# system's programs: the library NAME_core holds all that it does, run_NAME
# is its main flow, and its main, made here, only runs that in the program
# frame (on Linux after the answer to a command line that asks).
function(add_runtime_program name)
  cmake_parse_arguments(PARSE_ARGV 1 program "WINDOWLESS" "RUNTIME" "SOURCES")
  if(NOT program_RUNTIME)
    set(program_RUNTIME runtime)
  endif()
  if(program_SOURCES)
    add_executable(${name} ${program_SOURCES})
  else()
    # Whether the program is a console program is said here alone.
    if(program_WINDOWLESS)
      set(kind windowless)
    else()
      set(kind console)
    endif()
    set(main ${CMAKE_CURRENT_BINARY_DIR}/${name}_main.cpp)
    if(WIN32)
      configure_file(${PROJECT_SOURCE_DIR}/cmake/program_main.cpp.in ${main}
        @ONLY)
    else()
      program_summary(${name} summary)
      configure_file(${PROJECT_SOURCE_DIR}/cmake/program_main_linux.cpp.in
        ${main} @ONLY)
    endif()
    add_executable(${name} ${main})
    target_link_libraries(${name} PRIVATE ${name}_core)
    if(WIN32)
      add_windows_resources(${name})
    endif()
  endif()
  target_link_libraries(${name} PRIVATE ${program_RUNTIME})
  if(program_WINDOWLESS)
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  target_link_options(${name} PRIVATE -Wl,--gc-sections)
  if(STATIC_PROGRAMS)
    target_link_options(${name} PRIVATE -static)
  endif()
  # The names and versions of the compilers that made each object, which no
  # one running the program needs.
  if(NOT WIN32)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${name}>
      VERBATIM)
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
