// Set families: creation through the recycling list of family records,
// copying, growth, joining, unions and intersections, activity and counts.
#include <array>
#include <climits>
#include <cstring>
#include <utility>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"
#include "util/util_pool.h"

set_family_t* set_family_garbage = nullptr;

namespace {

inline std::size_t words_of(const set_family_t* A, int sets) {
    return (std::size_t)sets * (std::size_t)A->set_words;
}

void copy_sets(set_t to, const set_family_t* A) {
    if (A->count > 0)
        memcpy(to, A->data, sizeof(unsigned int) * words_of(A, A->count));
}

// A new record, made when the recycling list is empty, carries the room for
// its first sets (at most this many words) right after it in its block; the
// family's data is that room until it outgrows it. A recycled record keeps
// its block; a record from a pool (whose room is known by its pool) uses
// the room again for sets that fit, other data gets a block of its own.
constexpr std::size_t max_own_words = 256;

// New records with room for up to this many words come from pools, one per
// size in steps of two words, so that the many small covers of a network
// cost no allocator header and no rounding. Released, they go to the
// recycling list as the others do, and back to their pools from there.
constexpr int max_pooled_words = 64;
constexpr int record_pool_count = max_pooled_words / 2 + 1;

template <std::size_t... K>
constexpr std::array<util_pool_t, sizeof...(K)> record_pools_of(std::index_sequence<K...>) {
    return {util_pool_of(sizeof(set_family_t) + 2 * K * sizeof(unsigned int))...};
}
// Pool k holds records with room for 2k words (pool 0 is never used).
std::array<util_pool_t, record_pool_count> record_pools =
    record_pools_of(std::make_index_sequence<record_pool_count>{});

// The room right after a record (the end of its block when it has none,
// which no other block starts at).
inline set_t own_room(set_family_t* A) { return reinterpret_cast<unsigned int*>(A + 1); }

void release_data(set_family_t* A) {
    if (A->data != own_room(A))
        FREE(A->data);
    A->data = nullptr;
}

} // namespace

set_family_t* sf_new(int num, int size) {
    int set_words = words_for_size(size) + 1;
    std::size_t words = (std::size_t)num * (std::size_t)set_words;
    set_family_t* A;
    bool own = false;
    if (set_family_garbage) {
        /* a recycled record from a pool still has its room for the sets */
        A = set_family_garbage;
        set_family_garbage = A->next_free;
        own = A->record_pool && words > 0 && words <= 2 * (std::size_t)A->record_pool;
    } else if (words > 0 && words <= (std::size_t)max_pooled_words) {
        /* a small new record from the pool of its size, with its sets */
        own = true;
        int pool = (int)(words + 1) / 2;
        A = (set_family_t*)util_pool_alloc(&record_pools[pool]);
        A->record_pool = pool;
    } else {
        /* a new record carries the room for its first sets */
        own = words > 0 && words <= max_own_words;
        A = (set_family_t*)MMalloc_checked(
            1, sizeof(set_family_t) + (own ? sizeof(unsigned int) * words : 0));
        A->record_pool = 0;
    }
    A->sf_size = size;
    A->set_words = set_words;
    A->capacity = num;
    A->count = 0;
    A->active_sets = 0;
    A->data = own ? own_room(A) : ALLOC(unsigned int, words);
    return A;
}

set_family_t* sf_save(const set_family_t* A) {
    set_family_t* R = sf_new(A->count, A->sf_size);
    copy_sets(R->data, A);
    R->count = A->count;
    R->active_sets = A->active_sets;
    return R;
}

set_family_t* sf_copy(set_family_t* R, const set_family_t* A) {
    R->sf_size = A->sf_size;
    R->set_words = A->set_words;
    R->count = A->count;
    R->active_sets = A->active_sets;
    copy_sets(R->data, A);
    return R;
}

void sf_free(set_family_t* A) {
    release_data(A);
    A->next_free = set_family_garbage;
    set_family_garbage = A;
}

void sf_cleanup() {
    while (set_family_t* A = set_family_garbage) {
        set_family_garbage = A->next_free;
        if (A->record_pool)
            util_pool_free(&record_pools[A->record_pool], A);
        else
            MMfree(A);
    }
}

