# Read by cpack before it makes each package: the time of the packages is
# SOURCE_DATE_EPOCH or, when that is not set, the time of the commit in
# CPACK_COMMIT_SOURCE_DIR. Set before the install step, as the Windows strip
# writes it into each program's header and the Debian package into its
# entries; package_stage.cmake gives it to every staged file.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C ${CPACK_COMMIT_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "The packages take the time of the commit, and "
      "${CPACK_COMMIT_SOURCE_DIR} has none: set SOURCE_DATE_EPOCH")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
endif()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is no count of seconds: "
    "$ENV{SOURCE_DATE_EPOCH}")
endif()
