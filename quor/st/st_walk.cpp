// Walking the entries of a hash table: st_foreach and generators. Both visit
// the bins in index order and each chain from its head (the entries of a
// slot table in the order they were made).
#include <cstdint>
#include <cstdlib>

#include "st/st.h"
#include "st/st_internal.h"
#include "util/util.h"

int st_foreach(st_table_t* table, st_foreach_t callback, char* arg) {
    if (st_internal::is_slot_table(table)) return st_internal::slot_foreach(table, callback, arg);
    for (int i = 0; i < table->num_bins; i++) {
        st_table_entry_t** link = &table->bins[i];
        while (*link) {
            st_table_entry_t* entry = *link;
            switch (callback(entry->key, entry->record, arg)) {
            case 1:
                return 0;
            case 2:
                *link = entry->next;
                st_internal::free_entry(table, entry);
                table->num_entries--;
                break;
            default:
                link = &entry->next;
                break;
            }
        }
    }
    return 1;
}

st_generator_t* st_init_gen(st_table_t* table) {
    st_generator_t* generator = ALLOC(st_generator_t, 1);
    if (!generator) return nullptr;
    generator->table = table;
    generator->entry = nullptr;
    generator->index = 0;
    return generator;
}

int st_gen(st_generator_t* generator, char** key, char** record) {
    if (st_internal::is_slot_table(generator->table))
        return st_internal::slot_gen(generator, key, record);
    if (!generator->entry) {
        /* the head of the next non-empty bin */
        const st_table_t* table = generator->table;
        while (generator->index < table->num_bins && !table->bins[generator->index])
            generator->index++;
        if (generator->index >= table->num_bins) return 0;
        generator->entry = table->bins[generator->index];
        generator->index++;
    }
    *key = generator->entry->key;
    if (record) *record = generator->entry->record;
    generator->entry = generator->entry->next;
    return 1;
}

int st_gen_int(st_generator_t* generator, char** key, int* record) {
    char* word;
    if (!st_gen(generator, key, &word)) return 0;
    if (record) *record = (int)(std::intptr_t)word;
    return 1;
}

void st_free_gen(st_generator_t* generator) { free(generator); }
