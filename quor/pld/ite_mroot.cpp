// Multi-rooted ITE mapping: every node's ITE linked to its fanins' ITEs, so
// that the whole network is covered with basic blocks at once.
#include <cstdio>

#include "pld/ite_internal.h"

namespace {

// The mark field is left as it is; act_ite_mroot_initialize_ite_area_network clears it itself, and
// for the listed roots only.
void reset_vertex(ite_vertex_t* v) {
    v->pattern_num = -1;
    v->cost = 0;
    v->arrival_time = 0.0;
    v->mapped = 0;
    v->multiple_fo = 0;
}

// The internal nodes driving primary outputs, once per output.
std::vector<node_t*> output_drivers(network_t* network) {
    std::vector<node_t*> drivers;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        node_t* driver = node_get_fanin(output, 0);
        // An output fed straight from a primary input has no ITE to map, so such a driver is left
        // out.
        if (node_type(driver) == NODE_INTERNAL)
            drivers.push_back(driver);
    }
    return drivers;
}

} // namespace

void act_ite_create_and_map_mroot_network(network_t* network, act_map_options_t* options) {
    act_ite_create_mroot_ite_network(network, options);
    act_ite_mroot_make_tree_and_map(network);
    act_ite_mroot_traverse_and_free(network);
}

// The depth-first order puts a node after its fanins, so a fanin's ITE already stands in its
// record when the node's own ITE is built and linked.
void act_ite_create_mroot_ite_network(network_t* network, act_map_options_t* options) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) != NODE_INTERNAL)
            continue;
        act_free_ite_node(node);
        act_ite_intermediate_new_make_ite(node, options);
        act_ite_mroot_modify_fields_node(node);
    }
    array_free(order);
}

// Builds with whatever ite_0 and ite_1 are current, since unlike act_ite_intermediate_new_make_ite
// it opens no constants; they must be open before the call.
int act_ite_create_mroot_ite_node(node_t* node, act_map_options_t* options) {
    if (node_type(node) != NODE_INTERNAL)
        return 0;
    return act_ite_new_make_ite(node, options);
}

int act_ite_mroot_make_tree_and_map(network_t* network) {
    /* the output drivers' roots, then every vertex met again */
    array_t* roots = array_make(ite_vertex_t*, 0);
    for (node_t* driver : output_drivers(network))
        array_store_last(ite_vertex_t*, roots, ite_record_of(driver)->ite);
    // This call also lengthens roots, so it has to come before act_ite_map_trees, which then gets
    // the shared vertices besides the output drivers' roots.
    act_ite_mroot_initialize_ite_area_network(roots);

    int total = act_ite_map_trees(roots);
    array_free(roots);
    printf("number of total mux_structures used for the network  = %d\n", total);
    return total;
}

void act_ite_mroot_initialize_ite_area_network(array_t* roots) {
    // The length is taken once because the walks below append to roots. An appended vertex needs
    // no walk of its own: its children were walked when it was first met.
    int count = array_length(roots);
    for (int i = 0; i < count; i++) {
        ite_vertex_t* root = array_item(ite_vertex_t*, roots, i);
        reset_vertex(root);
        root->multiple_fo = 1;
        root->mark = 0;
    }
    /* a root listed again (a node driving several outputs) is walked once */
    st_table_t* seen = st_init_table(st_ptrcmp, st_ptrhash);
    st_table_t* walked = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < count; i++) {
        ite_vertex_t* root = array_item(ite_vertex_t*, roots, i);
        if (root->value != ITE_VERTEX || ite_in_table(walked, root))
            continue;
        st_insert(walked, (char*)root, (char*)root);
        for (ite_vertex_t* child : {root->if_child, root->then_child, root->else_child})
            act_ite_mroot_initialize_area_ite(child, roots, seen);
    }
    st_free_table(walked);
    st_free_table(seen);
}

// On the first meeting a vertex is reset and its children are walked; a later meeting only raises
// multiple_fo, and the one that finds it at 0 also appends the vertex to roots. A vertex met three
// times ends with multiple_fo 2 and one entry appended. Shared literals and constants are appended
// as well, as this test comes before the one on value.
void act_ite_mroot_initialize_area_ite(ite_vertex_t* v, array_t* roots, st_table_t* seen) {
    if (ite_in_table(seen, v)) {
        if (v->multiple_fo == 0)
            array_store_last(ite_vertex_t*, roots, v);
        v->multiple_fo++;
        return;
    }
    st_insert(seen, (char*)v, (char*)v);
    reset_vertex(v);
    if (v->value != ITE_VERTEX)
        return;
    act_ite_mroot_initialize_area_ite(v->if_child, roots, seen);
    act_ite_mroot_initialize_area_ite(v->then_child, roots, seen);
    act_ite_mroot_initialize_area_ite(v->else_child, roots, seen);
}

void ite_mroot_traverse_ite(ite_vertex_t* v, st_table_t* table) { my_traverse_ite(v, table); }

void act_ite_mroot_traverse_and_free(network_t* network) {
    /* every vertex of the linked DAGs once (every internal node's root, so
       that the DAGs of nodes no output reaches go too) */
    st_table_t* vertices = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        ite_cost_t* record = ite_record_of(node);
        if (node_type(node) != NODE_INTERNAL || !record->ite || ite_in_table(vertices, record->ite))
            continue;
        st_insert(vertices, (char*)record->ite, (char*)record->ite);
        ite_mroot_traverse_ite(record->ite, vertices);
    }
    // Vertices are freed from the collected table and not during the walk, since one reached from
    // two nodes would otherwise be freed twice. Returning 0 lets st_foreach go on to the next
    // entry.
    st_foreach(
        vertices,
        [](char* vertex, char*, char*) {
            ite_my_free_vertex((ite_vertex_t*)vertex);
            return 0;
        },
        nullptr);
    st_free_table(vertices);

    /* the records let go of them */
    foreach_node(network, gen, node) { ite_record_of(node)->ite = nullptr; }
}
