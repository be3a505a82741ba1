// Records and hot inline steps shared by the files of the BDD engine: nodes,
// the unique table, the computed cache and the reference protocol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "bdd/bdd.h"

// Reference protocol inside the engine. A node is
//  - alive: ref > 0; it holds one reference on each of its children;
//  - fresh: ref 0 but holding its children, only between the step that made
//    or found it and the caller that references it at once;
//  - dead: ref 0, children released (counted in `dead`); it stays in the
//    unique table until a collection and is revived when found again.
// Recursive steps return fresh or alive results; every value a step holds
// across a call that may allocate is referenced, so a collection can run
// whenever a node is allocated.

struct dd_node_t {
    uint32_t then_edge; // never complemented
    uint32_t else_edge;
    uint32_t next;  // free-list link; top bit: visit mark
    uint16_t level; // DD_CONSTANT_LEVEL for the constant
    uint16_t ref;   // saturating
};

const uint16_t DD_CONSTANT_LEVEL = 0xffff;
const uint16_t DD_FREE_LEVEL = 0xfffe; // marks nodes on the free list
const uint16_t DD_REF_SATURATED = 0xffff;
const uint32_t DD_LINK_MASK = 0x7fffffffu;
const uint32_t DD_VISIT_MARK = 0x80000000u;
// Node numbers stay below 2^30, so edges fit in 31 bits: the top bit of an
// edge is free for the walks and the computed cache. Node storage and the
// unique table for that many nodes take 24 GiB.
const uint32_t DD_MAX_NODES = 0x40000000u;
// Node 0 is a placeholder (never an operand), node 1 the constant one.
const uint32_t DD_FIRST_NODE = 2;

// An entry of the computed cache. Operands and results are below 2^31 (edges,
// variable indices, small numbers); the top bits of key_a, key_b, key_c and
// result hold bits 0 to 3 of the operation code. key_a is 0 when empty.
struct dd_cache_entry_t {
    uint32_t key_a;
    uint32_t key_b;
    uint32_t key_c;
    uint32_t result;
};
const uint32_t DD_CACHE_OP_BIT = 0x80000000u;

// Operation codes of the computed cache, 0 to 15.
enum dd_cache_op {
    DD_OP_AND = 1,
    DD_OP_XOR,
    DD_OP_ITE,
    DD_OP_EXIST,
    DD_OP_AND_EXIST,
    DD_OP_CONSTRAIN,
    DD_OP_COMPOSE,
    DD_OP_LEQ,
    DD_OP_ADD_APPLY, // key c: the operator's number in the manager's table
    DD_OP_ADD_ITE,
    DD_OP_ZDD, // key c: one of dd_zdd_op
};

// The ZDD operations sharing the cache code DD_OP_ZDD.
enum dd_zdd_op {
    DD_ZDD_UNION = 1,
    DD_ZDD_DIFF,
    DD_ZDD_INTERSECT,
    DD_ZDD_PRODUCT,
    DD_ZDD_WEAK_DIV,
};

// ADD terminals: nodes on the constant level, kept out of the unique table,
// their children the constant node (so that every walk over children stays
// sound), their value in a slot of the manager's value table named by
// their `next` word. Node 1, the constant one, is the terminal 1.0 (slot
// 0). The terminals are also listed by value, for the lookup that takes
// values closer than the epsilon as one.
struct dd_add_terminals_t {
    double* values;        // by slot
    uint32_t slot_capacity;
    uint32_t* free_slots;  // slots given back by collections
    uint32_t free_count;
    uint32_t* by_value;    // terminal node numbers, ascending values
    uint32_t count;
    uint32_t capacity;
    uint32_t zero;         // the node of 0.0, made once and kept for good
    uint32_t plus_infinity;
    dd_edge_t background;  // referenced by the manager
};

// The operators that ADD apply has met, numbered for the computed cache.
struct dd_add_operator_entry_t {
    dd_add_operator_t op;
    const void* context;
};

// ZDD nodes carry their ZDD level in the level field and bit 0 of their
// stored then-edge set (no BDD, ADD or ZDD edge is complemented there), so
// they never meet BDD or ADD nodes in the unique table.
const uint32_t DD_ZDD_TAG = 1u;

struct dd_manager_t {
    /* node storage */
    dd_node_t* nodes;
    uint32_t node_capacity;
    uint32_t node_limit;  // most nodes the storage may grow to
    uint32_t live_limit;  // most nodes alive (dead ones apart); 0 for none
    uint32_t unused_from; // first number never handed out
    uint32_t free_list;   // freed nodes, linked through next
    uint32_t keys;        // nodes in the unique table
    uint32_t dead;        // of which dead

