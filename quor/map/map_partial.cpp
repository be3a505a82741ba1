// The stages of the mapping flow run on their own (covering only, fanout
// optimisation only, building only, premapping only), and the removal of
// annotations the final cover does not use.
#include <cstdio>

#include "error/error.h"
#include "map/map_delay_internal.h"
#include "map/map_driver_internal.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

bool is_terminal_or_constant(node_t* node) {
    node_function_t function = node_function(node);
    return function == FUNC_PI || function == FUNC_ZERO || function == FUNC_ONE;
}

// Marks the nodes of the cover below a node. Inputs and constants end the
// walk but stay marked: a constant the cover reads keeps its cell.
void visit_mapped_nodes(node_t* node, st_table_t* visited) {
    if (st_lookup(visited, (const char*)node, nullptr))
        return;
    st_insert(visited, (char*)node, nullptr);
    if (is_terminal_or_constant(node))
        return;
    map_t* record = map_record_of(node);
    for (int i = 0; i < record->ninputs; i++)
        visit_mapped_nodes(record->fanin_binding[i], visited);
}

bool near_one(double weight) { return weight > 0.9999 && weight < 1.0001; }

// The end of an annotating stage: unneeded annotations go, the report when
// asked, and the run's delay settings are released.
network_t* finish_annotated_run(network_t* network, map_options_t* options) {
    map_remove_unnecessary_annotations(network);
    if (options->print_stats)
        map_report_data_annotated(network, options->verbose);
    map_free_delay_info();
    return network;
}

} // namespace

void map_remove_unnecessary_annotations(network_t* network) {
    /* the outputs and the cover below them */
    st_table_t* visited = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* po;
    foreach_primary_output(network, gen, po) {
        st_insert(visited, (char*)po, nullptr);
        visit_mapped_nodes(map_po_get_fanin(po), visited);
    }

    /* every other node loses its annotation */
    node_t* node;
    foreach_node(network, gen, node) {
        map_t* record = map_record_of(node);
        if (!record || st_lookup(visited, (const char*)node, nullptr))
            continue;
        record->gate = nullptr;
        record->ninputs = 0;
        FREE(record->fanin_binding);
        gate_link_delete_all(node);
    }
    st_free_table(visited);
}

network_t* tree_map_interface(network_t* network, map_options_t* options) {
    /* the network's kind */
    error_init();
    if (!network)
        return nullptr;
    int type = map_get_network_type(network);
    if (type == 2) {
        error_append("map_interface: network is already mapped\n");
        return nullptr;
    }
    if (type == 4)
        return nullptr;
    if (type > 2) {
        error_append("map_interface: bad network type\n");
        return nullptr;
    }
    if (!map_check_library(options->library))
        return nullptr;
    /* the latches get the kinds the whole flow gives them, or the run stops
       here with the network untouched */
    if (type == 0 && !map_check_latches(network, options->library, *options))
        return nullptr;
    map_alloc_delay_info(network, options);

    /* a fresh subject graph, or the continuation of an annotated one */
    library_t* library = options->library;
    int covered;
    if (type == 0) {
        if (!map_subject_graph(network, *options)) {
            map_free_delay_info();
            return nullptr;
        }
        if (options->new_mode == 0)
            covered = tree_map(network, library, *options);
        else if (near_one(options->new_mode_weight))
            covered = bin_delay_tree_match(network, library, *options);
        else
            covered = bin_delay_area_tree_match(network, library, *options);
    } else {
        if (options->new_mode == 0 || !near_one(options->new_mode_weight)) {
            if (!options->no_warning)
                fprintf(quorout, "WARNING: only '_tree_map -n 1' supported after fanout opt\n");
            options->new_mode = 1;
            options->new_mode_weight = 1.0;
        }
        covered = bin_delay_tree_match(network, library, *options);
    }
    if (!covered) {
        error_append("map_interface: can't treemap the network\n");
        map_free_delay_info();
        return nullptr;
    }

    /* the cover */
    return finish_annotated_run(network, options);
}

network_t* fanout_opt_interface(network_t* network, map_options_t* options) {
    error_init();
    if (!network || map_get_network_type(network) == 4)
        return nullptr;
    if (map_get_network_type(network) != 1) {
        error_append("fanout_opt_interface: expects an annotated network\n");
        return nullptr;
    }
    if (!map_check_library(options->library))
        return nullptr;
    map_alloc_delay_info(network, options);
    if (!fanout_optimization(network, *options)) {
        map_free_delay_info();
        return nullptr;
    }
    return finish_annotated_run(network, options);
}

network_t* build_mapped_network_interface(network_t* network, map_options_t* options) {
    error_init();
    if (!network || map_get_network_type(network) != 1) {
        error_append("build_annotated_network:  expects an ANNOTATED network\n");
        return nullptr;
    }
    return map_build_and_clean(network, *options);
}

network_t* map_premap_network(network_t* network, map_options_t* options) {
    return map_subject_graph(network, *options) ? network : nullptr;
}
