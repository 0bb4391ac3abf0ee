# Run by cpack after it has made a package, to give it the bytes the same
# commit always gives. CPack's own .tar.gz and ZIP take their entries in the
# order the folders list them, with the owner who built them, the times of
# the install and, in the ZIP, the local time zone; they are made again here
# from the staged files (package_stage.cmake), in name order under the one
# top folder, the .tar.gz's entries owned by root and the ZIP's without
# owners. The Debian package's members take their modes from the
# umask; they get the ones dpkg-deb gives.
list(GET CPACK_PACKAGE_FILES 0 package)

if(CPACK_GENERATOR STREQUAL DEB)
  # After "!<arch>\n", each member: a 60-byte header, with the mode at 40 and
  # the size at 48, then its bytes, padded to an even count.
  set(mode_file ${CPACK_TOPLEVEL_DIRECTORY}/member_mode)
  file(WRITE ${mode_file} "100644  ")
  file(SIZE ${package} package_size)
  set(header 8)
  while(header LESS package_size)
    math(EXPR mode_at "${header} + 40")
    math(EXPR size_at "${header} + 48")
    file(READ ${package} member_size OFFSET ${size_at} LIMIT 10)
    string(STRIP "${member_size}" member_size)
    execute_process(
      COMMAND dd of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
      INPUT_FILE ${mode_file}
      COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR header "${header} + 60 + (${member_size} + 1) / 2 * 2")
  endwhile()
  return()
endif()

cmake_path(GET CPACK_TEMPORARY_DIRECTORY PARENT_PATH folder)
cmake_path(GET CPACK_TEMPORARY_DIRECTORY FILENAME top)
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${folder}
  ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT entries)
list(PREPEND entries ${top})
file(REMOVE ${package})

if(CPACK_GENERATOR STREQUAL TGZ)
  execute_process(
    COMMAND tar --create --file=- --no-recursion --format=gnu
      --owner=root:0 --group=root:0 ${entries}
    COMMAND gzip --best --no-name
    WORKING_DIRECTORY ${folder}
    OUTPUT_FILE ${package}
    COMMAND_ERROR_IS_FATAL ANY)
elseif(CPACK_GENERATOR STREQUAL ZIP)
  # Without the extra fields of owners and exact times; the time of an entry
  # is read as one of UTC.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 zip -q -9 -X ${package} ${entries}
    WORKING_DIRECTORY ${folder}
    COMMAND_ERROR_IS_FATAL ANY)
else()
  message(FATAL_ERROR "No fixed bytes for a ${CPACK_GENERATOR} package")
endif()
