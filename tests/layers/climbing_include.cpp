// Compiled as a part of number text, this file compiles, since the path
// finds the channels' header from here; the build's check of the includes
// refuses it before it compiles.
#include "../../runtime/channels/text_channel.h"
