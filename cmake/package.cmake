# What a user gets: install rules and the release packages that `cpack` in
# the build folder makes, each named with the project's version. The five
# programs are delivered together.
#
# The Windows build gives a ZIP of the programs, stripped, with the text that
# tells a Windows user what each of them does. A Linux build installs into
# the GNU folders: the programs in bin/, a manual page for each in
# share/man/man1/, README.md and the list of run-time errors in
# share/doc/console-programs/; `cpack` packs that as a .tar.gz and, for
# stand-alone programs, a Debian package.
set(CPACK_PACKAGE_NAME ${package_name})
set(CPACK_PACKAGE_VENDOR "console-programs")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "trip register, three name exercises and a Pascal project-file converter")
set(CPACK_PACKAGE_DESCRIPTION "\
tripbook reads a batch of trips and prints them sorted three ways, with the
number of trips from each place of departure. nameinit, namesub and nameedit
cut, replace and extend the parts of a name. srcpatch rewrites the Pascal
program sources (*.dpr) of the current folder so that the programs built
from them are console programs that wait for Enter before they end.
Each program is one stand-alone file with a manual page of its own.")
set(CPACK_STRIP_FILES ON)

# The same commit gives the same packages wherever and whenever they are
# made: times, modes, order and owners are fixed as cpack stages and packs.
set(CPACK_COMMIT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_time.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_stage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_archive.cmake)

if(WIN32)
  foreach(program ${programs})
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION .)
    endif()
  endforeach()

  # Written with CR LF, so that every Windows editor shows its lines.
  file(READ ${PROJECT_SOURCE_DIR}/docs/windows-package.txt package_text)
  string(REPLACE "\n" "\r\n" package_text "${package_text}")
  file(WRITE ${CMAKE_BINARY_DIR}/package/README.txt "${package_text}")
  install(FILES ${CMAKE_BINARY_DIR}/package/README.txt DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME
    ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)

# Each program's manual page source, PROGRAM.1.in, stands beside its code
# (the folder of its library);
# the console programs' pages take the sections they share in at
# @console_program_sections@.
file(READ ${PROJECT_SOURCE_DIR}/runtime/console_program.man
  console_program_sections)
set(manual_folder ${CMAKE_BINARY_DIR}/man)
foreach(program ${programs})
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  get_target_property(source_folder ${program}_core SOURCE_DIR)
  configure_file(${source_folder}/${program}.1.in
    ${manual_folder}/${program}.1 @ONLY)
  install(FILES ${manual_folder}/${program}.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/docs/run-time-errors.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_FILE_NAME
  ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR TGZ)
# A package that declares no dependencies is right only for programs that
# need no shared library.
if(STATIC_PROGRAMS)
  list(APPEND CPACK_GENERATOR DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The CPU the programs are built for, which a cross build does not share
# with the machine that packs them.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
  "console-programs developers <developers@console-programs.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
include(CPack)
