// The random variable order: every leaf takes a place of a pseudo-random
// permutation, the same for a table at the same address with the same
// entries.
#include <cstdint>
#include <vector>

#include "ntbdd/ntbdd_internal.h"
#include "util/util.h"

array_t* order_random(array_t*, st_table_t* leaves, int) {
    /* step 1 */
    int n = leaves->num_entries;
    if (n == 0)
        return nullptr;

    /* steps 2 and 3: draws from a shrinking pool */
    std::vector<int> pool;
    for (int i = 0; i < n; i++)
        pool.push_back(i);
    util_srandom((unsigned long)(uintptr_t)leaves);
    std::vector<int> permutation;
    while (!pool.empty()) {
        std::size_t index = (std::size_t)util_random() % pool.size();
        permutation.push_back(pool[index]);
        pool.erase(pool.begin() + (long)index);
    }

    /* step 4 */
    std::vector<char*> keys;
    st_generator_t* gen = st_init_gen(leaves);
    char* key;
    while (st_gen(gen, &key, nullptr))
        keys.push_back(key);
    st_free_gen(gen);
    for (int i = 0; i < n; i++)
        st_insert(leaves, keys[i], (char*)(intptr_t)permutation[i]);
    return nullptr;
}
