// Node storage and the unique table: allocation, growth, reviving dead
// nodes, releasing references and garbage collection.
#include <cstring>

#include "bdd/bdd_internal.h"
#include "util/util.h"

namespace {

// Log2 of the slot count for the current storage: at least two slots per
// node, so that the table stays at most half full whatever storage holds.
uint32_t slot_log_for(uint32_t capacity) {
    uint32_t log = 0;
    while ((1u << log) < capacity)
        log++;
    return log + 1;
}

std::size_t slot_bytes(const dd_manager_t* m) {
    return (std::size_t)4 << (64 - m->slot_shift);
}

// Enters node `id` in the first free slot from its home slot on.
void enter(dd_manager_t* m, uint32_t id, const dd_node_t* n) {
    uint64_t hash = dd_unique_hash(n->level, n->then_edge, n->else_edge);
    uint32_t mask = (uint32_t)(slot_bytes(m) / 4 - 1);
    uint32_t slot = dd_unique_home(m, hash);
    while (m->slots[slot])
        slot = (slot + 1) & mask;
    m->slots[slot] = id | dd_unique_tag(m, hash);
}

// Empties the table and enters the nodes of storage again, in one pass in
// storage order. When collecting, dead nodes go to the free list instead
// (in storage order, so that nodes made one after another lie side by
// side); otherwise the free list stays as it is.
void sweep(dd_manager_t* m, int collect) {
    memset(m->slots, 0, slot_bytes(m));
    dd_node_t* nodes = m->nodes;
    const uint32_t ahead = 16; // nodes whose home slot is fetched in advance
    uint32_t free_list = 0;
    for (uint32_t id = m->unused_from; id-- > DD_FIRST_NODE;) {
        if (id >= DD_FIRST_NODE + ahead) {
            const dd_node_t* later = &nodes[id - ahead];
            uint64_t hash = dd_unique_hash(later->level, later->then_edge, later->else_edge);
            __builtin_prefetch(&m->slots[dd_unique_home(m, hash)], 1);
        }
        dd_node_t* n = &nodes[id];
        if (n->level != DD_FREE_LEVEL && (!collect || n->ref != 0)) {
            enter(m, id, n);
            continue;
        }
        if (!collect) continue;
        if (n->level != DD_FREE_LEVEL) m->keys--;
        n->level = DD_FREE_LEVEL;
        n->next = free_list;
        free_list = id;
    }
    if (collect) {
        m->free_list = free_list;
        m->dead = 0;
    }
}

// Doubles node storage (within the node limit) with a unique table to
// match; 0 when that is impossible, leaving both as they were.
int grow_nodes(dd_manager_t* m) {
    if (m->node_capacity >= m->node_limit) return 0;
    uint32_t capacity = m->node_capacity * 2;
    if (capacity > m->node_limit || capacity < m->node_capacity) capacity = m->node_limit;
    uint32_t log = slot_log_for(capacity);
    std::size_t new_slot_bytes = (std::size_t)4 << log;
    uint32_t* slots = (uint32_t*)dd_table_alloc(new_slot_bytes, 1);
    if (!slots) return 0;
    dd_node_t* nodes = (dd_node_t*)dd_table_alloc((std::size_t)capacity * sizeof(dd_node_t), 1);
    if (!nodes) {
        dd_table_free(slots);
        return 0;
    }
    memcpy(nodes, m->nodes, (std::size_t)m->unused_from * sizeof(dd_node_t));
    dd_table_free(m->nodes);
    dd_account_memory(m, (long)(capacity - m->node_capacity) * (long)sizeof(dd_node_t) +
                             (long)new_slot_bytes - (long)slot_bytes(m));
    m->nodes = nodes;
    m->node_capacity = capacity;
    dd_table_free(m->slots);
    m->slots = slots;
    m->slot_shift = 64 - log;
    sweep(m, 0);
    dd_cache_fit_to_nodes(m);
    return 1;
}

uint32_t pop_free(dd_manager_t* m) {
    uint32_t id = m->free_list;
    if (id) {
        /* the node after it is fetched for the next allocation */
        m->free_list = m->nodes[id].next & DD_LINK_MASK;
        __builtin_prefetch(&m->nodes[m->free_list], 1);
    }
    else if (m->unused_from < m->node_capacity)
        id = m->unused_from++;
    return id;
}

} // namespace

