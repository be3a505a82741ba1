// Sizing of the minimiser's cube space for node operations.
#include "node/node.h"

int define_cube_size(int n) { return 0; }

void undefine_cube_size() {}
