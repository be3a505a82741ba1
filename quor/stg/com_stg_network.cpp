// The commands that rebuild the current network from its state transition
// graph: stg_to_network (the graph's own encoding) and one_hot (one latch
// per state), and what every rebuilding command does with the new network.
#include <cstdlib>
#include <string>

#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"

using namespace stg_internal;

namespace {

int to_network_usage() {
    fprintf(quorerr, "usage: stg_to_network [-e option]\n");
    return 1;
}

// The network encoded from the current graph in the mode replaces the
// current network; 1 when it cannot be built.
int rebuild_from_graph(network_t** network, stg_t* stg, int mode) {
    network_t* rebuilt = stg_to_network(stg, mode);
    if (!rebuilt)
        return 1;
    if (!finish_rebuilt_network(rebuilt, stg)) {
        network_set_stg(rebuilt, nullptr);
        network_free(rebuilt);
        return 1;
    }
    network_set_stg(*network, nullptr);
    replace_network(network, rebuilt);
    return 0;
}

} // namespace

void stg_internal::replace_network(network_t** current, network_t* replacement) {
    network_set_name(replacement, (*current)->name);
    network_free(*current);
    *current = replacement;
}

int stg_internal::finish_rebuilt_network(network_t* rebuilt, stg_t* stg) {
    stg_set_network_pipo_names(rebuilt, stg);
    stg_network_add_clock(rebuilt, stg);
    return stg_network_connect_clock(rebuilt, stg);
}

int stg_internal::com_stg_to_network(network_t** network, int argc, char** argv) {
    int mode = 1;
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "e:")) != -1;) {
        if (c != 'e')
            return to_network_usage();
        mode = atoi(util_optarg);
        if (mode < 0 || mode > 2)
            return to_network_usage();
    }
    return rebuild_from_graph(network, network_stg(*network), mode);
}

int stg_internal::com_one_hot(network_t** network, int argc, char** argv) {
    (void)argc;
    (void)argv;
    util_getopt_reset();
    stg_t* stg = network_stg(*network);
    if (!stg) {
        fprintf(quorout, "No stg present\n");
        return 0;
    }

    /* the k-th state has the k-th bit set; states past the count repeat the last code */
    const int count = get_int(stg, STG_NUM_STATES);
    std::string code(count, '0');
    int k = 0;
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next, k++) {
        if (k < count) {
            code.assign(count, '0');
            code[k] = '1';
        }
        stg_set_state_encoding((vertex_t*)item->data, code.c_str());
    }
    return rebuild_from_graph(network, stg, 0);
}
