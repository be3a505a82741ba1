// Public interface of the node package.
#pragma once

void init_node();
void end_node();

// Sizes the minimiser's cube space for n binary variables: spaces of up to
// 100 variables are cut from one 100-variable space, larger ones built
// exactly.
int define_cube_size(int n);
// Tears the cube space down.
void undefine_cube_size();
// Builds a space of exactly n binary variables, never shrinking one.
int cautious_define_cube_size(int n);
