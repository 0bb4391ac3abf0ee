#!/usr/bin/env bash
# Runs srcpatch in a folder made for one case and compares, byte for byte,
# the files it leaves, the report it writes to standard error (where the
# Linux build's box goes) and its exit code.
#
#   fixtures.sh CASE FIXTURES [EMULATOR...] PROGRAM
#
# CASE names a function case_CASE below; FIXTURES is the folder of fixture
# files. Texts given to put and expect_file take the escapes of printf's %b.
set -euo pipefail
export LC_ALL=C

case_name=$1
fixtures=$2
shift 2
program=("$@")
module=$(basename "${program[-1]}")

work=$(mktemp -d)
folder=$work/folder
mkdir "$folder"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

failed=0
status=0

fail() {
  echo "$case_name: $*"
  failed=1
}

put() { printf '%b' "$2" >"$folder/$1"; }
put_fixture() { cp "$fixtures/$1" "$folder/${2:-$1}"; }

# Wine gives a Windows name its Linux form in the locale's character set:
# in UTF-8 every name has one. Arguments, if any, are given to srcpatch.
run_srcpatch() {
  status=0
  (cd "$folder" && LC_ALL=C.UTF-8 WINEDEBUG=-all timeout 120 "${program[@]}" "$@") \
    </dev/null >"$work/output" 2>"$work/errors" || status=$?
}

show_bytes() { cat -A "$1" | head -c 3000; }

compare() {
  local name=$1 expected=$2
  if [ ! -f "$folder/$name" ] || [ -L "$folder/$name" ]; then
    fail "$name is missing"
  elif ! cmp -s "$expected" "$folder/$name"; then
    fail "$name differs (expected, then actual; ^M is CR, \$ ends a line):"
    diff <(show_bytes "$expected") <(show_bytes "$folder/$name") || true
  fi
}

expect_file() {
  printf '%b' "$2" >"$work/expected"
  compare "$1" "$work/expected"
}
expect_fixture() { compare "$1" "$fixtures/$2"; }
expect_absent() { [ ! -e "$folder/$1" ] || fail "$1 should not exist"; }

expect_exit() {
  [ "$status" = "$1" ] || fail "exit code $status, expected $1"
}

expect_no_report() {
  [ ! -s "$work/errors" ] || fail "unexpected report: $(cat -A "$work/errors")"
  [ ! -s "$work/output" ] || fail "unexpected output: $(cat -A "$work/output")"
  expect_exit 0
}

# The one report of a failed run, as a Linux tool writes its messages: the
# step and its file with the message, then the box's caption and text, each
# line after the program's name and ending in LF. The location's eight hex
# digits are left out of the comparison; STEPS may give the step's words in
# several forms, "|" between them, for a run stopped at a moment not known.
expect_report() {
  local class=$1 message=$2 steps step
  IFS='|' read -ra steps <<<"$3"
  # The coverage build's libgcov says on standard error which counts it could
  # not write (for an ordinary user, or past a file size limit): no part of
  # the report.
  sed -E -e '/^(profiling|libgcov profiling error):/d' \
    -e 's/( at )[0-9A-F]{8}\./\1????????./' "$work/errors" >"$work/report"
  for step in "${steps[@]}"; do
    printf '%s: %s: %s\n' "$module" "$step" "$message" >"$work/expected"
    printf '%s: Application Error\n' "$module" >>"$work/expected"
    printf '%s: Exception %s in module %s at ????????.\n' \
      "$module" "$class" "$module" >>"$work/expected"
    printf '%s: %s\n' "$module" "$message" >>"$work/expected"
    cmp -s "$work/expected" "$work/report" && break
  done
  if ! cmp -s "$work/expected" "$work/report"; then
    fail "report differs (expected, then actual):"
    diff <(cat -A "$work/expected") <(cat -A "$work/report") || true
  fi
  expect_exit 1
}

hello_lf='program Hello;\nvar\n  name: string;\nbegin\n'\
"  write('Name: ');\n  readln(name);\n  writeln('Hello, ', name)\nend.\n"

