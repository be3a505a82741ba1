// The run record of a test-generation command: counting the network's
// inputs, outputs and latches, the nodes feeding latch controls, the
// counters, the tables of fault patterns, and the record's release.
#include <algorithm>
#include <utility>
#include <vector>

#include <cstdint>

#include "atpg/atpg_internal.h"
#include "quor.h"
#include "util/util.h"

// Builds and releases the record of a test-generation run and maintains its keyed tables. Tests
// are keyed by address with a running number as value, from which a sorted copy restores insertion
// order. Redundant faults are keyed by heap patterns, hashed and compared by ids and stuck value.
const atpg_stats_t INIT_STATS = {};
const atpg_time_info_t INIT_TIME_INFO = {};

fault_pattern_t fault_pattern_of(node_t* node, node_t* fanin, int value) {
    return {node, fanin, value ? 1 : 0, node->id, fanin ? fanin->id : -1};
}

int st_fphash(const char* key, int modulus) {
    /* the ids mixed, so that the lines of neighbouring nodes spread over
       the bins (a plain sum puts node + fanin pairs of equal sum together) */
    const fault_pattern_t* p = (const fault_pattern_t*)key;
    std::uint64_t h = (std::uint64_t)(unsigned)p->node_id * 0x9e3779b97f4a7c15ull;
    // Adding 1 turns the -1 of an output fault into 0, so this term vanishes for it.
    h ^= (std::uint64_t)(unsigned)(p->fanin_id + 1) * 0xc2b2ae3d27d4eb4full;
    h ^= (std::uint64_t)(unsigned)p->value;
    // With a power of two as modulus the remainder sees only low bits, so high product bits are
    // folded down first.
    h ^= h >> 29;
    return (int)(h % (unsigned)modulus);
}

int st_fpcmp(const char* a, const char* b) {
    const fault_pattern_t* p = (const fault_pattern_t*)a;
    const fault_pattern_t* q = (const fault_pattern_t*)b;
    if (p->node_id != q->node_id)
        return p->node_id < q->node_id ? -1 : 1;
    if (p->fanin_id != q->fanin_id)
        return p->fanin_id < q->fanin_id ? -1 : 1;
    return p->value - q->value;
}

fault_pattern_t* new_fault_pattern(node_t* node, node_t* fanin, int value) {
    fault_pattern_t* pattern = ALLOC(fault_pattern_t, 1);
    *pattern = fault_pattern_of(node, fanin, value);
    return pattern;
}

// Numbers are not reused: after adding tests 0, 1 and 2 and removing 1, the next gets 3 and the
// order is 0, 2, 3.
void atpg_tests_add(atpg_info_t* info, sequence_t* test) {
    st_insert(info->tests, (char*)test, (char*)(intptr_t)info->tests_added++);
}

void atpg_tests_remove(atpg_info_t* info, sequence_t* test) {
    // st_delete takes the key by address, hence the local copy; the test itself is not released.
    char* key = (char*)test;
    st_delete(info->tests, &key, nullptr);
}

array_t* atpg_tests_in_order(atpg_info_t* info) {
    /* by insertion number */
    int n = info->tests->num_entries;
    std::vector<std::pair<int, sequence_t*>> tests;
    tests.reserve(n);
    st_generator_t* gen = st_init_gen(info->tests);
    char *key, *record;
    while (st_gen(gen, &key, &record))
        tests.push_back({(int)(intptr_t)record, (sequence_t*)key});
    st_free_gen(gen);
    // The numbers are distinct, so the addresses in the pairs never decide the order.
    std::sort(tests.begin(), tests.end());
    array_t* ordered = array_make(sequence_t*, n);
    for (const auto& entry : tests)
        array_store_last(sequence_t*, ordered, entry.second);
    return ordered;
}

atpg_info_t* atpg_info_init(network_t* network) {
    // The real input and output counts below are incremented from the zeros set here, and faults
    // and tested_faults stay null. The options block gets no values in this function and must be
    // filled before it is read.
    atpg_info_t* info = ALLOC(atpg_info_t, 1);
    *info = atpg_info_t{};
    info->network = network;

    /* inputs, outputs and latches */
    info->n_pi = network_num_pi(network);
    info->n_po = network_num_po(network);
    info->n_latch = lsLength(network->latch);
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) {
        if (network_is_real_pi(network, node))
            info->n_real_pi++;
    }

    /* real outputs; the whole fanin of latch control outputs */
    info->control_node_table = st_init_table(st_ptrcmp, st_ptrhash);
    foreach_primary_output(network, gen, node) {
        if (network_is_real_po(network, node))
            info->n_real_po++;
        if (network_is_control(network, node)) {
            // Fanin cones may overlap; inserting a node again keeps a single entry, so the entry
            // count below is one of distinct nodes.
            array_t* fanin = network_tfi(node, 1073741824);
            for (int i = 0; i < array_length(fanin); i++)
                st_insert(info->control_node_table, array_item(char*, fanin, i), nullptr);
            array_free(fanin);
        }
    }
    if (info->control_node_table->num_entries > 0)
        fprintf(quorout,
                "NOTE: faults on clock lines and other latch control lines will not be tested.\n");

    /* the records, counters, tables and lists of the run */
    info->atpg_opt = ALLOC(atpg_options_t, 1);
    info->statistics = ALLOC(atpg_stats_t, 1);
    *info->statistics = INIT_STATS;
    info->time_info = ALLOC(atpg_time_info_t, 1);
    *info->time_info = INIT_TIME_INFO;
    info->tests = st_init_table(st_ptrcmp, st_ptrhash);
    info->redund_table = st_init_table(st_fpcmp, st_fphash);
    info->redundant_faults = lsCreate();
    info->untested_faults = lsCreate();
    info->final_untested = lsCreate();
    return info;
}

// Sequences still in tests, the lists faults and tested_faults, and the network are not released
// here; atpg_free_tests needs the table, so it can only run before this.
void atpg_free_info(atpg_info_t* info) {
    FREE(info->atpg_opt);
    FREE(info->time_info);
    FREE(info->statistics);
    lsDestroy(info->redundant_faults, (lsFreeFn)free_fault);
    lsDestroy(info->untested_faults, (lsFreeFn)free_fault);
    lsDestroy(info->final_untested, (lsFreeFn)free_fault);
    st_free_table(info->tests);
    // The table owns its patterns, so they are freed before it; no lookup may come in between,
    // since st_fpcmp would read freed keys.
    st_generator_t* gen = st_init_gen(info->redund_table);
    char* key;
    while (st_gen(gen, &key, nullptr))
        FREE(key);
    st_free_gen(gen);
    st_free_table(info->redund_table);
    st_free_table(info->control_node_table);
    FREE(info);
}
