// Slot tables: chained tables of string keys whose entries (key, record,
// the next entry's index and the key's full hash) lie in one block in the
// order they were made, and whose bins are 32-bit words naming the head of
// each chain. A new entry goes to the head of its chain. An entry taken out
// is unlinked and leaves a null key in the block until the table is next
// rebuilt, which closes the gaps (keeping the order of the entries) and
// chains them anew from their stored hashes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "st/st.h"
#include "st/st_internal.h"
#include "util/util.h"
#include "util/util_pool.h"

namespace st_internal {

namespace {

// Entries a table's block holds at most (its counts are ints).
constexpr long most_entries = (long)INT32_MAX - 1;

/* the block of entries: small blocks from the allocator, large ones mapped
   on their own, so that growing them moves no entry and the room not yet
   used costs no memory */

#ifdef UTIL_POOL_PLAIN
constexpr bool maps_blocks = false;
#else
constexpr bool maps_blocks = true;
#endif
constexpr std::size_t mapped_bytes = 1 << 20;
constexpr std::size_t page_bytes = 4096;

inline std::size_t entries_bytes(long room) {
    return (std::size_t)room * sizeof(st_slot_t);
}
inline bool is_mapped(long room) { return maps_blocks && entries_bytes(room) >= mapped_bytes; }
inline std::size_t mapped_size(long room) {
    return (entries_bytes(room) + page_bytes - 1) / page_bytes * page_bytes;
}

// The block of a table's entries resized from `old_room` to `room` entries,
// the first `used` kept; null (the old block still there) when memory ran
// out.
st_slot_t* resize_entries(st_slot_t* block, long old_room, long room, long used) {
    if (!is_mapped(room))
        return (st_slot_t*)MMrealloc_checked(block, (std::size_t)room, sizeof(st_slot_t));
    void* moved;
    if (block && is_mapped(old_room)) {
        moved = mremap(block, mapped_size(old_room), mapped_size(room), MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            return nullptr;
    } else {
        moved = mmap(nullptr, mapped_size(room), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (moved == MAP_FAILED)
            return nullptr;
        if (block) {
            memcpy(moved, block, entries_bytes(used));
            free(block);
        }
    }
#ifdef MADV_HUGEPAGE
    madvise(moved, mapped_size(room), MADV_HUGEPAGE);
#endif
    return (st_slot_t*)moved;
}

void free_entries(st_slot_t* block, long room) {
    if (!block)
        return;
    if (is_mapped(room))
        munmap(block, mapped_size(room));
    else
        free(block);
}

// A zeroed array of `count` bins, or null. A large one is mapped on its
// own, aligned for large pages where the system has them (lookups land
// anywhere in it), so that releasing it when the table grows gives its
// memory back instead of leaving it in the heap; a small one comes from the
// allocator. Released with free_bins.
constexpr std::size_t large_page_bytes = 2 << 20;

inline std::size_t bins_bytes(std::size_t count) { return count * sizeof(std::uint32_t); }
inline bool bins_mapped(std::size_t count) { return maps_blocks && bins_bytes(count) >= mapped_bytes; }

std::uint32_t* new_bins(std::size_t count) {
    std::size_t bytes = bins_bytes(count);
    if (!bins_mapped(count)) {
        std::uint32_t* bins = ALLOC(std::uint32_t, count);
        if (bins)
            memset(bins, 0, bytes);
        return bins;
    }
    /* map a large page more and unmap the ends beyond the aligned part */
    std::size_t size = (bytes + page_bytes - 1) / page_bytes * page_bytes;
    std::size_t span = size + large_page_bytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    std::uintptr_t start = ((std::uintptr_t)mapped + large_page_bytes - 1) & ~(std::uintptr_t)(large_page_bytes - 1);
    std::size_t head = start - (std::uintptr_t)mapped;
    if (head)
        munmap(mapped, head);
    if (span - head - size)
        munmap((char*)start + size, span - head - size);
#ifdef MADV_HUGEPAGE
    madvise((void*)start, size, MADV_HUGEPAGE);
#endif
    return (std::uint32_t*)start;
}

void free_bins(std::uint32_t* bins, std::size_t count) {
    if (!bins)
        return;
    if (bins_mapped(count))
        munmap(bins, (bins_bytes(count) + page_bytes - 1) / page_bytes * page_bytes);
    else
        free(bins);
}

// The entry of the key and the link that names it, or null.
st_slot_t* find_entry(const st_table_t* table, const char* key, std::uint32_t hash,
                      std::uint32_t** link) {
    std::uint32_t* named = &bins_of(table)[slot_bin(hash, (std::size_t)table->num_bins)];
    while (*named) {
        st_slot_t* entry = &table->entries[*named - 1];
        if (entry->hash == hash && (entry->key == key || strcmp(entry->key, key) == 0)) {
            if (link)
                *link = named;
            return entry;
        }
        named = &entry->next;
    }
    return nullptr;
}

// Chains the entries anew on `count` bins, closing the gaps left in the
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
        std::uint32_t* head = &bins[slot_bin(entries[kept].hash, count)];
        entries[kept].next = *head;
        *head = (std::uint32_t)(kept + 1);
        kept++;
    }
    free_bins(bins_of(table), (std::size_t)table->num_bins);
    table->bins = (st_table_entry_t**)bins;
    table->num_bins = (int)count;
    table->num_made = (int)kept;
    return 1;
}

// Makes room for one more entry: the chains rebuilt on twice as many bins
// (made odd) once the entries made (those taken out included) would
// outnumber the bins, and a larger block once it is full. 0 when memory ran
// out.
int make_room(st_table_t* table) {
    if ((long)table->num_made + 1 > (long)table->num_bins) {
        long needed = 2 * ((long)table->num_entries + 1) + 1;
        long count = needed > 2L * table->num_bins + 1 ? needed : 2L * table->num_bins + 1;
        if (table->num_entries < table->num_made / 2)
            count = needed > table->num_bins ? needed : table->num_bins;
        if (count > (long)INT32_MAX || !rebuild(table, (std::size_t)count))
            return 0;
    }
    if (table->num_made == table->entries_room) {
        long room = (long)table->entries_room + table->entries_room / 2 + 8;
        if (room > most_entries)
            room = most_entries;
        if (room <= table->entries_room)
            return 0;
        st_slot_t* entries =
            resize_entries(table->entries, table->entries_room, room, table->num_made);
        if (!entries)
            return 0;
        table->entries = entries;
        table->entries_room = (int)room;
    }
    return 1;
}

// A new entry for the key at the head of its chain, room made before.
st_slot_t* new_entry(st_table_t* table, const char* key, std::uint32_t hash, char* record) {
    long made = table->num_made;
    std::uint32_t* head = &bins_of(table)[slot_bin(hash, (std::size_t)table->num_bins)];
    st_slot_t* entry = &table->entries[made];
    entry->key = const_cast<char*>(key);
    entry->record = record;
    entry->next = *head;
    entry->hash = hash;
    *head = (std::uint32_t)(made + 1);
    table->num_made++;
    table->num_entries++;
    return entry;
}

// Unlinks the entry that `link` names and leaves its place empty.
void take_out(st_table_t* table, std::uint32_t* link) {
    st_slot_t* entry = &table->entries[*link - 1];
    *link = entry->next;
    entry->key = nullptr;
    entry->record = nullptr;
    entry->next = 0;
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
    copy->bins = (st_table_entry_t**)new_bins((std::size_t)table->num_bins);
    copy->entries = table->entries_room
                        ? resize_entries(nullptr, 0, table->entries_room, 0)
                        : nullptr;
    if (!copy->bins || (table->entries_room && !copy->entries)) {
        free_bins(bins_of(copy), (std::size_t)copy->num_bins);
        free_entries(copy->entries, table->entries_room);
        free(copy);
        return nullptr;
    }
    memcpy(copy->bins, table->bins, sizeof(std::uint32_t) * (std::size_t)table->num_bins);
    if (table->num_made)
        memcpy(copy->entries, table->entries, entries_bytes(table->num_made));
    return copy;
}

void slot_table_free(st_table_t* table) {
    free_bins(bins_of(table), (std::size_t)table->num_bins);
    free_entries(table->entries, table->entries_room);
    free(table);
}

st_slot_t* slot_find(st_table_t* table, const char* key) {
    return find_entry(table, key, slot_hash(key), nullptr);
}

st_slot_t* slot_find_or_add(st_table_t* table, const char* key, bool* found) {
    std::uint32_t hash = slot_hash(key);
    st_slot_t* entry = find_entry(table, key, hash, nullptr);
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
    std::uint32_t* link;
    st_slot_t* entry = find_entry(table, key, slot_hash(key), &link);
    if (!entry)
        return 0;
    *stored_key = entry->key;
    if (record)
        *record = entry->record;
    take_out(table, link);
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
        case 2: {
            /* the link that names this entry, along its chain */
            std::uint32_t* link = &bins_of(table)[slot_bin(entry->hash, (std::size_t)table->num_bins)];
            while (*link != (std::uint32_t)(e + 1))
                link = &table->entries[*link - 1].next;
            take_out(table, link);
            break;
        }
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
