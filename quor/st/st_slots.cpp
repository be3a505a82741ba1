// Slot tables: open-addressed tables of string keys whose entries (key and
// record) lie in one block in the order they were made; the bins are 32-bit
// words, each naming one entry or none. A key is looked for from its home
// bin onwards, bin after bin, up to the first empty one. A word holds the
// index (plus one) of the entry it names and, while the table is small
// enough to leave it room, a tag of eight bits of that entry's hash, so that
// a search reads only the entries whose tags match. A new entry takes its
// key's home bin and the words from there up to the first empty bin move
// one bin on: the newest entry of a key is found first. An entry taken out
// leaves a null key in the block, and its word in the bins, until the table
// is next rebuilt, which closes the gaps (keeping the order of the entries)
// and places them anew from their keys' hashes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/mman.h>

#include "st/st.h"
#include "st/st_internal.h"
#include "util/util.h"
#include "util/util_large_pages.h"
#include "util/util_pool.h"

namespace st_internal {

namespace {

// Entries a table's block holds at most (its counts are ints).
constexpr long most_entries = (long)INT32_MAX - 1;

/* the block of entries: a small block from the allocator, a large one
   ones mapped on their own, so that growing them moves nothing and the room
   not yet used costs no memory */

#ifdef UTIL_POOL_PLAIN
constexpr bool maps_blocks = false;
#else
constexpr bool maps_blocks = true;
#endif
constexpr std::size_t mapped_bytes = 1 << 20;
constexpr std::size_t page_bytes = 4096;

inline bool is_mapped(std::size_t bytes) { return maps_blocks && bytes >= mapped_bytes; }
inline std::size_t mapped_size(std::size_t bytes) {
    return (bytes + page_bytes - 1) / page_bytes * page_bytes;
}

// A block of `old_bytes` resized to `bytes`, its first `used` bytes (no
// more than either size) kept; null (the old block still there) when memory
// ran out.
void* resize_block(void* block, std::size_t old_bytes, std::size_t bytes, std::size_t used) {
    bool was_mapped = block && is_mapped(old_bytes);
    if (!was_mapped && !is_mapped(bytes))
        return MMrealloc_checked(block, bytes, 1);
    void* moved;
    if (was_mapped && is_mapped(bytes)) {
        moved = mremap(block, mapped_size(old_bytes), mapped_size(bytes), MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            return nullptr;
#ifdef MADV_HUGEPAGE
        madvise(moved, mapped_size(bytes), MADV_HUGEPAGE);
#endif
    } else if (was_mapped) {
        /* a mapped block shrunk below the mapped size */
        moved = MMrealloc_checked(nullptr, bytes, 1);
        if (!moved)
            return nullptr;
        memcpy(moved, block, used);
        munmap(block, mapped_size(old_bytes));
        return moved;
    } else {
        /* starting on a large page, so that all of it can lie on them */
        moved = util_map_large_pages(bytes);
        if (!moved)
            return nullptr;
        if (block) {
            memcpy(moved, block, used);
            free(block);
        }
    }
    return moved;
}

void free_block(void* block, std::size_t bytes) {
    if (!block)
        return;
    if (is_mapped(bytes))
        munmap(block, mapped_size(bytes));
    else
        free(block);
}

inline std::size_t entries_bytes(long room) { return (std::size_t)room * sizeof(st_slot_t); }

/* bin words (their layout: st.h) */

// The word naming entry `index`, of hash `hash`.
inline std::uint32_t word_for(const st_table_t* table, long index, std::uint32_t hash) {
    return (std::uint32_t)(index + 1) | st_slot_tag_for(table, hash);
}

// The entries made (those taken out included) may fill at most this share
// of the bins, so that searches stay short and always meet an empty bin.
inline bool bins_hold(long made, long count) { return made * 4 <= count * 3; }

// A zeroed array of `count` bins, or null. A large one is mapped on its
// own, aligned for large pages where the system has them (lookups land
// anywhere in it), so that releasing it when the table grows gives its
// memory back instead of leaving it in the heap; a small one comes from the
// allocator. Released with free_bins.
inline std::size_t bins_bytes(std::size_t count) { return count * sizeof(std::uint32_t); }
inline bool bins_mapped(std::size_t count) {
    return maps_blocks && bins_bytes(count) >= mapped_bytes;
}

std::uint32_t* new_bins(std::size_t count) {
    std::size_t bytes = bins_bytes(count);
    if (!bins_mapped(count)) {
        std::uint32_t* bins = ALLOC(std::uint32_t, count);
        if (bins)
            memset(bins, 0, bytes);
        return bins;
    }
    return (std::uint32_t*)util_map_large_pages(bytes);
}

void free_bins(std::uint32_t* bins, std::size_t count) {
    if (!bins)
        return;
    if (bins_mapped(count))
        util_unmap_large_pages(bins, bins_bytes(count));
    else
        free(bins);
}

// The entry of the key of full hash `hash`, or null, searched for from bin
// `home` (the hash's bin) on.
st_slot_t* find_entry_from(const st_table_t* table, const char* key, std::uint32_t hash,
                           std::size_t home) {
    std::uint32_t mask = st_slot_index_mask(table);
    std::uint32_t tag = st_slot_tag_for(table, hash);
    const std::uint32_t* bins = bins_of(table);
    std::size_t count = (std::size_t)table->num_bins;
    for (std::size_t b = home;;) {
        std::uint32_t word = bins[b];
        if (!word)
            return nullptr;
        if ((word & ~mask) == tag) {
            st_slot_t* entry = &table->entries[(word & mask) - 1];
            if (entry->key && (entry->key == key || strcmp(entry->key, key) == 0))
                return entry;
        }
        if (++b == count)
            b = 0;
    }
}

// The entry of the key, or null.
st_slot_t* find_entry(const st_table_t* table, const char* key, std::uint32_t hash) {
    return find_entry_from(table, key, hash, slot_bin(hash, (std::size_t)table->num_bins));
}

// Puts `word` in bin `b`, moving the words from there up to the first empty
// bin one bin on.
inline void place_word(std::uint32_t* bins, std::size_t count, std::size_t b, std::uint32_t word) {
    while ((word = std::exchange(bins[b], word)) != 0)
        if (++b == count)
            b = 0;
}

// Places the entries anew on `count` bins, closing the gaps left in the
// block by the entries taken out; 0 (the table unchanged) when the bins
// cannot be had.
int rebuild(st_table_t* table, std::size_t count) {
    std::uint32_t* bins = new_bins(count);
    if (!bins)
        return 0;
    st_slot_t* entries = table->entries;
    long kept = 0;
    for (long i = 0; i < table->num_made; i++) {
        if (!entries[i].key)
            continue;
        entries[kept] = entries[i];
        std::uint32_t hash = slot_hash(entries[kept].key);
        place_word(bins, count, slot_bin(hash, count), word_for(table, kept, hash));
        kept++;
    }
    free_bins(bins_of(table), (std::size_t)table->num_bins);
    table->bins = (st_table_entry_t**)bins;
    table->num_bins = (int)count;
    table->num_made = (int)kept;
    return 1;
}

// Drops the tags from every word, once the block has grown past the
// entries whose indices leave room for them.
void drop_tags(st_table_t* table) {
    std::uint32_t* bins = bins_of(table);
    for (int b = 0; b < table->num_bins; b++)
        bins[b] &= ~st_slot_tag_mask;
}

// Makes `entries`, with room for `room` entries, the table's block; the
// bins' tags go when the block outgrows what they can tell apart.
void take_entries(st_table_t* table, void* entries, long room) {
    table->entries = (st_slot_t*)entries;
    bool was_tagged = st_slot_is_tagged(table);
    table->entries_room = (int)room;
    if (was_tagged && !st_slot_is_tagged(table))
        drop_tags(table);
}

// Moves the entries made to a block with room for `room` of them (more
// than the entries made): a block of the mapped size has the room that
// fills its large pages. 0 (the table unchanged) when memory ran out.
int resize_entries(st_table_t* table, long room) {
    if (is_mapped(entries_bytes(room))) {
        std::size_t bytes = (entries_bytes(room) + util_large_page_bytes - 1) /
                            util_large_page_bytes * util_large_page_bytes;
        long filling = (long)(bytes / sizeof(st_slot_t));
        room = filling < most_entries ? filling : most_entries;
    }
    void* entries = resize_block(table->entries, entries_bytes(table->entries_room),
                                 entries_bytes(room), entries_bytes(table->num_made));
    if (!entries)
        return 0;
    take_entries(table, entries, room);
    return 1;
}

// Makes room for one more entry: the entries placed anew on twice as many
// bins (made odd) once the entries made (those taken out included) would
// fill too many of them, or on as many when most of those made are taken
// out, and a larger block once it is full. 0 when memory ran out.
int make_room(st_table_t* table) {
    if (!bins_hold((long)table->num_made + 1, table->num_bins)) {
        long needed = (((long)table->num_entries + 1) * 4 + 2) / 3 + 1;
        long count = 2L * table->num_bins + 1;
        if (table->num_entries < table->num_made / 2)
            count = table->num_bins;
        if (count < needed)
            count = needed | 1;
        if (count > (long)INT32_MAX || !rebuild(table, (std::size_t)count))
            return 0;
    }
    if (table->num_made == table->entries_room) {
        long room = (long)table->entries_room + table->entries_room / 2 + 8;
        if (room > most_entries)
            room = most_entries;
        if (room <= table->entries_room || !resize_entries(table, room))
            return 0;
    }
    return 1;
}

// Gives the block room for `room` entries at once. 0 (the table unchanged)
// when memory ran out.
int reserve_entries(st_table_t* table, long room) {
    if (room > most_entries)
        room = most_entries;
    return room <= table->entries_room || resize_entries(table, room);
}

// A new entry for the key, found first among those of its key, room made
// before.
st_slot_t* new_entry(st_table_t* table, const char* key, std::uint32_t hash, char* record) {
    long made = table->num_made;
    std::size_t count = (std::size_t)table->num_bins;
    place_word(bins_of(table), count, slot_bin(hash, count), word_for(table, made, hash));
    st_slot_t* entry = &table->entries[made];
    entry->key = const_cast<char*>(key);
    entry->record = record;
    table->num_made++;
    table->num_entries++;
    return entry;
}

// Leaves the entry's place empty; its word stays in the bins, naming a null
// key, until the next rebuild.
void take_out(st_table_t* table, st_slot_t* entry) {
    entry->key = nullptr;
    entry->record = nullptr;
    table->num_entries--;
}

} // namespace

st_table_t* slot_table_new(int count) {
    st_table_t* table = new_header(strcmp, st_slothash, count, 0, 1.5, 0);
    if (!table)
        return nullptr;
    std::uint32_t* bins = new_bins((std::size_t)count);
    if (!bins) {
        free(table);
        return nullptr;
    }
    table->bins = (st_table_entry_t**)bins;
    return table;
}

st_table_t* slot_table_copy(const st_table_t* table) {
    st_table_t* copy = ALLOC(st_table_t, 1);
    if (!copy)
        return nullptr;
    *copy = *table;
    long room = table->entries_room;
    copy->bins = (st_table_entry_t**)new_bins((std::size_t)table->num_bins);
    copy->entries = room ? (st_slot_t*)resize_block(nullptr, 0, entries_bytes(room), 0) : nullptr;
    if (!copy->bins || (room && !copy->entries)) {
        free_bins(bins_of(copy), (std::size_t)copy->num_bins);
        free_block(copy->entries, entries_bytes(room));
        free(copy);
        return nullptr;
    }
    memcpy(copy->bins, table->bins, bins_bytes((std::size_t)table->num_bins));
    if (table->num_made)
        memcpy(copy->entries, table->entries, entries_bytes(table->num_made));
    return copy;
}

void slot_table_free(st_table_t* table) {
    free_bins(bins_of(table), (std::size_t)table->num_bins);
    free_block(table->entries, entries_bytes(table->entries_room));
    free(table);
}

st_slot_t* slot_find(st_table_t* table, const char* key) {
    return find_entry(table, key, slot_hash(key));
}

st_slot_t* slot_find_or_add(st_table_t* table, const char* key, bool* found) {
    std::uint32_t hash = slot_hash(key);
    st_slot_t* entry = find_entry(table, key, hash);
    *found = entry != nullptr;
    if (entry)
        return entry;
    return make_room(table) ? new_entry(table, key, hash, nullptr) : nullptr;
}

int slot_add(st_table_t* table, const char* key, char* record) {
    if (!make_room(table))
        return -10000;
    new_entry(table, key, slot_hash(key), record);
    return 1;
}

int slot_remove(st_table_t* table, const char* key, char** stored_key, char** record) {
    st_slot_t* entry = find_entry(table, key, slot_hash(key));
    if (!entry)
        return 0;
    *stored_key = entry->key;
    if (record)
        *record = entry->record;
    take_out(table, entry);
    return 1;
}

int slot_foreach(st_table_t* table, st_foreach_t callback, char* arg) {
    for (long e = 0; e < table->num_made; e++) {
        st_slot_t* entry = &table->entries[e];
        if (!entry->key)
            continue;
        switch (callback(entry->key, entry->record, arg)) {
        case 1:
            return 0;
        case 2:
            take_out(table, entry);
            break;
        default:
            break;
        }
    }
    return 1;
}

int slot_gen(st_generator_t* generator, char** key, char** record) {
    const st_table_t* table = generator->table;
    for (; generator->index < table->num_made; generator->index++) {
        const st_slot_t* entry = &table->entries[generator->index];
        if (entry->key) {
            generator->index++;
            *key = entry->key;
            if (record)
                *record = entry->record;
            return 1;
        }
    }
    return 0;
}

} // namespace st_internal

int st_slot_reserve(st_table_t* table, int entries) {
    return st_internal::reserve_entries(table, entries);
}

std::uint32_t st_slot_key_hash(const char* key) { return st_internal::slot_hash(key); }

std::uint32_t st_slot_key_hash_of(const char* key, std::size_t length) {
    return st_internal::slot_hash_of(key, length);
}

const st_slot_t* st_slot_find(const st_table_t* table, const char* key, std::uint32_t hash,
                              int home) {
    return st_internal::find_entry_from(table, key, hash, (std::size_t)home);
}

void st_slot_prefetch(const st_table_t* table, std::uint32_t hash, int home, int step) {
    const std::uint32_t* bins = st_internal::bins_of(table);
    if (step == 0) {
        /* the run from the home on may cross into the next line */
        std::size_t last = (std::size_t)home + 15;
        __builtin_prefetch(bins + home);
        __builtin_prefetch(bins + (last < (std::size_t)table->num_bins ? last : home));
        return;
    }
    if (const st_slot_t* entry = st_slot_likely_entry(table, hash, (std::size_t)home))
        st_slot_prefetch_entry(entry, step);
}
