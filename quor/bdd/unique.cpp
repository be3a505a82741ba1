// Node storage and the unique table: allocation, growth, reviving dead
// nodes, releasing references and garbage collection.
#include <cstring>

#include "bdd/bdd_internal.h"
#include "util/util.h"

namespace {

// Log2 of the smallest power of two at least `count`.
uint32_t log2_above(uint32_t count) {
    uint32_t log = 0;
    while (((uint64_t)1 << log) < count)
        log++;
    return log;
}

// Log2 of the slot count for a storage capacity: at least two slots per
// node, so that the table stays at most half full whatever storage holds.
uint32_t slot_log_for(uint32_t capacity) {
    return log2_above(capacity) + 1;
}

std::size_t slot_bytes(const dd_manager_t* m) {
    return (std::size_t)4 << (64 - m->slot_shift);
}

// Makes `slots` (2^log of them, zeroed) the table for storage of the given
// capacity: node numbers below it, fingerprints in the slot bits above.
void install_slots(dd_manager_t* m, uint32_t* slots, uint32_t log, uint32_t capacity) {
    m->slots = slots;
    m->slot_shift = 64 - log;
    m->slot_node_mask = (uint32_t)(((uint64_t)1 << log2_above(capacity)) - 1);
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
            /* ADD terminals stay out of the table */
            if (n->level != DD_CONSTANT_LEVEL) enter(m, id, n);
            continue;
        }
        if (!collect) continue;
        if (n->level == DD_CONSTANT_LEVEL) dd_add_forget_terminal(m, id);
        if (n->level != DD_FREE_LEVEL) m->keys--;
        n->level = DD_FREE_LEVEL;
        n->next = free_list;
        free_list = id;
    }
    if (collect) {
        m->free_list = free_list;
        m->dead = 0;
        dd_add_list_terminals(m);
    }
}

// Grows node storage to `capacity` nodes with a unique table to match; 0
// when memory does not allow it, leaving the nodes as they were. The table
// is replaced first, so that the old one is gone when the storage moves to
// its larger block (a fresh block, aligned for large pages).
int grow_nodes_to(dd_manager_t* m, uint32_t capacity) {
    /* a larger table when the capacity needs one */
    uint32_t log = slot_log_for(capacity);
    int new_table = log != 64 - m->slot_shift;
    if (new_table) {
        std::size_t new_slot_bytes = (std::size_t)4 << log;
        uint32_t* slots = (uint32_t*)dd_table_alloc(new_slot_bytes, 1);
        if (!slots) return 0;
        dd_account_memory(m, (long)new_slot_bytes - (long)slot_bytes(m));
        dd_table_free(m->slots);
        install_slots(m, slots, log, capacity);
    }
    /* the storage; on failure the table (large enough for either) is
       filled again from the nodes as they are */
    std::size_t bytes = (std::size_t)capacity * sizeof(dd_node_t);
    dd_node_t* nodes = (dd_node_t*)dd_table_alloc(bytes, 1);
    if (nodes) {
        memcpy(nodes, m->nodes, (std::size_t)m->unused_from * sizeof(dd_node_t));
        dd_table_free(m->nodes);
        dd_account_memory(m, (long)(capacity - m->node_capacity) * (long)sizeof(dd_node_t));
        m->nodes = nodes;
        m->node_capacity = capacity;
    }
    if (new_table) sweep(m, 0);
    return nodes != nullptr;
}

// Grows node storage within the node limit: doubles it, or when memory does
// not allow that, grows it by a half, a quarter or an eighth. 0 when none
// of these fits.
int grow_nodes(dd_manager_t* m) {
    uint32_t room = m->node_limit > m->node_capacity ? m->node_limit - m->node_capacity : 0;
    for (int step = 0; step < 4; step++) {
        uint32_t added = m->node_capacity >> step;
        if (added > room) added = room;
        if (added == 0) return 0;
        if (grow_nodes_to(m, m->node_capacity + added)) return 1;
    }
    return 0;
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
    uint32_t* slots = (uint32_t*)dd_table_alloc(bytes, 0);
    memset(slots, 0, bytes);
    install_slots(m, slots, log, m->node_capacity);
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
    /* an expired time limit reads as exhausted memory: the operation gives
       up with no result and the manager stays consistent */
    if (util_time_limit_expired() && !m->making_variable) return 0;
    /* so does a live node limit reached */
    if (m->live_limit && m->keys - m->dead >= m->live_limit && !m->making_variable) return 0;
    uint32_t id = pop_free(m);
    if (id) return id;
    uint32_t capacity = m->node_capacity;
    if (m->dead > 0 && !m->collection_disabled &&
        (m->dead >= capacity / 4 || capacity >= m->node_limit)) {
        dd_collect_garbage(m);
        return pop_free(m);
    }
    if (grow_nodes(m)) {
        dd_cache_follow_nodes(m);
        return pop_free(m);
    }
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