case_hello() {
  put_fixture hello.dpr
  run_srcpatch
  expect_no_report
  expect_fixture hello.dpr hello.expected
  expect_absent out.txt
}

case_demo() {
  put_fixture demo.dpr
  run_srcpatch
  expect_no_report
  expect_fixture demo.dpr demo.expected
}

case_several_files() {
  put_fixture hello.dpr
  put_fixture demo.dpr
  put_fixture hello.dpr second.dpr
  put notes.txt 'program X;\r\nend.\r\n'
  run_srcpatch
  expect_no_report
  expect_fixture hello.dpr hello.expected
  expect_fixture second.dpr hello.expected
  expect_fixture demo.dpr demo.expected
  expect_file notes.txt 'program X;\r\nend.\r\n'
  expect_absent out.txt
}

case_lf_line_ends() {
  put hello.dpr "$hello_lf"
  run_srcpatch
  expect_no_report
  expect_fixture hello.dpr hello.expected
}

case_empty_file() {
  put empty.dpr ''
  run_srcpatch
  expect_no_report
  expect_file empty.dpr ''
  expect_absent out.txt
}

case_no_project_file() {
  put notes.txt 'end.\r\n'
  put project.dpr.bak 'end.\r\n'
  run_srcpatch
  expect_no_report
  expect_file notes.txt 'end.\r\n'
  expect_file project.dpr.bak 'end.\r\n'
  expect_absent out.txt
  [ "$(ls -A "$folder" | wc -l)" = 2 ] || fail "files were added"
}

case_empty_folder() {
  run_srcpatch
  expect_no_report
  [ -z "$(ls -A "$folder")" ] || fail "the folder is not empty"
}

case_no_marks() {
  put plain.dpr 'uses\r\n  crt;\r\n\r\nvar x: integer;\r\n'
  run_srcpatch
  expect_no_report
  expect_file plain.dpr '\r\nuses\r\n  crt;\r\n\r\nvar x: integer;'
}

case_long_line() {
  local line
  line=$(head -c 30000 /dev/zero | tr '\0' 'x')
  put long.dpr "begin\r\n  s := '$line';\r\nend.\r\n"
  run_srcpatch
  expect_no_report
  expect_file long.dpr "\r\nbegin\r\n  s := '$line';;\r\nreadln\r\nend."
}

# Lines far longer than a block, around the lengths that 16 bits can count,
# each with an end mark, a heading mark or a program word as its last bytes.
case_long_lines() {
  local length line
  for length in 65535 65536 65537 200000; do
    line=$(head -c $((length - 8)) /dev/zero | tr '\0' w)
    put "end_$length.dpr" "begin\r\n${line}wwwwend.\r\n"
    put "heading_$length.dpr" "begin\r\n${line}program \r\n"
    put "word_$length.dpr" "begin\r\n${line}wProgram\r\n"
  done
  run_srcpatch
  expect_no_report
  for length in 65535 65536 65537 200000; do
    line=$(head -c $((length - 8)) /dev/zero | tr '\0' w)
    expect_file "end_$length.dpr" "\r\nbegin;\r\nreadln\r\n${line}wwwwend."
    expect_file "heading_$length.dpr" \
      "\r\nbegin${line}program \r\n{\$Apptype console}"
    expect_file "word_$length.dpr" "\r\nbegin${line}wProgram"
  done
  expect_absent out.txt
}

case_marks_inside_words() {
  put words.dpr 'x := 1\r\n{ see the legend. }\r\n  programs := 2;\r\n'
  run_srcpatch
  expect_no_report
  expect_file words.dpr \
    '\r\nx := 1;\r\nreadln\r\n{ see the legend. }  programs := 2;'
}

case_letter_case() {
  put upper.dpr 'PROGRAM X;\r\nbegin\r\n  eNd.\r\nEnd.\r\n'
  put tab.dpr 'uses a;\r\nProgram\tY;\r\nEND.\r\n'
  run_srcpatch
  expect_no_report
  expect_file upper.dpr \
    'PROGRAM X;\r\n{$Apptype console}\r\nbegin\r\n  eNd.;\r\nreadln\r\nEnd.'
  expect_file tab.dpr '\r\nuses a;Program\tY;;\r\nreadln\r\nEND.'
}

