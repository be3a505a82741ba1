// Copy and release of an asynchronous STG. No STG record exists yet, so no
// network holds one: there is nothing to copy or release.
#include "astg/astg.h"

astg_graph_t* astg_dup(astg_graph_t* astg) { return nullptr; }

void astg_free(astg_graph_t* astg) {}
