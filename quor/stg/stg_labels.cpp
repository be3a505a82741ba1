// The label store of state transition graphs: every distinct input cube and
// output string that a graph's own functions put on its transitions is kept
// once, in large chunks that go with the last graph using the store.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"

namespace {

// Chunks are this large and aligned to their size, so the chunk of a
// label is found by masking its address.
constexpr std::uintptr_t chunk_bytes = 64 * 1024;
// Longer labels are not stored but copied on their own.
constexpr std::size_t longest_stored = 4096;

// The chunks of every store of the process, by address, with their store;
// never destroyed, so that graphs released late in the exit still find it.
std::unordered_map<std::uintptr_t, stg_internal::label_store_t*>& all_chunks() {
    static auto* chunks = new std::unordered_map<std::uintptr_t, stg_internal::label_store_t*>();
    return *chunks;
}

// The chunk found last with its store: the labels looked up one after the
// other mostly lie in one chunk. Cleared when its chunk is released.
struct found_chunk_t {
    std::uintptr_t chunk = 0;
    stg_internal::label_store_t* store = nullptr;
};
found_chunk_t found_chunk;

// The store whose chunk holds the text, or null.
stg_internal::label_store_t* owner_of(const void* text) {
    const std::uintptr_t chunk = (std::uintptr_t)text & ~(chunk_bytes - 1);
    if (found_chunk.store && found_chunk.chunk == chunk)
        return found_chunk.store;
    auto& chunks = all_chunks();
    if (chunks.empty())
        return nullptr;
    auto found = chunks.find(chunk);
    if (found == chunks.end())
        return nullptr;
    found_chunk = {chunk, found->second};
    return found->second;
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
    int references = 1; // the graphs using the store
    // open addressing: a power of two of bins, each a label (or null) with
    // its hash
    struct bin_t {
        std::uint64_t hash;
        char* label;
    };
    bin_t* bins = nullptr;
    std::size_t bin_count = 0;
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
    if (2 * (store->count + 1) <= store->bin_count)
        return;
    std::size_t count = store->bin_count ? 2 * store->bin_count : 1024;
    label_store_t::bin_t* bins = ALLOC(label_store_t::bin_t, count);
    memset(bins, 0, count * sizeof(label_store_t::bin_t));
    for (std::size_t i = 0; i < store->bin_count; i++) {
        if (!store->bins[i].label)
            continue;
        std::size_t bin = store->bins[i].hash & (count - 1);
        while (bins[bin].label)
            bin = (bin + 1) & (count - 1);
        bins[bin] = store->bins[i];
    }
    FREE(store->bins);
    store->bins = bins;
    store->bin_count = count;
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
        all_chunks().emplace((std::uintptr_t)chunk, store);
    }
    char* copy = store->next;
    memcpy(copy, text, length + 1);
    store->next += length + 1;
    return copy;
}

} // namespace

char* stored_label(label_store_t** store_slot, const char* text) {
    /* a label of the graph's store is itself; a graph without a store
       takes on the store of the first stored label it is given (a copy of
       another graph's labels), which then lives as long as both graphs */
    if (label_store_t* owner = owner_of(text)) {
        if (!*store_slot) {
            *store_slot = owner;
            owner->references++;
        }
        if (*store_slot == owner)
            return (char*)text;
    }

    std::size_t length;
    const std::uint64_t hash = text_hash(text, &length);
    if (length > longest_stored)
        return util_strsav(text);
    if (!*store_slot)
        *store_slot = new label_store_t();
    label_store_t* store = *store_slot;

    /* the label already stored, or the free bin for it */
    grow(store);
    const std::size_t mask = store->bin_count - 1;
    std::size_t bin = hash & mask;
    for (; store->bins[bin].label; bin = (bin + 1) & mask)
        if (store->bins[bin].hash == hash && strcmp(store->bins[bin].label, text) == 0)
            return store->bins[bin].label;
    store->bins[bin] = {hash, place(store, text, length)};
    store->count++;
    return store->bins[bin].label;
}

char* stored_text(stg_t* stg, const char* text) {
    if (!text)
        return nullptr;
    const std::size_t length = strlen(text);
    if (length > longest_stored)
        return util_strsav(text);
    label_store_t* store = (label_store_t*)g_get_g_slot_static(stg, STG_LABEL_STORE);
    if (!store) {
        store = new label_store_t();
        g_set_g_slot_static(stg, STG_LABEL_STORE, store);
    }
    return place(store, text, length);
}

char* stored_label(stg_t* stg, const char* text) {
    label_store_t* store = (label_store_t*)g_get_g_slot_static(stg, STG_LABEL_STORE);
    char* label = stored_label(&store, text);
    g_set_g_slot_static(stg, STG_LABEL_STORE, store);
    return label;
}

bool is_stored_label(const void* text) { return owner_of(text) != nullptr; }

void share_label_store(label_store_t* store) {
    if (store)
        store->references++;
}

void free_label_store(label_store_t* store) {
    if (!store || --store->references > 0)
        return;
    while (char* chunk = store->chunks) {
        store->chunks = *(char**)chunk;
        all_chunks().erase((std::uintptr_t)chunk);
        if (found_chunk.chunk == (std::uintptr_t)chunk)
            found_chunk = {};
        std::free(chunk);
    }
    FREE(store->bins);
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