    /* unique table: open addressing with linear probing, hashed by level
       and children, at least two slots per node of storage */
    uint32_t* slots;         // node number | fingerprint, 0 = empty
    uint32_t slot_shift;     // 64 - log2(slot count)
    uint32_t slot_node_mask; // the node-number bits of a slot; the others
                             // hold the fingerprint

    /* variables */
    int var_count;
    int var_capacity;
    uint16_t* level_of_index;
    uint16_t* index_at_level;
    dd_edge_t* projections; // by index, one reference held by the manager

    /* computed cache: direct mapped, sized by its hit rate (cache.cpp) */
    dd_cache_entry_t* cache;
    uint32_t cache_shift; // 64 - log2(entries)
    uint32_t cache_entries;
    uint64_t cache_lookups; // since the manager started
    uint64_t cache_hits;
    uint64_t cache_review_at; // lookups at which the size is next reviewed
    uint32_t cache_per_live;  // most entries per live node the cache grows to (0: one)
    /* a sample of the lookups replayed on fingerprint tables of caches half
       as large, as large and twice as large: what resizing would gain */
    uint32_t* shadow; // the three tables one after another, smallest first
    uint32_t shadow_samples;
    uint32_t shadow_hits[3];

    /* scratch stack for the iterative walks */
    uint32_t* stack;
    int stack_capacity;

    void* client_hook;

    /* what the edge numbering keeps between walks (edge_numbering.cpp) */
    struct dd_numbering_scratch_t* numbering;

    /* statistics */
    long peak_live;
    long collections;
    long memory_in_use;
    long peak_memory;

    /* collection settings of the client */
    int collection_disabled;
    // Set while a variable is made: the time-limit poll leaves that alone.
    int making_variable;
    dd_collection_hook_t collection_hook;

    /* ADDs */
    dd_add_terminals_t add;
    dd_add_operator_entry_t* add_operators;
    int add_operator_count;

    /* ZDD variables and their order */
    int zdd_var_count;
    int zdd_var_capacity;
    uint16_t* zdd_level_of_index;
    uint16_t* zdd_index_at_level;
};

/* memory: the engine's blocks have 64-bit sizes, beyond the int sizes of
   the environment's allocation interface */
// Allocation the engine recovers from: NULL when memory is exhausted.
void* dd_try_realloc(void* block, std::size_t bytes);
// Allocation the engine cannot do without: exhaustion goes to the
// environment's out-of-memory hook and stops the process.
void* dd_must_realloc(void* block, std::size_t bytes);
void dd_free(void* block);
void dd_account_memory(dd_manager_t* manager, long bytes);
// Tables read at random, aligned for the caches and large pages; NULL on
// exhaustion when recoverable. Freed with dd_table_free only.
void* dd_table_alloc(std::size_t bytes, int recoverable);
void dd_table_free(void* block);
// Makes room for `depth` entries on the scratch stack.
void dd_reserve_stack(dd_manager_t* manager, int depth);

/* node storage and the unique table (unique.cpp) */
uint32_t dd_insert_node(dd_manager_t* m, uint16_t level, dd_edge_t t, dd_edge_t e);
uint32_t dd_allocate_node(dd_manager_t* m);
void dd_reclaim(dd_manager_t* m, uint32_t node);
void dd_release(dd_manager_t* m, dd_edge_t f);
// An empty unique table for the current storage.
void dd_unique_init(dd_manager_t* m);
// Puts every node of storage back in the table (after levels changed).
void dd_unique_rebuild(dd_manager_t* m);
void dd_cache_purge_dead(dd_manager_t* m);
/* the edge numbering's kept memory (edge_numbering.cpp) */
void dd_numbering_free(dd_manager_t* m);

/* ADD terminals (add_terminal.cpp) */
// Gives back the value slot of a terminal that a collection frees.
void dd_add_forget_terminal(dd_manager_t* m, uint32_t node);
// Drops the freed terminals from the list by value.
void dd_add_list_terminals(dd_manager_t* m);
void dd_add_free_terminals(dd_manager_t* m);
inline int dd_is_terminal(const dd_manager_t* m, dd_edge_t f) {
    return m->nodes[f >> 1].level == DD_CONSTANT_LEVEL;
}
// The first cache, or none when memory is short.
void dd_cache_init(dd_manager_t* m);
// Replays a sampled lookup on the fingerprint tables: a table that misses
// takes the key at once when the cache hit (no insertion follows).
void dd_cache_sample_lookup(dd_manager_t* m, uint64_t hash, int cache_hit);
// Replays the insertion of a sampled key.
void dd_cache_sample_insert(dd_manager_t* m, uint64_t hash);
// Resizes the cache by what the sample says resizing would gain.
void dd_cache_review(dd_manager_t* m);
// Grows the cache to the least size for the nodes alive (after storage grew).
void dd_cache_follow_nodes(dd_manager_t* m);

