// Search paths and rebalancing shared by the insertion and deletion of AVL
// tables.
#pragma once

#include "avl/avl.h"

namespace avl_internal {

// A search path of any tree the address space can hold has fewer links.
constexpr int max_path = 50;

// The links followed on a way down: the tree's root field, then child fields.
struct path_t {
    avl_node_t** links[max_path];
    int count = 0;
};

inline int height_of(const avl_node_t* node) { return node ? node->height : -1; }

// Restores balance and heights along the recorded links, deepest first,
// stopping where a node's height turns out unchanged.
void rebalance(path_t& path);

} // namespace avl_internal
