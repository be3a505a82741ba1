// Diagnostic commands of the table-lookup mapping: the nodes of large fanin
// (_xl_nodevalue) and the number of nets (_xl_cnets).
#include <cstdio>
#include <cstdlib>

#include "pld/pld_internal.h"
#include "quor.h"
#include "util/util.h"

int com__node_value(network_t** network, int argc, char** argv) {
    /* the fanin limit */
    int limit = 0;
    int option;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "v:")) != -1) {
        if (option != 'v') {
            fprintf(quorout, "usage: _xl_node_value -v \n");
            fprintf(quorout, "-v should be followed by the fanin limit for the node\n");
            return 1;
        }
        limit = (int)strtol(util_optarg, nullptr, 10);
    }
    if (limit < 1)
        return 1;

    /* every node of at least that many fanins */
    int count = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(*network, gen, node) {
        if (node_num_fanin(node) >= limit) {
            fprintf(quorout, "%s:%d  ", node_name(node), node_num_fanin(node));
            count++;
        }
    }
    fprintf(quorout, "\n%d nodes with fanin >= %d\n", count, limit);
    return 0;
}

int com__count_nets(network_t** network, int argc, char** argv) {
    (void)argc;
    (void)argv;
    fprintf(quorout, "\n the number of nets is %d \n", estimate_net_no(*network));
    return 0;
}
