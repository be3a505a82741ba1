// Operations on single bit sets: clearing, filling, copying, the Boolean
// operations, tests, element counts and the byte population table.
#include <cstring>

#include "espresso/espresso.h"
#include "util/util.h"

// Each level fixes two more index bits and adds their ones to n. Index 7 (binary 00000111) goes
// through BITS6(0), BITS4(0) and BITS2(1) to its last entry, 3.
#define BITS2(n) n, n + 1, n + 1, n + 2
#define BITS4(n) BITS2(n), BITS2(n + 1), BITS2(n + 1), BITS2(n + 2)
#define BITS6(n) BITS4(n), BITS4(n + 1), BITS4(n + 1), BITS4(n + 2)
const unsigned char bit_count[256] = {BITS6(0), BITS6(1), BITS6(1), BITS6(2)};
#undef BITS6
#undef BITS4
#undef BITS2

namespace {

// Header of a two-operand result: r's flags and stamp, a's word count.
inline void take_word_count(set_t r, const unsigned int* a) {
    // The other header bits of r survive, so r needs a valid header beforehand; r may be a itself.
    r[0] = (r[0] & ~SET_WORD_MASK) | (a[0] & SET_WORD_MASK);
}

// The last data word of a full set of n elements.
inline unsigned int last_full_word(int n) {
    // A shift by 32 is undefined, so multiples of 32 are handled apart. For n = 35, 3 bits remain
    // and the word is 7.
    int bits = n % 32;
    if (bits == 0)
        return n == 0 ? 0u : ~0u;
    return ~0u >> (32 - bits);
}

} // namespace

set_t set_new(int n) { return set_clear(ALLOC(unsigned int, words_for_size(n) + 1), n); }

// The header is copied too, flags included.
set_t set_save(const unsigned int* s) {
    return set_copy(ALLOC(unsigned int, set_word_count(s) + 1), s);
}

void set_free(set_t s) { MMfree(s); }

set_t set_clear(set_t r, int n) {
    int words = words_for_size(n);
    // The whole header is replaced, so any flags of r are lost, unlike in the Boolean operations
    // below.
    r[0] = (unsigned int)words;
    memset(r + 1, 0, sizeof(unsigned int) * words);
    return r;
}

set_t set_fill(set_t r, int n) {
    int words = words_for_size(n);
    r[0] = (unsigned int)words;
    for (int w = 1; w < words; w++)
        r[w] = ~0u;
    // Bits past n stay zero, which setp_full relies on for its exact comparison.
    r[words] = last_full_word(n);
    return r;
}

set_t set_copy(set_t r, const unsigned int* a) {
    // memmove allows r and a to be the same set, as when sf_delset removes the last one. r must
    // have room for a's words.
    memmove(r, a, sizeof(unsigned int) * (set_word_count(a) + 1));
    return r;
}

// a alone sets the number of words, so b must have at least as many; this holds for the other
// two-operand operations too. Each word is read before it is written, so r may be a or b.
set_t set_and(set_t r, const unsigned int* a, const unsigned int* b) {
    take_word_count(r, a);
    for (int w = set_word_count(a); w > 0; w--)
        r[w] = a[w] & b[w];
    return r;
}

set_t set_or(set_t r, const unsigned int* a, const unsigned int* b) {
    take_word_count(r, a);
    for (int w = set_word_count(a); w > 0; w--)
        r[w] = a[w] | b[w];
    return r;
}

set_t set_diff(set_t r, const unsigned int* a, const unsigned int* b) {
    take_word_count(r, a);
    for (int w = set_word_count(a); w > 0; w--)
        r[w] = a[w] & ~b[w];
    return r;
}

set_t set_xor(set_t r, const unsigned int* a, const unsigned int* b) {
    take_word_count(r, a);
    for (int w = set_word_count(a); w > 0; w--)
        r[w] = a[w] ^ b[w];
    return r;
}

// Takes a where mask is 1 and b where it is 0: a = 1010, b = 0101, mask = 1100 gives 1001.
set_t set_merge(set_t r, const unsigned int* a, const unsigned int* b, const unsigned int* mask) {
    take_word_count(r, a);
    for (int w = set_word_count(a); w > 0; w--)
        r[w] = (a[w] & mask[w]) | (b[w] & ~mask[w]);
    return r;
}

// The loop does not stop at the first nonzero word, because r must be written in full.
int set_andp(set_t r, const unsigned int* a, const unsigned int* b) {
    unsigned int any = 0;
    take_word_count(r, a);
    for (int w = set_word_count(a); w > 0; w--)
        any |= (r[w] = a[w] & b[w]);
    return any != 0;
}

int set_orp(set_t r, const unsigned int* a, const unsigned int* b) {
    unsigned int any = 0;
    take_word_count(r, a);
    for (int w = set_word_count(a); w > 0; w--)
        any |= (r[w] = a[w] | b[w]);
    return any != 0;
}

int setp_full(const unsigned int* a, int n) {
    int words = set_word_count(a);
    // n must be the size a was made for; a stray bit past n also makes the test fail.
    if (a[words] != last_full_word(n))
        return 0;
    for (int w = words - 1; w > 0; w--)
        if (a[w] != ~0u)
            return 0;
    return 1;
}

int set_ord(const unsigned int* a) {
    int count = 0;
    for (int w = set_word_count(a); w > 0; w--)
        if (a[w])
            count += word_ones(a[w]);
    return count;
}

// Counts the elements a and b share, so 0 means they are disjoint.
int set_dist(const unsigned int* a, const unsigned int* b) {
    int count = 0;
    for (int w = set_word_count(a); w > 0; w--) {
        unsigned int common = a[w] & b[w];
        if (common)
            count += word_ones(common);
    }
    return count;
}

// __builtin_ctz is undefined for 0, hence the separate -1.
int bit_index(unsigned int x) { return x == 0 ? -1 : __builtin_ctz(x); }

// Adds to what counts already holds, so the caller clears it first, as sf_count does. bits &= bits
// - 1 drops the lowest one, so the inner loop runs once per element.
void set_adjcnt(const unsigned int* a, int* counts, int weight) {
    for (int w = set_word_count(a); w > 0; w--) {
        for (unsigned int bits = a[w]; bits; bits &= bits - 1)
            counts[(w - 1) * 32 + __builtin_ctz(bits)] += weight;
    }
}
