// The minimiser's process-wide debug and option flags, with their defaults.
#include "espresso/espresso.h"

int debug = 0;
int verbose_debug = 0;
int trace = 0;
int summary = 0;
int pos = 0;
int skip_make_sparse = 0;

int recompute_onset = 0;
int unwrap_onset = 1;
int single_expand = 0;
int remove_essential = 1;
int use_super_gasp = 0;
int use_random_order = 0;
int force_irredundant = 1;
