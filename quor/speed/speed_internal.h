// Helpers shared inside the speed package.
#pragma once

#include "network/network.h"
#include "node/node.h"
#include "speed/speed.h"

/* ------------------------------------------------------------------------ */
/* Selection of local transformations                                        */
/* ------------------------------------------------------------------------ */

// The selection of local transformations: with argc 0 the current one (made
// on the first call), otherwise only the named ones active.
array_t* sp_get_local_trans(int argc, char** names);
// Frees the selection and clears the pointer; null is ignored.
void sp_free_local_trans(array_t** selection);