case_heading_split() {
  put split.dpr 'program\r\n  Split;\r\nbegin\r\nend.\r\n'
  run_srcpatch
  expect_no_report
  expect_file split.dpr 'program\r\n  Split;\r\nbegin;\r\nreadln\r\nend.'
}

case_end_mark_first_line() {
  put first.dpr 'end.\r\nx\r\n'
  run_srcpatch
  expect_no_report
  expect_file first.dpr ';\r\nreadln\r\nend.\r\nx'
}

case_one_line_program() {
  put one.dpr 'program X; begin end.\r\n'
  run_srcpatch
  expect_no_report
  expect_file one.dpr \
    ';\r\nreadln\r\nprogram X; begin end.\r\n{$Apptype console}'
}

case_ends_with_empty_line() {
  put trailing.dpr 'program T;\r\nend.\r\n\r\n'
  run_srcpatch
  expect_no_report
  expect_file trailing.dpr \
    'program T;\r\n{$Apptype console};\r\nreadln\r\nend.\r\n'
}

case_converting_twice() {
  put_fixture hello.dpr
  run_srcpatch
  expect_no_report
  run_srcpatch
  expect_no_report
  expect_file hello.dpr 'program Hello;\r\n{$Apptype console}\r\n'\
'{$Apptype console}\r\nvar\r\n  name: string;\r\nbegin\r\n'\
"  write('Name: ');\r\n  readln(name);\r\n  writeln('Hello, ', name);\r\n"\
'readln;\r\nreadln\r\nend.'
}

# Hidden names and folders are skipped; the extension's letter case does
# not matter.
case_skipped_entries() {
  put_fixture hello.dpr .hidden.dpr
  mkdir "$folder/folder.dpr"
  put_fixture hello.dpr folder.dpr/inner.dpr
  put_fixture hello.dpr UPPER.DPR
  run_srcpatch
  expect_no_report
  expect_fixture .hidden.dpr hello.dpr
  expect_fixture folder.dpr/inner.dpr hello.dpr
  expect_fixture UPPER.DPR hello.expected
}

# Only an extension of exactly "dpr", in any letter case, makes a project
# file; a search for "*.dpr" may also list longer ones that begin so.
case_only_dpr_extension() {
  put x.dprxml '<Project>\r\n</Project>\r\n'
  put y.dprx 'end.\r\n'
  put z.dpr.bak 'end.\r\n'
  put B.DPR 'end.\r\n'
  put a.dpr 'end.\r\n'
  run_srcpatch
  expect_no_report
  expect_file x.dprxml '<Project>\r\n</Project>\r\n'
  expect_file y.dprx 'end.\r\n'
  expect_file z.dpr.bak 'end.\r\n'
  expect_file B.DPR ';\r\nreadln\r\nend.'
  expect_file a.dpr ';\r\nreadln\r\nend.'
  expect_absent out.txt
}

# Names in any script, and with a character beyond the basic plane, are
# converted as plain ones are: each exactly once, and nothing else touched.
case_names_in_every_script() {
  local names=(a.dpr Привет.dpr Καλημέρα.dpr 你好.dpr smile😀.dpr z.dpr)
  local name
  for name in "${names[@]}"; do put_fixture hello.dpr "$name"; done
  put Привет.txt 'end.\r\n'
  run_srcpatch
  expect_no_report
  for name in "${names[@]}"; do expect_fixture "$name" hello.expected; done
  expect_file Привет.txt 'end.\r\n'
  expect_absent out.txt
  [ "$(ls -A "$folder" | wc -l)" = 7 ] || fail "files were added or lost"
}

