/*
 * Supplies the contract's folder and entries from the platform double, where put_file takes an
 * entry's attributes directly.
 */
#include "contract_fixture.h"
#include "platform_double.h"

using namespace runtime;

const bool platform_is_posix = false;

void enter_fresh_folder() {
  reset_platform_double();
}

void leave_fresh_folder() {}

void make_file_outside(const std::string& name, const std::string& bytes) {
  put_file(name, bytes);
}

void make_read_only(const std::string& name) {
  // Puts the file again with its own bytes and a new attribute; the file must already exist, as
  // find_file's result is dereferenced.
  put_file(name, find_file(name)->bytes, file_attribute::read_only);
}

std::string make_hidden_file(const std::string& name) {
  put_file(name, find_file(name)->bytes,
           file_attribute::archive | file_attribute::hidden);
  return name;
}

void make_system_entry(const std::string& name) {
  put_file(name, "", file_attribute::system);
}

void make_folder(const std::string& name) {
  put_file(name, "", file_attribute::directory);
}
