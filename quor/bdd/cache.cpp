// The computed cache: a direct-mapped table of operation results, sized with
// node storage and purged of dead nodes before they are freed.
#include <cstring>

#include "bdd/bdd_internal.h"
#include "util/util.h"

namespace {

const uint32_t MIN_CACHE_LOG = 12;
const uint32_t MAX_CACHE_LOG = 18;

int is_dead(const dd_node_t* nodes, uint32_t edge) {
    return nodes[edge >> 1].ref == 0;
}

} // namespace

// Clears every entry that names a node with no reference: such a node may be
// freed by the collection under way, and its number reused.
void dd_cache_purge_dead(dd_manager_t* m) {
    const dd_node_t* nodes = m->nodes;
    dd_cache_entry_t* entry = m->cache;
    dd_cache_entry_t* end = entry + m->cache_entries;
    for (; entry < end; entry++) {
        if (entry->key_a == 0) continue;
        if (is_dead(nodes, entry->key_a & 0x0fffffffu) || is_dead(nodes, entry->key_b) ||
            is_dead(nodes, entry->key_c) || is_dead(nodes, entry->result))
            entry->key_a = 0;
    }
}

// Makes the cache about as large as node storage (within bounds), keeping
// the entries it holds. A failed allocation keeps the old cache.
void dd_cache_fit_to_nodes(dd_manager_t* m) {
    uint32_t log = MIN_CACHE_LOG;
    while (log < MAX_CACHE_LOG && (1u << log) < m->node_capacity)
        log++;
    uint32_t entries = 1u << log;
    if (m->cache && entries <= m->cache_entries) return;
    std::size_t bytes = (std::size_t)entries * sizeof(dd_cache_entry_t);
    dd_cache_entry_t* cache = (dd_cache_entry_t*)dd_table_alloc(bytes, 1);
    if (!cache) {
        if (m->cache) return;
        cache = (dd_cache_entry_t*)dd_table_alloc(bytes, 0);
    }
    memset(cache, 0, bytes);
    dd_cache_entry_t* old = m->cache;
    uint32_t old_entries = m->cache_entries;
    m->cache = cache;
    m->cache_entries = entries;
    m->cache_shift = 64 - log;
    for (uint32_t i = 0; i < old_entries; i++) {
        const dd_cache_entry_t* entry = &old[i];
        if (entry->key_a) *dd_cache_slot(m, entry->key_a, entry->key_b, entry->key_c) = *entry;
    }
    dd_table_free(old);
    dd_account_memory(m, (long)(entries - old_entries) * (long)sizeof(dd_cache_entry_t));
}
