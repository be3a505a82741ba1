// Public interface of the astg package.
#pragma once

struct astg_graph_t;

void init_astg();
void end_astg();

// A copy of an asynchronous STG (null for null); its release.
astg_graph_t* astg_dup(astg_graph_t* astg);
void astg_free(astg_graph_t* astg);
