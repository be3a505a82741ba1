// Asking early for the parts of a node that a walk will read once it gets
// there. A node record is not aligned to the cache lines, so one field can
// lie across two of them: each request asks for every line that the named
// bytes cover. The requests are always inlined: the compiler takes a
// function that only asks for memory for one without effects and drops the
// calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "node/node.h"
#include "util/util_pool.h"

// Every line (of 64 bytes) that holds part of the `bytes` bytes at `start`,
// for fields of at most one line.
__attribute__((always_inline)) inline void prefetch_bytes(const void* start, std::size_t bytes) {
    const char* first = (const char*)start;
    __builtin_prefetch(first);
    if (((std::uintptr_t)first & 63) + bytes > 64)
        __builtin_prefetch(first + bytes - 1);
}

// The node's names, id, type and flags, fanin count and fanin array pointer.
__attribute__((always_inline)) inline void prefetch_node_head(const node_t* node) {
    prefetch_bytes(node, offsetof(node_t, fanin) + sizeof(node_t**));
}

// The node's item of its network's node list (which gives node->network and
// node->net_handle).
__attribute__((always_inline)) inline void prefetch_node_item(const node_t* node) {
    prefetch_bytes(&node->net_item, sizeof(lsHandle_t));
}

// The node's fanout list head.
__attribute__((always_inline)) inline void prefetch_node_fanouts(const node_t* node) {
    prefetch_bytes(&node->fanout, sizeof(lsList_t));
}

// Every line that holds part of the `bytes` bytes at `start`.
__attribute__((always_inline)) inline void prefetch_span(const void* start, std::size_t bytes) {
    if (bytes == 0)
        return;
    const char* first = (const char*)start;
    const char* last = first + bytes - 1;
    for (const char* line = first; line <= last; line += 64)
        __builtin_prefetch(line);
    if ((((std::uintptr_t)first & 63) + bytes - 1) / 64 > (bytes - 1) / 64)
        __builtin_prefetch(last);
}

// The node's block of fanin position items (the handles and fanout records
// of its fanins' lists).
__attribute__((always_inline)) inline void prefetch_fanin_items(const node_t* node) {
    if (node->fanin_fanout.block)
        prefetch_span(node->fanin_fanout.block, node->nin * sizeof(node_fanout_item_t));
}

// The head of the pool page that a pooled block of a node (its cover, its
// block of fanin position items, its side block, its delay record) lies in,
// which releasing the block updates. Those blocks are small, so their pools'
// pages have the usual size; for a block from elsewhere this asks for
// memory nobody reads, which does no harm.
__attribute__((always_inline)) inline void prefetch_pool_page_head(const void* block) {
    if (block)
        __builtin_prefetch(
            (const void*)((std::uintptr_t)block & ~(std::uintptr_t)(util_pool_page_bytes - 1)));
}
