// The minimiser's process-wide debug and option flags.
#include "espresso/espresso.h"

int debug = 0;
int verbose_debug = 0;
int trace = 0;
int summary = 0;
int pos = 0;
int skip_make_sparse = 0;
