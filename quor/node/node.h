// Public interface of the node package.
#pragma once

void init_node();
void end_node();

// Cube-space sizing for n binary variables, and its tear-down.
int define_cube_size(int n);
void undefine_cube_size();
