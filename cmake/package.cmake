# What a user gets: install rules and the release packages that `cpack` in
# the build folder makes, each named with the project's version. The five
# programs are delivered together.
#
# The Windows build gives a ZIP of the programs, stripped, with the text that
# tells a Windows user what each of them does, the list of run-time errors
# and the licence. A Linux build installs into the GNU folders: the programs in bin/,
# a manual page for each in share/man/man1/, the user's README.md, the list
# of run-time errors, the changelog and the copyright in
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

  # Written with CR LF, so that every Windows editor shows their lines, and
  # with the build's facts in place of their @names@ (README.txt's Windows).
  function(install_windows_text source name)
    file(READ ${source} text)
    string(CONFIGURE "${text}" text @ONLY)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${CMAKE_BINARY_DIR}/package/${name} "${text}")
    install(FILES ${CMAKE_BINARY_DIR}/package/${name} DESTINATION .)
  endfunction()
  install_windows_text(${PROJECT_SOURCE_DIR}/docs/windows-package.txt
    README.txt)
  install_windows_text(${run_time_errors_text} run-time-errors.txt)
  install_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME
    ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)

# The release, as the newest entry of CHANGELOG (Debian's format) names it:
# its version, which must be the project's, and its day, shown at the foot
# of every manual page; its maintainer is read with the licence
# (programs.cmake).
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG changelog_lines)
list(GET changelog_lines 0 changelog_heading)
if(NOT changelog_heading MATCHES "^${package_name} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "CHANGELOG's newest entry is not version "
    "${PROJECT_VERSION}: ${changelog_heading}")
endif()
list(FILTER changelog_lines INCLUDE REGEX "^ -- ")
list(GET changelog_lines 0 changelog_trailer)
string(REGEX MATCH "^ -- (.+)  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) "
  _ "${changelog_trailer}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(day ${CMAKE_MATCH_2})
set(year ${CMAKE_MATCH_4})
list(FIND months "${CMAKE_MATCH_3}" month)
math(EXPR month "${month} + 1")
foreach(field month day)
  if(${field} LESS 10)
    set(${field} 0${${field}})
  endif()
endforeach()
set(release_date ${year}-${month}-${day})

# What Debian's tools look for in a package, and gzip -9n makes them the same
# bytes on every build: the manual pages and the changelog compressed, the
# licence as a machine-readable copyright file.
find_program(GZIP gzip REQUIRED)
set(package_folder ${CMAKE_BINARY_DIR}/package)
function(add_compressed source compressed)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${GZIP} -9n -c ${source} > ${compressed}
    DEPENDS ${source} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY compressed_files ${compressed})
endfunction()

# Each program's manual page source, PROGRAM.1.in, stands beside its code
# (the folder of its library); every page takes the OPTIONS section they
# share in at @program_options_section@, made for the program, and the
# console programs' pages the sections they share at
# @console_program_sections@.
file(READ ${PROJECT_SOURCE_DIR}/runtime/frame/console_program.man
  console_program_sections)
file(READ ${PROJECT_SOURCE_DIR}/runtime/frame/program_options.man
  program_options)
set(manual_folder ${CMAKE_BINARY_DIR}/man)
foreach(program ${programs})
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  string(CONFIGURE "${program_options}" program_options_section @ONLY)
  get_target_property(source_folder ${program}_core SOURCE_DIR)
  configure_file(${source_folder}/${program}.1.in
    ${manual_folder}/${program}.1 @ONLY)
  add_compressed(${manual_folder}/${program}.1 ${manual_folder}/${program}.1.gz)
  install(FILES ${manual_folder}/${program}.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

add_compressed(${PROJECT_SOURCE_DIR}/CHANGELOG ${package_folder}/changelog.gz)
# LICENSE (read with its copyright, programs.cmake): its terms, in
# paragraphs; in Debian's format a paragraph break is a line " .".
string(REGEX REPLACE "^.*Copyright[^\n]*\n\n" "" licence_terms "${licence}")
string(STRIP "${licence_terms}" licence_terms)
string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REPLACE "\n" "\n " licence_terms "${licence_terms}")
file(WRITE ${package_folder}/copyright "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${package_name}

Files: *
Copyright: ${copyright_holders}
License: Expat
 ${licence_terms}
")
get_property(compressed_files GLOBAL PROPERTY compressed_files)
add_custom_target(compressed_documents ALL DEPENDS ${compressed_files})

# The README for a user of the programs; the build guide stays in the tree.
install(FILES ${PROJECT_SOURCE_DIR}/docs/linux-package.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.md)
install(FILES ${run_time_errors_text} RENAME run-time-errors.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${package_folder}/changelog.gz ${package_folder}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# What only one package carries: the archive its README at the top, where an
# unpacked folder shows it first; the Debian package the note to lintian
# that the programs are static on purpose. cpack reads one project file: this
# one, which takes the packages' time first.
configure_file(${PROJECT_SOURCE_DIR}/docs/linux-package.md
  ${package_folder}/archive/README.md COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/lintian-overrides
  ${package_folder}/deb/usr/share/lintian/overrides/${package_name} COPYONLY)
set(package_only_files ${package_folder}/package_only_files.cmake)
file(WRITE ${package_only_files} "\
include(${PROJECT_SOURCE_DIR}/cmake/package_time.cmake)
if(CPACK_GENERATOR STREQUAL TGZ)
  set(CPACK_INSTALLED_DIRECTORIES ${package_folder}/archive .)
elseif(CPACK_GENERATOR STREQUAL DEB)
  set(CPACK_INSTALLED_DIRECTORIES ${package_folder}/deb .)
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${package_only_files})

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
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
include(CPack)
