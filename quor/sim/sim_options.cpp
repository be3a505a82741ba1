// The options shared by simulate and set_state: which part of the
// network's state they work on.
#include "sim/sim_internal.h"
#include "util/util.h"

int sim_read_part_options(int argc, char** argv, int* graph_only, int* network_only) {
    *graph_only = *network_only = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "is")) != -1;) {
        if (option == 's')
            *graph_only = 1;
        else if (option == 'i')
            *network_only = 1;
        else
            return 0;
    }
    if (*graph_only && *network_only)
        *graph_only = *network_only = 0;
    return 1;
}