/* recursive steps, results fresh or alive, DD_NO_EDGE on exhaustion */
dd_edge_t dd_and_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g);
dd_edge_t dd_xor_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g);
dd_edge_t dd_ite_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t h);
dd_edge_t dd_exist_step(dd_manager_t* m, dd_edge_t f, dd_edge_t cube);
int dd_is_positive_cube(const dd_manager_t* m, dd_edge_t cube);

inline dd_edge_t dd_or_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    dd_edge_t r = dd_and_step(m, f ^ 1u, g ^ 1u);
    return r ? r ^ 1u : DD_NO_EDGE;
}

// The result of an operation handed to its caller with one reference.
inline dd_edge_t dd_hand_over(dd_manager_t* m, dd_edge_t r) {
    if (r) {
        dd_node_t* n = &m->nodes[r >> 1];
        if (n->ref != DD_REF_SATURATED) n->ref++;
    }
    return r;
}

/* node fields */
inline dd_node_t* dd_node(const dd_manager_t* m, dd_edge_t f) {
    return &m->nodes[f >> 1];
}
inline uint16_t dd_level_fast(const dd_manager_t* m, dd_edge_t f) {
    return m->nodes[f >> 1].level;
}
inline dd_edge_t dd_then_fast(const dd_manager_t* m, dd_edge_t f) {
    return m->nodes[f >> 1].then_edge ^ (f & 1u);
}
inline dd_edge_t dd_else_fast(const dd_manager_t* m, dd_edge_t f) {
    return m->nodes[f >> 1].else_edge ^ (f & 1u);
}

/* references on alive or fresh nodes */
inline void dd_ref_fast(dd_manager_t* m, dd_edge_t f) {
    dd_node_t* n = &m->nodes[f >> 1];
    if (n->ref != DD_REF_SATURATED) n->ref++;
}
// Drops a reference that the caller knows is not the node's last one, or
// whose node becomes a fresh result.
inline void dd_unref_fast(dd_manager_t* m, dd_edge_t f) {
    dd_node_t* n = &m->nodes[f >> 1];
    if (n->ref != DD_REF_SATURATED) n->ref--;
}

/* hashing */
// The unique-table hash of a node: its home slot in the top bits, its
// fingerprint in the five bits below.
inline uint64_t dd_unique_hash(uint16_t level, dd_edge_t t, dd_edge_t e) {
    return (uint64_t)t * 0x9e3779b97f4a7c15ull + (uint64_t)e * 0xc2b2ae3d27d4eb4full +
           (uint64_t)level * 0x165667b19e3779f9ull;
}
inline uint32_t dd_unique_home(const dd_manager_t* m, uint64_t hash) {
    return (uint32_t)(hash >> m->slot_shift);
}
// The fingerprint: the hash bits below those of the home slot, in the slot
// bits above the node number.
inline uint32_t dd_unique_tag(const dd_manager_t* m, uint64_t hash) {
    return (uint32_t)(hash >> (m->slot_shift - 32)) & ~m->slot_node_mask;
}

// The node whose stored fields are (level, t, e), found or made: its
// regular edge, fresh or alive, DD_NO_EDGE when memory is exhausted.
inline dd_edge_t dd_find_or_add(dd_manager_t* m, uint16_t level, dd_edge_t t, dd_edge_t e) {
    /* the probe reads a node only when its fingerprint matches */
    const dd_node_t* nodes = m->nodes;
    const uint32_t* slots = m->slots;
    uint64_t hash = dd_unique_hash(level, t, e);
    uint32_t tag = dd_unique_tag(m, hash);
    uint32_t node_mask = m->slot_node_mask;
    uint32_t mask = (uint32_t)(((uint64_t)1 << (64 - m->slot_shift)) - 1);
    for (uint32_t slot = dd_unique_home(m, hash);; slot = (slot + 1) & mask) {
        uint32_t entry = slots[slot];
        if (!entry) break;
        if ((entry & ~node_mask) != tag) continue;
        uint32_t id = entry & node_mask;
        const dd_node_t* n = &nodes[id];
        if (n->then_edge == t && n->else_edge == e && n->level == level) {
            if (n->ref == 0) dd_reclaim(m, id);
            return id << 1;
        }
    }
    uint32_t id = dd_insert_node(m, level, t, e);
    return id << 1;
}

