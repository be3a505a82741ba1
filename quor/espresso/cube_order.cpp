// Comparators that sort arrays of set pointers: by size stamp and words,
// lexically, and lexically outside a mask (distance-1 order).
#include "espresso/espresso.h"

namespace {

inline const unsigned int* set_at(const void* p) { return *static_cast<const set_t*>(p); }

// Data words from the last one down, unsigned, the larger word first.
inline int compare_words(const unsigned int* a, const unsigned int* b) {
    for (int w = set_word_count(a); w > 0; w--) {
        if (a[w] > b[w])
            return -1;
        if (a[w] < b[w])
            return 1;
    }
    return 0;
}

// The larger size stamp first, then the words.
inline int compare_descending(const unsigned int* a, const unsigned int* b) {
    unsigned int stamp_a = a[0] >> SET_STAMP_SHIFT, stamp_b = b[0] >> SET_STAMP_SHIFT;
    if (stamp_a > stamp_b)
        return -1;
    if (stamp_a < stamp_b)
        return 1;
    return compare_words(a, b);
}

} // namespace

int descend(const void* pa, const void* pb) { return compare_descending(set_at(pa), set_at(pb)); }

int ascend(const void* pa, const void* pb) { return -compare_descending(set_at(pa), set_at(pb)); }

int lex_order(const void* pa, const void* pb) { return compare_words(set_at(pa), set_at(pb)); }

int d1_order(const void* pa, const void* pb) {
    const unsigned int *a = set_at(pa), *b = set_at(pb), *mask = cube.scratch[0];
    for (int w = set_word_count(a); w > 0; w--) {
        unsigned int x = a[w] | mask[w], y = b[w] | mask[w];
        if (x > y)
            return -1;
        if (x < y)
            return 1;
    }
    return 0;
}

int desc1(const unsigned int* a, const unsigned int* b) {
    if (a == nullptr)
        return b == nullptr ? 0 : 1;
    if (b == nullptr)
        return -1;
    return compare_descending(a, b);
}