# The text ends at a byte 26; that byte and everything after it follow the
# converted text unchanged. A CR before it is a lone CR of the last line.
case_byte_26_kept() {
  put middle.dpr 'program X;\r\nbegin\x1a\r\n  writeln(1)\r\nend.\r\n'
  put last.dpr 'program Y;\r\nend.\r\n\x1a'
  put first.dpr '\x1aprogram Z;\r\nend.\r\n'
  put after_cr.dpr 'begin\r\x1a\x1a\x00end.\r\n'
  run_srcpatch
  expect_no_report
  expect_file middle.dpr 'program X;\r\n{$Apptype console}\r\nbegin'\
'\x1a\r\n  writeln(1)\r\nend.\r\n'
  expect_file last.dpr 'program Y;\r\n{$Apptype console};\r\nreadln\r\nend.\x1a'
  expect_file first.dpr '\x1aprogram Z;\r\nend.\r\n'
  expect_file after_cr.dpr '\r\nbegin\x1a\x1a\x00end.\r\n'
  expect_absent out.txt
}

# Windows takes a reserved name in any folder for its device; a Linux folder
# holds such names, and FIFOs, as files. Each is refused before out.txt is
# made, and nothing is read from it or waited on: the run stops with exit
# code 1 (its box, with no screen to show it on, returns at once) and the
# entry is left as it was.
case_devices_refused() {
  unset DISPLAY
  local name
  for name in aux.dpr NUL.dpr COM1.dpr con.dpr; do
    put "$name" 'program X;\r\nend.\r\n'
    run_srcpatch
    expect_exit 1
    expect_file "$name" 'program X;\r\nend.\r\n'
    expect_absent out.txt
    rm "$folder/$name"
  done
  mkfifo "$folder/pipe.dpr"
  run_srcpatch
  expect_exit 1
  [ -p "$folder/pipe.dpr" ] || fail "pipe.dpr is no longer a FIFO"
  expect_absent out.txt
}

# The Linux build's answers to --help and --version, and its refusal of any
# other argument: on the stream named, nothing else, and no file touched. The
# other forms of the options and of the refusals are the console programs'
# cases (tests/exercises/cases, tests/tripbook/cases).
expect_answer() {
  local stream=$1 text=$2 exit_code=$3 silent=output
  [ "$stream" = output ] && silent=errors
  printf '%b' "$text" >"$work/expected"
  if ! cmp -s "$work/expected" "$work/$stream"; then
    fail "standard $stream differs (expected, then actual):"
    diff <(cat -A "$work/expected") <(cat -A "$work/$stream") || true
  fi
  [ ! -s "$work/$silent" ] || fail "unexpected: $(cat -A "$work/$silent")"
  expect_exit "$exit_code"
  expect_fixture hello.dpr hello.dpr
  expect_absent out.txt
}

case_help_changes_nothing() {
  local help='Usage: srcpatch [OPTION]\nMake the Pascal programs of the '\
'current folder console programs.\n\n'\
'  -h, --help     display this help and exit\n'\
'  -V, --version  output version information and exit\n\n'\
'Exit status:\n  0  a normal end\n'\
'  1  a failure, reported on standard error\n'\
'  2  an argument that is not one of the options above\n\n'\
'Full documentation: man srcpatch\n'\
'Report bugs to: developers@console-programs.invalid\n'
  put_fixture hello.dpr
  run_srcpatch --help
  expect_answer output "$help" 0
  run_srcpatch --he hello.dpr
  expect_answer output "$help" 0
}

case_version_changes_nothing() {
  put_fixture hello.dpr
  run_srcpatch -V
  expect_answer output 'srcpatch (console-programs) 1.0.0\n'\
'Copyright (C) 2026 The console-programs authors\n'\
"License MIT: see copyright in the package's documentation folder.\n"\
'This is free software: you are free to change and redistribute it.\n'\
'There is NO WARRANTY, to the extent permitted by law.\n' 0
}

# A user who typed a file name did not mean the whole folder.
case_argument_refused() {
  local try="Try 'srcpatch --help' for more information.\n"
  put_fixture hello.dpr
  run_srcpatch hello.dpr
  expect_answer errors "srcpatch: extra operand 'hello.dpr'\n$try" 2
  run_srcpatch -- --help
  expect_answer errors "srcpatch: extra operand '--help'\n$try" 2
  run_srcpatch --frob --help
  expect_answer errors "srcpatch: unrecognized option '--frob'\n$try" 2
}

