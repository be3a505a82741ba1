// Markings as keys of the conversion tables (hash and comparison of their
// token counters) and as state names ("_%x" per counter).
#include <cstring>
#include <string>

#include "astg/astg_internal.h"

int bwd_marking_hash(const char* marking, int modulus) {
    const astg_ba_t* counts = ((const astg_marking_t*)marking)->counts;
    unsigned int value = 0;
    for (int i = 0; i <= counts->n; i++)
        value ^= (unsigned int)counts->counts[i];
    return (int)(value % (unsigned int)modulus);
}

int bwd_marking_cmp(const char* a, const char* b) {
    const astg_ba_t* first = ((const astg_marking_t*)a)->counts;
    const astg_ba_t* second = ((const astg_marking_t*)b)->counts;
    if (first->n != second->n)
        return first->n - second->n;
    return memcmp(first->counts, second->counts, sizeof(int) * (size_t)(first->n + 1));
}

int bwd_marking_ptr_cmp(const void* a, const void* b) {
    return bwd_marking_cmp(*(const char* const*)a, *(const char* const*)b);
}

char* bwd_marking_string(astg_marking_t* marking) {
    /* a group per place (indices 0 to n-1; index n belongs to no place),
       so two markings that differ anywhere get different names */
    static std::string text;
    text.clear();
    char group[16];
    for (int i = 0; i < marking->counts->n; i++) {
        snprintf(group, sizeof group, "_%x", (unsigned int)marking->counts->counts[i]);
        text += group;
    }
    return &text[0];
}

astg_scode bwd_astg_state_bit(astg_signal_t* signal) { return astg_state_bit(signal); }
