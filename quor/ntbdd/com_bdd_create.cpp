// The _bdd_create command: global BDDs stored at the named nodes (or local
// BDDs, built and dropped) under a chosen variable order, within an
// optional time limit.
#include <cstdlib>
#include <cstring>

#include "command/command.h"
#include "ntbdd/ntbdd_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

int usage() {
    fprintf(quorerr,
            "usage: bdd_create [-l] [-o ordering_style] [-t time_limit] node1 node2 ...\n");
    fprintf(quorerr, "\t-l: build the bdd local to the specified nodes; not stored\n");
    fprintf(quorerr, "\tordering_style is one of the following: dfs, random\n");
    return 1;
}

void enter_new(st_table_t* leaves, node_t* node) {
    if (!st_lookup(leaves, (const char*)node, nullptr))
        st_insert(leaves, (const char*)node, (char*)(intptr_t)leaves->num_entries);
}

// The leaves of the local BDDs: an input itself, any other node's fanins,
// numbered in order of first appearance.
st_table_t* local_leaves(array_t* nodes) {
    st_table_t* leaves = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node->type == NODE_PI)
            enter_new(leaves, node);
        else
            for (int j = 0; j < node->nin; j++)
                enter_new(leaves, node->fanin[j]);
    }
    return leaves;
}

// Builds the BDD of every node; 0 when the engine gave up or the time ran
// out.
int build_all(array_t* nodes, bdd_manager_t* manager, st_table_t* leaves, int local) {
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (local) {
            bdd_t* bdd = ntbdd_node_to_local_bdd(node, manager, leaves);
            if (!bdd)
                return 0;
            bdd_free(bdd);
        } else if (!ntbdd_node_to_bdd(node, manager, leaves)) {
            return 0;
        }
        if (util_time_limit_expired())
            return 0;
    }
    return 1;
}

} // namespace

int com_bdd_create(network_t** network, int argc, char** argv) {
    /* options */
    int local = 0;
    long limit = 0;
    ntbdd_order_fn_t order = order_dfs;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "lo:t:")) != -1;) {
        if (option == 'l') {
            local = 1;
        } else if (option == 'o' && strcmp(util_optarg, "dfs") == 0) {
            order = order_dfs;
        } else if (option == 'o' && strcmp(util_optarg, "random") == 0) {
            order = order_random;
        } else if (option == 'o') {
            fprintf(quorerr, "unknown ordering method: %s\n", util_optarg);
            return usage();
        } else if (option == 't') {
            limit = strtol(util_optarg, nullptr, 10);
            if ((unsigned long)limit > 31536000ul)
                return usage();
        } else {
            return usage();
        }
    }
    array_t* nodes = com_get_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    if (array_length(nodes) == 0) {
        array_free(nodes);
        return usage();
    }

    /* the time limit lasts as long as the command */
    if (limit > 0)
        util_time_limit_start((unsigned int)limit);

    /* the order */
    fprintf(quorout, "ordering nodes\n");
    st_table_t* leaves;
    if (local) {
        leaves = local_leaves(nodes);
    } else {
        leaves = ntbdd_input_leaves(*network, nullptr);
        array_t* visited = order(nodes, leaves, 0);
        if (visited)
            array_free(visited);
    }

    /* the BDDs */
    fprintf(quorout, "constructing BDDs\n");
    int start = util_cpu_time();
    bdd_manager_t* manager = ntbdd_start_manager(leaves->num_entries);
    int built = manager && build_all(nodes, manager, leaves, local);
    int status = 0;
    if (built) {
        fprintf(quorout, "CPU time used: %g sec\n", (util_cpu_time() - start) * 0.001);
        /* the BDDs stay at the nodes; the manager ends with the last of them */
        ntbdd_end_manager_with_last_bdd(manager);
    } else {
        /* nothing half-built stays behind */
        if (manager)
            ntbdd_end_manager(manager);
        if (util_time_limit_expired())
            fprintf(quorout, "timeout occurred after %d seconds\n", (int)limit);
        else
            fprintf(quorerr, "%s: out of memory\n", argv[0]);
        status = 1;
    }
    if (limit > 0)
        util_time_limit_stop();
    st_free_table(leaves);
    array_free(nodes);
    return status;
}