set_family_t* sf_addset(set_family_t* A, const unsigned int* s) {
    if (A->count >= A->capacity) {
        // s may be one of A's own sets; find it again after the block moves
        const unsigned int* block = A->data;
        bool own = s >= block && s < block + words_of(A, A->capacity);
        std::size_t offset = own ? (std::size_t)(s - block) : 0;
        long long capacity = (long long)A->capacity + A->capacity / 2 + 1;
        if (capacity > INT_MAX)
            capacity = INT_MAX;
        if (A->data == own_room(A)) {
            set_t data = (unsigned int*)MMgrow(nullptr, words_of(A, (int)capacity),
                                               sizeof(unsigned int), A->count, "cubes");
            copy_sets(data, A);
            A->data = data;
        } else {
            A->data = (unsigned int*)MMgrow(A->data, words_of(A, (int)capacity),
                                            sizeof(unsigned int), A->count, "cubes");
        }
        A->capacity = (int)capacity;
        if (own)
            s = A->data + offset;
    }
    set_copy(sf_set(A, A->count), s);
    A->count++;
    return A;
}

void sf_delset(set_family_t* A, int i) {
    A->count--;
    set_copy(sf_set(A, i), sf_set(A, A->count));
}

set_family_t* sf_join(const set_family_t* A, const set_family_t* B) {
    if (A->sf_size != B->sf_size)
        fatal("sf_join: sf_size mismatch");
    set_family_t* R = sf_new(A->count + B->count, A->sf_size);
    copy_sets(R->data, A);
    copy_sets(R->data + words_of(A, A->count), B);
    R->count = A->count + B->count;
    R->active_sets = A->active_sets + B->active_sets;
    return R;
}

set_family_t* sf_append(set_family_t* A, set_family_t* B) {
    if (A->sf_size != B->sf_size)
        fatal("sf_append: sf_size mismatch");
    A->capacity = A->count + B->count;
    if (A->data == own_room(A)) {
        set_t data = ALLOC(unsigned int, words_of(A, A->capacity));
        copy_sets(data, A);
        A->data = data;
    } else {
        A->data = REALLOC(unsigned int, A->data, words_of(A, A->capacity));
    }
    copy_sets(A->data + words_of(A, A->count), B);
    A->count += B->count;
    A->active_sets += B->active_sets;
    sf_free(B);
    return A;
}

set_t sf_or(const set_family_t* A) {
    set_t r = set_clear(ALLOC(unsigned int, A->set_words), A->sf_size);
    for (int i = 0; i < A->count; i++)
        set_or(r, r, sf_set(A, i));
    return r;
}

set_t sf_and(const set_family_t* A) {
    set_t r = set_fill(ALLOC(unsigned int, A->set_words), A->sf_size);
    for (int i = 0; i < A->count; i++)
        set_and(r, r, sf_set(A, i));
    return r;
}

set_family_t* sf_active(set_family_t* A) {
    for (int i = 0; i < A->count; i++)
        set_flag(sf_set(A, i), ACTIVE_FLAG);
    A->active_sets = A->count;
    return A;
}

set_family_t* sf_inactive(set_family_t* A) {
    int kept = 0;
    int end = A->count;
    for (int i = 0; i < end; i++) {
        set_t p = sf_set(A, i);
        if (!test_flag(p, ACTIVE_FLAG))
            continue;
        if (kept != i)
            set_copy(sf_set(A, kept), p);
        kept++;
    }
    A->count = kept;
    return A;
}

int* sf_count(const set_family_t* A) {
    int* counts = ALLOC(int, A->sf_size);
    memset(counts, 0, sizeof(int) * A->sf_size);
    for (int i = 0; i < A->count; i++)
        set_adjcnt(sf_set(A, i), counts, 1);
    return counts;
}

int* sf_count_restricted(const set_family_t* A, const unsigned int* r) {
    int* counts = ALLOC(int, A->sf_size);
    memset(counts, 0, sizeof(int) * A->sf_size);
    for (int i = 0; i < A->count; i++) {
        set_t p = sf_set(A, i);
        /* small sets weigh more */
        int weight = 1024 / (set_ord(p) - 1);
        for (int w = set_word_count(p); w > 0; w--) {
            for (unsigned int bits = p[w] & r[w]; bits; bits &= bits - 1)
                counts[(w - 1) * 32 + __builtin_ctz(bits)] += weight;
        }
    }
    return counts;
}
