# Wine for the tests of the cross build.

# The prefix every test program runs in is made at build time, so no test
# (and no GoogleTest listing) meets Wine's slow first start.
add_custom_target(wine_prefix ALL
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --boot
  COMMENT "Wine prefix for the tests: made once, then kept"
  VERBATIM)

# A test of the box a windowless program shows: PROGRAM (a target) runs in
# FOLDER on a screen of its own, and the test waits for the window titled
# CAPTION, saves a screenshot beside the test, presses Enter and expects
# EXIT_CODE. Each such test has a Wine prefix of its own, bound to its screen.
function(add_message_box_test name)
  cmake_parse_arguments(PARSE_ARGV 1 box "" "PROGRAM;CAPTION;FOLDER;EXIT_CODE"
    "")
  string(REPLACE "/" "_" leaf ${name})
  add_test(NAME ${name}
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/show_box.sh
      ${box_CAPTION} ${box_FOLDER} ${box_EXIT_CODE}
      ${CMAKE_CURRENT_BINARY_DIR}/${leaf}.png
      ${PROJECT_SOURCE_DIR}/cmake/wine-run ${CMAKE_CURRENT_BINARY_DIR}/${leaf}-wine
      $<TARGET_FILE:${box_PROGRAM}>)
endfunction()

# Wine maps a Windows name onto a Linux one in the character set of the
# locale: tests that make names outside ASCII run it in a UTF-8 locale, where
# every name a Windows folder can hold has a Linux form.
set(wine_names_locale LC_ALL=C.UTF-8)
