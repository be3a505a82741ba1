// Recomputing, level by level, the arrival times that a local change of some
// nodes reaches on its way to chosen targets.
#include "network/network.h"
#include "speed/speed_internal.h"

namespace {

// The set of the targets and their transitive fanin.
st_table_t* target_cone(array_t* targets) {
    st_table_t* cone = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < array_length(targets); i++) {
        node_t* target = array_item(node_t*, targets, i);
        st_insert(cone, (char*)target, nullptr);
        array_t* fanin = network_tfi(target, 10000);
        for (int j = 0; j < array_length(fanin); j++)
            st_insert(cone, (char*)array_item(node_t*, fanin, j), nullptr);
        array_free(fanin);
    }
    return cone;
}

} // namespace

void speed_update_fanout(network_t* network, array_t* changed, array_t* targets,
                         speed_options_t* options) {
    if (!targets || array_length(targets) == 0)
        return;
    st_table_t* cone = target_cone(targets);

    /* the changed nodes in the cone and every cone node they reach */
    st_table_t* affected = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* frontier = array_make(node_t*, 16);
    for (int i = 0; changed && i < array_length(changed); i++) {
        node_t* node = array_item(node_t*, changed, i);
        if (st_lookup(cone, (char*)node, nullptr) && !st_insert(affected, (char*)node, nullptr))
            array_store_last(node_t*, frontier, node);
    }
    for (int i = 0; i < array_length(frontier); i++) {
        for (node_t* fanout : node_fanouts(array_item(node_t*, frontier, i))) {
            if (st_lookup(cone, (char*)fanout, nullptr) &&
                !st_insert(affected, (char*)fanout, nullptr))
                array_store_last(node_t*, frontier, fanout);
        }
    }

    /* recompute them with their fanins first */
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (st_lookup(affected, (char*)node, nullptr)) {
            delay_time_t arrival;
            speed_single_level_update(node, options, &arrival);
        }
    }
    array_free(order);
    array_free(frontier);
    st_free_table(affected);
    st_free_table(cone);
}
