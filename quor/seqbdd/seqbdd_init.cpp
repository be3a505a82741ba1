// Start-up and end of the seqbdd package.
#include "seqbdd/seqbdd.h"

void init_seqbdd() {}

void end_seqbdd() {}
