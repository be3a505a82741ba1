// Start-up and end of the graph package.
#include "graph/graph.h"

void init_graph() {}

void end_graph() {}