// The node (level, t, e), made or found: the unique step of every operation.
// t and e must be referenced by the caller (or be constants); the result is
// fresh or alive, DD_NO_EDGE when memory is exhausted.
inline dd_edge_t dd_make_node(dd_manager_t* m, uint16_t level, dd_edge_t t, dd_edge_t e) {
    if (t == e) return t;
    uint32_t complement = t & 1u;
    dd_edge_t r = dd_find_or_add(m, level, t ^ complement, e ^ complement);
    return r ? r | complement : DD_NO_EDGE;
}

// Hands the references on the children t and e over to the node r just made
// from them: r comes back fresh, or DD_NO_EDGE with both children released
// when r could not be made.
inline dd_edge_t dd_adopt_children(dd_manager_t* m, dd_edge_t r, dd_edge_t t, dd_edge_t e) {
    if (!r) {
        dd_release(m, t);
        dd_release(m, e);
        return DD_NO_EDGE;
    }
    dd_unref_fast(m, t);
    dd_unref_fast(m, e);
    return r;
}

// The node (level, t, e) over two referenced children, whose references it
// takes over: the result is fresh, or DD_NO_EDGE with both children
// released when storage runs out.
inline dd_edge_t dd_join_children(dd_manager_t* m, uint16_t level, dd_edge_t t, dd_edge_t e) {
    return dd_adopt_children(m, dd_make_node(m, level, t, e), t, e);
}

/* the two branches of a recursive step */
// The cofactors of f by the variable at level `top`, at or above f's own
// level: f's children when f sits on that level, f itself otherwise.
inline void dd_cofactors(const dd_manager_t* m, dd_edge_t f, uint16_t top, dd_edge_t* then_part,
                         dd_edge_t* else_part) {
    const dd_node_t* n = &m->nodes[f >> 1];
    if (n->level == top) {
        *then_part = n->then_edge ^ (f & 1u);
        *else_part = n->else_edge ^ (f & 1u);
    } else {
        *then_part = f;
        *else_part = f;
    }
}
// The else-branch result e of a step, taken while the then-branch result t
// is referenced: e referenced in turn, or DD_NO_EDGE with t released when e
// failed.
inline dd_edge_t dd_hold_else(dd_manager_t* m, dd_edge_t t, dd_edge_t e) {
    if (!e) {
        dd_release(m, t);
        return DD_NO_EDGE;
    }
    dd_ref_fast(m, e);
    return e;
}
// The node (level, t, e) from a referenced then-branch result t and the
// else-branch result e of the same step (DD_NO_EDGE on failure): fresh, or
// DD_NO_EDGE with t and e released.
inline dd_edge_t dd_join_branches(dd_manager_t* m, uint16_t level, dd_edge_t t, dd_edge_t e) {
    e = dd_hold_else(m, t, e);
    if (!e) return DD_NO_EDGE;
    return dd_join_children(m, level, t, e);
}
// The result r of an operation on the referenced branch results t and e,
// which it releases: r stays referenced while they go and comes back fresh;
// on DD_NO_EDGE t and e are released all the same.
inline dd_edge_t dd_release_branches(dd_manager_t* m, dd_edge_t r, dd_edge_t t, dd_edge_t e) {
    if (r) dd_ref_fast(m, r);
    dd_release(m, t);
    dd_release(m, e);
    if (r) dd_unref_fast(m, r);
    return r;
}

// The node (level, t, e) when one of the edges a and b already stands for
// it, as when one operand of a conjunction implies the other: found without
// the unique table, whose chains are rarely in the processor caches.
inline dd_edge_t dd_make_node_or_reuse(dd_manager_t* m, uint16_t level, dd_edge_t t, dd_edge_t e,
                                       dd_edge_t a, dd_edge_t b) {
    for (dd_edge_t candidate : {a, b}) {
        const dd_node_t* n = &m->nodes[candidate >> 1];
        uint32_t complement = candidate & 1u;
        if (n->level == level && (n->then_edge ^ complement) == t &&
            (n->else_edge ^ complement) == e) {
            if (n->ref == 0) dd_reclaim(m, candidate >> 1);
            return candidate;
        }
    }
    return dd_make_node(m, level, t, e);
}

