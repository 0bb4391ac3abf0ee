// How the driver sees that a read overflows the extended range without
// ending: each back end of the format reports the overflow its own way.
#pragma once

#include "real_text.h"
#include "text_channel.h"

struct WatchedRead {
  runtime::Extended value;
  bool overflow;
};

// Called once, after program_start.
void start_overflow_watch();

// read_real, and whether the value overflowed.
WatchedRead watched_read_real(runtime::TextChannel& channel);
