// Integer keys and records as table words, and the keys of a table in
// generator order.
#pragma once

#include <cstdint>
#include <vector>

#include "st/st.h"

namespace st_test {

inline char* word(long value) { return reinterpret_cast<char*>(static_cast<std::intptr_t>(value)); }
inline long number(const char* word) {
    return static_cast<long>(reinterpret_cast<std::intptr_t>(word));
}

inline st_table_t* int_table() { return st_init_table(st_numcmp, st_numhash); }

inline std::vector<long> keys_in_order(st_table_t* table) {
    std::vector<long> keys;
    st_generator_t* gen = st_init_gen(table);
    char* key;
    while (st_gen(gen, &key, nullptr))
        keys.push_back(number(key));
    st_free_gen(gen);
    return keys;
}

// Keys of one bin, head first.
inline std::vector<long> chain(const st_table_t* table, int bin) {
    std::vector<long> keys;
    for (const st_table_entry_t* e = table->bins[bin]; e; e = e->next)
        keys.push_back(number(e->key));
    return keys;
}

} // namespace st_test
