// The main flows of the string exercises, one source each.
#pragma once

void run_nameinit();
void run_namesub();
void run_nameedit();
