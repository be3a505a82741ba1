// Node storage and the unique subtables: allocation, growth, reviving dead
// nodes, releasing references and garbage collection.
#include <cstring>

#include "bdd/bdd_internal.h"
#include "util/util.h"

namespace {

const uint32_t INITIAL_BUCKETS_LOG = 4;

// Doubles a subtable's buckets once it holds more nodes than buckets.
void grow_subtable(dd_manager_t* m, dd_subtable_t* table) {
    uint32_t old_count = 1u << (64 - table->shift);
    if (old_count >= (1u << 28)) return;
    uint32_t new_count = old_count * 2;
    uint32_t* buckets = (uint32_t*)dd_table_alloc((std::size_t)new_count * 4, 1);
    if (!buckets) return; // longer chains instead
    memset(buckets, 0, (std::size_t)new_count * 4);
    uint32_t shift = table->shift - 1;
    dd_node_t* nodes = m->nodes;
    for (uint32_t b = 0; b < old_count; b++) {
        uint32_t id = table->buckets[b];
        while (id) {
            dd_node_t* n = &nodes[id];
            uint32_t following = n->next & DD_LINK_MASK;
            uint32_t slot = dd_hash2(n->then_edge, n->else_edge, shift);
            n->next = buckets[slot];
            buckets[slot] = id;
            id = following;
        }
    }
    dd_table_free(table->buckets);
    table->buckets = buckets;
    table->shift = shift;
    dd_account_memory(m, (long)(new_count - old_count) * 4);
}

// Doubles node storage (within the node limit); 0 when that is impossible.
int grow_nodes(dd_manager_t* m) {
    if (m->node_capacity >= m->node_limit) return 0;
    uint32_t capacity = m->node_capacity * 2;
    if (capacity > m->node_limit || capacity < m->node_capacity) capacity = m->node_limit;
    dd_node_t* nodes = (dd_node_t*)dd_table_alloc((std::size_t)capacity * sizeof(dd_node_t), 1);
    if (!nodes) return 0;
    memcpy(nodes, m->nodes, (std::size_t)m->unused_from * sizeof(dd_node_t));
    dd_table_free(m->nodes);
    dd_account_memory(m, (long)(capacity - m->node_capacity) * (long)sizeof(dd_node_t));
    m->nodes = nodes;
    m->node_capacity = capacity;
    dd_cache_fit_to_nodes(m);
    return 1;
}

uint32_t pop_free(dd_manager_t* m) {
    uint32_t id = m->free_list;
    if (id)
        m->free_list = m->nodes[id].next & DD_LINK_MASK;
    else if (m->unused_from < m->node_capacity)
        id = m->unused_from++;
    return id;
}

} // namespace

void dd_subtable_init(dd_manager_t* m, dd_subtable_t* table) {
    uint32_t count = 1u << INITIAL_BUCKETS_LOG;
    table->buckets = (uint32_t*)dd_table_alloc((std::size_t)count * 4, 0);
    memset(table->buckets, 0, (std::size_t)count * 4);
    table->shift = 64 - INITIAL_BUCKETS_LOG;
    table->keys = 0;
    dd_account_memory(m, (long)count * 4);
}

// A node number for a new node. When storage is full, dead nodes are
// collected if they fill half of it (or storage cannot grow), else storage
// grows: collections stay rare, and storage within four times the most
// nodes alive.
uint32_t dd_allocate_node(dd_manager_t* m) {
    uint32_t id = pop_free(m);
    if (id) return id;
    uint32_t capacity = m->node_capacity;
    if (m->dead > 0 && (m->dead >= capacity / 2 || capacity >= m->node_limit)) {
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

// Makes the node (level, t, e), which is not in its subtable yet; bucket is
// its chain. Returns its number, 0 when memory is exhausted.
uint32_t dd_insert_node(dd_manager_t* m, uint16_t level, dd_edge_t t, dd_edge_t e,
                        uint32_t bucket) {
    uint32_t id = dd_allocate_node(m);
    if (!id) return 0;
    dd_subtable_t* table = &m->subtables[level];
    dd_node_t* nodes = m->nodes;
    dd_node_t* n = &nodes[id];
    n->then_edge = t;
    n->else_edge = e;
    n->level = level;
    n->ref = 0;
    n->next = table->buckets[bucket];
    table->buckets[bucket] = id;
    dd_node_t* child = &nodes[t >> 1];
    if (child->ref != DD_REF_SATURATED) child->ref++;
    child = &nodes[e >> 1];
    if (child->ref != DD_REF_SATURATED) child->ref++;
    m->keys++;
    long live = (long)(m->keys - m->dead);
    if (live > m->peak_live) m->peak_live = live;
    if (++table->keys > (1u << (64 - table->shift))) grow_subtable(m, table);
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
    /* cache entries must not outlive the nodes they name */
    dd_cache_purge_dead(m);
    /* unlink the dead nodes from their chains, marking them free */
    dd_node_t* nodes = m->nodes;
    for (int level = 0; level < m->var_count; level++) {
        dd_subtable_t* table = &m->subtables[level];
        uint32_t count = 1u << (64 - table->shift);
        for (uint32_t b = 0; b < count; b++) {
            uint32_t* link = &table->buckets[b];
            while (*link) {
                uint32_t id = *link;
                dd_node_t* n = &nodes[id];
                if (n->ref == 0) {
                    *link = n->next & DD_LINK_MASK;
                    n->level = DD_FREE_LEVEL;
                    table->keys--;
                    m->keys--;
                } else {
                    link = &n->next;
                }
            }
        }
    }
    /* the free list in storage order, so that nodes made one after another
       lie side by side */
    m->free_list = 0;
    for (uint32_t id = m->unused_from; id-- > DD_FIRST_NODE;) {
        if (nodes[id].level == DD_FREE_LEVEL) {
            nodes[id].next = m->free_list;
            m->free_list = id;
        }
    }
    m->dead = 0;
    m->collections++;
}
