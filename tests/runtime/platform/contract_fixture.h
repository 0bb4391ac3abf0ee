// What the platform contract needs that the platform interface itself does
// not offer: a fresh current folder, and entries with the attributes the
// folder search filters by. One file for each platform the contract is
// linked against, beside contract_files.cpp for what every real file system
// shares.
#pragma once

#include <string>

// Whether the layer under test is the POSIX one, whose answers differ from
// the system's own platform in the rows that say why.
extern const bool platform_is_posix;

// Makes an empty folder of the test's own the current folder.
void enter_fresh_folder();
// Goes back to the folder the test started in and removes the fresh one.
void leave_fresh_folder();

// A file made by the system's own means, beside the layer under test, as a
// user's program makes it; the name is given in UTF-8.
void make_file_outside(const std::string& name, const std::string& bytes);
void make_read_only(const std::string& name);
// A hidden file made from the name (on POSIX it begins with "."); gives the
// name it has.
std::string make_hidden_file(const std::string& name);
void make_folder(const std::string& name);
// An entry the search takes for a system file: on POSIX a symbolic link.
void make_system_entry(const std::string& name);