void dd_unique_init(dd_manager_t* m) {
    uint32_t log = slot_log_for(m->node_capacity);
    std::size_t bytes = (std::size_t)4 << log;
    m->slots = (uint32_t*)dd_table_alloc(bytes, 0);
    memset(m->slots, 0, bytes);
    m->slot_shift = 64 - log;
    dd_account_memory(m, (long)bytes);
}

void dd_unique_rebuild(dd_manager_t* m) {
    sweep(m, 0);
}

// A node number for a new node. When storage is full, dead nodes are
// collected if they fill a quarter of it (or storage cannot grow), else
// storage grows. A collection costs one pass over storage and frees at least
// a quarter of it; storage stays within about three times the most nodes
// alive, which keeps the nodes an operation visits close together.
uint32_t dd_allocate_node(dd_manager_t* m) {
    uint32_t id = pop_free(m);
    if (id) return id;
    uint32_t capacity = m->node_capacity;
    if (m->dead > 0 && !m->collection_disabled &&
        (m->dead >= capacity / 4 || capacity >= m->node_limit)) {
        dd_collect_garbage(m);
        return pop_free(m);
    }
    if (grow_nodes(m)) return pop_free(m);
    if (m->dead > 0) {
        dd_collect_garbage(m);
        return pop_free(m);
    }
    return 0;
}

// Makes the node (level, t, e), which is not in the unique table yet.
// Returns its number, 0 when memory is exhausted.
uint32_t dd_insert_node(dd_manager_t* m, uint16_t level, dd_edge_t t, dd_edge_t e) {
    uint32_t id = dd_allocate_node(m);
    if (!id) return 0;
    /* storage and table may have changed: the slot is found again */
    dd_node_t* nodes = m->nodes;
    dd_node_t* n = &nodes[id];
    n->then_edge = t;
    n->else_edge = e;
    n->level = level;
    n->ref = 0;
    n->next = 0;
    enter(m, id, n);
    dd_node_t* child = &nodes[t >> 1];
    if (child->ref != DD_REF_SATURATED) child->ref++;
    child = &nodes[e >> 1];
    if (child->ref != DD_REF_SATURATED) child->ref++;
    m->keys++;
    long live = (long)(m->keys - m->dead);
    if (live > m->peak_live) m->peak_live = live;
    return id;
}

// Revives a dead node: it becomes fresh again, and its dead descendants
// alive, each holding its children.
void dd_reclaim(dd_manager_t* m, uint32_t node) {
    m->dead--;
    dd_reserve_stack(m, 1);
    int depth = 0;
    m->stack[depth++] = node;
    while (depth > 0) {
        dd_node_t* n = &m->nodes[m->stack[--depth]];
        uint32_t children[2] = {n->then_edge >> 1, n->else_edge >> 1};
        for (uint32_t child : children) {
            dd_node_t* c = &m->nodes[child];
            if (c->ref == 0) {
                c->ref = 1;
                m->dead--;
                if (depth == m->stack_capacity) dd_reserve_stack(m, depth + 1);
                m->stack[depth++] = child;
            } else if (c->ref != DD_REF_SATURATED) {
                c->ref++;
            }
        }
    }
}

// Drops one reference; a node losing its last one dies and releases its
// children in turn.
void dd_release(dd_manager_t* m, dd_edge_t f) {
    dd_node_t* n = &m->nodes[f >> 1];
    if (n->ref == DD_REF_SATURATED) return;
    if (n->ref == 0) fail("bdd/unique", __LINE__, "dd_deref: node has no reference left");
    if (--n->ref != 0) return;
    m->dead++;
    dd_reserve_stack(m, 1);
    int depth = 0;
    m->stack[depth++] = f >> 1;
    while (depth > 0) {
        n = &m->nodes[m->stack[--depth]];
        uint32_t children[2] = {n->then_edge >> 1, n->else_edge >> 1};
        for (uint32_t child : children) {
            dd_node_t* c = &m->nodes[child];
            if (c->ref == DD_REF_SATURATED) continue;
            if (--c->ref == 0) {
                m->dead++;
                if (depth == m->stack_capacity) dd_reserve_stack(m, depth + 1);
                m->stack[depth++] = child;
            }
        }
    }
}

void dd_collect_garbage(dd_manager_t* m) {
    if (m->collection_hook) m->collection_hook(m, 0);
    /* cache entries must not outlive the nodes they name */
    dd_cache_purge_dead(m);
    sweep(m, 1);
    m->collections++;
    if (m->collection_hook) m->collection_hook(m, 1);
}
