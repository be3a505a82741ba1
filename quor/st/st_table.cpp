// Creation, growth, copy and release of hash tables.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "st/st.h"
#include "st/st_internal.h"
#include "util/util.h"

namespace {

// A bin array of `count` empty chains, or null.
st_table_entry_t** new_bins(std::size_t count) {
    st_table_entry_t** bins = ALLOC(st_table_entry_t*, count);
    if (bins)
        for (std::size_t i = 0; i < count; i++)
            bins[i] = nullptr;
    return bins;
}

// Moves every entry onto the chains of a larger bin array; -10000 (the
// table unchanged) when the new bins cannot be had.
int rehash(st_table_t* table) {
    /* the new bin count, made odd; a count beyond an int is left to the
       allocator, which reports it as exhausted memory */
    double grown = table->num_bins * table->grow_factor;
    // Stands when the product does not fit an int; the range test comes before the cast because
    // converting a double beyond the target's range is undefined.
    std::size_t num_bins = SIZE_MAX;
    if (grown > -1.0 && grown < (double)INT_MAX) {
        // With 11 bins and a factor of 2.0, 22 becomes 23, and the next growth turns 46 into 47.
        // The largest value let through is 2147483646, so adding one still fits an int.
        num_bins = (std::size_t)grown;
        if (num_bins % 2 == 0) num_bins += 1;
    }
    st_table_entry_t** bins = new_bins(num_bins);
    if (!bins) return -10000;

    /* old bins in index order, each chain from its head onto the new heads */
    st_table_entry_t** old_bins = table->bins;
    int old_num_bins = table->num_bins;
    table->bins = bins;
    table->num_bins = (int)num_bins;
    for (int i = 0; i < old_num_bins; i++) {
        st_table_entry_t* entry = old_bins[i];
        while (entry) {
            // Read before the push below overwrites the entry's link, or the rest of the old chain
            // would be lost.
            st_table_entry_t* next = entry->next;
            int bin = st_internal::bin_of_entry(table, entry, (int)num_bins);
            entry->next = bins[bin];
            bins[bin] = entry;
            entry = next;
        }
    }
    free(old_bins);
    return 1;
}

// The table is needed beside the bins because free_entry takes it along with each entry.
void free_chains(const st_table_t* table, st_table_entry_t** bins, int num_bins) {
    for (int i = 0; i < num_bins; i++) {
        st_table_entry_t* entry = bins[i];
        while (entry) {
            st_table_entry_t* next = entry->next;
            st_internal::free_entry(table, entry);
            entry = next;
        }
    }
}

} // namespace

st_table_t* st_init_table_with_params(st_compare_t compare, st_hash_t hash, int size, int density,
                                      double grow_factor, int reorder_flag) {
    // At least one bin, since add_entry divides by the number of bins.
    st_table_t* table = st_internal::new_header(compare, hash, size > 1 ? size : 1, density,
                                                grow_factor, reorder_flag);
    if (!table) return nullptr;
    table->bins = new_bins((std::size_t)table->num_bins);
    if (!table->bins) {
        free(table);
        return nullptr;
    }
    return table;
}

// With 11 bins and a density of 5, the 56th entry is the first to trigger growth (55 / 11 = 5), to
// 23 bins.
st_table_t* st_init_table(st_compare_t compare, st_hash_t hash) {
    return st_init_table_with_params(compare, hash, 11, 5, 2.0, 0);
}

st_table_t* st_init_slot_table(int size) { return st_internal::slot_table_new(size > 1 ? size : 1); }

void st_free_table(st_table_t* table) {
    // Slot tables must branch off first: their bins hold 32-bit words, which free_chains would
    // follow as pointers.
    if (st_internal::is_slot_table(table)) {
        st_internal::slot_table_free(table);
        return;
    }
    free_chains(table, table->bins, table->num_bins);
    free(table->bins);
    free(table);
}

// Keys and records are shared with the original, as only their pointers are copied. In a chained
// table each chain comes out reversed, so of several entries with an equal key the copy finds the
// oldest-placed first.
st_table_t* st_copy(const st_table_t* table) {
    if (st_internal::is_slot_table(table)) return st_internal::slot_table_copy(table);
    st_table_t* copy = ALLOC(st_table_t, 1);
    if (!copy) return nullptr;
    *copy = *table;
    copy->bins = new_bins((std::size_t)table->num_bins);
    if (!copy->bins) {
        free(copy);
        return nullptr;
    }
    /* each chain from its head, every copy pushed onto the new head */
    for (int i = 0; i < table->num_bins; i++) {
        for (const st_table_entry_t* entry = table->bins[i]; entry; entry = entry->next) {
            st_table_entry_t* duplicate = st_internal::new_entry(table);
            if (!duplicate) {
                // Works on a half-built copy: bins not yet reached are null, and an entry is
                // linked only once it is filled in.
                st_free_table(copy);
                return nullptr;
            }
            duplicate->key = entry->key;
            duplicate->record = entry->record;
            if (st_internal::keeps_hashes(table))
                ((st_internal::hashed_entry_t*)duplicate)->hash = st_internal::stored_hash(entry);
            duplicate->next = copy->bins[i];
            copy->bins[i] = duplicate;
        }
    }
    return copy;
}

namespace st_internal {

util_pool_t entry_pool = util_pool_of(sizeof(st_table_entry_t));
util_pool_t hashed_entry_pool = util_pool_of(sizeof(hashed_entry_t));

// Keeps the address of the link that leads to the entry, so unlinking needs no previous entry.
// With the reorder flag set, a find moves its entry to the head of the chain, so even a lookup
// changes the order that a walk in progress follows.
st_table_entry_t* find_entry(st_table_t* table, place_t place, const char* key) {
    st_table_entry_t** link = &table->bins[place.bin];
    while (*link && !holds_key(table, *link, key, place))
        link = &(*link)->next;
    st_table_entry_t* entry = *link;
    if (entry && table->reorder_flag && link != &table->bins[place.bin]) {
        *link = entry->next;
        entry->next = table->bins[place.bin];
        table->bins[place.bin] = entry;
    }
    return entry;
}

// Does not look for an equal key: a second entry for it goes to the head and hides the older one
// from find_entry. Null when memory ran out, with the entries as they were, though the bins may
// already have grown.
st_table_entry_t* add_entry(st_table_t* table, place_t place, const char* key, char* record) {
    if (table->num_entries / table->num_bins >= table->max_density) {
        if (rehash(table) != 1)
            return nullptr;
        // The bin in the caller's place was worked out for the old number of bins.
        place = place_of(table, key);
    }
    st_table_entry_t* entry = new_entry(table);
    if (!entry) return nullptr;
    entry->key = const_cast<char*>(key);
    entry->record = record;
    if (keeps_hashes(table)) ((hashed_entry_t*)entry)->hash = place.hash;
    entry->next = table->bins[place.bin];
    table->bins[place.bin] = entry;
    table->num_entries++;
    return entry;
}

} // namespace st_internal
