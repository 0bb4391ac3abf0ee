# Run by cpack for each package, on the files it has staged and before it
# packs them: each file gets the time of the packages, SOURCE_DATE_EPOCH or,
# when that is not set, the time of the commit in CPACK_COMMIT_SOURCE_DIR,
# and the modes of its kind whatever the umask. The Debian package takes its
# entries' times from SOURCE_DATE_EPOCH itself.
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

execute_process(
  COMMAND chmod -R u=rwX,go=rX ${CPACK_TEMPORARY_DIRECTORY}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -exec
    touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
  COMMAND_ERROR_IS_FATAL ANY)