/* computed cache */
// Whether the results of a binary operation on two nodes are worth caching.
// A pair whose top node (or, on one level, both nodes) has a single
// reference is seldom met twice: looking it up would cost a cache miss on
// most calls of a large operation for a rare hit.
inline int dd_pair_recurs(const dd_node_t* fn, const dd_node_t* gn) {
    if (fn->level < gn->level) return fn->ref != 1;
    if (gn->level < fn->level) return gn->ref != 1;
    return fn->ref != 1 || gn->ref != 1;
}
// An entry's key: the operands with the operation's bits 0 to 2 on top, and
// its bit 3, which goes on top of the result.
struct dd_cache_key_t {
    uint32_t a, b, c, result_bit;
};
inline dd_cache_key_t dd_cache_key(uint32_t op, uint32_t f, uint32_t g, uint32_t h) {
    return {f | op << 31, g | (op >> 1) << 31, h | (op >> 2) << 31, (op >> 3) << 31};
}
// The hash of a key: its entry in the top bits; the bits of
// DD_CACHE_SAMPLE_BITS choose the lookups the sizing samples.
inline uint64_t dd_cache_hash(dd_cache_key_t key) {
    uint64_t h = (uint64_t)key.a * 0x9e3779b97f4a7c15ull + (uint64_t)key.b * 0xc2b2ae3d27d4eb4full +
                 (uint64_t)key.c * 0x165667b19e3779f9ull + key.result_bit;
    h ^= h >> 31;
    return h * 0x94d049bb133111ebull;
}
const uint64_t DD_CACHE_SAMPLE_BITS = 31ull << 16; // one lookup in 32
// The key of a stored entry.
inline dd_cache_key_t dd_cache_entry_key(const dd_cache_entry_t* entry) {
    return {entry->key_a, entry->key_b, entry->key_c, entry->result & DD_CACHE_OP_BIT};
}
inline dd_edge_t dd_cache_lookup(dd_manager_t* m, uint32_t op, uint32_t f, uint32_t g, uint32_t h) {
    dd_cache_key_t key = dd_cache_key(op, f, g, h);
    uint64_t hash = dd_cache_hash(key);
    const dd_cache_entry_t* entry = &m->cache[hash >> m->cache_shift];
    m->cache_lookups++;
    if (entry->key_a == key.a && entry->key_b == key.b && entry->key_c == key.c &&
        (entry->result & DD_CACHE_OP_BIT) == key.result_bit) {
        m->cache_hits++;
        if ((hash & DD_CACHE_SAMPLE_BITS) == 0) dd_cache_sample_lookup(m, hash, 1);
        dd_edge_t r = entry->result & ~DD_CACHE_OP_BIT;
        if (m->nodes[r >> 1].ref == 0) dd_reclaim(m, r >> 1);
        return r;
    }
    if ((hash & DD_CACHE_SAMPLE_BITS) == 0) dd_cache_sample_lookup(m, hash, 0);
    return DD_NO_EDGE;
}
inline void dd_cache_insert(dd_manager_t* m, uint32_t op, uint32_t f, uint32_t g, uint32_t h,
                            dd_edge_t r) {
    if (m->cache_lookups >= m->cache_review_at) dd_cache_review(m);
    dd_cache_key_t key = dd_cache_key(op, f, g, h);
    uint64_t hash = dd_cache_hash(key);
    dd_cache_entry_t* entry = &m->cache[hash >> m->cache_shift];
    if ((hash & DD_CACHE_SAMPLE_BITS) == 0) dd_cache_sample_insert(m, hash);
    entry->key_a = key.a;
    entry->key_b = key.b;
    entry->key_c = key.c;
    entry->result = r | key.result_bit;
}

// A cached result with one reference for the caller, for the operations
// whose steps hand out owned results; DD_NO_EDGE when there is none.
inline dd_edge_t dd_cache_find_owned(dd_manager_t* m, uint32_t op, uint32_t f, uint32_t g,
                                     uint32_t h) {
    dd_edge_t r = dd_cache_lookup(m, op, f, g, h);
    if (r) dd_ref_fast(m, r);
    return r;
}

/* walks (node_walk.cpp) */
// Every node of f once, children before parents, else child first; the
// caller frees the array with dd_free. Returns the number of nodes.
int dd_collect_nodes(dd_manager_t* m, dd_edge_t f, uint32_t** out);

// Starts loading the nodes of two operands and their cache entry.
inline void dd_prefetch_operands(const dd_manager_t* m, uint32_t op, uint32_t f, uint32_t g,
                                 uint32_t h) {
    __builtin_prefetch(&m->nodes[f >> 1]);
    __builtin_prefetch(&m->nodes[g >> 1]);
    __builtin_prefetch(&m->cache[dd_cache_hash(dd_cache_key(op, f, g, h)) >> m->cache_shift]);
}
