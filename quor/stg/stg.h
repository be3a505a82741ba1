// Public interface of the stg package.
#pragma once

struct stg_t;

void init_stg();
void end_stg();

// A deep copy of a state transition graph (null for null); its release.
stg_t* stg_dup(stg_t* stg);
void stg_free(stg_t* stg);
