// The string exercises' rules, read apart from their sources: what each
// exercise writes for an input when nothing fails. The case tables and the
// console programs' fuzz target hold the programs to it.
//
// The builds differ by decision in one thing: the Linux build's text is
// UTF-8, and an initial there is the part's whole first character when the
// part begins with a well-formed one; the Windows build's code pages give
// every character one byte.
#pragma once

#include <string>
#include <string_view>

enum class Exercise { nameinit, namesub, nameedit };

// The build the models follow, as a case file's "build" line names it:
// "linux" or "windows".
std::string_view model_build();

// The name with its first two parts cut to initials; an empty part has no
// initial and no ". ".
std::string model_initials(std::string_view name);

// The line with its first "tarbek" replaced by "lumistan".
std::string model_surname_replaced(std::string_view line);

// All the exercise writes to standard output when it reads the input.
std::string model_output(Exercise exercise, std::string_view input);
