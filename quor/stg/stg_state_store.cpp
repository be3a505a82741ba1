// The store of packed states of an extraction: 32 latch values to a word,
// one canonical copy per distinct state, kept in chunks of 1000 states.
#include "stg/stg_internal.h"
#include "util/util.h"

namespace {

constexpr int states_per_chunk = 1000;

} // namespace

// Words per packed state, kept global because the table's compare and hash callbacks receive no
// extraction. It must hold the current extraction's width before any lookup.
int stg_internal::stg_longs_per_state = 1;

int stg_internal::stg_statecmp(const char* a, const char* b) {
    const unsigned* left = (const unsigned*)a;
    const unsigned* right = (const unsigned*)b;
    for (int w = stg_longs_per_state - 1; w >= 0; w--) {
        if (left[w] > right[w])
            return 1;
        if (left[w] < right[w])
            return -1;
    }
    return 0;
}

// Only the first word is hashed, so states that differ only in latches from 32 up share a bucket
// and are told apart by stg_statecmp. The unsigned remainder keeps the index non-negative.
int stg_internal::stg_statehash(const char* a, int modulus) {
    return (int)(*(const unsigned*)a % (unsigned)modulus);
}

void stg_internal::stg_init_state_hash(stg_extraction_t* x) {
    // Rounds up to whole words: 32 latches take 1 word, 33 take 2.
    stg_longs_per_state = (x->nlatch - 1) / stg_bits_per_long + 1;
    x->stg_sizeof_chunk = states_per_chunk * stg_longs_per_state;
    x->stg_hash_space = nullptr;
    x->stg_num_chunks = 0;
    x->stg_position_in_chunk = states_per_chunk; // no chunk yet: the first state opens one
    x->stg_storelist = st_init_table(stg_statecmp, stg_statehash);
    x->hashed_state = ALLOC(unsigned, stg_longs_per_state);
}

void stg_internal::stg_end_state_hash(stg_extraction_t* x) {
    for (int i = 0; i < x->stg_num_chunks; i++)
        FREE(x->stg_hash_space[i]);
    FREE(x->stg_hash_space);
    x->stg_num_chunks = 0;
    if (x->stg_storelist)
        st_free_table(x->stg_storelist);
    x->stg_storelist = nullptr;
    FREE(x->hashed_state);
}

unsigned* stg_internal::stg_get_state_hash(stg_extraction_t* x) {
    /* a new chunk when the last one is full */
    if (x->stg_position_in_chunk == states_per_chunk) {
        // Only the list of chunk pointers may move here; the chunks stay in place, so slots handed
        // out earlier remain valid.
        x->stg_hash_space = REALLOC(unsigned*, x->stg_hash_space, x->stg_num_chunks + 1);
        x->stg_hash_space[x->stg_num_chunks++] = ALLOC(unsigned, x->stg_sizeof_chunk);
        x->stg_position_in_chunk = 0;
    }
    unsigned* slot = x->stg_hash_space[x->stg_num_chunks - 1] +
                     (long)x->stg_position_in_chunk * stg_longs_per_state;
    x->stg_position_in_chunk++;
    return slot;
}

// Equal latch values give the same pointer until stg_end_state_hash, so callers can compare states
// by address. Any value other than 1 is packed as 0.
unsigned* stg_internal::shashcode(stg_extraction_t* x, const int* values) {
    /* pack the values into the scratch state */
    for (int w = 0; w < stg_longs_per_state; w++)
        x->hashed_state[w] = 0;
    // Latch 33, for example, lands in word 1, bit 1.
    for (int k = 0; k < x->nlatch; k++)
        if (values[k] == 1)
            x->hashed_state[k / stg_bits_per_long] |= 1u << (k % stg_bits_per_long);

    /* the stored copy, or a new one */
    char* stored;
    if (st_lookup(x->stg_storelist, (const char*)x->hashed_state, &stored))
        return (unsigned*)stored;
    // The table keeps the key's address, so the key must be a lasting slot and not the scratch
    // state, which the next call overwrites.
    unsigned* slot = stg_get_state_hash(x);
    for (int w = 0; w < stg_longs_per_state; w++)
        slot[w] = x->hashed_state[w];
    st_insert(x->stg_storelist, (const char*)slot, (char*)slot);
    return slot;
}

// Undoes the packing of shashcode; values needs room for nlatch entries, each set to 0 or 1.
void stg_internal::stg_translate_hashed_code(stg_extraction_t* x, const unsigned* packed,
                                             int* values) {
    for (int k = 0; k < x->nlatch; k++)
        values[k] = (int)((packed[k / stg_bits_per_long] >> (k % stg_bits_per_long)) & 1u);
}
