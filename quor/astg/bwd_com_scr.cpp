// The commands astg_stg_scr (the network's state transition graph takes the
// single cube restriction) and stg_to_astg (a new network holds the signal
// transition graph of the restricted graph).
#include <cstdlib>

#include "astg/astg_internal.h"
#include "command/command.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

const char* const astg_stg_scr_usage[] = {
    "usage: %s [-v debug_level]",
    "    Transforms an STG into an STG with the Single Cube Restriction",
    nullptr,
};

const char* const stg_to_astg_usage[] = {
    "usage: %s [-v debug_level]",
    "    Generates an STG from a synchronous state transition graph.",
    nullptr,
};

// The network's state transition graph after "-v" is read, with the debug
// level set; null after the usage for a bad option or a missing graph.
stg_t* parse_graph_command(network_t* network, int argc, char** argv, const char* const* usage) {
    int level = 0;
    bool bad_option = !bwd_debug_option(argc, argv, &level);
    stg_t* stg = network ? network_stg(network) : nullptr;
    if (bad_option || !stg) {
        astg_usage(usage, argv[0]);
        return nullptr;
    }
    astg_debug_flag = level;
    return stg;
}

} // namespace

int com_bwd_astg_stg_scr(network_t** network, int argc, char** argv) {
    stg_t* stg = parse_graph_command(*network, argc, argv, astg_stg_scr_usage);
    if (!stg)
        return 1;
    stg_t* restricted = bwd_stg_scr(stg);
    astg_debug_flag = 0;
    if (!restricted)
        return 1;
    /* the replaced graph is the one undo brings back */
    com_undo_copy_takes_stg(stg);
    network_set_stg(*network, restricted);
    return 0;
}

int com_bwd_stg_to_astg(network_t** network, int argc, char** argv) {
    stg_t* stg = parse_graph_command(*network, argc, argv, stg_to_astg_usage);
    if (!stg)
        return 1;
    astg_graph_t* astg = bwd_stg_to_astg(stg, *network);
    astg_debug_flag = 0;
    if (!astg)
        return 1;
    astg_set_current(network, astg, 1);
    return 0;
}
