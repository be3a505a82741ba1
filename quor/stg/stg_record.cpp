// Copy and release of a state transition graph. No graph record exists yet,
// so no network holds one: there is nothing to copy or release.
#include "stg/stg.h"

stg_t* stg_dup(stg_t* stg) { return nullptr; }

void stg_free(stg_t* stg) {}
