// Public interface of the latch package.
#pragma once

#include "list/list.h"
#include "st/st.h"

struct latch_t;

void init_latch();
void end_latch();

// Releases a latch record (nothing for null).
void latch_free(latch_t* latch);
// Copies every latch of `from` between the copies of its end nodes, enters
// the copies in `table` under both ends and appends them to `to`.
void copy_latch_info(lsList_t* from, lsList_t* to, st_table_t* table);
