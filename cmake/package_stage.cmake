# Run by cpack on the files it has staged for a package, before it packs
# them: each gets the time of the packages (package_time.cmake) and the
# modes of its kind whatever the umask.
execute_process(
  COMMAND chmod -R u=rwX,go=rX ${CPACK_TEMPORARY_DIRECTORY}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -exec
    touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
  COMMAND_ERROR_IS_FATAL ANY)