# A symbolic link and a named pipe are no regular files: skipped, and the
# link's target untouched.
case_system_entries_skipped() {
  put_fixture hello.dpr target.txt
  ln -s target.txt "$folder/link.dpr"
  mkfifo "$folder/pipe.dpr"
  run_srcpatch
  expect_no_report
  expect_fixture target.txt hello.dpr
  [ -L "$folder/link.dpr" ] || fail "link.dpr is no longer a link"
}

# Converted into out.txt, then the delete is refused: even root may not
# delete it, as the platform layer treats it as read-only.
case_read_only_stop() {
  put_fixture hello.dpr
  chmod a-w "$folder/hello.dpr"
  run_srcpatch
  expect_report EInOutError 'File access denied.' "deleting 'hello.dpr'"
  expect_fixture hello.dpr hello.dpr
  expect_fixture out.txt hello.expected
}

# An out.txt that stands in the folder is not ours: never overwritten.
case_existing_scratch_file() {
  put_fixture hello.dpr
  put out.txt 'mine\r\n'
  run_srcpatch
  expect_report EInOutError 'I/O error 80.' "creating 'out.txt'"
  expect_fixture hello.dpr hello.dpr
  expect_file out.txt 'mine\r\n'
}

# A source that another program holds open for writing is refused, as
# Windows refuses it, before anything is written.
case_held_for_writing() {
  put_fixture hello.dpr
  sleep 120 3>>"$folder/hello.dpr" &
  local holder=$!
  # Descriptor 3 may be open before the redirection, inherited: wait until it
  # is the file.
  while [ "$(readlink "/proc/$holder/fd/3")" != "$(realpath "$folder/hello.dpr")" ]; do
    sleep 0.01
  done
  run_srcpatch
  kill $holder
  wait $holder 2>/dev/null || true
  expect_report EInOutError 'I/O error 32.' "opening 'hello.dpr'"
  expect_fixture hello.dpr hello.dpr
  expect_absent out.txt
}

# A line that cannot grow within the address space left to the program.
case_out_of_memory() {
  head -c $((96 * 1024 * 1024)) /dev/zero | tr '\0' 'x' >"$folder/huge.dpr"
  status=0
  (cd "$folder" && ulimit -v $((64 * 1024)) && exec "${program[@]}") \
    </dev/null >"$work/output" 2>"$work/errors" || status=$?
  expect_report EOutOfMemory 'Out of memory.' "reading 'huge.dpr'"
  [ "$(stat -c %s "$folder/huge.dpr")" = $((96 * 1024 * 1024)) ] ||
    fail "huge.dpr changed"
  expect_file out.txt ''
}

# A project file long enough to be caught while it is being converted.
big_lines=$((2 * 1024 * 1024))

# Starts srcpatch on the big project file, with its standard streams closed
# when asked to, and sends it an access violation once out.txt exists.
fault_while_converting() {
  yes '  writeln(1);' | head -n $big_lines >"$folder/big.dpr" || true
  if [ "${1-}" = closed_streams ]; then
    (cd "$folder" && exec "${program[@]}" <&- >&- 2>&-) &
  else
    (cd "$folder" && exec "${program[@]}") \
      </dev/null >"$work/output" 2>"$work/errors" &
  fi
  local pid=$!
  while [ ! -e "$folder/out.txt" ] && kill -0 $pid 2>/dev/null; do
    sleep 0.01
  done
  kill -SEGV $pid 2>/dev/null || true
  status=0
  wait $pid || status=$?
  [ "$(wc -l <"$folder/big.dpr")" = $big_lines ] || fail "big.dpr changed"
}

# A fault while a file is being converted: one report, exit code 1.
case_fault() {
  fault_while_converting
  expect_report EProcessorFault 'Access violation.' \
    "reading 'big.dpr'|writing 'out.txt'"
}

