// Bit sets: fixed-size sets of small non-negative integers packed into
// 32-bit words, with set algebra, counting, printing, equality and hashing.
#pragma once

#include <cstdio>

// Element i is bit (i mod 32) of word (i div 32). Bits at positions n_elts
// and above stay 0 after var_set_new, var_set_clear and var_set_not.
struct var_set_t {
    int n_elts;         // possible members 0 .. n_elts-1
    int n_words;        // ceil(n_elts / 32)
    unsigned int* data; // n_words words
};

var_set_t* var_set_new(int n_elts);
var_set_t* var_set_copy(var_set_t* set);
// Copies the target's word count of words from the source; returns target.
var_set_t* var_set_assign(var_set_t* target, var_set_t* source);
void var_set_free(var_set_t* set);

// Number of members (every set bit of every word is counted).
int var_set_n_elts(var_set_t* set);

// Word-by-word operations into result; operands have the same size.
var_set_t* var_set_or(var_set_t* result, var_set_t* a, var_set_t* b);
var_set_t* var_set_and(var_set_t* result, var_set_t* a, var_set_t* b);
// Complement of a within its n_elts elements; returns result.
var_set_t* var_set_not(var_set_t* result, var_set_t* a);

// Single elements; the index is not checked.
int var_set_get_elt(var_set_t* set, int index);
void var_set_set_elt(var_set_t* set, int index);
void var_set_clear_elt(var_set_t* set, int index);
void var_set_clear(var_set_t* set);

int var_set_intersect(var_set_t* a, var_set_t* b);
int var_set_is_empty(var_set_t* set);
int var_set_is_full(var_set_t* set);
// "%d " with 1 or 0 for every element, then "\n".
void var_set_print(FILE* file, var_set_t* set);

// 1 when the first a->n_words words agree; var_set_cmp answers the opposite
// (0 when equal) as a compare function of hash tables keyed by sets.
int var_set_equal(var_set_t* a, var_set_t* b);
int var_set_cmp(const char* a, const char* b);
// Sum of the words in wrapping 32-bit arithmetic; callers reduce it.
unsigned int var_set_hash(var_set_t* set);
