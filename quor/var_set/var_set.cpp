// Bit sets over 32-bit words: creation, set algebra, counting, printing,
// equality and hashing.
#include "var_set/var_set.h"

#include <climits>

#include "util/util.h"

// Keeps each set as an array of unsigned words and works on whole words, so the set operations are
// single loops over n_words. Loops over two sets take their length from one of them and read the
// other at the same positions, which is why sets used together must have equally many words.
// Counting, equality, hashing and the tests for empty and full look at entire words, so they
// depend on the bits past the last element being 0. Counting also uses a byte table shared by all
// sets.
static_assert(sizeof(unsigned int) * CHAR_BIT == 32, "bit sets use 32-bit words");

namespace {

const int word_bits = 32;

// Number of set bits of every byte value, filled on first use.
int bits_in_byte[256];

void fill_bits_in_byte() {
    for (int byte = 0; byte < 256; byte++) {
        int count = 0;
        // Adds the lowest bit, then shifts it out: byte 6 (binary 110) adds 0, 1 and 1, so its
        // entry is 2.
        for (int value = byte; value; value >>= 1)
            count += value & 1;
        bits_in_byte[byte] = count;
    }
}

// The valid bits of the last word of a set of n elements.
unsigned int last_word_mask(int n_elts) {
    int used = n_elts % word_bits;
    // A shift by the full 32 bits is undefined, so a filled last word is answered apart. For 40
    // elements used is 8 and ~0u >> 24 gives 0xff.
    return used == 0 ? ~0u : ~0u >> (word_bits - used);
}

} // namespace

var_set_t* var_set_new(int n_elts) {
    var_set_t* set = ALLOC(var_set_t, 1);
    set->n_elts = n_elts;
    // Rounds up: 33 elements need (33 + 31) / 32 = 2 words. A count of zero or less gives no
    // words, and the loops then do nothing.
    set->n_words = n_elts > 0 ? (n_elts + word_bits - 1) / word_bits : 0;
    set->data = ALLOC(unsigned int, set->n_words);
    var_set_clear(set);
    return set;
}

var_set_t* var_set_copy(var_set_t* set) {
    var_set_t* copy = var_set_new(set->n_elts);
    return var_set_assign(copy, set);
}

var_set_t* var_set_assign(var_set_t* target, var_set_t* source) {
    for (int i = 0; i < target->n_words; i++)
        target->data[i] = source->data[i];
    return target;
}

void var_set_free(var_set_t* set) {
    FREE(set->data);
    FREE(set);
}

int var_set_n_elts(var_set_t* set) {
    // A filled table holds 1 here, so 0 means it has yet to be filled.
    if (bits_in_byte[1] == 0)
        fill_bits_in_byte();
    int count = 0;
    for (int i = 0; i < set->n_words; i++) {
        unsigned int word = set->data[i];
        count += bits_in_byte[word & 0xff] + bits_in_byte[(word >> 8) & 0xff] +
                 bits_in_byte[(word >> 16) & 0xff] + bits_in_byte[word >> 24];
    }
    return count;
}

var_set_t* var_set_or(var_set_t* result, var_set_t* a, var_set_t* b) {
    for (int i = 0; i < result->n_words; i++)
        result->data[i] = a->data[i] | b->data[i];
    return result;
}

var_set_t* var_set_and(var_set_t* result, var_set_t* a, var_set_t* b) {
    for (int i = 0; i < result->n_words; i++)
        result->data[i] = a->data[i] & b->data[i];
    return result;
}

var_set_t* var_set_not(var_set_t* result, var_set_t* a) {
    for (int i = 0; i < a->n_words; i++)
        result->data[i] = ~a->data[i];
    /* keep the bits beyond the last element clear */
    if (a->n_words > 0)
        result->data[a->n_words - 1] &= last_word_mask(a->n_elts);
    return result;
}

int var_set_get_elt(var_set_t* set, int index) {
    // Index 37 selects word 1, bit 5.
    unsigned int i = (unsigned int)index;
    return (set->data[i / word_bits] >> (i % word_bits)) & 1u;
}

void var_set_set_elt(var_set_t* set, int index) {
    unsigned int i = (unsigned int)index;
    set->data[i / word_bits] |= 1u << (i % word_bits);
}

void var_set_clear_elt(var_set_t* set, int index) {
    unsigned int i = (unsigned int)index;
    set->data[i / word_bits] &= ~(1u << (i % word_bits));
}

void var_set_clear(var_set_t* set) {
    for (int i = 0; i < set->n_words; i++)
        set->data[i] = 0;
}

int var_set_intersect(var_set_t* a, var_set_t* b) {
    for (int i = 0; i < a->n_words; i++)
        if (a->data[i] & b->data[i])
            return 1;
    return 0;
}

int var_set_is_empty(var_set_t* set) {
    for (int i = 0; i < set->n_words; i++)
        if (set->data[i] != 0)
            return 0;
    return 1;
}

// A set of no elements holds all of them, so it counts as full.
int var_set_is_full(var_set_t* set) {
    if (set->n_words == 0)
        return 1;
    int last = set->n_words - 1;
    for (int i = 0; i < last; i++)
        if (set->data[i] != ~0u)
            return 0;
    // With 40 elements the words must be 0xffffffff and 0xff; a stray bit above the last element
    // would make the answer 0.
    return set->data[last] == last_word_mask(set->n_elts);
}

void var_set_print(FILE* file, var_set_t* set) {
    for (int i = 0; i < set->n_elts; i++)
        fprintf(file, "%d ", var_set_get_elt(set, i));
    fprintf(file, "\n");
}

int var_set_equal(var_set_t* a, var_set_t* b) {
    for (int i = 0; i < a->n_words; i++)
        if (a->data[i] != b->data[i])
            return 0;
    return 1;
}

int var_set_cmp(const char* a, const char* b) {
    return !var_set_equal((var_set_t*)a, (var_set_t*)b);
}

unsigned int var_set_hash(var_set_t* set) {
    // Different sets can share a sum, as {0} and {32} both give 1, so a match still needs
    // var_set_equal.
    unsigned int sum = 0;
    for (int i = 0; i < set->n_words; i++)
        sum += set->data[i];
    return sum;
}
