// Managers: creation and release, variables and their order, the client
// hook, references, accessors and statistics.
#include <sys/mman.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bdd/bdd_internal.h"
#include "util/util.h"

namespace {

// Builds and tears down the manager, which owns the node storage, unique table, computed cache,
// scratch stack and variable order, and answers queries about them. dd_manager_new sets up the
// storage first and then adds the variables one by one through dd_new_var, the path clients take
// too. The arrays level_of_index and index_at_level are kept as inverses of each other, and
// projections holds a referenced node for each index. An edge is a node number shifted left by one
// with a complement flag in bit 0, hence the shifts by one.
const std::size_t LARGE_PAGE = (std::size_t)2 << 20;

// Node storage at start: room for a few thousand nodes, more with many
// variables, whose functions tend to be large.
const uint32_t MIN_START_NODES = 1u << 12;
const uint32_t START_NODES_PER_VARIABLE = 256;
const uint32_t MAX_START_NODES = 1u << 20;

// Doubles from the minimum until the wish is met or the maximum reached: 20 variables ask for 5120
// nodes and get 8192, while 16 or fewer stay at 4096.
uint32_t start_capacity(int var_count) {
    uint32_t capacity = MIN_START_NODES;
    while (capacity < MAX_START_NODES && capacity < (uint32_t)var_count * START_NODES_PER_VARIABLE)
        capacity *= 2;
    return capacity;
}

void grow_var_arrays(dd_manager_t* m) {
    int capacity = m->var_capacity ? m->var_capacity * 2 : 16;
    if (capacity > DD_MAX_VARS) capacity = DD_MAX_VARS;
    m->level_of_index = REALLOC(uint16_t, m->level_of_index, capacity);
    m->index_at_level = REALLOC(uint16_t, m->index_at_level, capacity);
    m->projections = REALLOC(dd_edge_t, m->projections, capacity);
    // The 4 stands for one uint16_t entry in each of the two order arrays.
    dd_account_memory(m, (long)(capacity - m->var_capacity) * (long)(4 + sizeof(dd_edge_t)));
    m->var_capacity = capacity;
}

} // namespace

void* dd_try_realloc(void* block, std::size_t bytes) {
    // A request for 0 bytes could make realloc free the block and return null, which callers would
    // take for exhausted memory.
    return realloc(block, bytes ? bytes : 1);
}

void* dd_must_realloc(void* block, std::size_t bytes) {
    void* result = dd_try_realloc(block, bytes);
    if (result) return result;
    // The handler takes an int, so larger sizes are reported as INT_MAX. Should it return, fail
    // still ends the request.
    if (MMoutOfMemory) MMoutOfMemory(bytes > (std::size_t)INT_MAX ? INT_MAX : (int)bytes);
    fail("bdd/manager", __LINE__, "out of memory");
}

void dd_free(void* block) {
    free(block);
}

// Tables read at random (node storage, the unique table, the computed
// cache) start on a cache line; large ones on a 2 MiB boundary and advised
// to use large pages before they are first touched, which spares most
// address translation misses. The block as allocated is kept in the word
// before.
void* dd_table_alloc(std::size_t bytes, int recoverable) {
    std::size_t align = bytes >= 2 * LARGE_PAGE ? LARGE_PAGE : 64;
    // The extra room covers the worst shift to the boundary plus the word for the raw pointer.
    // With raw at 0x1010 and align 64, start becomes 0x1040 and the pointer sits at 0x1038.
    std::size_t total = bytes + align + sizeof(void*);
    void* raw = recoverable ? dd_try_realloc(nullptr, total) : dd_must_realloc(nullptr, total);
    if (!raw) return nullptr;
    std::uintptr_t start =
        ((std::uintptr_t)raw + sizeof(void*) + align - 1) & ~(std::uintptr_t)(align - 1);
    ((void**)start)[-1] = raw;
    // The length is rounded down to whole large pages. The call is only advice, so its result is
    // not looked at.
    if (align == LARGE_PAGE) madvise((void*)start, bytes & ~(LARGE_PAGE - 1), MADV_HUGEPAGE);
    return (void*)start;
}

// Takes only blocks from dd_table_alloc, since it reads the address to free from the word before
// the block.
void dd_table_free(void* block) {
    if (block) dd_free(((void**)block)[-1]);
}

void dd_account_memory(dd_manager_t* m, long bytes) {
    m->memory_in_use += bytes;
    if (m->memory_in_use > m->peak_memory) m->peak_memory = m->memory_in_use;
}

