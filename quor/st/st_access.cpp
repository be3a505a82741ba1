// Looking up, entering and removing keys of a hash table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "st/st.h"
#include "st/st_internal.h"

using st_internal::find_entry;
using st_internal::place_of;
using st_internal::place_t;

using st_internal::is_slot_table;

// Each operation branches on the table's kind: a slot table goes to the slot functions, while a
// chained one has its key's place computed once and passed to find_entry, then to add_entry if a
// new entry is needed. For lookups and inserts 1 means the key was there and 0 that it was not;
// operations that add return -10000 when memory runs out. A lookup can relink a chain when the
// reorder flag is set, so it may change the table.
int st_lookup(st_table_t* table, const char* key, char** record) {
    if (is_slot_table(table)) {
        st_slot_t* slot = st_internal::slot_find(table, key);
        if (slot && record) *record = slot->record;
        return slot ? 1 : 0;
    }
    st_table_entry_t* entry = find_entry(table, place_of(table, key), key);
    if (!entry) return 0;
    if (record) *record = entry->record;
    return 1;
}

int st_lookup_int(st_table_t* table, const char* key, int* record) {
    if (is_slot_table(table)) {
        st_slot_t* slot = st_internal::slot_find(table, key);
        // The record word itself holds the integer, so it is narrowed and not dereferenced.
        if (slot && record) *record = (int)(std::intptr_t)slot->record;
        return slot ? 1 : 0;
    }
    st_table_entry_t* entry = find_entry(table, place_of(table, key), key);
    if (!entry) return 0;
    if (record) *record = (int)(std::intptr_t)entry->record;
    return 1;
}

int st_insert(st_table_t* table, const char* key, char* record) {
    if (is_slot_table(table)) {
        bool found;
        st_slot_t* slot = st_internal::slot_find_or_add(table, key, &found);
        if (!slot) return -10000;
        slot->record = record;
        return found ? 1 : 0;
    }
    place_t place = place_of(table, key);
    st_table_entry_t* entry = find_entry(table, place, key);
    if (entry) {
        // Only the record changes: the entry keeps the key pointer it was made with, so that first
        // string must stay alive.
        entry->record = record;
        return 1;
    }
    return st_internal::add_entry(table, place, key, record) ? 0 : -10000;
}

// Skips the search, so the caller must know the key is absent; success gives 1 here, where
// st_insert gives 0 for a new key.
int st_add_direct(st_table_t* table, const char* key, char* record) {
    if (is_slot_table(table)) return st_internal::slot_add(table, key, record);
    return st_internal::add_entry(table, place_of(table, key), key, record) ? 1 : -10000;
}

int st_find_or_add(st_table_t* table, const char* key, char*** slot) {
    if (is_slot_table(table)) {
        bool found;
        st_slot_t* entry = st_internal::slot_find_or_add(table, key, &found);
        if (!entry) return -10000;
        // This points into the block of entries, so a later addition that moves the block leaves
        // it dangling.
        if (slot) *slot = &entry->record;
        return found ? 1 : 0;
    }
    place_t place = place_of(table, key);
    st_table_entry_t* entry = find_entry(table, place, key);
    int found = entry ? 1 : 0;
    if (!entry) {
        // The place is stale after this call, since growing changes the bin count it was computed
        // from.
        entry = st_internal::add_entry(table, place, key, nullptr);
        if (!entry) return -10000;
    }
    if (slot) *slot = &entry->record;
    return found;
}

int st_find(st_table_t* table, const char* key, char*** slot) {
    if (is_slot_table(table)) {
        st_slot_t* entry = st_internal::slot_find(table, key);
        if (entry && slot) *slot = &entry->record;
        return entry ? 1 : 0;
    }
    st_table_entry_t* entry = find_entry(table, place_of(table, key), key);
    if (!entry) return 0;
    if (slot) *slot = &entry->record;
    return 1;
}

namespace {

// Unlinks and releases the entry of the key; its key and record are handed
// out. 0 when the key is absent.
int remove_entry(st_table_t* table, const char* key, char** stored_key, char** record) {
    if (st_internal::is_slot_table(table))
        return st_internal::slot_remove(table, key, stored_key, record);
    place_t place = place_of(table, key);
    // Walking by the address of the link makes head and inner entries alike: removing B from A, B,
    // C stores C into A's next.
    st_table_entry_t** link = &table->bins[place.bin];
    while (*link && !st_internal::holds_key(table, *link, key, place))
        link = &(*link)->next;
    st_table_entry_t* entry = *link;
    if (!entry) return 0;
    *link = entry->next;
    *stored_key = entry->key;
    // Key and record are read out before the entry goes back to its pool.
    if (record) *record = entry->record;
    st_internal::free_entry(table, entry);
    table->num_entries--;
    return 1;
}

} // namespace

// On success *key becomes the stored pointer, letting the caller release the string the table
// held.
int st_delete(st_table_t* table, char** key, char** record) {
    return remove_entry(table, *key, key, record);
}

int st_delete_int(st_table_t* table, int* key, char** record) {
    char* stored_key;
    if (!remove_entry(table, (const char*)(std::intptr_t)*key, &stored_key, record)) return 0;
    *key = (int)(std::intptr_t)stored_key;
    return 1;
}

char* st_slot_key(const st_table_t* table, char** slot) {
    if (is_slot_table(table))
        return ((st_slot_t*)((char*)slot - offsetof(st_slot_t, record)))->key;
    return ((st_table_entry_t*)((char*)slot - offsetof(st_table_entry_t, record)))->key;
}
