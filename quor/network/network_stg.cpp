// The state transition graph a network carries.
#include "network/network.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

// Reads and replaces the graph pointer held in the network, reporting a null network through fail.
const char net_seq_file[] = "network/net_seq";

} // namespace

stg_t* network_stg(network_t* network) {
    if (!network)
        fail(net_seq_file, __LINE__, "network_stg: no network");
    return network->stg;
}

void network_set_stg(network_t* network, stg_t* stg) {
    if (!network)
        fail(net_seq_file, __LINE__, "network_set_stg: no network");
    // The graph held before is not freed here.
    network->stg = stg;
    // Null just clears the field.
    if (stg)
        stg_save_names(network, stg, 1);
}
