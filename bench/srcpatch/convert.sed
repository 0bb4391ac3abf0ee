# What srcpatch does to one source, as GNU sed does it: run with
# "sed -z -E -f convert.sed", so that the whole file is one pattern space.
# Line ends are written before lines, so every line first gets the marker
# \x01 (a line end before it), which a program word takes away and an end
# mark turns into \x02 (";", a line end, "readln", a line end); \x03 after
# a line stands for the console directive on a line of its own. Then the
# line ends of the source go, and the markers become the texts they stand
# for. The sources hold none of the marker bytes.
s/\r\n/\n/g
s/\r//g
s/\n$//
s/\n/\n\x01/g
s/^/\x01/
s/\x01([^\n]*(end\.|END\.|End\.))/\x02\1/g
s/\x01([^\n]*(program|PROGRAM|Program))/\1/g
s/(program |PROGRAM |Program )([^\n]*)/\1\2\x03/g
s/\n//g
s/\x01/\r\n/g
s/\x02/;\r\nreadln\r\n/g
s/\x03/\r\n{$Apptype console}/g
