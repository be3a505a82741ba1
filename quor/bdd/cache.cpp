// The computed cache: a direct-mapped table of operation results, sized by
// what its sampled hit rates say resizing would gain, and purged of dead
// nodes before they are freed.
#include <cstring>

#include "bdd/bdd_internal.h"

namespace {

const uint32_t MIN_CACHE_LOG = 12;
const uint32_t MAX_CACHE_LOG = 28;
// One lookup in 2^SAMPLE_LOG is replayed on the fingerprint tables, which
// have as many entries per sampled lookup as their caches per lookup.
const uint32_t SAMPLE_LOG = 5;
// Lookups between reviews, per cache entry: enough samples to fill the
// largest fingerprint table several times.
const uint64_t REVIEW_LOOKUPS_PER_ENTRY = 16;

// A doubling pays when it saves more misses than the larger table costs in
// slower lookups: little while the cache fits the processor's own caches
// (up to 2^FAST_CACHE_LOG entries, 1 MiB), more than twice as much beyond.
// The cache doubles when twice the entries would save the share of its
// misses that pays for them, and halves when half the entries would add
// less than half of that.
const uint32_t FAST_CACHE_LOG = 16;
const double FAST_GROWTH_GAIN = 0.04;
const double SLOW_GROWTH_GAIN = 0.12;

// The share of misses a doubling from 2^log entries must save.
double growth_gain(uint32_t log) {
    return log < FAST_CACHE_LOG ? FAST_GROWTH_GAIN : SLOW_GROWTH_GAIN;
}

uint32_t cache_log(const dd_manager_t* m) {
    return 64 - m->cache_shift;
}

// Fingerprint table t (0 half, 1 as large as, 2 twice as large as the cache):
// log2 of its entries and its first entry. The tables lie one after another.
uint32_t shadow_log(const dd_manager_t* m, int t) {
    return cache_log(m) - 1 - SAMPLE_LOG + (uint32_t)t;
}
// The entries of the three tables of a cache of 2^log entries.
std::size_t shadow_entries_for(uint32_t log) {
    return (std::size_t)7 << (log - 1 - SAMPLE_LOG);
}
std::size_t shadow_entries(const dd_manager_t* m) {
    return shadow_entries_for(cache_log(m));
}
uint32_t* shadow_table(const dd_manager_t* m, int t) {
    std::size_t offset = ((std::size_t)1 << shadow_log(m, t)) - ((std::size_t)1 << shadow_log(m, 0));
    return m->shadow + offset;
}

void reset_sample(dd_manager_t* m) {
    m->shadow_samples = 0;
    for (uint32_t& hits : m->shadow_hits)
        hits = 0;
    m->cache_review_at = m->cache_lookups + REVIEW_LOOKUPS_PER_ENTRY * m->cache_entries;
}

int is_dead(const dd_node_t* nodes, uint32_t word) {
    return nodes[(word & ~DD_CACHE_OP_BIT) >> 1].ref == 0;
}

// Replaces the cache by one of 2^log entries holding the entries of the old
// one that fit, with empty fingerprint tables to match; 0 when memory is
// short, the old cache kept.
int resize(dd_manager_t* m, uint32_t log, int recoverable) {
    uint32_t entries = 1u << log;
    std::size_t bytes = (std::size_t)entries * sizeof(dd_cache_entry_t);
    std::size_t shadow_bytes = shadow_entries_for(log) * sizeof(uint32_t);
    dd_cache_entry_t* cache = (dd_cache_entry_t*)dd_table_alloc(bytes, recoverable);
    if (!cache) return 0;
    uint32_t* shadow = (uint32_t*)dd_table_alloc(shadow_bytes, recoverable);
    if (!shadow) {
        dd_table_free(cache);
        return 0;
    }
    memset(cache, 0, bytes);
    memset(shadow, 0, shadow_bytes);
    long old_bytes = 0;
    if (m->cache) old_bytes = (long)m->cache_entries * (long)sizeof(dd_cache_entry_t) +
                              (long)(shadow_entries(m) * sizeof(uint32_t));
    dd_cache_entry_t* old = m->cache;
    uint32_t old_entries = m->cache_entries;
    dd_table_free(m->shadow);
    m->cache = cache;
    m->cache_entries = entries;
    m->cache_shift = 64 - log;
    m->shadow = shadow;
    for (uint32_t i = 0; i < old_entries; i++) {
        const dd_cache_entry_t* entry = &old[i];
        if (entry->key_a) m->cache[dd_cache_hash(dd_cache_entry_key(entry)) >> m->cache_shift] = *entry;
    }
    dd_table_free(old);
    dd_account_memory(m, (long)(bytes + shadow_bytes) - old_bytes);
    reset_sample(m);
    return 1;
}

} // namespace

