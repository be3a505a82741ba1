// Tree isomorphism of fanin cones, and the symmetric nodes of a form
// network: two-input nodes whose two fanin trees are isomorphic.
#include "map/map.h"
#include "network/network.h"
#include "util/util.h"

namespace {

const char tree_file[] = "map/tree";
// The line under which a bad node degree is reported.
constexpr int bad_degree_line = 97;

// 1 when no node of the cone below `node` is reached twice and none has
// more than two fanins.
bool is_binary_tree(node_t* node, st_table_t* visited) {
    if (st_insert(visited, (char*)node, nullptr))
        return false;
    if (node->nin > 2)
        return false;
    for (int i = 0; i < node->nin; i++)
        if (!is_binary_tree(node->fanin[i], visited))
            return false;
    return true;
}

// Enters every two-fanin node of the cone whose fanin trees are isomorphic,
// children before their parent.
void enter_symmetric_nodes(node_t* node, st_table_t* table) {
    for (int i = 0; i < node->nin; i++)
        enter_symmetric_nodes(node->fanin[i], table);
    if (node->nin == 2 && tree_equal(node->fanin[0], node->fanin[1]))
        st_insert(table, (char*)node, nullptr);
}

} // namespace

int tree_equal(node_t* a, node_t* b) {
    /* chains of single-fanin nodes, in step */
    while (a->nin == 1 && b->nin == 1) {
        a = a->fanin[0];
        b = b->fanin[0];
    }
    if (a->nin != b->nin)
        return 0;

    switch (a->nin) {
    case 0:
        return 1;
    case 2:
        /* straight or crossed */
        return (tree_equal(a->fanin[0], b->fanin[0]) && tree_equal(a->fanin[1], b->fanin[1])) ||
               (tree_equal(a->fanin[0], b->fanin[1]) && tree_equal(a->fanin[1], b->fanin[0]));
    default:
        fail(tree_file, bad_degree_line, "bad node degree in tree_equal");
    }
}

st_table_t* map_find_isomorphisms(network_t* network) {
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    if (network_num_po(network) != 1)
        return table;

    /* the output's cones must be trees of fan-in at most two */
    node_t* output = network_get_po(network, 0);
    if (output->nin > 2)
        return table;
    for (int i = 0; i < output->nin; i++) {
        st_table_t* visited = st_init_table(st_ptrcmp, st_ptrhash);
        bool tree = is_binary_tree(output->fanin[i], visited);
        st_free_table(visited);
        if (!tree)
            return table;
    }

    /* their symmetric nodes */
    for (int i = 0; i < output->nin; i++)
        enter_symmetric_nodes(output->fanin[i], table);
    return table;
}
