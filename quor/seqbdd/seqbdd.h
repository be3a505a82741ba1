// Public interface of the seqbdd package.
#pragma once

void init_seqbdd();
void end_seqbdd();
