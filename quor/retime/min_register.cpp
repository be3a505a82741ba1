// Minimum-register retiming (not available yet: never succeeds).
#include "retime/retime.h"

int retime_min_register(re_graph_t* graph, double c, int* lags) { return 0; }
