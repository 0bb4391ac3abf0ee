// The main flows of the string exercises, one source each.
#pragma once

[[noreturn]] void run_nameinit();
[[noreturn]] void run_namesub();
[[noreturn]] void run_nameedit();
