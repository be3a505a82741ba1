// Collapsing the critical transitive fanin of a node, up to the collapsing
// distance, into the node, and removing the logic left unused.
#include <cstdint>
#include <vector>

#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"

namespace {

bool is_marked(st_table_t* marks, node_t* node) { return st_lookup(marks, (char*)node, nullptr); }

void mark(st_table_t* marks, node_t* node, int level) {
    st_insert(marks, (char*)node, (char*)(intptr_t)level);
}

// One pass collapsing the region's nodes after the root into the root; the
// number of collapses made.
int collapse_region(node_t* root, speed_options_t* options, array_t* region) {
    int collapsed = 0;
    for (int i = 1; i < array_length(region); i++) {
        node_t* element = array_item(node_t*, region, i);
        if (options->debug && node_num_fanin(element) > 2)
            fprintf(quorout, "WARN: Collapsing at node %s : %s with mo re than 2 ip\n",
                    node_name(root), node_name(element));
        if (node_collapse(root, element)) {
            collapsed++;
            if (options->debug)
                node_print(quorout, element);
        }
    }
    return collapsed;
}

// 1 while some fanin of the root other than a primary input is marked.
bool reads_marked_node(node_t* root, st_table_t* marks) {
    for (int i = 0; i < node_num_fanin(root); i++) {
        node_t* fanin = node_get_fanin(root, i);
        if (fanin->type != NODE_PI && is_marked(marks, fanin))
            return true;
    }
    return false;
}

// Deletes the worklist's nodes that nothing reads, going on with their
// fanins; primary inputs stay, so the network keeps its interface.
void remove_dead_logic(network_t* network, std::vector<node_t*> worklist, st_table_t* marks) {
    st_table_t* listed = st_init_table(st_ptrcmp, st_ptrhash);
    for (node_t* node : worklist)
        st_insert(listed, (char*)node, nullptr);
    for (std::size_t i = 0; i < worklist.size(); i++) {
        node_t* node = worklist[i];
        if (node->type != NODE_INTERNAL || node_num_fanout(node) > 0)
            continue;
        for (int j = 0; j < node_num_fanin(node); j++) {
            node_t* fanin = node_get_fanin(node, j);
            if (!st_insert(listed, (char*)fanin, nullptr))
                worklist.push_back(fanin);
        }
        char* key = (char*)node;
        st_delete(marks, &key, nullptr);
        network_delete_node(network, node);
    }
    st_free_table(listed);
}

} // namespace

void speed_absorb_array(node_t* root, speed_options_t* options, array_t* region,
                        st_table_t* marks) {
    /* the root's fanins are where dead logic may start */
    std::vector<node_t*> worklist;
    for (int i = 0; i < node_num_fanin(root); i++)
        worklist.push_back(node_get_fanin(root, i));
    st_table_t* own_marks = nullptr;
    if (!marks) {
        own_marks = marks = st_init_table(st_ptrcmp, st_ptrhash);
        for (int i = 0; i < array_length(region); i++)
            mark(marks, array_item(node_t*, region, i), 1);
    }

    /* collapse until the root reads no marked node (or nothing changes) */
    if (options->debug)
        fprintf(quorout, "Collapsing nodes \n");
    while (collapse_region(root, options, region) > 0 && reads_marked_node(root, marks))
        ;

    /* simplify the root, then drop what it no longer reads */
    node_replace(root, node_simplify(root, nullptr, 1));
    remove_dead_logic(node_network(root), worklist, marks);

    if (own_marks)
        st_free_table(own_marks);
}

void speed_absorb(node_t* node, speed_options_t* options) {
    if (node->type != NODE_INTERNAL) {
        fprintf(quorout, "Can only absorb internal nodes \n");
        return;
    }

    /* the region, level by level while a level adds a critical node */
    array_t* region = array_make(node_t*, 8);
    st_table_t* marks = st_init_table(st_ptrcmp, st_ptrhash);
    array_store_last(node_t*, region, node);
    mark(marks, node, options->dist + 1);
    int level_start = 0;
    for (int level = options->dist; level >= 1; level--) {
        int level_end = array_length(region);
        if (level_start == level_end)
            break;
        for (int i = level_start; i < level_end; i++) {
            node_t* current = array_item(node_t*, region, i);
            for (int j = 0; j < node_num_fanin(current); j++) {
                node_t* fanin = node_get_fanin(current, j);
                if (fanin->type == NODE_PI) {
                    mark(marks, fanin, 0);
                } else if (!is_marked(marks, fanin) && speed_critical(fanin, options)) {
                    mark(marks, fanin, level);
                    array_store_last(node_t*, region, fanin);
                }
            }
        }
        level_start = level_end;
    }

    speed_absorb_array(node, options, region, marks);
    array_free(region);
    st_free_table(marks);
}
