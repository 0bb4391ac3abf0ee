# What Windows itself reads from a program's file: the Windows it needs in the
# PE header, and each of the system's programs its version resource and its
# application manifest (docs/windows.md says what the manifest declares and
# why).

# The Windows versions the programs are made for, oldest first: the version
# number, the name a user knows it by, and the identifier a manifest's
# supportedOS gives it (Windows 11 takes that of Windows 10). The first is
# the one the programs need: they import what Windows Vista brought, the
# platform layer SetFileInformationByHandle and SetThreadStackGuarantee,
# the threads library GetTickCount64.
set(windows_versions
  "6.0|Windows Vista|{e2011457-1546-43c5-a5fe-008deee3d3f0}"
  "6.1|Windows 7|{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"
  "6.2|Windows 8|{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"
  "6.3|Windows 8.1|{1f676c76-80e1-4239-95bb-83d0f6d0da78}"
  "10.0|Windows 10|{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}")
set(windows_supported_os)
foreach(windows_row ${windows_versions})
  string(REPLACE "|" ";" windows_row "${windows_row}")
  list(GET windows_row 2 windows_id)
  string(APPEND windows_supported_os
    "      <supportedOS Id=\"${windows_id}\"/>\n")
endforeach()
list(GET windows_versions 0 windows_row)
string(REPLACE "|" ";" windows_row "${windows_row}")
list(GET windows_row 0 windows_needed_version)
list(GET windows_row 1 windows_needed_name)

# Every program and test program states it as its subsystem's and system's
# version, which a system older than that refuses to start.
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)$" _ "${windows_needed_version}")
add_link_options(
  -Wl,--major-subsystem-version,${CMAKE_MATCH_1}
  -Wl,--minor-subsystem-version,${CMAKE_MATCH_2}
  -Wl,--major-os-version,${CMAKE_MATCH_1}
  -Wl,--minor-os-version,${CMAKE_MATCH_2})

enable_language(RC)

# Gives the program NAME, one of the system's, its version resource (the
# project's version, the summary of its manual page, the licence's
# copyright, the package's name) and its manifest, from the templates in
# cmake/. windres writes no time into them, so one commit gives the same
# bytes.
function(add_windows_resources name)
  program_summary(${name} summary)
  string(SUBSTRING "${summary}" 0 1 first)
  string(TOUPPER "${first}" first)
  string(SUBSTRING "${summary}" 1 -1 rest)
  set(description "${first}${rest}")
  set(version_numbers
    ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  string(REPLACE "," "." assembly_version "${version_numbers}")
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest)
  set(resources ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.manifest.in ${manifest}
    @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program_resources.rc.in
    ${resources} @ONLY)
  set_source_files_properties(${resources} PROPERTIES
    OBJECT_DEPENDS ${manifest})
  target_sources(${name} PRIVATE ${resources})
endfunction()
