// The label store of a state transition graph: every distinct input cube and
// output string that the graph's own functions put on its transitions is
// kept once, in large chunks that go with the graph.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"

namespace {

// Chunks are this large and aligned to their size, so the chunk of a
// label is found by masking its address.
constexpr std::uintptr_t chunk_bytes = 64 * 1024;
// Longer labels are not stored but copied on their own.
constexpr std::size_t longest_stored = 4096;

// The chunks of every store of the process, by address.
std::unordered_set<std::uintptr_t>& all_chunks() {
    static std::unordered_set<std::uintptr_t> chunks;
    return chunks;
}

std::uint64_t text_hash(const char* text, std::size_t* length) {
    std::uint64_t hash = 1469598103934665603ull;
    const char* c = text;
    for (; *c; c++)
        hash = (hash ^ (unsigned char)*c) * 1099511628211ull;
    *length = (std::size_t)(c - text);
    return hash ^ (hash >> 29);
}

} // namespace

namespace stg_internal {

struct label_store_t {
    // open addressing: a power of two of bins, each a label or null, with
    // the label's hash beside it
    char** labels = nullptr;
    std::uint64_t* hashes = nullptr;
    std::size_t bins = 0;
    std::size_t count = 0;
    // the chunks, linked through their first word; the free room of the
    // newest
    char* chunks = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

namespace {

// Room for one more label: the bins doubled when more than half are used.
void grow(label_store_t* store) {
    if (2 * (store->count + 1) <= store->bins)
        return;
    std::size_t bins = store->bins ? 2 * store->bins : 1024;
    char** labels = ALLOC(char*, bins);
    memset(labels, 0, bins * sizeof(char*));
    std::uint64_t* hashes = ALLOC(std::uint64_t, bins);
    for (std::size_t i = 0; i < store->bins; i++) {
        if (!store->labels[i])
            continue;
        std::size_t bin = store->hashes[i] & (bins - 1);
        while (labels[bin])
            bin = (bin + 1) & (bins - 1);
        labels[bin] = store->labels[i];
        hashes[bin] = store->hashes[i];
    }
    FREE(store->labels);
    FREE(store->hashes);
    store->labels = labels;
    store->hashes = hashes;
    store->bins = bins;
}

// A copy of `length` + 1 bytes of the text in the newest chunk.
char* place(label_store_t* store, const char* text, std::size_t length) {
    if ((std::size_t)(store->end - store->next) < length + 1) {
        char* chunk = (char*)std::aligned_alloc(chunk_bytes, chunk_bytes);
        if (!chunk)
            fail(stg_file, __LINE__, "out of memory for transition labels");
        *(char**)chunk = store->chunks;
        store->chunks = chunk;
        store->next = chunk + sizeof(char*);
        store->end = chunk + chunk_bytes;
        all_chunks().insert((std::uintptr_t)chunk);
    }
    char* copy = store->next;
    memcpy(copy, text, length + 1);
    store->next += length + 1;
    return copy;
}

} // namespace

char* stored_label(label_store_t** store_slot, const char* text) {
    std::size_t length;
    const std::uint64_t hash = text_hash(text, &length);
    if (length > longest_stored)
        return util_strsav(text);
    if (!*store_slot)
        *store_slot = new label_store_t();
    label_store_t* store = *store_slot;

    /* the label already stored, or the free bin for it */
    grow(store);
    std::size_t bin = hash & (store->bins - 1);
    for (; store->labels[bin]; bin = (bin + 1) & (store->bins - 1))
        if (store->hashes[bin] == hash && strcmp(store->labels[bin], text) == 0)
            return store->labels[bin];
    store->labels[bin] = place(store, text, length);
    store->hashes[bin] = hash;
    store->count++;
    return store->labels[bin];
}

char* stored_label(stg_t* stg, const char* text) {
    label_store_t* store = (label_store_t*)g_get_g_slot_static(stg, STG_LABEL_STORE);
    char* label = stored_label(&store, text);
    g_set_g_slot_static(stg, STG_LABEL_STORE, store);
    return label;
}

bool is_stored_label(const void* text) {
    std::unordered_set<std::uintptr_t>& chunks = all_chunks();
    return !chunks.empty() && chunks.count((std::uintptr_t)text & ~(chunk_bytes - 1));
}

void free_label_store(label_store_t* store) {
    if (!store)
        return;
    while (char* chunk = store->chunks) {
        store->chunks = *(char**)chunk;
        all_chunks().erase((std::uintptr_t)chunk);
        std::free(chunk);
    }
    FREE(store->labels);
    FREE(store->hashes);
    delete store;
}

} // namespace stg_internal

void stg_free_slot_strings(gGeneric* slots) {
    if (!slots)
        return;
    for (int i = 0; i < 2; i++)
        if (!stg_internal::is_stored_label(slots[i]))
            FREE(slots[i]);
}
