// Whole-network services of the FPGA mappers: simplification without don't
// cares, the feasibility test for blocks of k inputs, and tables of the
// internal nodes.
#include "pld/pld_internal.h"
#include "simplify/simplify.h"

// Serves the mappers with passes over a whole network that act on internal nodes and skip primary
// inputs and outputs by type. Simplification works on the nodes in place, the feasibility test
// reads their fanin counts, and the table acts as a set from which an array of nodes can later be
// struck out.
void pld_simplify_network_without_dc(network_t* net) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(net, gen, node) {
        if (node_type(node) == NODE_INTERNAL)
            simplify_node(node, SIM_METHOD_SNOCOMP, SIM_DCTYPE_NONE, SIM_ACCEPT_FCT_LITS,
                          SIM_FILTER_DISJ_SUPPORT, nullptr);
    }
}

int xln_is_network_feasible(network_t* net, int k) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(net, gen, node) {
        if (node_type(node) == NODE_INTERNAL && node_num_fanin(node) > k) {
            // The generator is released by foreach_node only when the loop runs out, so an early
            // exit has to finish it.
            lsFinish(gen);
            return 0;
        }
    }
    return 1;
}

st_table_t* pld_insert_intermediate_nodes_in_table(network_t* net) {
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* node;
    foreach_node(net, gen, node) {
        if (node_type(node) == NODE_INTERNAL)
            st_insert(table, (char*)node, (char*)node);
    }
    return table;
}

int pld_delete_array_nodes_from_table(st_table_t* table, array_t* nodes) {
    for (int i = 0; i < array_length(nodes); i++) {
        char* key = (char*)array_item(node_t*, nodes, i);
        char* value;
        // st_delete takes the key by address, hence the local variable.
        st_delete(table, &key, &value);
    }
    return 0;
}
