// Public interface of minimisation without complement: the espresso loop run
// against reduced off-sets instead of the OFF-set, a single pass of it, and a
// fast don't-care simplification.
#pragma once

#include "espresso/espresso.h"

// Minimises the function with ON-set cover F and don't-care cover D without
// computing its OFF-set: type 0 the full loop (nocomp), 1 a single reduce,
// expand and irredundant pass (snocomp), 2 the don't-care simplification
// (dcsimp). F is consumed; D keeps its cubes. Any other type is an internal
// inconsistency that ends the process.
set_family_t* minimize(set_family_t* F, set_family_t* D, int type);

// The most rows one unate complement inside a reduced off-set may reach
// before minimize gives up (0: no bound). Past it the reduced off-sets, and
// so the result of that call, are unusable, and minimize_gave_up() answers 1
// until the next call; callers then keep the cover they had.
extern long minimize_ros_row_limit;
int minimize_gave_up();

set_family_t* nocomp(set_family_t* F, set_family_t* D);
set_family_t* snocomp(set_family_t* F, set_family_t* D);
set_family_t* dcsimp(set_family_t* F, set_family_t* D);

// When nonzero (the default), the result of dcsimp is checked against its
// input, and a copy of the input is returned when the check fails.
extern int DC_DEBUG;