void dd_cache_init(dd_manager_t* m) {
    resize(m, MIN_CACHE_LOG, 0);
}

namespace {

uint32_t sample_fingerprint(uint64_t hash) {
    return (uint32_t)(hash >> 21) | 1u;
}
uint32_t* shadow_entry(const dd_manager_t* m, int t, uint64_t hash) {
    return &shadow_table(m, t)[hash >> (64 - shadow_log(m, t))];
}

} // namespace

void dd_cache_sample_lookup(dd_manager_t* m, uint64_t hash, int cache_hit) {
    uint32_t fingerprint = sample_fingerprint(hash);
    m->shadow_samples++;
    for (int t = 0; t < 3; t++) {
        uint32_t* entry = shadow_entry(m, t, hash);
        if (*entry == fingerprint)
            m->shadow_hits[t]++;
        else if (cache_hit)
            *entry = fingerprint;
    }
}

void dd_cache_sample_insert(dd_manager_t* m, uint64_t hash) {
    uint32_t fingerprint = sample_fingerprint(hash);
    for (int t = 0; t < 3; t++)
        *shadow_entry(m, t, hash) = fingerprint;
}

namespace {

// The fewest entries the cache of a manager that allows several entries per
// live node keeps: half of what it allows. An operation that makes many
// nodes meets at least as many pairs of operands; a cache much smaller than
// that loses the results of whole sub-operations, which miss and are done
// again, and one doubling per review (each after more lookups than the one
// before) grows the cache far more slowly than such an operation makes
// nodes. The floor stops at 2^MAX_FLOOR_LOG entries (256 MiB), beyond
// which the cache grows by its hit rates alone, and managers of one entry
// per live node have none.
const uint32_t MAX_FLOOR_LOG = 24;
uint32_t floor_log(const dd_manager_t* m) {
    uint32_t log = MIN_CACHE_LOG;
    if (m->cache_per_live == 0) return log;
    long least = ((long)m->keys - (long)m->dead) * (long)m->cache_per_live / 2;
    while (log < MAX_FLOOR_LOG && ((long)1 << (log + 1)) <= least)
        log++;
    return log;
}

} // namespace

// Grows the cache at once to its floor, or by one doubling when twice the
// entries would save enough of its misses and there are more live nodes
// than entries (times the manager's entries per live node); shrinks it
// when half the entries would lose few hits and stay within the floor.
void dd_cache_review(dd_manager_t* m) {
    uint32_t log = cache_log(m);
    double misses = (double)m->shadow_samples - (double)m->shadow_hits[1] + 1;
    double gain = ((double)m->shadow_hits[2] - (double)m->shadow_hits[1]) / misses;
    double loss = ((double)m->shadow_hits[1] - (double)m->shadow_hits[0]) / misses;
    long live = (long)m->keys - (long)m->dead;
    long room = m->cache_per_live ? live * (long)m->cache_per_live : live;
    uint32_t least = floor_log(m);
    if (least > log) {
        if (resize(m, least, 1)) return;
    } else if (gain >= growth_gain(log) && log < MAX_CACHE_LOG && (long)m->cache_entries < room) {
        if (resize(m, log + 1, 1)) return;
    } else if (log > least && loss < growth_gain(log - 1) / 2) {
        if (resize(m, log - 1, 1)) return;
    }
    reset_sample(m);
}

void dd_cache_follow_nodes(dd_manager_t* m) {
    uint32_t least = floor_log(m);
    if (least > cache_log(m)) resize(m, least, 1);
}

// Clears every entry that names a node with no reference: such a node may be
// freed by the collection under way, and its number reused.
void dd_cache_purge_dead(dd_manager_t* m) {
    const dd_node_t* nodes = m->nodes;
    dd_cache_entry_t* entry = m->cache;
    dd_cache_entry_t* end = entry + m->cache_entries;
    for (; entry < end; entry++) {
        if (entry->key_a == 0) continue;
        if (is_dead(nodes, entry->key_a) || is_dead(nodes, entry->key_b) ||
            is_dead(nodes, entry->key_c) || is_dead(nodes, entry->result))
            entry->key_a = 0;
    }
}
