// Compiled as a part of number text, this file must not compile: the
// channels' header is a layer above.
#include "text_channel.h"
