// The minimiser's process-wide debug flags.
#include "espresso/espresso.h"

int debug = 0;
int verbose_debug = 0;
