// The latch record's release and copy. No latch record exists yet, so no
// network holds one: there is nothing to release or copy.
#include "latch/latch.h"

void latch_free(latch_t* latch) {}

void copy_latch_info(lsList_t* from, lsList_t* to, st_table_t* table) {}
