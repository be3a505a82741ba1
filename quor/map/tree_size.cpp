// Subject-tree statistics: the sizes of the fanout-free trees a covering
// maps one by one, counted from the outputs and printed as a distribution.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "map/map_internal.h"
#include "network/network.h"
#include "st/st.h"
#include "util/util.h"

// The records of one count, in order of creation, and the record of each
// tree root.
struct tree_records_t {
    std::vector<tree_record_t*> list;
    st_table_t* by_root;
};

namespace {

// The record of the tree rooted at `root`, made (with no leaves and nodes)
// when it has none yet.
tree_record_t* record_of(tree_records_t* records, node_t* root) {
    tree_record_t* record;
    if (st_lookup(records->by_root, (char*)root, (char**)&record))
        return record;
    record = ALLOC(tree_record_t, 1);
    *record = tree_record_t{0, 0, 0, root, nullptr};
    st_insert(records->by_root, (char*)root, (char*)record);
    records->list.push_back(record);
    return record;
}

// The records sorted by node count, largest first, equal counts merged into
// the first of them; the list is returned linked through `next`.
tree_record_t* sorted_and_merged(std::vector<tree_record_t*>& list) {
    std::stable_sort(list.begin(), list.end(), [](const tree_record_t* a, const tree_record_t* b) {
        return compare_count(a, b) < 0;
    });
    tree_record_t* head = nullptr;
    tree_record_t* last = nullptr;
    for (tree_record_t* record : list) {
        if (last && last->nodes == record->nodes) {
            last->frequency++;
            FREE(record);
            continue;
        }
        record->frequency = 1;
        (last ? last->next : head) = record;
        last = record;
    }
    return head;
}

} // namespace

int compare_count(const tree_record_t* a, const tree_record_t* b) {
    return b->nodes - a->nodes;
}

void find_tree_size(node_t* node, tree_records_t* records, st_table_t* visited, node_t* root) {
    /* an input or a shared node is a leaf of this tree and the root of its own */
    if (node_type(node) == NODE_PI || node_num_fanout(node) > 1) {
        record_of(records, root)->leaves++;
        root = node;
    }
    if (st_lookup(visited, (char*)node, nullptr))
        return;
    st_insert(visited, (char*)node, nullptr);
    record_of(records, root)->nodes++;
    for (int i = 0; i < node_num_fanin(node); i++)
        find_tree_size(node_get_fanin(node, i), records, visited, root);
}

void map_print_tree_size(FILE* file, network_t* network) {
    /* 1: every output's tree, and the trees below it */
    tree_records_t records{{}, st_init_table(st_ptrcmp, st_ptrhash)};
    st_table_t* visited = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        if (node_num_fanin(output) > 0)
            find_tree_size(node_get_fanin(output, 0), &records, visited, output);
    }
    st_free_table(visited);
    st_free_table(records.by_root);

    /* 2: the distribution, largest trees first */
    tree_record_t* head = sorted_and_merged(records.list);
    fprintf(file, "Distribution of Tree Sizes\n");
    fprintf(file, "--------------------------\n");
    while (head) {
        tree_record_t* next = head->next;
        fprintf(file, "    nodes=%3d   leaf=%3d  freq=%3d  (root node = %s)\n",
                head->leaves + head->nodes, head->leaves, head->frequency,
                node_name(head->root));
        FREE(head);
        head = next;
    }
}
