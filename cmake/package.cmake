# The release package of the Windows build: `cpack` in the build folder
# makes a ZIP of the programs that exist, stripped, with the text that tells
# a Windows user what each of them does. The five are delivered together.
if(NOT WIN32)
  return()
endif()

foreach(program tripbook srcpatch nameinit namesub nameedit)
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
set(CPACK_PACKAGE_NAME console-programs)
set(CPACK_PACKAGE_FILE_NAME console-programs-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
