// Initial states after retiming (not computed yet: every moved register is
// given the unknown value by the caller).
#include "retime/retime.h"

int retime_update_init_states(network_t* network, re_graph_t* graph, int* lags, int flag,
                              int* initial_states_kept) {
    *initial_states_kept = 0;
    return 2;
}