// Growing may move the stack, so a copy of m->stack taken before this call must be fetched again.
// Doubling keeps repeated small requests cheap.
void dd_reserve_stack(dd_manager_t* m, int depth) {
    if (depth <= m->stack_capacity) return;
    int capacity = m->stack_capacity * 2;
    if (capacity < depth) capacity = depth;
    m->stack = (uint32_t*)dd_must_realloc(m->stack, (std::size_t)capacity * sizeof(uint32_t));
    m->stack_capacity = capacity;
}

dd_manager_t* dd_manager_new(int var_count) {
    if (var_count < 0 || var_count > DD_MAX_VARS) return nullptr;
    dd_manager_t* m = ALLOC(dd_manager_t, 1);
    // The zeros matter: the arrays start as null pointers with capacity 0, which grow_var_arrays
    // relies on for its first allocation.
    memset(m, 0, sizeof(*m));
    /* node storage with the placeholder node and the constant */
    m->node_limit = DD_MAX_NODES;
    m->node_capacity = start_capacity(var_count);
    std::size_t bytes = (std::size_t)m->node_capacity * sizeof(dd_node_t);
    m->nodes = (dd_node_t*)dd_table_alloc(bytes, 0);
    dd_account_memory(m, (long)bytes);
    for (uint32_t id = 0; id < DD_FIRST_NODE; id++) {
        dd_node_t* n = &m->nodes[id];
        n->then_edge = 0;
        n->else_edge = 0;
        n->next = 0;
        n->level = DD_CONSTANT_LEVEL;
        n->ref = DD_REF_SATURATED;
    }
    m->unused_from = DD_FIRST_NODE;
    dd_unique_init(m);
    dd_cache_init(m);
    dd_reserve_stack(m, 64);
    /* the variables, in index order */
    for (int i = 0; i < var_count; i++) {
        dd_edge_t var = dd_new_var(m);
        if (!var) {
            dd_manager_free(m);
            return nullptr;
        }
        // The manager keeps its own reference through projections, so the one handed to the caller
        // is given back here.
        dd_deref(m, var);
    }
    return m;
}

// Each block goes back through the family it came from: dd_table_free for aligned tables, dd_free
// for the stack, MMfree for the ALLOC and REALLOC arrays.
void dd_manager_free(dd_manager_t* m) {
    if (!m) return;
    dd_table_free(m->slots);
    MMfree(m->level_of_index);
    MMfree(m->index_at_level);
    MMfree(m->projections);
    dd_table_free(m->nodes);
    dd_table_free(m->cache);
    dd_table_free(m->shadow);
    dd_free(m->stack);
    dd_numbering_free(m);
    dd_add_free_terminals(m);
    MMfree(m->zdd_level_of_index);
    MMfree(m->zdd_index_at_level);
    MMfree(m);
}

void* dd_client_hook(const dd_manager_t* m) {
    return m->client_hook;
}
void dd_set_client_hook(dd_manager_t* m, void* hook) {
    m->client_hook = hook;
}

int dd_var_count(const dd_manager_t* m) {
    return m->var_count;
}

dd_edge_t dd_new_var(dd_manager_t* m) {
    return dd_new_var_at_level(m, m->var_count);
}

namespace {

// The variable of dd_new_var_at_level.
dd_edge_t make_variable(dd_manager_t* m, int level) {
    if (level < 0 || level > m->var_count || m->var_count >= DD_MAX_VARS) return DD_NO_EDGE;
    /* take the projection node's storage first: nothing changes on failure */
    uint32_t id = dd_allocate_node(m);
    if (!id) return DD_NO_EDGE;
    // Marked free so that the sweep below, which skips DD_FREE_LEVEL, does not shift the reserved
    // node.
    m->nodes[id].level = DD_FREE_LEVEL;
    if (m->var_count == m->var_capacity) grow_var_arrays(m);
    int index = m->var_count;
    /* the levels from `level` down move one lower, with their nodes (not
       the ZDD nodes, whose levels are their own), which then hash to other
       chains */
    if (level < m->var_count) {
        for (uint32_t n = DD_FIRST_NODE; n < m->unused_from; n++) {
            uint16_t* node_level = &m->nodes[n].level;
            if (*node_level >= level && *node_level < DD_FREE_LEVEL &&
                !(m->nodes[n].then_edge & DD_ZDD_TAG))
                (*node_level)++;
        }
        dd_unique_rebuild(m);
    }
    // Runs from the bottom up so that each entry is copied before it is overwritten. Inserting
    // index 3 at level 1 turns index_at_level from 0, 1, 2 into 0, 3, 1, 2.
    for (int lv = m->var_count; lv > level; lv--) {
        m->index_at_level[lv] = m->index_at_level[lv - 1];
        m->level_of_index[m->index_at_level[lv]] = (uint16_t)lv;
    }
    m->index_at_level[level] = (uint16_t)index;
    m->level_of_index[index] = (uint16_t)level;
    m->var_count++;
    /* the projection node takes the storage reserved above */
    m->nodes[id].next = m->free_list;
    m->free_list = id;
    dd_edge_t projection = dd_make_node(m, (uint16_t)level, DD_ONE, DD_ZERO);
    // This reference belongs to projections and is separate from the caller's.
    dd_ref_fast(m, projection);
    m->projections[index] = projection;
    return dd_hand_over(m, projection);
}

} // namespace