# Each converted file keeps its source's permissions, whatever the umask,
# and its source's group in a folder that hands another one down.
case_modes_kept() {
  local source_group other_group mode
  source_group=$(id -g)
  if [ "$(id -u)" = 0 ]; then
    other_group=4242
  else
    other_group=$(id -G | tr ' ' '\n' | grep -vx "$source_group" | head -n 1 || true)
  fi
  chgrp "${other_group:-$source_group}" "$folder"
  chmod g+s "$folder"
  for mode in 600 640 700 644; do
    put_fixture hello.dpr "m$mode.dpr"
    chgrp "$source_group" "$folder/m$mode.dpr"
    chmod "$mode" "$folder/m$mode.dpr"
  done
  umask 022
  run_srcpatch
  expect_no_report
  for mode in 600 640 700 644; do
    expect_fixture "m$mode.dpr" hello.expected
    local kept
    kept=$(stat -c %a:%g "$folder/m$mode.dpr")
    [ "$kept" = "$mode:$source_group" ] || fail "m$mode.dpr has $kept"
  done
}

# As root, a converted file keeps its source's owner and group too.
case_owner_kept() {
  [ "$(id -u)" = 0 ] || exit 77
  put_fixture hello.dpr
  chown 4243:4244 "$folder/hello.dpr"
  chmod 640 "$folder/hello.dpr"
  run_srcpatch
  expect_no_report
  expect_fixture hello.dpr hello.expected
  local kept
  kept=$(stat -c %u:%g:%a "$folder/hello.dpr")
  [ "$kept" = 4243:4244:640 ] || fail "hello.dpr has $kept"
}

# Root may list any folder: the run that must not is an ordinary user's.
as_ordinary_user() {
  if [ "$(id -u)" = 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}

# A folder that cannot be listed is no folder without project files. The
# user runs a copy of the program, since the build it comes from may lie
# where only its owner can enter (a clone in a home folder of mode 700).
case_unlisted_folder() {
  put l.dpr 'program L;\n'
  local copy=("${program[@]}")
  copy[-1]=$work/$module
  cp "${program[-1]}" "${copy[-1]}"
  chmod 711 "$work"
  chmod 333 "$folder"
  status=0
  (cd "$folder" && as_ordinary_user timeout 120 "${copy[@]}") \
    </dev/null >"$work/output" 2>"$work/errors" || status=$?
  chmod 755 "$folder"
  expect_report EInOutError 'File access denied.' 'listing the current folder'
  expect_file l.dpr 'program L;\n'
  expect_absent out.txt
}

# Started with descriptors 0 to 2 closed, srcpatch writes its report into
# none of the files it opens: here a fault while out.txt is open.
case_standard_streams_closed() {
  fault_while_converting closed_streams
  expect_exit 1
  ! grep -q 'Application Error' "$folder/out.txt" ||
    fail "the report went into out.txt"
}

# Under a file-size limit of one block of 1024 bytes, a conversion that
# outgrows it stops with the write's I/O error, and a report that outgrows
# it is cut there: the limit's signal ends neither run.
case_file_size_limit() {
  local source line
  line=$(head -c 2000 /dev/zero | tr '\0' 'x')
  source="program Big;\r\n{ $line }\r\nend.\r\n"
  put big.dpr "$source"
  status=0
  (cd "$folder" && ulimit -f 1 && exec "${program[@]}") \
    </dev/null >"$work/output" 2>"$work/errors" || status=$?
  expect_report EInOutError 'I/O error 223.' "writing 'out.txt'"
  expect_file big.dpr "$source"
  [ "$(stat -c %s "$folder/out.txt")" = 1024 ] || fail "out.txt is not 1024 bytes"

  # The out.txt left behind stops the next run; 20 bytes of its report fit.
  head -c 1004 /dev/zero >"$work/errors"
  status=0
  (cd "$folder" && ulimit -f 1 && exec "${program[@]}") \
    </dev/null >"$work/output" 2>>"$work/errors" || status=$?
  expect_exit 1
  printf "%s: creating '" "$module" >"$work/expected"
  cmp -s <(tail -c +1005 "$work/errors") "$work/expected" ||
    fail "the cut report: $(tail -c +1005 "$work/errors" | cat -A)"
}

"case_$case_name"
exit $failed
