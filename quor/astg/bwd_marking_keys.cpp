// Markings as keys of the conversion tables (hash and comparison of their
// token counters) and as state names ("_%x" per counter).
#include <cstdint>
#include <cstdio>
#include <string>

#include "astg/astg_internal.h"

// The token counters' share of the state table's marking hash: each
// counter is mixed with its position (a plain exclusive or of the counters
// of a safe net is the parity of its token count, which would put every
// marking of a net with a constant token count into one bucket).
int bwd_marking_hash(const char* marking, int modulus) {
    uint64_t value = astg_counters_hash(((const astg_marking_t*)marking)->counts);
    return (int)(value % (uint64_t)modulus);
}

int bwd_marking_cmp(const char* a, const char* b) {
    return astg_ba_cmp(((astg_marking_t*)a)->counts, ((astg_marking_t*)b)->counts);
}

int bwd_marking_ptr_cmp(const void* a, const void* b) {
    return bwd_marking_cmp(*(const char* const*)a, *(const char* const*)b);
}

char* bwd_marking_string(astg_marking_t* marking) {
    /* a group per place (indices 0 to n-1; index n belongs to no place),
       so two markings that differ anywhere get different names */
    static std::string text;
    int n = marking->counts->n > 0 ? marking->counts->n : 0;
    text.resize((size_t)n * 9 + 1); // "_" and at most 8 hex digits per counter
    char* out = &text[0];
    for (int i = 0; i < n; i++) {
        /* "_%x" of the counter, written directly (this names every state) */
        char digits[8];
        int count = 0;
        unsigned int value = (unsigned int)marking->counts->counts[i];
        do {
            digits[count++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value);
        *out++ = '_';
        while (count > 0)
            *out++ = digits[--count];
    }
    text.resize((size_t)(out - &text[0]));
    return &text[0];
}

astg_scode bwd_astg_state_bit(astg_signal_t* signal) { return astg_state_bit(signal); }
