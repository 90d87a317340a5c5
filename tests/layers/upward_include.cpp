// Compiled with the line library's include path only: the console stands
// above the line, so its header must not be found.
#include "platform/line/line.h"

#include "console/console.h"
