// The node index: nodes numbered densely from 0 in order of first insertion,
// found by pointer and by number.
#include <cstdint>

#include "node/node.h"
#include "util/util.h"

nodeindex_t* nodeindex_alloc() {
    nodeindex_t* index = ALLOC(nodeindex_t, 1);
    // The table gives a node's number and the array the node of a number; only nodeindex_insert
    // adds to them, always to both.
    index->table = st_init_table(st_ptrcmp, st_ptrhash);
    index->nodes = array_make(node_t*, 0);
    return index;
}

void nodeindex_free(nodeindex_t* index) {
    st_free_table(index->table);
    array_free(index->nodes);
    FREE(index);
}

int nodeindex_insert(nodeindex_t* index, node_t* node) {
    int number;
    if (st_lookup_int(index->table, (char*)node, &number))
        return number;
    // The length before the append is the new node's slot: the first node gets 0, the next 1.
    number = array_length(index->nodes);
    array_store_last(node_t*, index->nodes, node);
    // The number itself is stored in the pointer-sized value, so nothing is allocated for it.
    st_insert(index->table, (char*)node, (char*)(std::intptr_t)number);
    return number;
}

int nodeindex_indexof(nodeindex_t* index, node_t* node) {
    int number;
    // Numbers start at 0, so -1 can only mean a node that was never inserted.
    return st_lookup_int(index->table, (char*)node, &number) ? number : -1;
}

node_t* nodeindex_nodeof(nodeindex_t* index, int i) { return array_item(node_t*, index->nodes, i); }