// The work sits in make_variable so that the flag is cleared again on its early failure returns as
// well.
dd_edge_t dd_new_var_at_level(dd_manager_t* m, int level) {
    m->making_variable = 1;
    dd_edge_t var = make_variable(m, level);
    m->making_variable = 0;
    return var;
}

dd_edge_t dd_var(dd_manager_t* m, int index) {
    if (index < 0 || index >= m->var_count) return DD_NO_EDGE;
    return dd_hand_over(m, m->projections[index]);
}

int dd_level_of_index(const dd_manager_t* m, int index) {
    return m->level_of_index[index];
}
int dd_index_at_level(const dd_manager_t* m, int level) {
    return m->index_at_level[level];
}

void dd_ref(dd_manager_t* m, dd_edge_t f) {
    dd_node_t* n = &m->nodes[f >> 1];
    // A node with count 0 is counted as dead, so it has to be reclaimed before its count rises
    // again.
    if (n->ref == 0) dd_reclaim(m, f >> 1);
    dd_ref_fast(m, f);
}

void dd_deref(dd_manager_t* m, dd_edge_t f) {
    dd_release(m, f);
}

int dd_index(const dd_manager_t* m, dd_edge_t f) {
    const dd_node_t* n = dd_node(m, f);
    // The constant has no variable, and its level must not be used to index the order arrays. ZDD
    // nodes, told by the tag in their then edge, have an order of their own.
    if (n->level == DD_CONSTANT_LEVEL) return DD_CONSTANT_INDEX;
    return n->then_edge & DD_ZDD_TAG ? m->zdd_index_at_level[n->level]
                                     : m->index_at_level[n->level];
}

int dd_level(const dd_manager_t* m, dd_edge_t f) {
    return dd_level_fast(m, f);
}

dd_edge_t dd_then(const dd_manager_t* m, dd_edge_t f) {
    return dd_then_fast(m, f);
}
dd_edge_t dd_else(const dd_manager_t* m, dd_edge_t f) {
    return dd_else_fast(m, f);
}
// Gives the child as stored, without applying a complement on f, and strips the ZDD tag, which is
// not part of the edge.
dd_edge_t dd_raw_then(const dd_manager_t* m, dd_edge_t f) {
    return m->nodes[f >> 1].then_edge & ~DD_ZDD_TAG;
}
dd_edge_t dd_raw_else(const dd_manager_t* m, dd_edge_t f) {
    return m->nodes[f >> 1].else_edge;
}

void dd_set_live_node_limit(dd_manager_t* m, long limit) {
    m->live_limit = limit <= 0 ? 0u : limit >= (long)DD_MAX_NODES ? DD_MAX_NODES : (uint32_t)limit;
}

void dd_set_cache_entries_per_node(dd_manager_t* m, int entries) {
    m->cache_per_live = entries <= 1 ? 0u : (uint32_t)entries;
}

long dd_live_node_count(const dd_manager_t* m) {
    // Projections held by nothing but the manager are left out: 10 keys with 2 dead and 3 such
    // projections give 5.
    long count = (long)m->keys - (long)m->dead;
    for (int i = 0; i < m->var_count; i++)
        if (m->nodes[m->projections[i] >> 1].ref == 1) count--;
    return count;
}

long dd_peak_live_node_count(const dd_manager_t* m) {
    return m->peak_live;
}
long dd_memory_in_use(const dd_manager_t* m) {
    return m->memory_in_use;
}
long dd_peak_memory(const dd_manager_t* m) {
    return m->peak_memory;
}
